// Entering a room from the hall: which room server is asked for, the gold
// limits of the rooms (too little, too much, VIP), quick start, the room
// server's answer with the enough-coins rule and the relief, the no-gold and
// too-rich questions, and the waiting cover that every answer (or its
// absence) ends.

#include "Engine/Button.h"
#include "Engine/Label.h"
#include "Global/AlertLayer.h"
#include "Global/ConfirmBuyScene.h"
#include "Global/QuestionScene.h"
#include "Hall/Lobby/WaitingCover.h"
#include "LobbyFixture.h"

namespace {

// Adds to the lobby fixture what a room-entry test needs. A test calls atRooms to stand at a room
// list with known gold, sets or holds the answer to "get_server_ip", taps a room button, then
// reads the outcome from the lobby's question, the waiting cover, the running scene and the g_
// globals. Those globals and the HallDataManager singleton are shared state, so atRooms writes
// them afresh.
class RoomEntryTest : public LobbyTest {
protected:
    // The hall at the rooms of group 1 (a room of 1000-100000 gold and one of
    // 20000 gold and more), with the player's gold as given.
    void atRooms(const int64_t gold, const bool vip = false, const int group = 1) {
        startLobby();
        tapWidget(group == 1 ? "btnRoom1" : "btnRoom2");
        const int status = group == 1 ? LobbyScene::STATUS_ROOMS1 : LobbyScene::STATUS_ROOMS2;
        // A failed ASSERT returns from this helper but not from the test that called it, so the
        // test body would go on with the gold and VIP state not yet set.
        ASSERT_TRUE(pump([&] { return g_nCurrentRoomStatus == status; }));
        pass(LobbyLayer::kDropSeconds);
        // The gold is written after the hall has started and been pumped, because a treasure
        // answer arriving later would replace it.
        HallDataManager::getInstance()->getMyTreasure().lGold = gold;
        HallDataManager::getInstance()->getMyAccountInfo().nMemberOrder = vip ? 1 : 0;
        // Forgets the requests made while the hall was starting, so that the counts and Last() in
        // a test refer to what its own taps caused.
        service.ClearCalls();
    }
    // Looked up again after a tap rather than kept, because answering the question removes the
    // dialog from the lobby. The result is null when no question is open.
    QuestionScene* question() const {
        return dynamic_cast<QuestionScene*>(lobby()->childByTag(kTagQuestionDialog));
    }
    // Gives an empty string both without a question and without the text widget, so a table row
    // that expects "" means that nothing is asked.
    std::string questionText() const {
        QuestionScene* const q = question();
        auto* const info = q != nullptr ? q->findDeep<engine::Text>("txtInfo1") : nullptr;
        return info != nullptr ? info->text() : std::string();
    }
    // The info argument is pasted in as raw JSON, not as a quoted string, and result is fixed at
    // 1. Passing {"minscore":1000} gives
    // {"action":"get_server_ip","result":1,"info":{"minscore":1000}}. Refusals have to be set on
    // the service directly.
    void answerServerIP(const std::string& info) {
        service.SetAnswer("get_server_ip",
                          R"({"action":"get_server_ip","result":1,"info":)" + info + "}");
    }
    // Not a plain getter: it runs a step first, so that a scene change under way can show. The
    // scene and the table inside it carry the same tag, hence the check on the running scene
    // followed by the lookup among its children. The pointer belongs to that scene and must not be
    // used after popScene.
    GameTableScene* table() {
        step(1, 0);
        engine::Node* const scene = director().runningScene();
        if (scene == nullptr || scene->tag() != kTagGameTableScene) return nullptr;
        return dynamic_cast<GameTableScene*>(scene->childByTag(kTagGameTableScene));
    }
    // The table scene's message box (its alert layer).
    std::string tableMessage(GameTableScene& scene) const {
        auto* const alert = dynamic_cast<AlertLayer*>(scene.childByTag(kTagAlertLayer));
        return alert != nullptr ? alert->text() : std::string();
    }
};

struct EntryCase {
    const char* name;
    int64_t gold;
    bool vip;
    // Zero-based, while the buttons and the "type" sent count from 1: room 1 taps btnScene2 and
    // asks for type "2".
    int room;
    const char* askedType;  // "" when no server is asked for
    // Read only in rows without a request. The value 3 selects the too-rich text and dialog type,
    // other values the no-gold ones.
    int question;           // 0 none, else the no-gold kind
};

TEST_F(RoomEntryTest, RoomLimitsDecideWhatIsAsked) {
    // The rows sit on both sides of the limits. 500 is below the 1000 of the first room, yet the
    // request goes out, while 500 against the 20000 of the second room raises the question. 150000
    // is over 100000 and stops a player without VIP, but exactly 100000 still counts as inside.
    const EntryCase cases[] = {
        {"lowest room, too little gold: the service decides", 500, false, 0, "1", 0},
        {"higher room, too little gold: no-gold question", 500, false, 1, "", 1},
        {"too much gold, not a VIP: too-rich question", 150000, false, 0, "", 3},
        {"too much gold, a VIP goes on", 150000, true, 0, "1", 0},
        {"gold inside the limits", 52000, false, 1, "2", 0},
        {"exactly the maximum", 100000, false, 0, "1", 0},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        atRooms(c.gold, c.vip);
        service.Hold("get_server_ip");  // the answer is not looked at here
        tapWidget("btnScene" + std::to_string(c.room + 1));
        // Gives a request that should not happen the time to appear; without this the check for an
        // absent call would prove little.
        settle();
        const auto asked = service.Last("get_server_ip");
        if (*c.askedType != '\0') {
            ASSERT_TRUE(asked.has_value());
            EXPECT_EQ(asked->field("type"), c.askedType);
            EXPECT_EQ(asked->field("nolaizi"), "0");
            EXPECT_EQ(asked->field("userid"), "10001");
            EXPECT_TRUE(lobby()->hasWaitingCover());
            EXPECT_EQ(question(), nullptr);
        } else {
            EXPECT_FALSE(asked.has_value());
            EXPECT_FALSE(lobby()->hasWaitingCover());
            ASSERT_NE(question(), nullptr);
            EXPECT_EQ(questionText(),
                      c.question == 3 ? LobbyScene::kTooRichText : LobbyScene::kNoGoldText);
            EXPECT_EQ(question()->dialogType(),
                      c.question == 3 ? QuestionScene::TYPE_ROOM_UPGRADE : 0);
        }
        // The hold and the scenes belong to one row. Both are dropped here because atRooms starts
        // the lobby again for the next one.
        service.Release();
        director().reset();
    }
}

TEST_F(RoomEntryTest, GroupTwoAsksForItsGameKind) {
    atRooms(52000, false, 2);
    tapWidget("btnScene1");
    ASSERT_TRUE(pumpCalls("get_server_ip", 1));
    // The room groups differ in this field: the first group's rooms send "0" for it in
    // RoomLimitsDecideWhatIsAsked.
    EXPECT_EQ(service.Last("get_server_ip")->field("nolaizi"), "1");
}

TEST_F(RoomEntryTest, QuickStartAsksForTheShownGroupsKind) {
    const std::pair<int, const char*> cases[] = {{LobbyScene::STATUS_NONE, "0"},
                                                 {LobbyScene::STATUS_ROOMS1, "0"},
                                                 {LobbyScene::STATUS_ROOMS2, "1"},
                                                 {LobbyScene::STATUS_ARENA, "0"}};
    startLobby();
    // With the answer held, the cover stays up and no table opens between the rows, so one lobby
    // serves the whole loop.
    service.Hold("quick_start_game");
    for (const auto& [status, kind] : cases) {
        SCOPED_TRACE(status);
        g_nCurrentRoomStatus = status;
        // The "score" sent is expected to be this text, so the row writes the shown gold and
        // leaves the treasure's lGold alone.
        SetHallText(g_pszUserGold, "8888");
        lobby()->doChooseBestRoom(-1);
        EXPECT_TRUE(lobby()->hasWaitingCover());
        // While an answer is held the tests wait on the recorded calls like this; pumpCalls is
        // used where the answer is let through.
        ASSERT_TRUE(pump([&] { return !service.Calls("quick_start_game").empty(); }));
        EXPECT_EQ(service.Last("quick_start_game")->field("nolaizi"), kind);
        EXPECT_EQ(service.Last("quick_start_game")->field("score"), "8888");
        // Without this the next row's wait would end at once on the request of the row before it.
        service.ClearCalls();
    }
    service.Release();
}

TEST_F(RoomEntryTest, NoGoldQuestionBuysTheRoomsGold) {
    // Types 1 and 2 share an item, 3 and 4 have their own, and 5 has none, which must open no
    // dialog at all.
    const std::pair<int, const char*> cases[] = {{1, "LobbyBuy-NorGold"},
                                                 {2, "LobbyBuy-NorGold"},
                                                 {3, "LobbyBuy-VipGold"},
                                                 {4, "LobbyBuy-RichBag"},
                                                 {5, ""}};
    atRooms(500);
    tapWidget("btnScene2");
    ASSERT_NE(question(), nullptr);
    // Tapping the second room stores its type here, and the purchase below picks its item from
    // this global. The loop relies on that when it sets the type by hand instead of visiting other
    // rooms.
    EXPECT_EQ(g_nCurrentRoomType, 2);
    tap(*question()->okButton());
    EXPECT_EQ(question(), nullptr);
    auto* confirm = dynamic_cast<ConfirmBuyScene*>(lobby()->childByTag(kWindowConfirmBuy));
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->item()->strAction, "LobbyBuy-NorGold");
    for (const auto& [roomType, item] : cases) {
        SCOPED_TRACE(roomType);
        // The dialog is found by its tag, so the previous one has to go first. Otherwise type 5
        // would find the dialog left by type 4.
        lobby()->removeChildByTag(kWindowConfirmBuy);
        g_nCurrentRoomType = roomType;
        lobby()->doBuyGoldForRoom();
        confirm = dynamic_cast<ConfirmBuyScene*>(lobby()->childByTag(kWindowConfirmBuy));
        if (*item == '\0') {
            EXPECT_EQ(confirm, nullptr);
        } else {
            ASSERT_NE(confirm, nullptr);
            EXPECT_EQ(confirm->item()->strAction, item);
        }
    }
}

