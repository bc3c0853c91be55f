// The table layer alone, between a recording stand-in for the scene and the
// records it is fed: a table of (hand, turn, player input) -> what the client
// sends, and a table of received records -> what the screen shows.

#include <algorithm>
#include <cstring>

#include "Engine/BitmapLabel.h"
#include "Engine/DigitLabel.h"
#include "Engine/Label.h"
#include "Engine/ListView.h"
#include "Engine/MenuItem.h"
#include "Engine/Scene.h"
#include "Engine/Sprite.h"
#include "Engine/TextField.h"
#include "FakeTableScene.h"
#include "Game/Cards/BackCardLayer.h"
#include "Game/Cards/OutCardLayer.h"
#include "Game/Cards/SmallCardSprite.h"
#include "Game/Panels/GameChatLayer.h"
#include "Game/Panels/GameMissionLayer.h"
#include "Game/Panels/GameRecordLayer.h"
#include "Game/Table/ITableSceneLink.h"
#include "Global/AlertLayer.h"
#include "Hall/HallDataManager.h"
#include "TableTestFixture.h"

namespace {

// Card bytes: colour 0 diamonds .. 3 spades.
constexpr uint8_t C(const int colour, const int value) {
    // The colour sits in the high four bits and the value in the low four, so C(3, 6) is 0x36 = 54
    // and C(2, 6) is 0x26 = 38, the two numbers in the expected "out 2: 54 38". A value has to
    // stay below 16, or it would run into the colour.
    return static_cast<uint8_t>(colour << 4 | value);
}

// Drives one GameTableLayer directly. Tests feed it records through its onSub... methods or touch
// its nodes, then read m_scene.calls for what it sent and its nodes for what it shows. The
// fixtures for gold and arena rooms derive from this one and swap in a layer of their own.
class TableLayerTest : public TableTest {
protected:
    // The layer gets m_scene as its link, so its requests end up in m_scene.calls, while a real
    // engine scene holds it on the running director. The first step comes before the seat is set.
    // The seat then fixes the geometry the tests rely on: index 0 is the left seat, 1 the player
    // and 2 the right seat.
    void SetUp() override {
        TableTest::SetUp();
        auto scene = engine::Scene::create();
        m_layer = GameTableLayer::create(&m_scene);
        scene->addChild(m_layer);
        director().runWithScene(scene);
        step();
        m_layer->setTableUserChairID(0, 7, 1);  // own chair 1: right chair 2, left chair 0
    }
    // A table in play restored from its scene record: the own hand, the turn, whose turn.
    void restorePlay(std::vector<uint8_t> hand, const std::vector<uint8_t>& turn,
                     const uint8_t turnType, const uint16_t current = 1, const uint8_t wild = 0,
                     const uint16_t lord = 1) {
        // The record starts zeroed, so a field not set below reads as 0. The copies take their
        // length from the vectors, so a hand or a turn has to fit the arrays of the record.
        CMD_S_StatusPlay rec{};
        rec.cbLaiZiCard = wild;
        std::copy(hand.begin(), hand.end(), rec.cbHandCard);
        // Both other seats hold 17 cards, whoever is landlord. Later checks count from here: after
        // a three of a kind the right seat is expected to show 17 - 3 = 14.
        rec.cbHandCardCount[0] = 17;
        rec.cbHandCardCount[1] = static_cast<uint8_t>(hand.size());
        rec.cbHandCardCount[2] = 17;
        rec.cbTurnCardCount = static_cast<uint8_t>(turn.size());
        rec.cbTurnCardType = turnType;
        std::copy(turn.begin(), turn.end(), rec.cbTurnCardData);
        rec.cbTimeOut = 30;
        rec.wLandUser = lord;
        // With no cards on the table the player won the last round and leads. Otherwise the cards
        // belong to chair 0, the left seat, and the player has to beat them or pass.
        rec.wTurnWiner = turn.empty() ? 1 : 0;
        rec.wCurrentUser = current;
        rec.dwTotalMultiple = 2;
        rec.lCellScore = 1;
        // ASSERT_TRUE returns from this helper alone, so after a refused record the test body
        // still runs on, with a failure already noted.
        ASSERT_TRUE(m_layer->onSubGameStatus(GAME_STATUS_PLAY, &rec, sizeof rec));
        step();
    }
    GameTableLayer* table() const override { return m_layer.get(); }
    // Finds a decision button by its tag and taps it as a player would. In these tests 1 calls for
    // the landlord, 6 passes, 8 gives a hint and 9 plays the raised cards. A null button fails the
    // test before it is dereferenced.
    void press(const int tag) {
        engine::Node* b = m_layer->decisionButton(tag);
        ASSERT_NE(b, nullptr);
        tapNode(*b);
    }
    // The own hand as laid out, left to right.
    std::vector<uint8_t> handCards() const {
        // Read afresh from the layer on each call, because the layer orders the hand itself and
        // the order given to restorePlay need not be the one on the screen. The smallest card ends
        // up last, which the lead test uses.
        std::vector<uint8_t> out;
        for (size_t i = 0; i < m_layer->handLayer()->cardCount(); ++i)
            out.push_back(m_layer->handLayer()->cardAt(i)->card());
        return out;
    }
    // Gives the position of a card on the screen, for tapCard. A card that is not in the hand
    // yields the hand's size, one past the last valid index, so ask only for cards that were
    // dealt.
    size_t indexOf(const uint8_t card) const {
        const std::vector<uint8_t> cards = handCards();
        return static_cast<size_t>(std::find(cards.begin(), cards.end(), card) - cards.begin());
    }
    std::string sprite(const std::string& name) const {
        // The cast gives null both for an absent node and for one that is no sprite. Either way
        // the result is an empty name, so a comparison with a picture fails cleanly instead of
        // crashing.
        auto* s = dynamic_cast<engine::Sprite*>(m_layer->node(name));
        return s != nullptr ? s->pictureName() : "";
    }

