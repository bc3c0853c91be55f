// The table scene fed room records directly, through a socket that only
// writes down what is sent: seats and users, logon refusals and retries,
// texts from the wire, and records whose sizes or ids do not fit.

#include <cstring>

#include "Engine/HttpClient.h"
#include "Engine/Label.h"
#include "Engine/Scene.h"
#include "Engine/Sprite.h"
#include "Game/Panels/GameChatLayer.h"
#include "Game/Panels/GameMissionLayer.h"
#include "Game/Panels/GameRecordLayer.h"
#include "Global/AlertLayer.h"
#include "Global/JUtility.h"
#include "Network/RoomPacket.h"
#include "Network/TableRoomRecords.h"
#include "TableTestFixture.h"

namespace {

// Connects to nothing; every send is written down.
class NullSocket : public GameSocket {
public:
    // The log belongs to the fixture and must outlive the socket; the pointer is only borrowed.
    NullSocket(std::vector<SentRecord>* pLog, const bool bConnects)
        : m_pLog(pLog), m_bConnects(bConnects) {}
    // 0 reports a connection and -2 a failed one. The flag is copied when the socket is made, so a
    // test that changes m_bConnects affects only sockets made afterwards.
    int call_socket(const char*, int) override { return m_bConnects ? 0 : -2; }
    // The bytes are copied, because the sender's buffer may be gone when the test looks at them. A
    // null pData gives an empty body whatever wSize says. The base class is not called, so nothing
    // leaves and no answer comes back: a test must feed each reply itself.
    bool send_data(uint16_t wMain, uint16_t wSub, const void* pData, uint16_t wSize) override {
        const auto* p = static_cast<const uint8_t*>(pData);
        m_pLog->push_back({wMain, wSub, std::vector<uint8_t>(p, p + (p != nullptr ? wSize : 0))});
        return true;
    }
    using GameSocket::send_data;

private:
    std::vector<SentRecord>* m_pLog;
    bool m_bConnects;
};

// Drives the table from the receiving side: open() shows the scene, feed() hands it records as if
// the room had sent them, and the checks read m_sent, m_left and the nodes on screen.
class TableSceneTest : public TableTest {
protected:
    void SetUp() override {
        // Must come first: the base clears the log, resets the globals and installs its own socket
        // factory, which the next statement replaces.
        TableTest::SetUp();
        // The online or offline flag is ignored, so both modes get the silent socket. m_bConnects
        // is read at each call, which lets a test cut off the server between two connections.
        GameTableScene::setSocketFactory(
            [this](bool) { return std::make_unique<NullSocket>(&m_sent, m_bConnects); });
        // Leaving is written down as a code, so a test can check that it happened once and with
        // which value. The base TearDown clears this handler and the factory, since both capture
        // the fixture.
        GameTableScene::setLeaveHandler([this](const int code) { m_left.push_back(code); });
        // The player is user 7 in these tests; records that carry id 7 are about the player, other
        // ids are about other users.
        SetHallText(g_pszUserID, "7");
    }
    // The mode is set before the scene is made, because the scene logs on while it opens. Offline
    // texts are taken as they are, online texts are converted from GBK. The wait covers the frames
    // until the table layer exists.
    void open(const bool bOffline) {
        g_bIsOfflineMode = bOffline;
        director().runWithScene(GameTableScene::scene());
        ASSERT_TRUE(stepUntil([&] { return table() != nullptr; }, 5));
    }
    // Returns what the scene answers: true for a record it took, false for one it refused. The
    // size is cut to 16 bits, so a body must stay below 65536 bytes.
    bool feed(const uint16_t wMain, const uint16_t wSub, const void* pData, const size_t size) {
        return tableScene()->onSocketEvent(wMain, wSub, nullptr, pData,
                                           static_cast<uint16_t>(size));
    }
    // For records of fixed size, sent whole. A record with a text of varying length goes through
    // the overload above, with the length its builder returned.
    template <typename T>
    bool feed(const uint16_t wMain, const uint16_t wSub, const T& rec) {
        return feed(wMain, wSub, &rec, sizeof rec);
    }
    // Feeds the arrival of a user. Table and chair 0xFFFF mean no seat. The name follows the fixed
    // head, so the builder's length is fed and not the size of the buffer.
    bool user(const uint32_t id, const uint16_t table, const uint16_t chair, const uint8_t status,
              const char* name = "robot") {
        tagUserInfoHead head{};
        head.dwUserID = id;
        head.wTableID = table;
        head.wChairID = chair;
        head.cbUserStatus = status;
        head.cbGender = 1;
        uint8_t buffer[512];
        const uint16_t n = room::BuildUserRecord(buffer, sizeof buffer, head, name);
        return feed(MAIN_USER, SUB_GR_USER_COME, buffer, n);
    }
    // Each comparison adds 0 or 1. The log runs from the start of the test, so the logon sent by
    // open() is part of the count.
    size_t sentCount(const uint16_t wMain, const uint16_t wSub) const {
        size_t n = 0;
        for (const SentRecord& r : m_sent) n += r.wMain == wMain && r.wSub == wSub;
        return n;
    }
    // The alert of the scene, else of the table.
    std::string alertText() const {
        // The casts give the list one element type, as scene and table are different classes. An
        // owner without an alert yields null from the cast and the search goes on; with no alert
        // at all the result is an empty string.
        for (engine::Node* owner :
             {static_cast<engine::Node*>(tableScene()), static_cast<engine::Node*>(table())})
            if (auto* alert = dynamic_cast<AlertLayer*>(owner->childByTag(kTagAlertLayer)))
                return alert->text();
        return "";
    }

