// Notices (without those ended or not begun), redeem codes through the
// exchange action, help and feedback.

#include <gtest/gtest.h>

#include "Engine/Label.h"
#include "Engine/ListView.h"
#include "Engine/TextField.h"
#include "FeatureFixture.h"
#include "Hall/Help/HelpLayer.h"
#include "Hall/Notice/NoticeScene.h"

namespace {

using NoticeHelpTest = FeatureTest;

// Returns the text of a row's first child, or an empty text if that child is not a label. The row
// must have at least one child, since at(0) throws otherwise.
std::string RowText(const engine::Node* row) {
    const auto* const label = dynamic_cast<const engine::Label*>(row->children().at(0).get());
    return label != nullptr ? label->text() : "";
}

TEST_F(NoticeHelpTest, NoticesLeaveOutTheEndedAndTheNotYetBegun) {
    // Taken by reference, so the three notices go into the hall's own list, which the page reads
    // on opening.
    auto& notices = HallDataManager::getInstance()->getRollNotice();
    notices.push_back({"已结束", kNow - 100, kNow - 1, 1, 0, 0});
    // Begins 100 s from now and has 0 for its end. The notice before it ended one second ago, so
    // only the third, begun and with an hour to go, may be shown.
    notices.push_back({"未开始", kNow + 100, 0, 1, 0, 0});
    notices.push_back({"进行中", kNow - 100, kNow + 3600, 1, 0, 0});
    // Held back so that the list can first be checked with the hall's notices alone.
    service.Hold("get_notice");
    auto* const page = Open<NoticeScene>(kHallWindowNotice, NoticeScene::MODE_NOTICES);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->noticeList()->itemCount(), 1u);
    EXPECT_EQ(RowText(page->noticeList()->item(0)), "进行中");
    // The service's notice text arrives and joins them.
    service.Release();
    ASSERT_TRUE(Until([&] { return page->noticeList()->itemCount() == 2; }));
    // The service's text goes to the top, above the running notice that was there first.
    EXPECT_EQ(RowText(page->noticeList()->item(0)), "今日维护时间 02:00");
    EXPECT_EQ(CallCount("get_notice"), 1u);
}

TEST_F(NoticeHelpTest, RedeemCodeGoesThroughTheExchangeAction) {
    auto* const page = Open<NoticeScene>(kHallWindowNotice, NoticeScene::MODE_REDEEM);
    ASSERT_NE(page, nullptr);
    // In redeem mode the notice panel is hidden and its text is not even asked for.
    EXPECT_FALSE(Shown(page->root(), "noticePanel"));
    EXPECT_EQ(CallCount("get_notice"), 0u);
    auto* const field = page->root()->findDeep<engine::TextField>("editCode");
    // Rejected in turn: an empty code, one too short at three characters, one with a space inside,
    // one not in Latin letters and digits, and one with signs. Each must bring the same tip.
    for (const char* bad : {"", "ab1", "abc 123", "码码码码", "x&y=1"}) {
        field->setText(bad);
        page->redeem();
        EXPECT_EQ(TipOn(page), NoticeScene::kBadCode) << bad;
    }
    service.SetAnswer("doExchangeActivationCode",
                      R"({"action":"doExchangeActivationCode","result":0,"info":"兑换码已使用"})");
    // Spaces around a code are forgiven, unlike those inside it: the request carries the code
    // trimmed, while the field keeps what was typed.
    field->setText(" VIP2026abc ");
    page->redeem();
    // A count of exactly one also shows that none of the bad codes above was sent.
    ASSERT_TRUE(Until(
        [&] { return CallCount("doExchangeActivationCode") == 1 && !page->hasWaitingCover(); }));
    const WebCall call = *service.Last("doExchangeActivationCode");
    EXPECT_EQ(call.field("contact"), "VIP2026abc");
    EXPECT_EQ(call.field("password"), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(TipOn(page), "兑换码已使用");
    // A refusal leaves the code in the field, and the second redeem() below sends that same text;
    // only success empties it.
    EXPECT_EQ(field->text(), " VIP2026abc ");

    service.SetAnswer("doExchangeActivationCode",
                      TestWebAnswers::Default("doExchangeActivationCode", {}));
    page->redeem();
    // A redeemed code may bring gold or props, so both the treasure and the prop counts are asked
    // for again.
    ASSERT_TRUE(Until(
        [&] { return CallCount("get_treasure_info") == 1 && CallCount("user_prop_count") == 1; }));
    EXPECT_EQ(TipOn(page), "兑换成功");
    EXPECT_EQ(field->text(), "");
}

TEST_F(NoticeHelpTest, FeedbackNeedsTextAndThanksOnceSent) {
    auto* const help = Open<HelpLayer>(kHallWindowHelp, HelpLayer::MODE_HELP);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(Shown(help->root(), "helpPanel"));
    EXPECT_NE(HelpLayer::HelpText().find("客服电话"), std::string::npos);
    Tap(help->root()->findDeep("btnTabFeedback"));
    EXPECT_EQ(help->mode(), HelpLayer::MODE_FEEDBACK);
    // With the text empty, submit() stops at the tip. The single call counted further down
    // confirms that nothing was sent here.
    help->submit();
    EXPECT_EQ(TipOn(help), HelpLayer::kNoText);
    help->root()->findDeep<engine::TextField>("editContact")->setText("13800000000");
    // The & and = would split a form-encoded request if sent raw; the text must reach the service
    // whole.
    help->root()->findDeep<engine::TextField>("editText")->setText("出牌太慢 & 卡顿=1");
    help->submit();
    ASSERT_TRUE(Until([&] { return CallCount("feedback") == 1 && !help->hasWaitingCover(); }));
    const WebCall call = *service.Last("feedback");
    EXPECT_EQ(call.field("contact"), "13800000000");
    EXPECT_EQ(call.field("text"), "出牌太慢 & 卡顿=1");
    EXPECT_EQ(TipOn(help), HelpLayer::kThanks);
    // The text is emptied once sent, so a second press does not send the same feedback again.
    EXPECT_EQ(help->root()->findDeep<engine::TextField>("editText")->text(), "");
}

}  // namespace