    // Records what the layer asks of its scene as lines of text in calls, and holds the users by
    // id. Tests clear calls when only the next step's requests matter.
    FakeScene m_scene;
    std::shared_ptr<GameTableLayer> m_layer;
};

// ---- (hand, turn, player input) -> records sent ----

TEST_F(TableLayerTest, InputsSendTheRecordsOfTheTurn) {
    const uint8_t five[2] = {C(0, 5), C(1, 5)};
    // One row of the table. The input is a function, not a ready list of cards, because it has to
    // run after restorePlay: only then do handCards() and indexOf() see the hand of that row.
    struct Case {
        const char* name;
        std::vector<uint8_t> hand;
        std::vector<uint8_t> turn;
        uint8_t turnType;
        std::function<void()> input;
        std::vector<std::string> sent;
    };
    // Three pairs here beat a pair of 5s: the 6s, the 9s and the 2s, which rank highest of these.
    // The single 3 is the smallest card and is what a timed-out or automatic lead plays.
    const std::vector<uint8_t> pairs = {C(3, 2), C(2, 2), C(3, 9), C(2, 9),
                                        C(3, 6), C(2, 6), C(0, 3)};
    const std::vector<Case> cases = {
        {"four hints wrap to the 6s, then play",
         pairs,
         {five[0], five[1]},
         TYPE_PAIR,
         [this] {
             // Hints go from the lowest beating pair upwards: 6s, 9s, 2s, and the fourth press
             // starts over at the 6s. Playing then sends 54 and 38, the 6 of spades and the 6 of
             // hearts.
             for (int i = 0; i < 4; ++i) press(8);
             press(9);
         },
         {"out 2: 54 38"}},
        {"a tapped smallest card is led",
         pairs,
         {},
         0,
         [this] {
             tapCard(handCards().size() - 1);
             press(9);
         },
         {"out 1: 3"}},
        {"hint with nothing to beat passes",
         {C(0, 3), C(1, 4)},
         {C(0, 2), C(1, 2)},
         TYPE_PAIR,
         [this] { press(8); },
         {"pass"}},
        {"pass button passes", pairs, {C(1, 7)}, TYPE_SINGLE, [this] { press(6); }, {"pass"}},
        {"a lead cannot be passed", pairs, {}, 0, [this] { press(6); }, {}},
        {"cards that make no play are not sent",
         pairs,
         {},
         0,
         [this] {
             // A 2 and a 3 together form no legal play, so the play button must leave calls empty.
             // The positions are looked up separately, so the test does not depend on where the
             // layer puts either card.
             tapCard(indexOf(C(3, 2)));
             tapCard(indexOf(C(0, 3)));
             press(9);
         },
         {}},
        {"a lead timing out plays the smallest single",
         pairs,
         {},
         0,
         [this] { step(31 * 30); },
         {"out 1: 3"}},
        {"a follow timing out passes",
         pairs,
         {C(1, 7)},
         TYPE_SINGLE,
         [this] { step(31 * 30); },
         {"pass"}},
        {"the trustee icon on a lead plays at once",
         pairs,
         {},
         0,
         [this] { tapNode(*m_layer->node("menuGameTopIcon1")); },
         {"out 1: 3"}},
        {"a swipe over a run raises the straight",
         {C(3, 9), C(0, 8), C(1, 7), C(2, 6), C(3, 5), C(0, 4), C(1, 3)},
         {},
         0,
         [this] {
             // The swipe covers all seven cards, 9 down to 3 in mixed colours, and raises them in
             // one go. The number after "out" is not the card count: this line has 8 for seven
             // cards.
             swipeCards(0, 6);
             press(9);
         },
         {"out 8: 57 8 23 38 53 4 19"}},
    };
    // The same layer serves every row, so restorePlay has to replace whatever the row before left
    // behind, such as raised cards or a spent turn. Calls are cleared before the restore, which
    // means that anything the restore itself sent would also show up as a difference.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_scene.calls.clear();
        restorePlay(c.hand, c.turn, c.turnType);
        c.input();
        EXPECT_EQ(m_scene.calls, c.sent);
    }
}

TEST_F(TableLayerTest, BidsAreSentOnceAndTimeOutAsDeclines) {
    // The second field names the seat that has just bid and the third the seat whose turn it is.
    // 0xFFFF is none of the chairs 0 to 2, so nobody has bid yet and the player opens.
    CMD_S_CallLord open{0, 0xFFFF, 1, 1};
    m_layer->onSubCallLord(open);
    step();
    ASSERT_TRUE(visible("CallLordPanel"));
    // A press that slides off the button does nothing and leaves it normal.
    engine::Node* call = m_layer->decisionButton(1);
    // The touch starts on the button and is released well away from it. No bid may go out, and the
    // colour must return to white, or the button would stay tinted as if still held.
    director().touchBegan(centre(*call));
    director().touchMoved({640, 600});
    director().touchEnded({640, 600});
    step();
    EXPECT_TRUE(m_scene.calls.empty());
    EXPECT_EQ(call->color(), engine::colors::kWhite);
    press(1);
    // The second press hits a button that has already done its work. The button can still be
    // found, as press() insists on it, but the bid must not be sent again.
    press(1);
    EXPECT_EQ(m_scene.calls, std::vector<std::string>{"call 1"});
    // The rob turn runs out: a decline.
    m_scene.calls.clear();
    CMD_S_SnagLord rob{0, 0, 1, 2};
    m_layer->onSubSnagLord(rob);
    // Steps run at 30 to the second, so this is 11 seconds, enough for the rob turn to expire
    // without input. The decline goes out as "rob 0", so the turn is answered and not just
    // dropped.
    step(11 * 30);
    EXPECT_EQ(m_scene.calls, std::vector<std::string>{"rob 0"});
}

// ---- received records -> what the screen shows ----