    bool m_bConnects = true;
    std::vector<int> m_left;
};

// Follows one entry in the order the room sends it: logon accepted, own user record, logon
// finished, then a status that gives the seat.
TEST_F(TableSceneTest, SeatingFollowsTheRoomsRecordsAndReadyFollowsBySelf) {
    open(true);
    // The logon goes out by itself while the scene opens, before any record has been fed.
    EXPECT_EQ(sentCount(MAIN_LOGON, SUB_GR_LOGON_USERID), 1u);
    ASSERT_TRUE(feed(MAIN_LOGON, SUB_GR_LOGON_SUCCESS, CMD_GR_LogonSuccess{7}));
    // The player is in the room but has no seat yet, so the end of the logon has a reason to ask
    // for one.
    ASSERT_TRUE(user(7, 0xFFFF, 0xFFFF, 1, "me"));
    ASSERT_TRUE(feed(MAIN_LOGON, SUB_GR_LOGON_FINISH, nullptr, 0));
    EXPECT_EQ(sentCount(MAIN_USER, SUB_GR_USER_AUTO_SIT_REQ), 1u) << "the automatic seat";
    // User 7 now sits at table 4, chair 1, with status 2. The scene, the table layer and the list
    // of tables must all agree on it.
    ASSERT_TRUE(feed(MAIN_USER, SUB_GR_USER_STATUS, CMD_GR_UserStatus{7, 4, 1, 2}));
    EXPECT_EQ(tableScene()->tableID(), 4);
    EXPECT_EQ(table()->getOwnChair(), 1);
    EXPECT_EQ(tableScene()->tableInfo(4).nUserID[1], 7);
    // 40 frames of 1/30 s are 1.33 s, still short of the 1.5 s delay; the 10 that follow bring it
    // to 1.67 s.
    step(40);
    EXPECT_EQ(sentCount(MAIN_FRAME, SUB_GF_USER_READY), 0u);
    step(10);
    EXPECT_EQ(sentCount(MAIN_FRAME, SUB_GF_USER_READY), 1u) << "ready 1.5 s after sitting";
    // A user known already is replaced, not added twice; one who leaves the room is gone.
    ASSERT_TRUE(user(9, 4, 0, 2));
    // The same user, table and chair with another status. The count stays at two, users 7 and 9,
    // and the chair still holds 9.
    ASSERT_TRUE(user(9, 4, 0, 5));
    EXPECT_EQ(tableScene()->userCount(), 2u);
    EXPECT_EQ(tableScene()->tableInfo(4).nUserID[0], 9);
    // No table, no chair and status 0 take the user out of the room. The chair must be emptied
    // too, or the table would go on showing someone who has left.
    ASSERT_TRUE(feed(MAIN_USER, SUB_GR_USER_STATUS, CMD_GR_UserStatus{9, 0xFFFF, 0xFFFF, 0}));
    EXPECT_EQ(tableScene()->userCount(), 1u);
    EXPECT_EQ(tableScene()->tableInfo(4).nUserID[0], kEmptyChair);
}

// Ids from the wire serve as indexes into the tables and chairs, so values out of range must be
// kept away from those arrays without losing the user.
TEST_F(TableSceneTest, WireIdsAndCountsAreBoundedBeforeUse) {
    open(true);
    // The player's id is known from here on but no seat is given, which is why the deal further
    // down finds no chair of its own.
    ASSERT_TRUE(feed(MAIN_LOGON, SUB_GR_LOGON_SUCCESS, CMD_GR_LogonSuccess{7}));
    // Table ids at and past the 300 tables, chairs past 3: kept on the user, no seat taken.
    EXPECT_TRUE(user(20, 300, 0, 2));
    // 0xFFFE lies just below 0xFFFF, the value for no table, so it is an ordinary id far out of
    // range and not the special case.
    EXPECT_TRUE(user(21, 0xFFFE, 1, 5));
    // Here the table is valid, 299 being the last of 300, and only the chair is too high.
    EXPECT_TRUE(user(22, 299, 7, 2));
    // The status path is checked as well: user 20 is known already and is now moved to a table
    // that does not exist.
    EXPECT_TRUE(feed(MAIN_USER, SUB_GR_USER_STATUS, CMD_GR_UserStatus{20, 65000, 2, 3}));
    // Looks through the chairs of all 300 tables, so an id that was wrapped or clamped into range
    // would be found as well.
    for (const int id : {20, 21, 22})
        for (size_t t = 0; t < GameTableScene::kTableCount; ++t)
            for (const int32_t seated : tableScene()->tableInfo(t).nUserID) EXPECT_NE(seated, id);
    // The deal before the player's chair is known shows no hand.
    CMD_S_SendCard deal{};
    // One real card, so that an empty hand below cannot come from an empty deal.
    deal.cbHandCard[0][0] = 0x11;
    // The record itself is valid and is taken; it just has no chair whose cards could be shown.
    EXPECT_TRUE(feed(MAIN_GAME, SUB_S_SEND_CARD, deal));
    EXPECT_EQ(table()->getOwnHandCount(), 0);
    // Records whose sizes do not add up are refused.
    struct Bad {
        const char* name;
        uint16_t wMain, wSub;
        std::vector<uint8_t> body;
    };
    // Each body breaks one size rule. Two examples: 4 + 15 bytes of equipment leave a remainder
    // after the head that is not a whole number of records, and 11 + 3 bytes of a play carry three
    // bytes although its count is zero.
    const std::vector<Bad> bad = {
        {"drop count past the body", MAIN_USER, SUB_GR_DROP_INFO, {3, 5, 1, 0, 0, 1, 0, 0, 0}},
        {"equipment not whole records", MAIN_USER, SUB_GR_USER_EQUIP,
         std::vector<uint8_t>(4 + 15, 0)},
        {"play longer than its count", MAIN_GAME, SUB_S_OUT_CARD, std::vector<uint8_t>(11 + 3, 0)},
        {"play count over 20", MAIN_GAME, SUB_S_OUT_CARD, {30, 1, 21, 0, 0, 1, 0, 1, 0, 0, 0}},
        {"short deal", MAIN_GAME, SUB_S_SEND_CARD, std::vector<uint8_t>(70, 0)},
        {"user record shorter than its fixed part", MAIN_USER, SUB_GR_USER_COME,
         std::vector<uint8_t>(145, 0)},
        {"status of 8 bytes", MAIN_USER, SUB_GR_USER_STATUS, std::vector<uint8_t>(8, 0)},
        {"chat whose length says more",
         MAIN_FRAME,
         SUB_GF_USER_CHAT,
         {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'a', 0}},
        {"gift failure shorter than its head", MAIN_PRESENT, SUB_GF_SEND_GIFT_FAILED,
         std::vector<uint8_t>(11, 0)},
        {"a scene record of the wrong size", MAIN_GAME, SUB_S_GAME_END,
         std::vector<uint8_t>(107, 0)},
    };
    // All cases run even if one fails, and the name tells which one it was.
    for (const Bad& b : bad)
        EXPECT_FALSE(feed(b.wMain, b.wSub, b.body.data(), b.body.size())) << b.name;
    // A gift failure's text without a terminator is cut and terminated.
    std::vector<uint8_t> failed(12 + 2000, 'x');
    // The fixed head is 12 bytes, so 2000 letters follow it and none of them is a zero byte.
    EXPECT_TRUE(feed(MAIN_PRESENT, SUB_GF_SEND_GIFT_FAILED, failed.data(), failed.size()));
    // One place of the text buffer goes to the terminator, hence the length less one.
    EXPECT_EQ(alertText().size(), LEN_GIFT_FAILED_TEXT - 1);
}

// The same text is turned to GBK, put in a record, and must come back on the alert as it was.
TEST_F(TableSceneTest, OnlineTextsAreConvertedFromGbk) {
    // Online mode is what switches the conversion on; offline the bytes would be shown
    // unconverted.
    open(false);
    CMD_GR_SitFailed sit{};
    const std::string gbk = JUtility::u2g("桌子已满，请换一桌");
    // The builder returns the length in use, which follows the text and is what has to be fed.
    const uint16_t n = room::BuildSitFailed(sit, gbk.c_str());
    ASSERT_TRUE(feed(MAIN_USER, SUB_GR_SIT_FAILED, &sit, n));
    EXPECT_EQ(alertText(), "桌子已满，请换一桌");
    // 100 frames are 3.3 s, enough for the leave that follows a failed entry. The whole list is
    // compared, so a second leave would fail too.
    step(100);
    EXPECT_EQ(m_left, std::vector<int>{2000}) << "a failed entry goes back";
}

TEST_F(TableSceneTest, ARefusedLogonIsToldAndNotRetried) {
    open(false);
    CMD_GR_LogonError refused{};
    const std::string gbk = JUtility::u2g("帐号已在别处登录");
    const uint16_t n = room::BuildLogonError(refused, 3, gbk.c_str());
    // Code 3 with this text is a final refusal, unlike code 1 with the paid room's text in the
    // next test.
    ASSERT_TRUE(feed(MAIN_LOGON, SUB_GR_LOGON_ERROR, &refused, n));
    EXPECT_EQ(alertText(), "帐号已在别处登录");
    step(100);
    // Still the one logon from opening, after 3.3 s in which a retry could have gone out.
    EXPECT_EQ(sentCount(MAIN_LOGON, SUB_GR_LOGON_USERID), 1u);
    EXPECT_EQ(m_left, std::vector<int>{2000});
}

TEST_F(TableSceneTest, ThePaidRoomRefusalLogsOnAgainButRetriesAreBounded) {
    open(false);
    CMD_GR_LogonError refused{};
    const std::string gbk = JUtility::u2g("您已经在充值游戏房间了，不能同时在进入此游戏房间了！");
    const uint16_t n = room::BuildLogonError(refused, 1, gbk.c_str());
    // Ten rounds are more than the attempts allowed, so refusals keep coming after the limit and
    // must not raise the count. The loop ends early once the scene has left.
    for (int i = 0; i < 10 && m_left.empty(); ++i) {
        feed(MAIN_LOGON, SUB_GR_LOGON_ERROR, &refused, n);
        // Two frames let a retry go out before the next refusal arrives.
        step(2);
    }
    // The logon sent on opening counts as the first attempt.
    EXPECT_EQ(sentCount(MAIN_LOGON, SUB_GR_LOGON_USERID),
              static_cast<size_t>(GameTableScene::kMaxLogonAttempts));
    EXPECT_EQ(alertText(), "多次连接服务器失败，请检查网络后再试...");
    step(100);
    EXPECT_EQ(m_left, std::vector<int>{2000});
}

TEST_F(TableSceneTest, ABrokenConnectionIsShownAndLoggedOnAgain) {
    open(false);
    // Called directly in place of a real drop, as the silent socket never loses a connection.
    tableScene()->onSocketBorken();
    auto* tip =
        dynamic_cast<engine::Sprite*>(table()->root()->childByTag(GameTableLayer::kTagTableTip));
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->pictureName(), "Game/sprTableTipNetDelay.png");
    EXPECT_FALSE(tableScene()->isConnected());
    // 95 frames are 3.17 s, in which the scene connects again. The count of two is the logon from
    // opening plus this one.
    step(95);
    EXPECT_EQ(sentCount(MAIN_LOGON, SUB_GR_LOGON_USERID), 2u);
    // The first byte of the logon's body tells a re-entry, 1, from a plain logon, 0.
    // WebAnswersReachTheTable checks the other value.
    EXPECT_EQ(m_sent.back().body[0], 0) << "the logon after a drop is not a re-entry";
    // No server at all: the player is told at once.
    m_bConnects = false;
    // The next socket is made after the flag was cleared, so its call_socket answers -2.
    tableScene()->onSocketBorken();
    step(95);
    EXPECT_EQ(alertText(), "无法连接服务器，请稍候再试...");
}