// Both buttons of this question lead somewhere: OK enters a higher room, and the cancel button
// opens the VIP purchase instead of merely closing.
TEST_F(RoomEntryTest, TooRichQuestionEntersAHigherRoomOrSellsTheVip) {
    atRooms(150000);
    tapWidget("btnScene1");
    ASSERT_NE(question(), nullptr);
    service.Hold("get_server_ip");
    tap(*question()->okButton());
    // The first room without a maximum, or one the gold does not pass: room 2.
    ASSERT_TRUE(pump([&] { return !service.Calls("get_server_ip").empty(); }));
    EXPECT_EQ(service.Last("get_server_ip")->field("type"), "2");
    service.Release();
    settle();
    // The released answer may have opened the table. The second half needs the hall in front, so
    // the table is popped if it is there.
    if (runningTag() == kTagGameTableScene) director().popScene();
    ASSERT_EQ(runningTag(), kTagLobbyScene);
    // Back in the hall the treasure is asked again: its answer first, then the gold.
    settle();
    HallDataManager::getInstance()->getMyTreasure().lGold = 150000;

    tapWidget("btnScene1");
    ASSERT_NE(question(), nullptr);
    tap(*question()->cancelButton());
    auto* confirm = dynamic_cast<ConfirmBuyScene*>(lobby()->childByTag(kWindowConfirmBuy));
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->item()->strAction, "LobbyBuy-Vip");
}