TEST_F(TableLayerTest, RecordsShowOnTheScreen) {
    // Calling opens at the right seat; the left seat called.
    m_layer->onSubCallLord(CMD_S_CallLord{1, 0, 2, 3});
    step();
    // Seat tips are tagged from a base plus the seat index, so + 0 is the left seat, which has
    // just called. The table tip below has a tag of its own and tells whom the table is waiting
    // for, here seat 2.
    auto* tip =
        dynamic_cast<engine::Sprite*>(m_layer->root()->childByTag(GameTableLayer::kTagSeatTip + 0));
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->pictureName(), "Game/sprUserTipsCallLord.png");
    auto* table =
        dynamic_cast<engine::Sprite*>(m_layer->root()->childByTag(GameTableLayer::kTagTableTip));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->pictureName(), "Game/sprTableTipWaitCallLord2.png");
    EXPECT_TRUE(visible("sprGameUserClock2"));
    EXPECT_EQ(dynamic_cast<engine::Label*>(m_layer->node("ttfGameClockNum2"))->text(), "10");
    // Three seconds of 30 frames plus two spare frames, so that the third tick is surely past: 10
    // - 3 = 7. Stopping exactly on the boundary would make the result hang on rounding.
    step(3 * 30 + 2);
    EXPECT_EQ(dynamic_cast<engine::Label*>(m_layer->node("ttfGameClockNum2"))->text(), "7")
        << "the clock runs down";
    EXPECT_EQ(dynamic_cast<engine::DigitLabel*>(m_layer->node("numGameMulti"))->text(), "3");

    // The player becomes landlord: 20 cards, badges, bottom cards face up.
    restorePlay({C(0, 3)}, {}, 0, 0);  // a hand to start from
    CMD_S_BrightCardStart start{0, 2, {C(0, 1), C(1, 13), C(2, 12)}, 1, 6};
    m_layer->onSubBrightCardStart(start);
    step();
    EXPECT_TRUE(visible("BrightCardPanel"));
    EXPECT_EQ(sprite("sprGameIdentity1"), "Game/sprGameLorder.png");
    EXPECT_EQ(sprite("sprGameIdentity0"), "Game/sprGameFarmer.png");
    EXPECT_EQ(m_layer->backLayer()->children().size(), 3u);
    // The children of the back layer follow the order of the record, so the first one is the ace
    // of diamonds, the first bottom card sent.
    EXPECT_EQ(dynamic_cast<SmallCardSprite*>(m_layer->backLayer()->children()[0].get())->card(),
              C(0, 1));

    // A play from the right seat: its cards, its count, its voice.
    m_audio->clearCalls();
    CMD_S_OutCard out{};
    out.cbTimeLeft = 30;
    out.cbCardType = TYPE_THREE;
    out.wOutCardUser = 2;
    out.wNextUser = 0;
    out.dwTotalMultiple = 6;
    const uint8_t three[3] = {C(0, 9), C(1, 9), C(2, 9)};
    SetOutCardData(out, three, 3);
    m_layer->onSubOutCard(out);
    step();
    EXPECT_EQ(m_layer->outLayer(2)->cardCount(), 3u);
    // The count drops by the number of cards played, 17 - 3 = 14, and the label next to the seat
    // must agree with it. Checking both catches a count that changes without its label.
    EXPECT_EQ(m_layer->getHandCount(2), 14);
    auto* count = dynamic_cast<engine::DigitLabel*>(m_layer->node("numSurplusNormal2"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), std::to_string(m_layer->getHandCount(2)));
    // A play can trigger more than one sound, so the log is searched for a line with both
    // fragments instead of being compared as a whole.
    const bool voiced =
        std::any_of(m_audio->calls.begin(), m_audio->calls.end(), [](const std::string& l) {
            return l.find("GameCard/Card") != std::string::npos &&
                   l.find("3Z") != std::string::npos;
        });
    EXPECT_TRUE(voiced);

    // A bomb waits for the multiple animation before the label changes.
    out.cbCardType = TYPE_HARD_BOMB;
    out.wOutCardUser = 0;
    out.wNextUser = 1;
    out.dwTotalMultiple = 12;
    const uint8_t bomb[4] = {C(0, 4), C(1, 4), C(2, 4), C(3, 4)};
    SetOutCardData(out, bomb, 4);
    m_layer->onSubOutCard(out);
    step();
    // The record already says 12, twice the 6 before it, but after one frame the label must still
    // show the old value. The 60 frames that follow, two seconds, leave time for the animation to
    // finish and the label to change.
    EXPECT_EQ(dynamic_cast<engine::DigitLabel*>(m_layer->node("numGameMulti"))->text(), "6");
    step(60);
    EXPECT_EQ(dynamic_cast<engine::DigitLabel*>(m_layer->node("numGameMulti"))->text(), "12");
    EXPECT_TRUE(visible("OperateCardPanel")) << "the player follows the bomb";

    // A server trustee greys the hand and offers to stop it.
    m_layer->onSubUserTrust(CMD_S_UserTrustee{1, TRUST_SERVER});
    step();
    EXPECT_TRUE(visible("menuGameStopTrust"));
    EXPECT_TRUE(m_layer->handLayer()->cardAt(0)->isGray());
    // A times card of the player.
    m_layer->onSubUseTimesCard(CMD_S_TimesCard{4, 1, 48});
    // The record reads 4 times, chair 1, new total 48, which is the 12 of the bomb times 4. The
    // alert takes its 4 from the first field.
    step();
    auto* alert = dynamic_cast<AlertLayer*>(m_layer->childByTag(kTagAlertLayer));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), "使用4倍翻倍卡成功");
}

TEST_F(TableLayerTest, AWildHandIsRevealedBeforeTheFirstPlay) {
    // Chair 0 is given the turn, so the restore itself does not open the player's panel. Otherwise
    // the check that the play waits for the reveal would prove nothing.
    restorePlay({C(0, 7), C(1, 3), C(2, 5)}, {}, 0, 0, 0, 1);
    m_layer->onSubBrightCardStart(CMD_S_BrightCardStart{0, 1, {C(0, 1), C(1, 2), C(2, 3)}, 1, 2});
    step();
    // The wild card is sent as the 7 of spades, but the rank is what counts: the player holds only
    // the 7 of diamonds, and that card is expected at the front of the hand.
    m_layer->onSubLordBrightCard(CMD_S_LordBrightCard{0, C(3, 7), 2, 4, {}}, false);
    step();
    EXPECT_FALSE(visible("OperateCardPanel")) << "the play waits for the reveal";
    step(60);
    EXPECT_TRUE(visible("OperateCardPanel"));
    EXPECT_EQ(dynamic_cast<engine::Label*>(m_layer->node("ttfGameClockNum1"))->text(), "32");
    engine::Node* banner = m_layer->root()->childByName("aSprLaiZiTipBg");
    ASSERT_NE(banner, nullptr);
    auto* rank = dynamic_cast<engine::Sprite*>(banner->childByName("wildRank"));
    ASSERT_NE(rank, nullptr);
    // The strip holds one picture of 29 pixels per rank, starting with value 1, so a rank begins
    // at (value - 1) * 29. For the 7 that is 6 * 29 = 174.
    EXPECT_EQ(rank->sourceRect().origin.x, 6 * 29) << "the 7 of the rank strip";
    // The bottom cards squeeze and the wild card stands at their right.
    EXPECT_NE(m_layer->backLayer()->childByName("wildCard"), nullptr);
    // Wild cards sort first in the hand.
    EXPECT_EQ(m_layer->handLayer()->cardAt(0)->card() & 0x0F, 7);
}

