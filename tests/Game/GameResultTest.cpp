// The end-of-hand screen as the table opens it: a table of end records for
// every room kind and outcome -> what the screen shows (pictures, digits and
// their sign, the three players' values, the tip, the headings, the drop)
// and which buttons it offers; the detail switch; the arena count-up and a
// lost stamina with the offer that waited for it.

#include <algorithm>

#include "Base/SettingsStore.h"
#include "Engine/BitmapLabel.h"
#include "Engine/Button.h"
#include "Engine/DigitLabel.h"
#include "Engine/Label.h"
#include "Engine/Scene.h"
#include "Engine/Sprite.h"
#include "FakeTableScene.h"
#include "Hall/HallDataManager.h"
#include "TableTestFixture.h"

namespace {

// A test opens a table, ends the hand and reads the screen through the small helpers below. A test
// that loops calls openTable again for a new layer, while the recording scene stays the same.
class GameResultTest : public TableTest {
protected:
    // A table of the room kind with the player in his chair and two others seated.
    void openTable(const int serverType, const bool offline, const int own,
                   const int lord = 0xFFFF) {
        // Room kind and offline mode are globals, not arguments of create, so they must be set
        // before the layer is made.
        g_nCurrentServerType = serverType;
        g_bIsOfflineMode = offline;
        auto scene = engine::Scene::create();
        m_layer = GameTableLayer::create(&m_scene);
        scene->addChild(m_layer);
        director().replaceScene(scene);
        step();
        // Drops whatever the layer asked for while opening, so that later checks see only requests
        // from the hand and its end.
        m_scene.calls.clear();
        m_layer->setTableUserChairID(0, 7, own);
        const char* const names[3] = {"甲", "乙", "丙"};
        for (int chair = 0; chair < 3; ++chair) {
            tagRoomUserInfo u{};
            // The player is always user 7. With own = 1 the chairs 0, 1 and 2 hold the users 20, 7
            // and 22.
            u.nUserID = chair == own ? 7 : 20 + chair;
            u.wTableID = 0;
            u.wChairID = static_cast<uint16_t>(chair);
            u.cbUserStatus = 5;
            std::snprintf(u.szName, sizeof u.szName, "%s", names[chair]);
            // The user goes into the scene's map before the layer hears of him, so a lookup made
            // during the update finds him.
            m_scene.users[static_cast<uint32_t>(u.nUserID)] = u;
            m_layer->updateUserStatus(u, false);
        }
        // The default 0xFFFF means no landlord; the table is then left without a hand in play, as
        // the dismissed hand needs.
        if (lord > 2) return;
        // A hand in play with its landlord, the next player to act.
        CMD_S_StatusPlay rec{};
        rec.cbHandCard[0] = 0x03;
        // The player holds the one card given above and the others 17, so count and cards agree
        // for the own chair.
        for (int chair = 0; chair < 3; ++chair) rec.cbHandCardCount[chair] = chair == own ? 1 : 17;
        rec.wLandUser = static_cast<uint16_t>(lord);
        rec.wTurnWiner = static_cast<uint16_t>(lord);
        // The turn is with the next chair, wrapping from 2 to 0, so the player is not the one
        // asked to act.
        rec.wCurrentUser = static_cast<uint16_t>((own + 1) % 3);
        rec.cbTimeOut = 30;
        rec.lCellScore = 1;
        rec.dwTotalMultiple = 2;
        ASSERT_TRUE(m_layer->onSubGameStatus(GAME_STATUS_PLAY, &rec, sizeof rec));
        step();
    }
    // The hand ends: the remaining cards after 1 s, the screen after 2 s.
    GameResultScene* endHand(const CMD_S_GameEnd& end) {
        // Sounds from opening the table are dropped, so played() can match only what the end of
        // the hand caused.
        m_audio->clearCalls();
        m_layer->onSubGameEnd(end);
        // The limit of 3 leaves room beyond the 2 s delay. If the screen does not come, null is
        // returned and the caller has to check it.
        stepUntil([&] { return result() != nullptr; }, 3);
        return result();
    }
    GameTableLayer* table() const override { return m_layer.get(); }
    // A missing sprite gives an empty name, so the comparison fails and the test goes on.
    static std::string picture(const engine::Node& r, const char* name) {
        auto* s = r.findDeep<engine::Sprite>(name);
        return s != nullptr ? s->pictureName() : "";
    }
    // Searches for a part of the recorded line, so callers need not give its full text.
    bool played(const std::string& sound) const {
        return std::any_of(m_audio->calls.begin(), m_audio->calls.end(), [&](const std::string& l) {
            return l.find(sound) != std::string::npos;
        });
    }
    // A node under a hidden parent counts as not shown, and so does one that does not exist.
    static bool shown(const engine::Node& r, const char* name) {
        const engine::Node* n = r.findDeep(name);
        return n != nullptr && n->isVisibleInTree();
    }
    // True only for a button the player could press now: present, visible with its parents, and
    // enabled.
    static bool buttonOn(const engine::Node& r, const char* name) {
        auto* b = r.findDeep<engine::Button>(name);
        return b != nullptr && b->isVisibleInTree() && b->isEnabled();
    }