TEST_F(TableSceneTest, SystemTextsAndRoomClosing) {
    open(true);
    CMD_GR_Message text{};
    const uint16_t n = room::BuildMessage(text, SMT_DISMISS_GAME, "游戏已解散");
    ASSERT_TRUE(feed(MAIN_SYSTEM, SUB_GR_MESSAGE, &text, n));
    // Looked up on the table itself and not through alertText(), which would accept an alert on
    // the scene as well.
    auto* alert = dynamic_cast<AlertLayer*>(table()->childByTag(kTagAlertLayer));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), "游戏已解散");
    // 85 frames are 2.83 s, before the 3 s are over; 10 more make 3.17 s. The two checks hold the
    // delay from both sides.
    step(85);
    EXPECT_TRUE(m_left.empty());
    step(10);
    EXPECT_EQ(m_left, std::vector<int>{2000}) << "back to the hall 3 s later";
}

TEST_F(TableSceneTest, EmptyGameRecordsGoNowhereButTheEndStillClosesPanels) {
    open(true);
    // Opens the chat, which hangs on the scene and not on the table layer.
    table()->onMenuGameTopIcon(0);
    ASSERT_NE(tableScene()->childByTag(GameChatLayer::kTag), nullptr);
    EXPECT_FALSE(feed(MAIN_GAME, SUB_S_CALL_LORD, nullptr, 0));
    // The record is refused for its missing body, yet the panel must close: otherwise the chat
    // would stay open over the end of the hand.
    EXPECT_FALSE(feed(MAIN_GAME, SUB_S_GAME_END, nullptr, 0));
    EXPECT_EQ(tableScene()->childByTag(GameChatLayer::kTag), nullptr);
    EXPECT_FALSE(feed(MAIN_GAME, 250, "x", 1)) << "an unknown game record";
    // This record is accepted with three arbitrary letters as its body, so its content does not
    // decide the result.
    EXPECT_TRUE(feed(MAIN_GAME, SUB_S_KICK_OUT, "abc", 3));
}