TEST_F(TableLayerTest, TheEndShowsThePanelWithTheScores) {
    m_scene.users[7].nUserID = 7;
    std::snprintf(m_scene.users[7].szName, sizeof m_scene.users[7].szName, "%s", "玩家");
    // A copy of the scene's user, then given a seat. The layer learns of the player through this
    // call, and the result screen later shows the name from it.
    tagRoomUserInfo self = m_scene.users[7];
    self.wTableID = 0;
    self.wChairID = 1;
    self.cbUserStatus = 5;
    m_layer->updateUserStatus(self, false);
    restorePlay({C(0, 3)}, {}, 0, 1, 0, 0);
    CMD_S_GameEnd end{};
    // The card data has one list for all seats, with the counts saying how it is divided. Two
    // cards for chair 0 and none for the others means that both 9s are what the left seat kept.
    end.cbCardCount[0] = 2;
    end.cbCardData[0] = C(0, 9);
    end.cbCardData[1] = C(1, 9);
    end.cbResultFlag[1] = GAME_RESULT_WIN;
    end.lGameScore[0] = -4;
    end.lGameScore[1] = 8;
    end.lGameScore[2] = -4;
    end.lTotalMultiple[1] = 4;
    m_layer->onSubGameEnd(end);
    // The end plays out in stages: after 35 frames the cards left over lie on the table, and after
    // 75 in all the layer has asked to stand up and opened the result screen. Shorter steps would
    // look for the screen too early.
    step(35);
    EXPECT_EQ(m_layer->outLayer(0)->cardCount(), 2u) << "what the left seat kept";
    step(40);
    EXPECT_EQ(m_scene.calls.back(), "standup");
    auto* result =
        dynamic_cast<GameResultScene*>(m_layer->childByTag(GameTableLayer::kTagResultLayer));
    ASSERT_NE(result, nullptr);
    EXPECT_FALSE(result->isLost());
    // A gain carries a plus sign and a loss its minus. The three scores add up to zero: -4 + 8 -
    // 4.
    EXPECT_EQ(result->scoreLabel(true)->text(), "+8");
    EXPECT_EQ(result->findDeep<engine::Label>("txtName2")->text(), "玩家");
    EXPECT_EQ(result->findDeep<engine::BitmapLabel>("panelValue0a")->text(), "-4");
    // The stop-loss card is not offered: choosing it does nothing.
    m_scene.calls.clear();
    // Event 3 is the stop-loss choice. It must neither send anything nor close the screen, so both
    // the calls and the result layer are checked.
    m_layer->doGameResultEvent(3);
    EXPECT_TRUE(m_scene.calls.empty());
    EXPECT_NE(m_layer->childByTag(GameTableLayer::kTagResultLayer), nullptr);
}

TEST_F(TableLayerTest, RestoringAFarmerWhoPlayedIsInThePlayedPhase) {
    std::vector<uint8_t> hand;
    // Thirteen diamonds and three clubs make 16 cards, one fewer than the 17 a farmer is dealt.
    // The layer has to conclude from this that the player has already played, since restorePlay
    // passes no such flag.
    for (int v = 1; v <= 13; ++v) hand.push_back(C(0, v));
    hand.push_back(C(1, 3));
    hand.push_back(C(1, 4));
    hand.push_back(C(1, 5));
    restorePlay(hand, {C(1, 6)}, TYPE_SINGLE, 1, 0, 0);  // 16 cards, landlord on the left
    EXPECT_EQ(m_layer->getGamePhase(), PHASE_PLAYED);
    EXPECT_EQ(m_layer->handLayer()->cardCount(), 16u);
    EXPECT_TRUE(visible("OperateCardPanel"));
}

TEST_F(TableLayerTest, ChatBubblesAndTheVoiceOfAFixedPhrase) {
    tagRoomUserInfo left{};
    left.nUserID = 9;
    left.wTableID = 0;
    left.wChairID = 0;
    left.cbUserStatus = 2;
    // Gender 1 selects the male voices, which is why the sound is looked for under ChatMale.
    left.cbGender = 1;
    m_layer->updateUserStatus(left, false);
    // The two texts differ only in the closing exclamation mark. The voice belongs to the exact
    // fixed phrase, so the second text shows in the bubble but stays silent.
    for (const auto& [text, voice] :
         {std::pair{"快点吧，我等到花都谢了！", true}, {"快点吧，我等到花都谢了", false}}) {
        m_audio->clearCalls();
        CMD_GF_UserChat chat{};
        std::snprintf(chat.szChatMessage, sizeof chat.szChatMessage, "%s", text);
        // The chat names its sender by user id, not by seat. The layer finds seat 0 through the
        // user announced above, so without that call it could not tell which bubble to show.
        chat.dwSendUserID = 9;
        m_layer->onSubUserChat(chat);
        EXPECT_TRUE(visible("sprChatBubble0"));
        EXPECT_EQ(dynamic_cast<engine::Label*>(m_layer->node("ttfChatText0"))->text(), text);
        const bool played =
            std::any_of(m_audio->calls.begin(), m_audio->calls.end(), [](const std::string& l) {
                return l.find("System/ChatMale/Chat10") != std::string::npos;
            });
        EXPECT_EQ(played, voice) << text;
    }
    step(70);
    EXPECT_FALSE(visible("sprChatBubble0"));
}

}  // namespace

namespace {

TEST_F(TableLayerTest, AVipSeatOffersTheVipPurchase) {
    tagRoomUserInfo left{};
    left.nUserID = 9;
    left.wTableID = 0;
    left.wChairID = 0;
    left.cbUserStatus = 2;
    left.dwVipLevel = 2;
    m_layer->updateUserStatus(left, false);
    step();
    EXPECT_TRUE(visible("sprVipCar0"));
    ASSERT_TRUE(visible("menuGameBuyVip0"));
    EXPECT_FALSE(visible("menuGameBuyVip2")) << "the right seat is empty";
    tapNode(*m_layer->node("menuGameBuyVip0"));
    // The dialog hangs on the layer's parent, not on the layer, so it has to be searched for
    // there.
    engine::Node* dialog = m_layer->parent()->childByTag(2001);
    ASSERT_NE(dialog, nullptr);
    engine::Node* join = dialog->findDeep("btnJoin");
    ASSERT_NE(join, nullptr);
    ASSERT_TRUE(join->isVisibleInTree()) << "not a VIP: join";
    tapNode(*join);
    EXPECT_EQ(m_scene.calls.back(), "buy LobbyBuy-Vip");
    tapNode(*dialog->findDeep("btnClose"));
    step();
    EXPECT_EQ(m_layer->parent()->childByTag(2001), nullptr);
    // The seat emptied: no car, no button.
    left.cbUserStatus = 1;
    // The status change alone empties the seat here, and the car is gone without a single step. A
    // car that onSubUserFirstSitTable drove in takes time to leave, as the gift test shows.
    m_layer->updateUserStatus(left, false);
    EXPECT_FALSE(visible("sprVipCar0"));
}

}  // namespace

