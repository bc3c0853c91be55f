// The arena screens: the entrance asking for and showing the running
// ranking, the rows of a ranking, the prize records, the explanation panel,
// and the running-match tip with its time and choices.

#include <gtest/gtest.h>

#include "Engine/Button.h"
#include "Engine/ImageView.h"
#include "Engine/Label.h"
#include "Engine/ListView.h"
#include "Engine/LoadingBar.h"
#include "FeatureFixture.h"
#include "Hall/Arena/ArenaEnterTipsScene.h"
#include "Hall/Arena/ArenaEntranceLayer.h"
#include "Hall/Arena/ArenaPrizeRecordScene.h"
#include "Hall/Arena/ArenaRankingItem.h"

namespace {

// Only what the row tests vary is a parameter; name and score are fixed. Rank and gender are texts
// because RankItemInfo holds them so.
RankItemInfo Entry(const char* rank, const char* gender, std::vector<RankReward> rewards) {
    RankItemInfo entry;
    entry.strRank = rank;
    entry.strGender = gender;
    entry.strName = "玩家";
    entry.strNumber = "88";
    entry.rewards = std::move(rewards);
    return entry;
}

class ArenaTest : public FeatureTest {
protected:
    // Brings the entrance to the point where its first ranking has arrived. The wait is for a
    // total of one answer, so it suits only a test that has had none before. Uses EXPECT because
    // ASSERT cannot be used in a function that returns a value. The bare pointer stays valid while
    // the host holds the entrance as a child.
    ArenaEntranceLayer* OpenEntrance() {
        auto entrance = HallWindows::createArenaEntrance(7);
        EXPECT_NE(entrance, nullptr);
        entrance->setHost(host.get());
        host->addChild(entrance);
        Step(0.3f);
        EXPECT_TRUE(Until([&] { return host->answers >= 1; }));
        return entrance.get();
    }
};

TEST_F(ArenaTest, EntranceAsksForTheRunningRankingOnceItHasArrived) {
    auto entrance = HallWindows::createArenaEntrance(7);
    ASSERT_NE(entrance, nullptr);
    entrance->setHost(host.get());
    host->addChild(entrance);
    // Starts one screen width to the left. After 0.1 s it is still sliding and must not have
    // asked; at 0.3 s it stands at 0 and the request goes out.
    EXPECT_EQ(entrance->content()->position().x, -1280);
    Step(0.1f);
    EXPECT_EQ(CallCount("get_rank_list"), 0u);
    Step(0.2f);
    EXPECT_EQ(entrance->content()->position().x, 0);
    ASSERT_TRUE(Until([&] { return host->answers >= 1; }));
    const WebCall call = *service.Last("get_rank_list");
    // "running" is 1 for the current ranking; the prize records send the same action with 0.
    // "matchid" is the 7 the entrance was created with.
    for (const auto& [name, value] :
         std::vector<std::pair<std::string, std::string>>{{"type", "9"},
                                                          {"period", "1"},
                                                          {"kindid", "0"},
                                                          {"running", "1"},
                                                          {"matchid", "7"},
                                                          {"maxline", "50"},
                                                          {"startrank", "1"}})
        EXPECT_EQ(call.field(name), value) << name;
    EXPECT_EQ(HallDataManager::getInstance()->getLastArenaRankTime(), kNow);
    // Not ranked yet: both own fields say so.
    EXPECT_EQ(TextOf(entrance->root()->findDeep("RankInfoPanel"), "txtRankNum"), "未入榜");
    EXPECT_EQ(TextOf(entrance->root(), "txtMyRanking"), "未入榜");
    // Fatal, because the next line reads the first row.
    ASSERT_EQ(entrance->rankingList()->itemCount(), 1u);
    EXPECT_EQ(TextOf(entrance->rankingList()->item(0), "txtName"), "高手");

    Tap(entrance->root()->findDeep("btnGoPlay"));
    ASSERT_TRUE(Until([&] { return CallCount("join_match") == 1; }));
    EXPECT_EQ(service.Last("join_match")->field("matchid"), "7");
}

TEST_F(ArenaTest, RankingRowsShowRankRewardsAndTitles) {
    struct Case {
        RankItemInfo entry;
        bool medal;
        const char* digits;
        const char* reward;
    };
    // Rank 3 gets a medal and no digits, from rank 4 on the digits show instead. No rewards give
    // "--", two are joined by a line break. Prop 201 is named by gender: "0" and "1" give
    // different titles for the same reward.
    const Case cases[] = {
        {Entry("3", "1", {}), true, "", "--"},
        {Entry("4", "1", {{3, 1000}}), false, "4", "金币 X1000"},
        {Entry("5", "0", {{201, 1}}), false, "5", "国色天香 X1"},
        {Entry("6", "1", {{201, 1}}), false, "6", "风度翩翩 X1"},
        {Entry("7", "2", {{600, 2}, {296, 1}}), false, "7", "记牌器 X2\n翻倍卡×4 X1"},
    };
    for (const Case& c : cases) {
        const engine::NodePtr row = ArenaRankingItem::createLayout(21, c.entry);
        SCOPED_TRACE("rank " + c.entry.strRank);
        EXPECT_EQ(row->findDeep("sprRankNum")->isVisible(), c.medal);
        EXPECT_EQ(TextOf(row.get(), "txtNum"), c.digits);
        EXPECT_EQ(TextOf(row.get(), "txtReward1"), c.reward);
    }
    // The medal's picture is chosen by rank: rank 3 ends in sprRankingNum3.png.
    const engine::NodePtr third = ArenaRankingItem::createLayout(21, Entry("3", "1", {}));
    EXPECT_EQ(third->findDeep<engine::ImageView>("sprRankNum")->pictureName(),
              "res/Hall/rank/sprRankingNum3.png");
}

TEST_F(ArenaTest, RecordsAnswerGoesOnlyToThePrizeRecordScreen) {
    ArenaEntranceLayer* const entrance = OpenEntrance();
    std::vector<ArenaPrizeRecord> history = {{"2026-05-01", "金币X1000", "已发放"}};
    // The 0 marks data that is not the running ranking. Rank 3 and score 120 must therefore be
    // ignored: the entrance still says it is unranked and keeps its one row.
    entrance->doRefreshRankingListData(3, 120, {}, 0, history);
    EXPECT_EQ(TextOf(entrance->root(), "txtMyRanking"), "未入榜");
    EXPECT_EQ(entrance->rankingList()->itemCount(), 1u);

    // Has to be in place before the tap, since the records screen asks with the same action the
    // entrance has already used.
    service.SetAnswer(
        "get_rank_list",
        R"({"action":"get_rank_list","result":1,"running":"0","myrank":{"Rank":3,"Number":120},)"
        R"("info":[],"history":[{"InTime":"2026-05-01","PropInfo":"金币X1000","Status":"已发放"},)"
        R"({"InTime":"2026-05-02","PropInfo":"话费券X5","Status":"审核中"}]})");
    Tap(entrance->root()->findDeep("btnPrizeRecord"));
    auto* const records =
        dynamic_cast<ArenaPrizeRecordScene*>(entrance->childByName("ArenaPrizeRecordScene"));
    ASSERT_NE(records, nullptr);
    // Lets the records screen finish opening, which comes before its answer can be waited for.
    Step(0.6f);
    ASSERT_TRUE(Until([&] { return records->myRecordList()->itemCount() == 2; }));
    EXPECT_EQ(service.Last("get_rank_list")->field("running"), "0");
    EXPECT_EQ(TextOf(records->root()->findDeep("MyRecordPanel"), "txtRankNum"), "3");
    EXPECT_EQ(TextOf(records->myRecordList()->item(1), "txtRecordProcess"), "审核中");
    // No entries: the list says so in one centred text.
    ASSERT_EQ(records->recordList()->itemCount(), 1u);
    const auto* none = records->recordList()->item(0)->findDeep<engine::Label>("NoListDataTips");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->text(), "暂时无排行数据");
    // The entrance's own ranking stayed as it was.
    EXPECT_EQ(TextOf(entrance->root(), "txtMyRanking"), "未入榜");
    EXPECT_EQ(TextOf(entrance->rankingList()->item(0), "txtName"), "高手");
}