TEST_F(TableSceneTest, ReliefNeverAsksToWaitNoSeconds) {
    open(true);
    g_nCurrentServerType = kServerTypeGold;
    g_nMinEnterScore = 1000;
    // Neither gold given nor seconds to wait: a question now would ask the player to wait for
    // nothing.
    ASSERT_TRUE(feed(MAIN_USER, SUB_GR_RELIEF_RESULT, CMD_GR_ReliefResult{0, 0}));
    EXPECT_EQ(table()->childByTag(kTagQuestionDialog), nullptr);
    // 75 seconds split into 1 minute and 15 seconds for the text.
    ASSERT_TRUE(feed(MAIN_USER, SUB_GR_RELIEF_RESULT, CMD_GR_ReliefResult{0, 75}));
    EXPECT_NE(table()->childByTag(kTagQuestionDialog), nullptr) << "1 minute 15 seconds";
    // A first field above zero is gold that was given. The alert joins it with the room's minimum:
    // 1000 from the global, 500 from the record.
    ASSERT_TRUE(feed(MAIN_USER, SUB_GR_RELIEF_RESULT, CMD_GR_ReliefResult{500, 0}));
    auto* alert = dynamic_cast<AlertLayer*>(table()->childByTag(kTagAlertLayer));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), "您的金币已不足1000，系统回馈赠送救济金500金币");
}

}  // namespace