namespace {

TEST_F(TableLayerTest, RollingNoticesRunOneAfterAnother) {
    // The texts have to be in the global list before the start, as the first one is checked right
    // after it with no step in between.
    g_vecRollTipsText = {"第一条公告", "第二条公告"};
    m_layer->startRollTipsText();
    engine::Node* band = m_layer->root()->childByName("RollTipsBand");
    ASSERT_NE(band, nullptr);
    // The label is looked up on each call, so the test does not rely on one node lasting through
    // both texts. It goes through band, so it must not be called once the band is removed; the
    // last check asks the root instead.
    const auto text = [&] {
        auto* line = dynamic_cast<engine::Label*>(band->childByName("rollText"));
        return line != nullptr ? line->text() : std::string();
    };
    EXPECT_EQ(text(), "第一条公告");
    ASSERT_TRUE(stepUntil([&] { return text() == "第二条公告"; }, 20));
    EXPECT_TRUE(
        stepUntil([&] { return m_layer->root()->childByName("RollTipsBand") == nullptr; }, 20))
        << "the band goes when the texts are done";
}

}  // namespace

namespace {

// The same tests' tools on a gold-room table, which is where the layer creates its card counter.
// Missions are tested with this fixture too.
class CardCounterTest : public TableLayerTest {
protected:
    void SetUp() override {
        // The base set-up has already built and run a table, so the room type is changed and a
        // second layer takes its place. The type has to be set before create, and the new layer
        // needs its seat set again.
        TableLayerTest::SetUp();
        // The counter exists in gold rooms: a table built for one.
        g_nCurrentServerType = kServerTypeGold;
        auto scene = engine::Scene::create();
        m_layer = GameTableLayer::create(&m_scene);
        scene->addChild(m_layer);
        director().replaceScene(scene);
        step();
        m_layer->setTableUserChairID(0, 7, 1);
    }
    GameRecordLayer* counter() const { return m_layer->recordLayer(); }
    std::string alert() const {
        auto* a = dynamic_cast<AlertLayer*>(m_layer->childByTag(kTagAlertLayer));
        return a != nullptr ? a->text() : "";
    }
};

TEST_F(CardCounterTest, CountsWhatTheOpponentsStillHold) {
    ASSERT_NE(counter(), nullptr);
    // Counts above three digits are capped for display, so 1000 reads "999+".
    counter()->doUpdateRecordToolCount(1000);
    EXPECT_EQ(m_layer->findDeep<engine::Label>("ttfGameRecordToolCount")->text(), "999+");
    counter()->doUpdateRecordToolCount(2);
    // Outside play the counter is refused on the client.
    counter()->onMenuGameRecord();
    EXPECT_EQ(alert(), "牌局还没开始您需要记牌器帮你记什么呢！");
    EXPECT_TRUE(m_scene.calls.empty());
    // A farmer holding the 2s of clubs and spades: two 2s are left elsewhere.
    restorePlay({C(1, 2), C(3, 2), C(0, 9), C(0, 5)}, {}, 0, 1, 0, 0);
    counter()->onMenuGameRecord();
    EXPECT_EQ(m_scene.calls, std::vector<std::string>{"counter"});
    // Pressing the counter only sends a request; it opens when this result arrives. The last field
    // is the number left, so the two set above become 1.
    m_layer->onSubUserUsePropResult(CMD_GF_UsePropResult{0, PROP_CARD_COUNTER, 1});
    EXPECT_TRUE(counter()->isRecordLayerOpened());
    EXPECT_EQ(counter()->toolCount(), 1u);
    // The counts run in playing order from the 3 at index 0, so the 5 is index 2, the 2 is index
    // 12 and the small joker index 13. Each is what the deck has less what the player holds: 4 - 2
    // = 2 for the 2s, 4 - 1 = 3 for the 5s.
    EXPECT_EQ(counter()->shownCounts()[12], 2) << "2s";
    EXPECT_EQ(counter()->shownCounts()[13], 1) << "small joker";
    EXPECT_EQ(counter()->shownCounts()[2], 3) << "5s: one held";
    // The left seat plays a pair of 5s.
    CMD_S_OutCard out{};
    out.cbTimeLeft = 30;
    out.cbCardType = TYPE_PAIR;
    out.wOutCardUser = 0;
    out.wNextUser = 1;
    const uint8_t fives[2] = {C(1, 5), C(2, 5)};
    SetOutCardData(out, fives, 2);
    m_layer->onSubOutCard(out);
    // Played cards are no longer held by anyone, so the pair comes off: 3 - 2 = 1. This happens
    // while the counter is open, without asking the server again.
    EXPECT_EQ(counter()->shownCounts()[2], 1);
    // The hand ends: the counter closes and must be used again next hand.
    m_layer->onSubGameEnd(CMD_S_GameEnd{});
    EXPECT_FALSE(counter()->isRecordLayerOpened());
    EXPECT_FALSE(counter()->isUnlocked());
}

TEST_F(CardCounterTest, NoCounterLeft) {
    restorePlay({C(0, 3)}, {}, 0);
    struct Case {
        int64_t gold;
        const char* text;
        bool offer;
    };
    // The amount of gold decides between a plain refusal and an offer. 50 gives only the message
    // and hides the buy button, 5000 shows both the price and the button.
    for (const Case c : {Case{50, "您的记牌器不足，暂时无法使用哦！", false},
                         Case{5000, "您的记牌器不足，是否花费2元购买24小时记牌器？", true}}) {
        counter()->onUseGameRecordToolFailed(c.gold);
        EXPECT_EQ(m_layer->findDeep<engine::Label>("ttfRecordNoToolTips")->text(), c.text);
        EXPECT_EQ(m_layer->findDeep("menuBuyRecord")->isVisible(), c.offer);
    }
}

}  // namespace

