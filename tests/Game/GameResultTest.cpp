// The end-of-hand screen: a table of end records and room kinds -> what it
// shows (pictures, digits and their sign, the tip, the buttons), the detail
// switch, the arena count-up and a lost stamina.

#include <algorithm>

#include "Engine/Button.h"
#include "Engine/DigitLabel.h"
#include "Engine/Label.h"
#include "Engine/Scene.h"
#include "Engine/Sprite.h"
#include "Hall/HallDataManager.h"
#include "TableTestFixture.h"

namespace {

class GameResultTest : public TableTest {
protected:
    std::shared_ptr<GameResultScene> open(const int serverType, const bool offline,
                                          const tagGameResult& rec, const int own, const int lord) {
        g_nCurrentServerType = serverType;
        g_bIsOfflineMode = offline;
        auto scene = engine::Scene::create();
        auto result = GameResultScene::createLayer(nullptr);
        scene->addChild(result);
        director().runWithScene(scene);
        step();
        m_audio->clearCalls();
        result->setGameEndData(own, lord, rec);
        result->doShowGameResultLayerAction();
        return result;
    }
    static std::string picture(const GameResultScene& r, const char* name) {
        auto* s = r.findDeep<engine::Sprite>(name);
        return s != nullptr ? s->pictureName() : "";
    }
    bool played(const std::string& sound) const {
        return std::any_of(m_audio->calls.begin(), m_audio->calls.end(), [&](const std::string& l) {
            return l.find(sound) != std::string::npos;
        });
    }
};

TEST_F(GameResultTest, RecordsAndRoomKindsShowTheirResult) {
    struct Case {
        const char* name;
        int serverType;
        bool offline;
        int own, lord;
        uint8_t flag;
        int32_t score, raw;
        std::string title, role, upper, upperStrip, lower, lowerStrip;
    };
    const std::string win = GameResultScene::kWinStrip, lost = GameResultScene::kLostStrip;
    const std::vector<Case> cases = {
        {"an offline farmer who lost", kServerTypeOffline, true, 1, 0, GAME_RESULT_LOST, -120, -150,
         "res/gamePanel/game/sprGameEndLost.png", "res/gamePanel/game/sprGameEndFarmer2.png", "",
         "", "-120", lost},
        {"a gold-room landlord who won nothing", kServerTypeGold, false, 2, 2, GAME_RESULT_WIN, 0,
         40, "res/gamePanel/game/sprGameEndWin.png", "res/gamePanel/game/sprGameEndLorder1.png",
         "+0", win, "+40", win},
        {"a training room", 8, false, 0, 1, GAME_RESULT_WIN, 30, 30,
         "res/gamePanel/game/sprGameEndWin.png", "res/gamePanel/game/sprGameEndFarmer1.png", "+0",
         win, "+30", win},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tagGameResult rec{};
        rec.cbResultFlag[c.own] = c.flag;
        rec.lGameScore[c.own] = c.score;
        rec.lRawScore[c.own] = c.raw;
        auto r = open(c.serverType, c.offline, rec, c.own, c.lord);
        EXPECT_EQ(picture(*r, "spResult"), c.title);
        EXPECT_EQ(picture(*r, "spRole"), c.role);
        EXPECT_TRUE(played(c.flag == GAME_RESULT_WIN ? "GameWin1" : "GameLose1"));
        EXPECT_EQ(r->isLost(), c.flag != GAME_RESULT_WIN);
        engine::DigitLabel* upper = r->scoreLabel(true);
        engine::DigitLabel* lower = r->scoreLabel(false);
        if (c.upper.empty()) {
            EXPECT_EQ(upper, nullptr);
        } else {
            ASSERT_NE(upper, nullptr);
            EXPECT_EQ(upper->text(), c.upper);
            EXPECT_EQ(upper->pictureName(), c.upperStrip);
        }
        ASSERT_NE(lower, nullptr);
        EXPECT_EQ(lower->text(), c.lower);
        EXPECT_EQ(lower->pictureName(), c.lowerStrip);
        // The tip comes from the mode's list.
        const std::string tip = r->findDeep<engine::Label>("txtTips")->text();
        EXPECT_NE(std::find(r->tips().begin(), r->tips().end(), tip), r->tips().end());
        EXPECT_EQ(r->tips().size(), c.offline ? 7u : 8u);
        // The buttons wait for the opening.
        EXPECT_FALSE(r->findDeep<engine::Button>("btnAgain")->isEnabled());
        step(20);
        EXPECT_TRUE(r->isReady());
        EXPECT_TRUE(r->findDeep<engine::Button>("btnAgain")->isEnabled());
        EXPECT_FALSE(r->findDeep("btnFree")->isVisible());
        // Detail twice: the own panel again.
        for (const bool detail : {true, false}) {
            tapNode(*r->findDeep("btnDetail"));
            EXPECT_EQ(r->isDetailShown(), detail);
            EXPECT_EQ(r->findDeep("resultPanel1")->isVisible(), !detail);
        }
        r->setStopLostSuccess(1);
        EXPECT_EQ((upper != nullptr ? upper : lower)->text(), "-0");
    }
}

TEST_F(GameResultTest, AnArenaWinCountsUpAndALossWithoutStaminaLeavesTheButtons) {
    ArenaState& arena = HallDataManager::getInstance()->getArenaState();
    arena.nScore = 10;
    arena.nStamina = 2;
    tagGameResult rec{};
    rec.cbResultFlag[0] = GAME_RESULT_WIN;
    rec.lGameScore[0] = 12;
    rec.lReserved[0] = 3;
    auto r = open(kServerTypeArena, false, rec, 0, 1);
    auto* score = r->findDeep<engine::DigitLabel>("ArenaScore");
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->text(), "10");
    EXPECT_EQ(arena.nScore, 13);
    step(16);  // opened
    std::vector<std::string> seen;
    for (int i = 0; i < 30 && !r->isReady(); ++i) {
        if (seen.empty() || seen.back() != score->text()) seen.push_back(score->text());
        step();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"10", "11", "12", "13"}));
    EXPECT_TRUE(r->findDeep<engine::Button>("btnBack")->isEnabled());
    // A loss with no stamina left to break still enables the buttons.
    arena.nStamina = 0;
    rec.cbResultFlag[0] = GAME_RESULT_LOST;
    auto lost = open(kServerTypeArena, false, rec, 0, 1);
    step(20);
    EXPECT_TRUE(lost->isReady());
    EXPECT_TRUE(lost->findDeep<engine::Button>("btnAgain")->isEnabled());
}

}  // namespace