    // Passed to the layer by address in openTable, so it has to stay alive as long as a layer may
    // call it.
    FakeScene m_scene;
    std::shared_ptr<GameTableLayer> m_layer;
};

constexpr int kTraining = 8;
// The strip goes with the sign of the digits, not with the outcome: a dismissed hand shows "+0"
// and a lost arena hand shows "10", both in the winning strip.
const std::string kWin = GameResultScene::kWinStrip, kLost = GameResultScene::kLostStrip;

// The rows are filled by position, so a field that is moved or inserted here shifts the values of
// the whole table.
struct Outcome {
    const char* name;
    int serverType;
    bool offline;
    int own, lord;
    // One entry per chair, like the arrays after it.
    std::array<uint8_t, 3> flag;
    // They are sent as lGameScore, lRawScore and lReserved. In the gold rows the upper digits show
    // the first and the lower ones the second; in the arena rows the third is what a win adds to
    // the arena score.
    std::array<int32_t, 3> score, raw, fourth;
    // what the screen shows
    bool won;
    // An empty upper text means that the label must not exist at all, not that it is blank.
    std::string upper, upperStrip, lower, lowerStrip;
    // The digit in a name is the chair and the letter the column: a holds the score, b the raw
    // score. In the winning farmer's row panelValue2a is "+180" and panelValue2b "+200".
    std::vector<std::pair<std::string, std::string>> panel;  // three-player values by name
    const char* heading;
    bool ticket;
    const char* press;  // the button pressed once ready, and what the table then asks
    const char* asked;
};

TEST_F(GameResultTest, EveryRoomKindAndOutcomeShowsItsResult) {
    const char* const gold = "res/gamePanel/game/sprGameEndScore1.png";
    // Some rows need care. The capped offline loss has raw -60 but shows the kept -50. In the fled
    // hand the remaining farmer's +30 counts as won, while the one who fled sees -120 and a loss.
    // The dismissed hand counts as not won even though its score is zero.
    const std::vector<Outcome> outcomes = {
        {"offline: the landlord's spring",
         kServerTypeOffline,
         true,
         0,
         0,
         {0x21, 0x02, 0x02},
         {8, -4, -4},
         {8, -4, -4},
         {0, 0, 0},
         true,
         "",
         "",
         "+8",
         kWin,
         {{"panelValue0a", "+8"}, {"panelValue1a", "-4"}, {"panelValue2a", "-4"}},
         "res/gamePanel/game/sprGameEndScore3.png",
         false,
         "btnAgain",
         "autosit"},
        {"offline: a farmer's loss cut by the cap shows the score it kept",
         kServerTypeOffline,
         true,
         1,
         0,
         {0x01, 0x02, 0x02},
         {100, -50, -50},
         {120, -60, -60},
         {0, 0, 0},
         false,
         "",
         "",
         "-50",
         kLost,
         {{"panelValue1a", "-50"}},
         "res/gamePanel/game/sprGameEndScore3.png",
         false,
         "btnBack",
         "leave 2000"},
        {"gold: a winning farmer gets a lottery ticket",
         kServerTypeGold,
         false,
         2,
         0,
         {0x02, 0x41, 0x41},
         {-360, 180, 180},
         {-400, 200, 200},
         {0, 0, 0},
         true,
         "+180",
         kWin,
         "+200",
         kWin,
         {{"panelValue0a", "-360"},
          {"panelValue2a", "+180"},
          {"panelValue0b", "-400"},
          {"panelValue2b", "+200"}},
         gold,
         true,
         "btnLottery",
         "leave 2013"},
        {"gold: the landlord loses to a spring",
         kServerTypeGold,
         false,
         0,
         0,
         {0x02, 0x21, 0x21},
         {-240, 120, 120},
         {-240, 120, 120},
         {0, 0, 0},
         false,
         "-240",
         kLost,
         "-240",
         kLost,
         {{"panelValue0a", "-240"}},
         gold,
         false,
         "btnAgain",
         "autosit"},
        {"gold: a farmer fled, the other stays with a draw",
         kServerTypeGold,
         false,
         1,
         0,
         {0x03, 0x03, 0x04},
         {60, 30, -120},
         {60, 30, -120},
         {0, 0, 0},
         true,
         "+30",
         kWin,
         "+30",
         kWin,
         {{"panelValue2a", "-120"}},
         gold,
         false,
         "btnBack",
         "leave 2000"},
        {"gold: the farmer who fled",
         kServerTypeGold,
         false,
         2,
         0,
         {0x03, 0x03, 0x04},
         {60, 30, -120},
         {60, 30, -120},
         {0, 0, 0},
         false,
         "-120",
         kLost,
         "-120",
         kLost,
         {{"panelValue2b", "-120"}},
         gold,
         false,
         "btnAgain",
         "autosit"},
        {"gold: a dismissed hand",
         kServerTypeGold,
         false,
         1,
         0xFFFF,
         {0, 0, 0},
         {0, 0, 0},
         {0, 0, 0},
         {0, 0, 0},
         false,
         "+0",
         kWin,
         "+0",
         kWin,
         {{"panelValue1a", "+0"}},
         gold,
         false,
         "btnBack",
         "leave 2000"},
        {"arena: a win shows the arena score before the hand",
         kServerTypeArena,
         false,
         0,
         1,
         {0x41, 0x02, 0x41},
         {12, -24, 12},
         {12, -24, 12},
         {3, 0, 3},
         true,
         "+12",
         kWin,
         "10",
         kWin,
         {{"panelValue1a", "-24"}, {"panelValue1b", "-24"}},
         "res/gamePanel/game/sprGameEndScore4.png",
         false,
         "btnAgain",
         "autosit"},
        {"arena: a loss",
         kServerTypeArena,
         false,
         1,
         1,
         {0x01, 0x02, 0x01},
         {6, -12, 6},
         {6, -12, 6},
         {2, 0, 2},
         false,
         "-12",
         kLost,
         "10",
         kWin,
         {{"panelValue1a", "-12"}},
         "res/gamePanel/game/sprGameEndScore4.png",
         false,
         "btnBack",
         "leave 2000"},
        {"training: tickets, nothing in the upper label",
         kTraining,
         false,
         0,
         0,
         {0x01, 0x02, 0x02},
         {30, -15, -15},
         {30, -15, -15},
         {0, 0, 0},
         true,
         "+0",
         kWin,
         "+30",
         kWin,
         {{"panelValue0b", "+30"}, {"panelValue1b", "-15"}},
         "res/gamePanel/game/sprGameEndScore2.png",
         false,
         "btnAgain",
         "autosit"},
    };
    for (const Outcome& o : outcomes) {
        SCOPED_TRACE(o.name);
        ArenaState& arena = HallDataManager::getInstance()->getArenaState();
        // Set again for each row, because a lost arena hand takes a stamina and the ticket row
        // adds a ticket.
        arena.nScore = 10;
        arena.nStamina = 2;
        SetHallText(g_pszUserSpinTicket, "4");
        openTable(o.serverType, o.offline, o.own, o.lord);
        CMD_S_GameEnd end{};
        for (int c = 0; c < 3; ++c) {
            end.cbResultFlag[c] = o.flag[static_cast<size_t>(c)];
            end.lGameScore[c] = o.score[static_cast<size_t>(c)];
            end.lRawScore[c] = o.raw[static_cast<size_t>(c)];
            end.lReserved[c] = o.fourth[static_cast<size_t>(c)];
        }
        // Returns as soon as the screen exists, so the checks that follow see it before its
        // opening has run: buttons off and the arena score still at 10.
        GameResultScene* r = endHand(end);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->isLost(), !o.won);
        EXPECT_EQ(picture(*r, "spResult"), o.won ? "res/gamePanel/game/sprGameEndWin.png"
                                                 : "res/gamePanel/game/sprGameEndLost.png");
        EXPECT_EQ(picture(*r, "resultTitle"), o.won ? "res/gamePanel/game/sprGameEndTitleBg1.png"
                                                    : "res/gamePanel/game/sprGameEndTitleBg2.png");
        // A landlord who wins gives sprGameEndLorder1.png, a farmer who loses
        // sprGameEndFarmer2.png. In the dismissed hand the landlord is 0xFFFF and matches no
        // chair, so the player counts as a farmer.
        EXPECT_EQ(picture(*r, "spRole"), std::string("res/gamePanel/game/sprGameEnd") +
                                             (o.own == o.lord ? "Lorder" : "Farmer") +
                                             (o.won ? "1" : "2") + ".png");
        EXPECT_TRUE(played(o.won ? "GameCard/GameWin1" : "GameCard/GameLose1"));
        EXPECT_EQ(picture(*r, "sprScoreHeading"), o.heading);
        // The own digits and their strips.
        engine::DigitLabel* upper = r->scoreLabel(true);
        if (o.upper.empty()) {
            EXPECT_EQ(upper, nullptr);
        } else {
            ASSERT_NE(upper, nullptr);
            EXPECT_EQ(upper->text(), o.upper);
            EXPECT_EQ(upper->pictureName(), o.upperStrip);
            EXPECT_FLOAT_EQ(upper->scaleX(), 0.7f);
        }
        // In the arena the lower digits are a label of their own, found by name.
        engine::DigitLabel* lower = o.serverType == kServerTypeArena
                                        ? r->findDeep<engine::DigitLabel>("ArenaScore")
                                        : r->scoreLabel(false);
        ASSERT_NE(lower, nullptr);
        EXPECT_EQ(lower->text(), o.lower);
        EXPECT_EQ(lower->pictureName(), o.lowerStrip);
        // The three players: names in chair order, values in the bitmap font, yellow or red.
        EXPECT_EQ(r->findDeep<engine::Label>("txtName1")->text(), "甲");
        EXPECT_EQ(r->findDeep<engine::Label>("txtName3")->text(), "丙");
        EXPECT_EQ(r->findDeep<engine::Label>("txtName")->text(), std::string(o.own == 0   ? "甲"
                                                                             : o.own == 1 ? "乙"
                                                                                          : "丙"));
        for (const auto& [name, text] : o.panel) {
            // Only the values listed in the row are checked; a row names those that tell its case
            // apart.
            auto* value = r->findDeep<engine::BitmapLabel>(name);
            ASSERT_NE(value, nullptr) << name;
            EXPECT_EQ(value->text(), text) << name;
            EXPECT_EQ(value->fontFile(), GameResultScene::kPanelFont);
            EXPECT_TRUE(value->hasFont());
            // No character of the text, signs included, may be lacking in the font.
            EXPECT_EQ(value->layout().missing, 0u);
            EXPECT_FLOAT_EQ(value->scaleX(), 0.8f);
            // Zero is written "+0" and so is yellow. The parentheses around the colours keep the
            // macro from splitting its arguments at the commas inside the braces.
            EXPECT_EQ(value->color(),
                      text[0] == '-' ? (engine::Color3{255, 0, 0}) : (engine::Color3{255, 255, 0}));
        }
        // Offline has only column a and training only column b; gold and arena have both.
        const bool oneColumn = o.offline || o.serverType == kTraining;
        EXPECT_EQ(r->findDeep("panelValue0b") != nullptr, !o.offline) << "second column";
        // False in training alone: offline passes through the second half of the condition, gold
        // and arena through the first.
        EXPECT_EQ(r->findDeep("panelValue0a") != nullptr, !oneColumn || o.offline) << "first";
        // The tip comes from the mode's list.
        const std::string tip = r->findDeep<engine::Label>("txtTips")->text();
        EXPECT_NE(std::find(r->tips().begin(), r->tips().end(), tip), r->tips().end());
        EXPECT_EQ(r->tips().size(), o.offline ? 7u : 8u);
        // The drop of a lottery ticket.
        EXPECT_EQ(shown(*r, "guidePanel"), o.ticket);
        // The count starts at 4, so a drop makes it 5 at once, before the player presses anything.
        EXPECT_EQ(std::atoi(g_pszUserSpinTicket), o.ticket ? 5 : 4);
        if (o.ticket) {
            EXPECT_EQ(picture(*r, "bgColorEgg"), "res/gamePanel/game/sprGameSpinTicket.png");
            EXPECT_TRUE(shown(*r, "btnLottery"));
            EXPECT_FALSE(shown(*r, "btnExchange"));
            EXPECT_NE(r->findDeep("guideHand"), nullptr);
        }
        // Buttons: none until the opening (and a lost stamina) has run.
        EXPECT_FALSE(buttonOn(*r, "btnAgain"));
        EXPECT_FALSE(shown(*r, "btnFree"));
        ASSERT_TRUE(stepUntil([&] { return r->isReady(); }, 4));
        for (const char* b : {"btnBack", "btnAgain", "btnDetail"})
            EXPECT_TRUE(buttonOn(*r, b)) << b;
        EXPECT_FALSE(shown(*r, "btnFree"));
        // Checked only when ready, since both values move during the opening. A win counts 10 + 3
        // up to 13; a loss leaves 10 and takes the stamina from 2 to 1, so the second stamina
        // picture is no longer shown.
        if (o.serverType == kServerTypeArena) {
            EXPECT_EQ(lower->text(), o.won ? "13" : "10") << "the count-up of a win";
            EXPECT_EQ(arena.nStamina, o.won ? 2 : 1) << "a loss costs a stamina";
            EXPECT_EQ(shown(*r, "sprBigStaminaFront2"), o.won);
        }
        // Lottery leaves with 2013 and back with 2000, while again asks for a new seat. The press
        // removes the screen, so r must not be used after it.
        tapNode(*r->findDeep(o.press));
        ASSERT_FALSE(m_scene.calls.empty());
        EXPECT_EQ(m_scene.calls.back(), o.asked);
        EXPECT_EQ(result(), nullptr) << "the choice removes the screen";
    }
    // The default is 0, so a 5 can only come from a value that was stored.
    EXPECT_EQ(base::SettingsStore::Shared().GetInt("GuideStep", 0), 5);
}