namespace {

TEST_F(TableLayerTest, TheChatPanelSendsAPhraseOrALine) {
    // The panel is a child of the layer's parent and is removed when it closes, so it is looked up
    // every time instead of being kept in a pointer.
    const auto panel = [&] { return m_layer->parent()->childByTag(GameChatLayer::kTag); };
    const auto row = [&](const size_t i) {
        return centre(*dynamic_cast<engine::ListView*>(panel()->findDeep("commonView"))->item(i));
    };
    tapNode(*m_layer->node("menuGameTopIcon0"));
    ASSERT_NE(panel(), nullptr);
    // A drag of 25 pixels scrolls the list and sends nothing.
    const engine::Vec2 at = row(0);
    // The touch begins and ends on the list but moves 25 pixels between, so it counts as a scroll
    // and not as a choice. The panel must stay open as well, since only sending or a touch outside
    // closes it.
    director().touchBegan(at);
    director().touchMoved({at.x, at.y + 25});
    director().touchEnded({at.x, at.y + 25});
    step();
    EXPECT_TRUE(m_scene.calls.empty());
    ASSERT_NE(panel(), nullptr);
    // The position of the third row is worked out now, after the drag, so it includes any
    // scrolling that took place.
    tap(row(2));
    EXPECT_EQ(m_scene.calls, std::vector<std::string>{"chat 大家好，很高心见到各位！"});
    EXPECT_EQ(panel(), nullptr) << "sending closes the panel";
    // The free text: an empty line is not sent; a line is.
    m_scene.calls.clear();
    // Sending closed the panel, so it has to be opened again. btnChat then switches from the list
    // of phrases to the page with the text field.
    m_layer->doGameChatEvent(true);
    tapNode(*panel()->findDeep("btnChat"));
    ASSERT_TRUE(panel()->findDeep("chatPanel")->isVisibleInTree());
    tapNode(*panel()->findDeep("btnSend"));
    EXPECT_TRUE(m_scene.calls.empty());
    panel()->findDeep<engine::TextField>("editChat")->setText("一起加油");
    tapNode(*panel()->findDeep("btnSend"));
    EXPECT_EQ(m_scene.calls, std::vector<std::string>{"chat 一起加油"});
    // A touch outside the panel closes it.
    m_layer->doGameChatEvent(true);
    tap({40, 780});
    EXPECT_EQ(panel(), nullptr);
}

}  // namespace

namespace {

TEST_F(TableLayerTest, PlayEffectsRunAndEnd) {
    restorePlay({C(0, 3), C(1, 3)}, {}, 0, 2, 0, 0);
    // Feeds one play through onSubOutCard. The next seat goes round the table: after 2 comes (2 +
    // 1) % 3 = 0.
    const auto play = [&](const uint8_t type, const std::vector<uint8_t>& cards,
                          const uint16_t who) {
        CMD_S_OutCard out{};
        out.cbTimeLeft = 30;
        out.cbCardType = type;
        out.wOutCardUser = who;
        out.wNextUser = static_cast<uint16_t>((who + 1) % 3);
        out.dwTotalMultiple = 4;
        SetOutCardData(out, cards.data(), static_cast<uint8_t>(cards.size()));
        m_layer->onSubOutCard(out);
    };
    struct Case {
        uint8_t type;
        std::vector<uint8_t> cards;
        const char* node;
        const char* sound;
        int frames;  // until it is gone
    };
    // Each row is played once by seat 2 and once by seat 0. The rows take 5 + 6 + 4 + 2 = 17
    // cards, exactly what restorePlay gives each of these seats, so there is none left for a
    // further row.
    for (const Case& c : {Case{TYPE_SINGLE_LINE,
                               {C(0, 3), C(0, 4), C(0, 5), C(0, 6), C(0, 7)},
                               "effectLine",
                               "effectShunzi",
                               60},
                          Case{TYPE_THREE_LINE,
                               {C(0, 8), C(1, 8), C(2, 8), C(0, 9), C(1, 9), C(2, 9)},
                               "effectPlane",
                               "effectPlane",
                               70},
                          Case{TYPE_HARD_BOMB,
                               {C(0, 10), C(1, 10), C(2, 10), C(3, 10)},
                               "effectBomb",
                               "effectBomb",
                               80},
                          Case{TYPE_ROCKET, {0x4E, 0x4F}, "effectRocket", "effectRocket", 70}}) {
        SCOPED_TRACE(c.node);
        m_audio->clearCalls();
        play(c.type, c.cards, 2);
        EXPECT_EQ(m_layer->root()->childByName(c.node) != nullptr, true);
        EXPECT_TRUE(std::any_of(
            m_audio->calls.begin(), m_audio->calls.end(),
            [&](const std::string& l) { return l.find(c.sound) != std::string::npos; }));
        // A second run replaces the first.
        play(c.type, c.cards, 0);
        size_t runs = 0;
        // Each comparison adds 0 or 1. No frame passes between the two plays, so the first effect
        // is still there when the second starts, and finding just one node shows that it was
        // replaced and not stacked.
        for (const auto& child : m_layer->root()->children()) runs += child->name() == c.node;
        EXPECT_EQ(runs, 1u);
        step(c.frames);
        EXPECT_EQ(m_layer->root()->childByName(c.node), nullptr) << "the effect ends";
    }
}

}  // namespace

namespace {

TEST_F(TableLayerTest, ASpringGrowsInWithItsFlowersAndStarsAndGoes) {
    restorePlay({C(0, 3)}, {}, 0, 1, 0, 1);
    m_audio->clearCalls();
    CMD_S_GameEnd end{};
    // The result flag is a set of bits: a win and a spring are given together, and the spring bit
    // starts the effect.
    end.cbResultFlag[1] = GAME_RESULT_WIN | GAME_RESULT_SPRING;
    m_layer->onSubGameEnd(end);
    EXPECT_TRUE(std::any_of(m_audio->calls.begin(), m_audio->calls.end(), [](const std::string& l) {
        return l.find("GameCard/effectSpring") != std::string::npos;
    }));
    engine::Node* effect = m_layer->root()->childByName("effectSpring");
    ASSERT_NE(effect, nullptr);
    engine::Node* spring = effect->findDeep("bgSpring");
    ASSERT_NE(spring, nullptr);
    EXPECT_LT(spring->scaleX(), 0.2f) << "it starts small";
    int flowers = 0, stars = 0;
    for (const auto& piece : spring->children()) {
        // rfind with position 0 looks only at the start of the name, so this is a test for the
        // prefix.
        flowers += piece->name().rfind("flower_", 0) == 0;
        stars += piece->name().rfind("star_", 0) == 0;
    }
    EXPECT_EQ(flowers, 10);
    EXPECT_GT(stars, 0);
    // Half a second is enough to reach full size. Together with the 80 frames below that makes 95,
    // a little over the 90 frames of three seconds, after which the whole effect must be removed.
    step(15);
    EXPECT_FLOAT_EQ(spring->scaleX(), 1) << "grown in";
    EXPECT_GT(spring->childByName("flower_3")->runningActionCount(), 0u);
    step(80);
    EXPECT_EQ(m_layer->root()->childByName("effectSpring"), nullptr) << "gone after 3 s";
}

}  // namespace