TEST_F(ArenaTest, ExplanationSlidesInAndATouchOutsideClosesIt) {
    ArenaEntranceLayer* const entrance = OpenEntrance();
    // The panel does not exist until it is first opened, so its pointer can be fetched only after
    // the tap.
    EXPECT_EQ(entrance->root()->findDeep("ExplainPanel"), nullptr);
    Tap(entrance->root()->findDeep("btnExplainOpen"));
    ASSERT_TRUE(entrance->isExplainOpen());
    engine::Node* const panel = entrance->root()->findDeep("ExplainPanel");
    EXPECT_GT(panel->position().x, 1200);  // one frame on its way from the right edge
    Step(0.3f);
    EXPECT_EQ(panel->position(), (engine::Vec2{748, 130}));
    // The modal cover comes with the panel and must go with it, as checked after closing; left
    // behind, it would still lie over the entrance.
    EXPECT_NE(entrance->root()->childByTag(kTagModalCover), nullptr);
    Tap(entrance->root()->findDeep("ExplainPanel"));  // inside: stays
    Step(0.3f);
    EXPECT_TRUE(entrance->isExplainOpen());
    // Far to the left of the panel, which rests at x = 748.
    engine::Director::instance().tap({200, 300});
    Step(0.3f);
    EXPECT_FALSE(entrance->isExplainOpen());
    EXPECT_EQ(entrance->root()->childByTag(kTagModalCover), nullptr);
    // It can be opened again.
    Tap(entrance->root()->findDeep("btnExplainOpen"));
    EXPECT_TRUE(entrance->isExplainOpen());
}