namespace {

// Without success the status is 0, as no reply was received and there is no HTTP code to report.
engine::HttpResponse Answer(const std::string& body, const bool ok = true) {
    engine::HttpResponse r;
    r.succeeded = ok;
    r.status = ok ? 200 : 0;
    r.body = body;
    return r;
}

TEST_F(TableSceneTest, WebAnswersReachTheTable) {
    open(false);
    GameTableScene& scene = *tableScene();
    // Times cards: the panel shows the three counts.
    scene.onHttpRequestCompleted(
        nullptr,
        Answer(R"({"action":"times_card_count","result":1,"info":{"295":2,"296":"1","297":0}})"));
    // The counts arrive as the number 2, the string "1" and the number 0; the two labels below
    // show that numbers and strings are both read.
    ASSERT_TRUE(visible("GameRedoublePanel"));
    EXPECT_EQ(dynamic_cast<engine::Label*>(table()->node("ttfGameRedoubleCount1"))->text(), "2");
    EXPECT_EQ(dynamic_cast<engine::Label*>(table()->node("ttfGameRedoubleCount2"))->text(), "1");
    // No answer: the player is told, briefly.
    scene.onHttpRequestCompleted(nullptr, Answer("", false));
    engine::Node* failed = scene.childByName("webFailed");
    ASSERT_NE(failed, nullptr);
    // 50 frames are 1.67 s, by which time the notice has removed itself.
    step(50);
    EXPECT_EQ(scene.childByName("webFailed"), nullptr);
    // A room's address: stored, and the table logs on there.
    const size_t logons = sentCount(MAIN_LOGON, SUB_GR_LOGON_USERID);
    // The port comes as a string and the minimum score as a number. The address is a loopback one
    // and the socket is silent, so nothing is contacted.
    scene.onHttpRequestCompleted(
        nullptr,
        Answer(R"({"action":"get_server_ip","result":1,"info":{"ip":"127.0.0.9","port":"7001",)"
               R"("minscore":500,"maxscore":0,"roomtype":2,"servertype":2,"nolaizi":1}})"));
    EXPECT_STREQ(g_pszIP, "127.0.0.9");
    EXPECT_STREQ(g_pszPort, "7001");
    EXPECT_EQ(g_nMinEnterScore, 500);
    // Counted from just before the answer, so the logon from opening does not matter.
    EXPECT_EQ(sentCount(MAIN_LOGON, SUB_GR_LOGON_USERID), logons + 1);
    EXPECT_EQ(m_sent.back().body[0], 1) << "a re-entry";
}

}  // namespace