namespace {

// Builds a task record as the server would send it. The rest of the record is zeroed, and snprintf
// cuts a text that is too long and still ends it with a zero.
tagGameTaskInfo Task(const uint16_t kind, const uint16_t target, const uint16_t progress,
                     const uint32_t id, const char* name, const char* award) {
    tagGameTaskInfo t{};
    t.wTaskKind = kind;
    t.wTargetCount = target;
    t.wProgress = progress;
    t.dwTaskID = id;
    std::snprintf(t.szTaskName, sizeof t.szTaskName, "%s", name);
    std::snprintf(t.szTaskAward, sizeof t.szTaskAward, "%s", award);
    return t;
}

TEST_F(CardCounterTest, MissionsAndTheLuckyChest) {
    g_bIsOfflineMode = true;  // texts as they are, no GBK
    GameMissionLayer* missions = m_layer->missionLayer();
    ASSERT_NE(missions, nullptr);
    // A list of 350 bytes: three tasks kept, the rest ignored.
    std::vector<uint8_t> list(350, 0);
    // The first task is done at 3 of 3, the second stands at 2 of 5, and the third, of kind 2, is
    // the one behind the chest. The plus sign in the first award becomes a line break on the
    // screen.
    const tagGameTaskInfo tasks[3] = {Task(0, 3, 3, 11, "赢三局", "500金币+1奖券"),
                                      Task(1, 5, 2, 12, "打出炸弹", "200金币"),
                                      Task(2, 5, 5, 13, "宝箱", "")};
    std::memcpy(list.data(), tasks, sizeof tasks);
    m_layer->onSubGameTaskInfo(list.data(), static_cast<uint16_t>(list.size()));
    ASSERT_EQ(missions->tasks().size(), 3u);
    EXPECT_EQ(m_layer->findDeep<engine::Label>("ttfGameMissionName0")->text(), "赢三局");
    EXPECT_EQ(m_layer->findDeep<engine::Label>("ttfGameMissionAward0")->text(), "500金币\n1奖券");
    EXPECT_EQ(m_layer->findDeep<engine::Label>("ttfGameMissionProgress1")->text(), "2 / 5");
    EXPECT_TRUE(m_layer->findDeep<engine::MenuItem>("sprGameMissionMenu0")->isEnabled()) << "done";
    EXPECT_FALSE(m_layer->findDeep<engine::MenuItem>("sprGameMissionMenu1")->isEnabled());
    // Claiming the finished one asks for its prize.
    missions->onMenuGameMission();
    ASSERT_TRUE(missions->isPanelOpen());
    // A claim goes out with the kind and id of the task, "prize 0 11". The second claim is for an
    // unfinished task and must send nothing, so the single line covers both calls.
    missions->onClaim(0);
    missions->onClaim(1);
    EXPECT_EQ(m_scene.calls, std::vector<std::string>{"prize 0 11"});
    // Progress of the second.
    m_layer->onSubUpdateGameTask(CMD_GR_UpdateGameTask{1, 4, 12});
    EXPECT_EQ(m_layer->findDeep<engine::Label>("ttfGameMissionProgress1")->text(), "4 / 5");
    // The chest is due: no tip, a press asks for it; its prize names the last item.
    engine::Node* chest = m_layer->findDeep("menuChest");
    ASSERT_TRUE(chest->isVisible());
    // The chest's tag carries its state: 2 when it can be opened, 1 while hands are still to be
    // played.
    EXPECT_EQ(chest->tag(), 2);
    m_scene.calls.clear();
    missions->onMenuChest();
    EXPECT_EQ(m_scene.calls, std::vector<std::string>{"prize 2 13"});
    room::tagTaskPrize prize{};
    // The prize brings the next chest task along: target 6, progress 0, so 6 hands remain and the
    // tag falls back to 1. Of the two items the label names only the last, 2 of item 261.
    prize.task = Task(2, 6, 0, 14, "宝箱", "");
    prize.cbItemCount = 2;
    prize.items[0] = {3, 100};
    prize.items[1] = {261, 2};
    m_layer->onSubGetTaskPrizeSuccess(prize);
    auto* won = m_layer->findDeep<engine::Label>("chestPrize");
    ASSERT_NE(won, nullptr);
    EXPECT_EQ(won->text(), "恭喜获得 : 2彩蛋");
    EXPECT_EQ(chest->tag(), 1) << "six hands to go";
    EXPECT_EQ(m_layer->findDeep<engine::Label>("ttfChestTip")->text(), "再玩 6 局即可开启幸运宝箱");
}

}  // namespace

namespace {

TEST_F(TableLayerTest, GiftsFlyAndArriveAndVipCarsDriveInAndOff) {
    tagRoomUserInfo left{};
    left.nUserID = 9;
    left.wTableID = 0;
    left.wChairID = 0;
    left.cbUserStatus = 2;
    left.dwVipLevel = 1;
    // Gifts name users by id, so both have to be known to the scene as well as seated at the
    // table. The charm is added to the scene's record, which is why users[9] is checked later and
    // not the local copy.
    m_scene.users[9] = left;
    tagRoomUserInfo self{};
    self.nUserID = 7;
    self.wTableID = 0;
    self.wChairID = 1;
    self.cbUserStatus = 2;
    m_scene.users[7] = self;
    m_layer->updateUserStatus(self, false);
    m_layer->updateUserStatus(left, false);
    // An egg from the player to the left seat: it flies, arrives, shows the charm, and is gone.
    m_layer->onSubSendUserGift(7, 9, 138, -2);
    ASSERT_NE(m_layer->childByName("giftFlying"), nullptr);
    // The flight and the arrival are separate nodes on the layer itself. After 25 frames the first
    // must be gone and the other two present; 60 frames more clear those as well.
    step(25);
    EXPECT_EQ(m_layer->childByName("giftFlying"), nullptr);
    EXPECT_NE(m_layer->childByName("giftArrived"), nullptr);
    EXPECT_NE(m_layer->childByName("giftCharm"), nullptr);
    EXPECT_EQ(m_scene.users[9].lLoveliness, -2);
    step(60);
    EXPECT_EQ(m_layer->childByName("giftArrived"), nullptr);
    EXPECT_EQ(m_layer->childByName("giftCharm"), nullptr);
    // Any other gift id shows nothing.
    m_layer->onSubSendUserGift(7, 9, 500, 0);
    EXPECT_EQ(m_layer->childByName("giftFlying"), nullptr);
    // The VIP's car drives in: the button waits for it.
    m_layer->onSubUserFirstSitTable(9);
    EXPECT_FALSE(visible("menuGameBuyVip0"));
    // Four seconds let the car finish its way in; the button to buy appears only after that. On
    // leaving it is the other way round: the button goes at once, while the car stays visible
    // until it has driven off.
    step(4 * 30);
    EXPECT_TRUE(visible("menuGameBuyVip0"));
    // He leaves: the car drives off and the seat is empty.
    left.cbUserStatus = 1;
    m_layer->updateUserStatus(left, false);
    EXPECT_FALSE(visible("menuGameBuyVip0"));
    EXPECT_TRUE(visible("sprVipCar0"));
    step(3 * 30);
    EXPECT_FALSE(visible("sprVipCar0"));
}

}  // namespace