TEST_F(GameResultTest, TheDetailSwitchTheLightAndTheStopLoss) {
    // The player is a farmer in chair 1 with the landlord in chair 0, which decides the set of
    // crying pictures. The records of the other chairs stay zero.
    openTable(kServerTypeGold, false, 1, 0);
    CMD_S_GameEnd end{};
    end.cbResultFlag[1] = GAME_RESULT_LOST;
    end.lGameScore[1] = -120;
    end.lRawScore[1] = -150;
    GameResultScene* r = endHand(end);
    ASSERT_NE(r, nullptr);
    // A farmer who lost cries with the farmer's frames; the light does not turn.
    EXPECT_EQ(picture(*r, "myAvatar"), "res/gamePanel/game/Ani-FarmerCry/1.png");
    // Long enough for the second picture, yet short enough that the opening is still running; the
    // tap on the detail button below relies on that.
    step(4);
    EXPECT_EQ(picture(*r, "myAvatar"), "res/gamePanel/game/Ani-FarmerCry/2.png");
    EXPECT_EQ(r->findDeep("bgTexiao")->runningActionCount(), 0u);
    // Detail before the opening ends does nothing; then twice shows the own panel again.
    tapNode(*r->findDeep("btnDetail"));
    EXPECT_FALSE(r->isDetailShown());
    ASSERT_TRUE(stepUntil([&] { return r->isReady(); }, 2));
    for (const bool detail : {true, false}) {
        tapNode(*r->findDeep("btnDetail"));
        EXPECT_EQ(r->isDetailShown(), detail);
        // One of the two panels is shown at a time, never both.
        EXPECT_EQ(shown(*r, "resultPanel1"), !detail);
        EXPECT_EQ(shown(*r, "resultPanel2"), detail);
    }
    // The free button pulses when shown; a stop-loss that worked hides it and shows -0.
    r->playFreeButtonAnimation();
    EXPECT_TRUE(shown(*r, "btnFree"));
    // The loss of 120 in the upper digits becomes "-0": the sign stays although nothing is lost
    // any more.
    r->setStopLostSuccess(1);
    EXPECT_FALSE(shown(*r, "btnFree"));
    EXPECT_EQ(r->scoreLabel(true)->text(), "-0");
    // Compares the whole list, so any further request would fail here, including one from the
    // detail or free button.
    EXPECT_EQ(m_scene.calls, std::vector<std::string>{"standup"})
        << "the table stood the player up; the screen itself sends nothing";
}