TEST_F(RoomEntryTest, EnoughGoldEntersTheTableOnlyForAGoldRoom) {
    atRooms(52000);
    answerServerIP(R"({"ip":"10.1.2.3","port":"9100","minscore":1000,"maxscore":100000,)"
                   R"("roomtype":1,"servertype":2,"nolaizi":0})");
    tapWidget("btnScene1");
    ASSERT_TRUE(pumpCalls("get_server_ip", 1));
    // Valid until the popScene below; the table's message is therefore read before leaving.
    GameTableScene* const entered = table();
    ASSERT_NE(entered, nullptr);
    EXPECT_STREQ(g_pszIP, "10.1.2.3");
    EXPECT_STREQ(g_pszPort, "9100");
    EXPECT_EQ(g_nMinEnterScore, 1000);
    EXPECT_EQ(g_nMaxEnterScore, 100000);
    EXPECT_EQ(g_nCurrentServerType, 2);
    EXPECT_EQ(HallDataManager::getInstance()->getGameSeverIp(), "10.1.2.3:9100");
    EXPECT_EQ(tableMessage(*entered), "");  // no relief
    director().popScene();
    ASSERT_EQ(runningTag(), kTagLobbyScene);
    EXPECT_FALSE(lobby()->hasWaitingCover());

    // A server type without the gold-room bit: nothing is entered.
    answerServerIP(R"({"ip":"10.1.2.3","port":"9100","minscore":1000,"servertype":4})");
    tapWidget("btnScene1");
    // Counts from the ClearCalls in atRooms, so the second tap makes it 2. Waiting for 1 would
    // succeed at once on the first entry's request.
    ASSERT_TRUE(pumpCalls("get_server_ip", 2));
    EXPECT_EQ(table(), nullptr);
    EXPECT_FALSE(lobby()->hasWaitingCover());
}