namespace {

// Puts the same player at an arena table, with the score and stamina boards that the layer adds
// for that room type.
class ArenaTableTest : public TableLayerTest {
protected:
    void SetUp() override {
        TableLayerTest::SetUp();
        g_nCurrentServerType = kServerTypeArena;
        // The arena state lives in a singleton that outlasts a test, and the match test changes
        // it. It is therefore reset and given its three stamina before the layer is created, so
        // that the boards start from known values.
        ArenaState& arena = HallDataManager::getInstance()->getArenaState();
        arena = ArenaState{};
        arena.nStamina = 3;
        auto scene = engine::Scene::create();
        m_layer = GameTableLayer::create(&m_scene);
        scene->addChild(m_layer);
        director().replaceScene(scene);
        step();
        m_layer->setTableUserChairID(0, 7, 1);
    }
    // Counts the icons that are visible, one for each stamina left. It goes straight through the
    // board without a null check, so it may only be used on a table built for the arena.
    int staminaShown() const {
        int n = 0;
        for (int i = 0; i < 3; ++i)
            n += m_layer->childByName("aArenaStaminaBg")
                     ->childByName("aStamina" + std::to_string(i))
                     ->isVisible();
        return n;
    }
    engine::Label* score() const {
        return dynamic_cast<engine::Label*>(
            m_layer->childByName("aArenaScoreBg")->childByName("aTxtArenaScore"));
    }
};

TEST_F(ArenaTableTest, AMatchAtTheTable) {
    ASSERT_NE(m_layer->childByName("aArenaScoreBg"), nullptr) << "the arena boards";
    EXPECT_EQ(dynamic_cast<engine::Sprite*>(m_layer->node("sprGameTableTitle"))->pictureName(),
              "Game/sprGameTitle6.png");
    EXPECT_EQ(staminaShown(), 3);
    // A gain of 5 counts up through five values and pulses once; a gain of 0 shows the score.
    m_layer->onSubAddMatchScore(CMD_S_AddMatchScore{5});
    // The list starts with the text before the first frame, "0", and then grows only when the text
    // changes. Stepping one frame at a time matters, since a longer step could jump over a value.
    std::vector<std::string> seen{score()->text()};
    for (int i = 0; i < 30; ++i) {
        step(1);
        if (seen.back() != score()->text()) seen.push_back(score()->text());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}));
    m_layer->onSubAddMatchScore(CMD_S_AddMatchScore{0});
    EXPECT_EQ(score()->text(), "5");
    // A lost stamina: 3 -> 2 with the third icon's animation.
    m_layer->reduceGameTableStamina();
    // The icon is hidden at the end of its animation, so the screen is compared with the state
    // only after 40 frames.
    step(40);
    EXPECT_EQ(HallDataManager::getInstance()->getArenaState().nStamina, 2);
    EXPECT_EQ(staminaShown(), 2);
    // Out of range stamina becomes 0 at once.
    HallDataManager::getInstance()->getArenaState().nStamina = 7;
    // 7 is more than the three icons can show. It is not lowered to 6 but set to 0, and without
    // waiting for an animation.
    m_layer->reduceGameTableStamina();
    EXPECT_EQ(HallDataManager::getInstance()->getArenaState().nStamina, 0);
    // A stamina offer with no prize tickets hides its description; buying sends the request.
    m_layer->onSubShowAddStamina(CMD_GR_ShowAddStamina{6, 0, 120});
    // The offer is kept until a result screen hands over to it. The next call takes that step by
    // hand, and the text then shows the 6 diamonds from the stored record.
    EXPECT_EQ(m_layer->childByName("ArenaAddStaminaScene"), nullptr) << "no result screen yet";
    m_layer->doShowAddStaminaScene();
    engine::Node* offer = m_layer->childByName("ArenaAddStaminaScene");
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->findDeep<engine::Label>("txtNeedPayMoney")->text(), "需要6钻石");
    EXPECT_FALSE(offer->findDeep("txtDescription")->isVisible());
    step(20);
    tapNode(*offer->findDeep("btnBuyNow"));
    EXPECT_EQ(m_scene.calls.back(), "buy stamina");
    // A refused purchase finishes the match by itself 2 s later.
    m_layer->onSubAddStaminaFailed("您的钻石不足");
    // 65 frames are just over two seconds, so the delay after the refusal has run out and the
    // match is finished without a touch.
    step(65);
    EXPECT_EQ(m_scene.calls.back(), "finish match");
    // The match ends with the best score: the round-end screen with its medal.
    m_layer->onSubFinishMatch(CMD_GR_FinishMatch{0, 4, 30, 30});
    // No result is pending here, so the round-end screen opens directly. The last two fields are
    // equal, 30 and 30, so this score is the best one and the medal appears.
    engine::Node* end = m_layer->childByName("ArenaRoundEndScene");
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->findDeep<engine::Label>("txtArenaEndCurScore")->text(), "30");
    EXPECT_EQ(end->findDeep<engine::Label>("txtArenaEndRound")->text(), "4");
    step(40);
    EXPECT_TRUE(end->findDeep("sprArenaEndMedal")->isVisible());
    tapNode(*end->findDeep("btnAgain"));
    EXPECT_EQ(m_scene.calls.back(), "autosit");
}

TEST_F(ArenaTableTest, TheResultScreenWaitsForTheOwnChairsResult) {
    // A player in chair 1 whose own result is still open: the round-end waits for the result
    // screen.
    restorePlay({C(0, 3)}, {}, 0, 1, 0, 0);
    CMD_S_GameEnd end{};
    // Only the flag of chair 0 is set; the player in chair 1 keeps 0. A layer that looked at the
    // wrong chair would take the result as settled and open the round-end screen too soon.
    end.cbResultFlag[0] = GAME_RESULT_WIN;  // chair 0's flag says nothing of the player
    m_layer->onSubGameEnd(end);
    EXPECT_TRUE(m_layer->isResultPending());
    m_layer->onSubFinishMatch(CMD_GR_FinishMatch{0, 2, 10, 12});
    EXPECT_EQ(m_layer->childByName("ArenaRoundEndScene"), nullptr);
    // A little over three seconds, in which the result screen opens and then gives way to the
    // round-end screen held back until now.
    step(100);  // the result screen opens and hands on
    EXPECT_NE(m_layer->childByName("ArenaRoundEndScene"), nullptr);
}

}  // namespace