namespace {

TEST_F(TableSceneTest, AGoldRoomsPanelsHearTheirRecords) {
    // Set before open(), so the room type is in place when the table and its panels are built.
    g_nCurrentServerType = kServerTypeGold;
    open(true);
    ASSERT_NE(table()->recordLayer(), nullptr);
    ASSERT_NE(table()->missionLayer(), nullptr);
    EXPECT_TRUE(feed(MAIN_USER, SUB_GR_UPDATE_CARDS_TOOL, CMD_GR_UpdateCardsTool{5}));
    EXPECT_EQ(table()->recordLayer()->toolCount(), 5u);
    // The raw bytes are read as two tasks. Apart from the two bytes set below they are zero, so
    // the first task starts with no progress.
    std::vector<uint8_t> list(200, 0);
    list[82] = 1;  // the first task is a mission of kind 1
    list[84] = 2;  // target
    EXPECT_TRUE(feed(MAIN_USER, SUB_GR_GAME_TASK_INFO, list.data(), list.size()));
    EXPECT_EQ(table()->missionLayer()->tasks().size(), 2u);
    // Kind 1 finds the first task and sets its progress to 2.
    EXPECT_TRUE(feed(MAIN_USER, SUB_GR_UPDATE_GAME_TASK, CMD_GR_UpdateGameTask{1, 2, 0}));
    EXPECT_EQ(table()->missionLayer()->tasks()[0].wProgress, 2);
    // The length 3 takes in the terminator of the text.
    EXPECT_TRUE(feed(MAIN_USER, SUB_GR_GET_TASK_PRIZE_FAIL, "no", 3));
    EXPECT_EQ(alertText(), "no");
}

}  // namespace