// The info text goes through answerServerIP unchanged. An empty question means that no dialog may
// open, and entersTable is false in the rows below because entering with relief has a test of its
// own.
struct ReliefCase {
    const char* name;
    const char* info;
    bool entersTable;
    std::string question;
    int reliefIn;  // seconds until the relief, as the notifications keep it; 0 none
};

TEST_F(RoomEntryTest, TooLittleGoldWaitsForReliefTakesItOrAsksToBuy) {
    // With 500 gold against a minimum of 1000, a waiting time outranks the relief: the first row
    // offers 3000 but still asks. 61 s reads as 1 minute 1 second, while exactly 60 s stays in
    // seconds. In the last row the server type 4 stops everything, so its relief is not paid
    // either.
    const ReliefCase cases[] = {
        {"relief in 61 s: minutes and seconds",
         R"({"minscore":1000,"servertype":2,"lefttime":61,"relief":3000})", false,
         "亲，您还需要等待1分钟1秒才能领取救济金哦！马上购买金币，继续游戏？", 61},
        {"relief in 60 s: seconds", R"({"minscore":1000,"servertype":2,"lefttime":60})", false,
         "亲，您还需要等待60秒才能领取救济金哦！马上购买金币，继续游戏？", 60},
        {"no relief left", R"({"minscore":1000,"servertype":2})", false, LobbyScene::kNoGoldText,
         0},
        {"not a gold room", R"({"minscore":1000,"servertype":4,"relief":3000})", false, "", 0},
    };
    for (const ReliefCase& c : cases) {
        SCOPED_TRACE(c.name);
        atRooms(500);
        // The singleton keeps its value from row to row; without the reset, the rows that expect
        // no time would see the one left by the row before.
        GameConstantsData::getInstance()->setReliefTime(GameConstantsData::kNoTime);
        answerServerIP(c.info);
        // Taken before the tap as the lower bound, with a second reading afterwards as the upper
        // one. The clock can move on to another second in between, so the expected time is a
        // range: from asked + 61 to now + 61 in the first row.
        const int64_t asked = base::Clock::UnixTime();
        tapWidget("btnScene1");
        ASSERT_TRUE(pumpCalls("get_server_ip", 1));
        EXPECT_EQ(table() != nullptr, c.entersTable);
        EXPECT_EQ(questionText(), c.question);
        EXPECT_EQ(HallDataManager::getInstance()->getMyTreasure().lGold, 500);
        // The waiting time reaches the notifications.
        const long relief = GameConstantsData::getInstance()->getReliefTime();
        if (c.reliefIn > 0) {
            EXPECT_GE(relief, asked + c.reliefIn);
            EXPECT_LE(relief, base::Clock::UnixTime() + c.reliefIn);
        } else {
            EXPECT_EQ(relief, GameConstantsData::kNoTime);
        }
        director().reset();
    }
}

TEST_F(RoomEntryTest, ReliefIsAddedAndTheTableSaysSo) {
    atRooms(500);
    // Fetched while the hall is still in front, so that its money text can be read at the end with
    // the table scene running above it.
    LobbyLayer* const hall = layer();
    answerServerIP(R"({"ip":"127.0.0.1","port":"9001","minscore":1000,"servertype":2,)"
                   R"("relief":5000,"ReliefCount":2,"MaxReliefCount":3})");
    tapWidget("btnScene1");
    ASSERT_TRUE(pumpCalls("get_server_ip", 1));
    // 500 plus the relief of 5000. Both the number and the shown text are checked before table()
    // looks for the new scene.
    EXPECT_EQ(HallDataManager::getInstance()->getMyTreasure().lGold, 5500);
    EXPECT_STREQ(g_pszUserGold, "5500");
    GameTableScene* const entered = table();
    ASSERT_NE(entered, nullptr);
    EXPECT_EQ(tableMessage(*entered), "您的金币已不足1000，系统第2次回馈赠送救济5000金币");
    // The hall below shows it too.
    EXPECT_EQ(dynamic_cast<engine::Text*>(hall->widget("txtMoney"))->text(), "5500");
}