TEST_F(GameResultTest, AnOfferWaitsForTheBrokenStaminaAndNeverFollowsAFinishedMatch) {
    // The two runs differ only in the finish message, so that message alone must account for the
    // missing offer.
    for (const bool finished : {false, true}) {
        SCOPED_TRACE(finished ? "match finished" : "match running");
        // With a single stamina left, the loss brings it to 0 in both runs.
        HallDataManager::getInstance()->getArenaState().nStamina = 1;
        openTable(kServerTypeArena, false, 1, 0);
        CMD_S_GameEnd end{};
        end.cbResultFlag[0] = end.cbResultFlag[2] = GAME_RESULT_WIN;
        end.cbResultFlag[1] = GAME_RESULT_LOST;
        // Called directly and not through endHand, which would step until the screen is there; the
        // offer has to arrive before that.
        m_layer->onSubGameEnd(end);
        // The offer arrives with the end, before the screen is ready.
        m_layer->onSubShowAddStamina(CMD_GR_ShowAddStamina{8, 20, 300});
        if (finished) m_layer->onSubFinishMatch(CMD_GR_FinishMatch{0, 6, 40, 55});
        // Neither run may show the offer yet, as the screen has not been opened.
        EXPECT_EQ(m_layer->childByName("ArenaAddStaminaScene"), nullptr);
        // The screen appears only after a delay, so it is tested for null on each turn before it
        // is asked whether it is ready.
        ASSERT_TRUE(stepUntil([&] { return result() != nullptr && result()->isReady(); }, 5));
        EXPECT_EQ(HallDataManager::getInstance()->getArenaState().nStamina, 0);
        engine::Node* offer = m_layer->childByName("ArenaAddStaminaScene");
        // The lookup comes after the screen is ready: the waiting offer must be open by then, and
        // after a finished match it must have been dropped.
        EXPECT_EQ(offer != nullptr, !finished);
        if (offer != nullptr) {
            // The 300 and the 20 in the text are the last two values of the message sent above, in
            // reverse order.
            EXPECT_EQ(offer->findDeep<engine::Label>("txtDescription")->text(),
                      "还差300分就有机会获得20宝券");
        }
    }
}

}  // namespace