TEST_F(ArenaTest, TouchesAboveTheDialogReachTheHall) {
    auto strip = engine::Button::create("res/Hall/feature/btnSmallGreen1.png");
    strip->setPosition(640, 750);
    strip->setTouchEnabled(true);
    int clicks = 0;
    strip->setClickHandler([&](engine::Widget&) { ++clicks; });
    // Order -1 puts the strip below the entrance, so a tap reaches it only where the entrance lets
    // touches through: at y = 750 it does, at y = 400 the dialog keeps them and the count stays 1.
    host->addChild(strip, -1);
    ArenaEntranceLayer* const entrance = OpenEntrance();
    ASSERT_NE(entrance, nullptr);
    Tap(strip.get());
    EXPECT_EQ(clicks, 1);
    strip->setPosition(640, 400);  // under the dialog now
    Tap(strip.get());
    EXPECT_EQ(clicks, 1);
}

TEST_F(ArenaTest, TipCountsTheDayDownAndPassesTheChoice) {
    // A reference into the shared store, so later changes to nLeftTime are what an open tip reads
    // on its next redraw.
    ArenaState& arena = HallDataManager::getInstance()->getArenaState();
    arena = {"每日竞技", 30, 2, 2, 7, 3661};
    int choice = 0;
    auto tip = HallWindows::createArenaTips([&](const int n) { choice = n; });
    tip->setHost(host.get());
    host->addChild(tip);
    Step(0.6f);
    const auto* bar = tip->root()->findDeep<engine::LoadingBar>("loadProgress");
    // The bar measures the time left against a full day of 86400 s: 3661 s is about 4.24 percent.
    EXPECT_FLOAT_EQ(bar->percent(), 3661 * 100.0f / 86400);
    EXPECT_EQ(TextOf(tip->root(), "txtSurplusTime"), "剩余1小时1分1秒");
    EXPECT_EQ(TextOf(tip->root(), "txtRoomType"), "每日竞技");
    EXPECT_EQ(TextOf(tip->root(), "txtArenaScore"), "30");
    EXPECT_TRUE(Shown(tip->root(), "sprBigStaminaFront2"));
    EXPECT_FALSE(Shown(tip->root(), "sprBigStaminaFront3"));
    arena.nLeftTime = 60;
    // The new time shows only after a tick. 60 s reads as 0 hours, 1 minute, 0 seconds: zero parts
    // are written out.
    tip->onHallArenaTick();
    EXPECT_EQ(TextOf(tip->root(), "txtSurplusTime"), "剩余0小时1分0秒");
    Tap(tip->root()->findDeep("btnGiveUp"));
    EXPECT_EQ(choice, ArenaEnterTipsScene::CHOICE_GIVE_UP);
    EXPECT_TRUE(tip->isHiding());

    // With no time left the next redraw takes the tip away, choosing nothing.
    choice = 0;
    arena.nLeftTime = 0;
    auto expired = HallWindows::createArenaTips([&](const int n) { choice = n; });
    host->addChild(expired);
    Step(0.6f);
    // Called directly rather than through a tick; with 0 s left it starts hiding the tip and the
    // callback stays silent.
    expired->doUpdateSurplusTime();
    EXPECT_TRUE(expired->isHiding());
    EXPECT_EQ(choice, 0);
}

}  // namespace