TEST_F(RoomEntryTest, RefusedOrFailedServerAnswersShowTheNetworkMessage) {
    // A refusal, an HTTP error and an unreadable body take different ways into the code but must
    // end alike. The text of the refusal is not what the player sees here, unlike the refused
    // match list in EveryWaitingCoverEnds.
    const std::pair<const char*, std::function<void(TestWebService&)>> cases[] = {
        {"refused",
         [](TestWebService& s) {
             s.SetAnswer("get_server_ip", R"({"action":"get_server_ip","result":0,"info":"满"})");
         }},
        {"HTTP 500", [](TestWebService& s) { s.FailWith("get_server_ip", 500); }},
        {"not JSON", [](TestWebService& s) { s.SetAnswer("get_server_ip", "<html>oops</html>"); }},
    };
    for (const auto& [name, arrange] : cases) {
        SCOPED_TRACE(name);
        atRooms(52000);
        arrange(service);
        tapWidget("btnScene1");
        ASSERT_TRUE(pump([&] { return networkMessageShown(); }));
        EXPECT_FALSE(lobby()->hasWaitingCover());
        EXPECT_EQ(table(), nullptr);
        // Gone with its cover 3 s later; the hall goes on.
        pass(LobbyScene::kMessageSeconds + 0.1f);
        // The message has a modal cover of its own, apart from the waiting cover that was already
        // gone above.
        EXPECT_EQ(lobby()->childByTag(kTagModalCover), nullptr);
        director().reset();
    }
}

TEST_F(RoomEntryTest, EveryWaitingCoverEnds) {
    atRooms(52000);
    // No answer at all: the cover times out with the network message.
    service.Hold("get_server_ip");
    tapWidget("btnScene1");
    ASSERT_TRUE(lobby()->hasWaitingCover());
    // Checks on both sides of the limit: one second before the timeout the cover still stands, one
    // second after it the cover is gone.
    pass(WaitingCover::kTimeoutSeconds - 1);
    EXPECT_TRUE(lobby()->hasWaitingCover());
    pass(2);
    EXPECT_FALSE(lobby()->hasWaitingCover());
    EXPECT_TRUE(networkMessageShown());
    // The answer that comes after all enters no table: the player was told it failed.
    service.Release();
    ASSERT_TRUE(pumpCalls("get_server_ip", 1));
    EXPECT_EQ(runningTag(), kTagLobbyScene);

    // The training room's answer is not read, but it ends the wait.
    g_nCurrentRoomStatus = LobbyScene::STATUS_ARENA;
    // The id and the kind differ on purpose, so that "kindid" equal to "5" proves the kind is sent
    // and not the id 7.
    ArenaRoomInfo arena;
    arena.nID = 7;
    arena.nKind = 5;
    HallDataManager::getInstance()->getArenaRoomInfo() = {arena};
    lobby()->doChooseBestRoom(0);
    EXPECT_TRUE(lobby()->hasWaitingCover());
    ASSERT_TRUE(pumpCalls("get_educate_ip", 1));
    EXPECT_EQ(service.Last("get_educate_ip")->field("kindid"), "5");
    EXPECT_FALSE(lobby()->hasWaitingCover());

    // A cover of the room lists ends with a refused answer too, with its text.
    service.SetAnswer("get_match_list",
                      R"({"action":"get_match_list","result":0,"info":"维护中"})");
    g_nCurrentRoomStatus = LobbyScene::STATUS_ASK_ARENA;
    lobby()->sendGetMatchServerListMsg();
    ASSERT_TRUE(pumpCalls("get_match_list", 1));
    EXPECT_FALSE(lobby()->hasWaitingCover());
    EXPECT_EQ(lobbyTip(), "维护中");
}

}  // namespace
