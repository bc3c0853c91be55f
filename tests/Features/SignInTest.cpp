// The daily sign-in: the days' marks from the hall's sign-in state, the taps
// that are refused, the VIP question, and a sign-in whose marks and gold
// change only with the service's answer.

#include <gtest/gtest.h>

#include "FeatureFixture.h"
#include "Global/QuestionScene.h"
#include "Hall/Sign/SignInLayer.h"
#include "Hall/Sign/SignRewardItem.h"

namespace {

using Mark = SignRewardItem::Mark;

class SignInTest : public FeatureTest {
protected:
    // The state is written to the hall's store before the screen opens. The membership date is set
    // for non-members too, so the order number (1 or 0) has to decide who counts as VIP, not the
    // date.
    SignInLayer* OpenSignIn(const int signedDays, const bool today, const bool vip = false) {
        HallDataManager& store = *HallDataManager::getInstance();
        store.getSignInfo() = {signedDays, today};
        store.getMyAccountInfo().nMemberOrder = vip ? 1 : 0;
        store.getMyAccountInfo().strMemberOverDate = "2027-01-31 12:00:00";
        SignInLayer* const sign = Open<SignInLayer>(kHallWindowSignIn);
        EXPECT_NE(sign, nullptr);
        EXPECT_EQ(sign->items().size(), SignInLayer::kDays);
        return sign;
    }
    // Days count from 1 and items from 0, so day 3 is items()[2]. A day outside the list makes
    // at() throw.
    void TapDay(SignInLayer* sign, const int day) {
        Tap(sign->items().at(static_cast<size_t>(day - 1))->root()->findDeep("bgItem"));
    }
};

TEST_F(SignInTest, DaysAreMarkedFromTheSignInState) {
    struct Case {
        int signedDays;
        bool today;
        Mark marks[7];
        bool reacts[7];
    };
    // With two days signed and none today, day 3 is to be received and day 4 is tomorrow's. Once
    // today is signed, day 3 becomes tomorrow's. Day 2 then still reacts, because a tap on the day
    // just signed has to say so; earlier days stay silent.
    const Case cases[] = {
        {2,
         false,
         {Mark::Received, Mark::Received, Mark::Receive, Mark::Tomorrow, Mark::None, Mark::None,
          Mark::None},
         {false, false, true, true, true, true, true}},
        {2,
         true,
         {Mark::Received, Mark::Received, Mark::Tomorrow, Mark::None, Mark::None, Mark::None,
          Mark::None},
         {false, true, true, true, true, true, true}},
        {0,
         false,
         {Mark::Receive, Mark::Tomorrow, Mark::None, Mark::None, Mark::None, Mark::None,
          Mark::None},
         {true, true, true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SignInLayer* const sign = OpenSignIn(c.signedDays, c.today);
        for (int day = 1; day <= 7; ++day) {
            const SignRewardItem* item = sign->items()[static_cast<size_t>(day - 1)];
            SCOPED_TRACE("signed " + std::to_string(c.signedDays) + (c.today ? " today" : "") +
                         ", day " + std::to_string(day));
            EXPECT_EQ(item->mark(), c.marks[day - 1]);
            EXPECT_EQ(item->reacts(), c.reacts[day - 1]);
            // The highlight follows the mark, so with today signed no day is highlighted.
            EXPECT_EQ(item->isHighlighted(), c.marks[day - 1] == Mark::Receive);
        }
        // The screen is removed so that the next case opens a new one from its own state.
        sign->removeFromParent();
    }
}

TEST_F(SignInTest, RefusedDaysSayWhyAndSendNothing) {
    // Day 3 is the day signed today and is refused as a repeat; day 5 is refused as too early.
    SignInLayer* sign = OpenSignIn(3, true);
    TapDay(sign, 3);
    EXPECT_EQ(TipOn(sign), "您当天已经签过了，不能重复签哦");
    TapDay(sign, 5);
    EXPECT_EQ(TipOn(sign), "时间还没到，暂还不能签哦");
    sign->removeFromParent();
    // Three signed days with today still open make day 4 the one to receive, so day 5 is too early
    // here as well.
    sign = OpenSignIn(3, false);
    TapDay(sign, 5);  // the day after tomorrow
    EXPECT_EQ(TipOn(sign), "时间还没到，暂还不能签哦");
    // Gives a request sent by mistake the time to reach the service before the count is read.
    Step(0.2f);
    EXPECT_EQ(CallCount("sign_in"), 0u);
}

TEST_F(SignInTest, NonVipIsAskedFirstAndSignsInOnlyWithTheAnswer) {
    // The gold is set both as the hall's text and as a number, so the two start out equal at
    // 52000.
    SetHallText(g_pszUserGold, "52000");
    HallDataManager::getInstance()->getMyTreasure().lGold = 52000;
    SignInLayer* const sign = OpenSignIn(2, false);
    EXPECT_EQ(TextOf(sign, "txtInfo"), SignInLayer::kNotVipLine);
    EXPECT_TRUE(Shown(sign, "btnVip"));
    // For a non-member the tap on the right day does not sign in; it only raises the question.
    TapDay(sign, 3);
    auto* question = dynamic_cast<QuestionScene*>(sign->childByTag(kTagQuestionDialog));
    ASSERT_NE(question, nullptr);
    // Joining the VIP opens the shop at its VIP tab.
    question->answer(QuestionScene::ANSWER_OK);
    EXPECT_EQ(host->actions.back(), "shop vip");
    EXPECT_EQ(CallCount("sign_in"), 0u);

    // The answer is held back so that the state between request and answer can be looked at.
    service.Hold("sign_in");
    TapDay(sign, 3);
    // The first question has been answered, so the new dialog must be looked up again.
    question = dynamic_cast<QuestionScene*>(sign->childByTag(kTagQuestionDialog));
    ASSERT_NE(question, nullptr);
    question->answer(question->cancelAnswer());  // sign in anyway
    // Waits for the arrival only. The cover must stay up, since the answer is still held.
    ASSERT_TRUE(service.WaitForCalls(1));
    EXPECT_TRUE(sign->hasWaitingCover());
    // Nothing is marked as taken before the service agrees.
    EXPECT_EQ(sign->items()[2]->mark(), Mark::Receive);
    service.Release();
    ASSERT_TRUE(Until([&] { return !sign->hasWaitingCover(); }));
    // Day 3 is taken and day 4 moves up to tomorrow's, while the gold goes from 52000 to 52500.
    // The tip is on the host, which outlives this screen.
    EXPECT_EQ(sign->items()[2]->mark(), Mark::Received);
    EXPECT_EQ(sign->items()[3]->mark(), Mark::Tomorrow);
    EXPECT_STREQ(g_pszUserGold, "52500");
    EXPECT_EQ(TipOn(host.get()), "恭喜您，获得×500 金币 ");
    EXPECT_EQ(host->actions.back(), "gold");
    // The coin shower ends and takes the screen with it.
    Step(4);
    EXPECT_EQ(host->childByTag(kHallWindowSignIn), nullptr);
}

TEST_F(SignInTest, VipSignsInAtOnceAndARefusalChangesNothing) {
    SignInLayer* const sign = OpenSignIn(2, false, true);
    // The stored date has a time, but the line shows the day alone.
    EXPECT_EQ(TextOf(sign, "txtInfo"),
              "您的VIP到期时间: 2027-01-31 每日签到双倍奖励,记得每日来签到哦!");
    EXPECT_FALSE(Shown(sign, "btnVip"));
    service.SetAnswer("sign_in", R"({"action":"sign_in","result":0,"info":"今日签到已结束"})");
    // A member gets no question: this one tap must already send the request.
    TapDay(sign, 3);
    EXPECT_EQ(sign->childByTag(kTagQuestionDialog), nullptr);
    ASSERT_TRUE(Until([&] { return CallCount("sign_in") == 1 && !sign->hasWaitingCover(); }));
    EXPECT_EQ(TipOn(sign), "今日签到已结束");
    // After the refusal day 3 can still be received and the stored state is not signed, so the
    // player may try again.
    EXPECT_EQ(sign->items()[2]->mark(), Mark::Receive);
    EXPECT_FALSE(HallDataManager::getInstance()->getSignInfo().bSignedToday);
}

}  // namespace
