// Answers with missing or wrong-typed fields, empty lists and oversized lists:
// the hall shows what it can read and stays usable.

#include "Engine/ImageView.h"
#include "Hall/Lobby/ScrollString.h"
#include "LobbyFixture.h"

namespace {

// Builds an answer that reports success. The rest is spliced in unescaped after a comma, so it
// must hold at least one member: "getnote" with "info":[] gives
// {"action":"getnote","result":1,"info":[]}.
std::string Answer(const std::string& action, const std::string& rest) {
    return R"({"action":")" + action + R"(","result":1,)" + rest + "}";
}

// The comma goes before every room but the first, so a count of 2 gives 房0 and 房1 with one comma
// between them, and a count of 0 gives a plain [].
std::string ManyRooms(const int count) {
    std::string rooms;
    for (int i = 0; i < count; ++i)
        rooms += (i > 0 ? "," : "") + std::string(R"({"name":"房)") + std::to_string(i) +
                 R"(","onlines":1,"score":10,"scorelimit":0,"maxscore":0})";
    return "[" + rooms + "]";
}

// The action is the key under which the service stores the body. The body is sent as it stands, so
// it need not be JSON.
struct BadCase {
    const char* name;
    const char* action;
    std::string body;
};

// After each bad answer the hall must still list rooms, show the arena and
// the shop, and enter a room.
class BadAnswersTest : public LobbyTest {
protected:
    // Must be called with the lobby running and its status not yet STATUS_ROOMS1: pump() tests its
    // condition before the first frame, so a status left over from earlier would end the wait
    // without showing that the tap worked. A failed ASSERT here leaves only this helper, and the
    // calling loop goes on.
    void expectUsable() {
        ASSERT_NE(lobby(), nullptr);
        EXPECT_FALSE(lobby()->hasWaitingCover());
        // The default room list goes back first, so that 新手场 can be expected whatever list an
        // earlier step set.
        service.SetAnswer("get_servers", TestWebAnswers::Default("get_servers", {}));
        tapWidget("btnRoom1");
        ASSERT_TRUE(pump([&] { return g_nCurrentRoomStatus == LobbyScene::STATUS_ROOMS1; }));
        EXPECT_EQ(text("txtName1"), "新手场");
        ASSERT_NE(lobby()->openShop(false), nullptr);
    }
};

TEST_F(BadAnswersTest, HallAnswersWithWrongOrMissingFields) {
    const std::string longText(20000, 'x');
    const BadCase cases[] = {
        {"treasure without info", "get_treasure_info", Answer("get_treasure_info", R"("x":1)")},
        {"treasure of words", "get_treasure_info",
         Answer("get_treasure_info", R"("info":{"Gold":"lots","Diamond":[1],"SpinTicket":{}})")},
        {"treasure beyond 64 bits", "get_treasure_info",
         Answer("get_treasure_info",
                R"("info":{"Gold":"99999999999999999999999","SpinTicket":-5})")},
        {"profile of numbers", "get_selfinfo",
         Answer("get_selfinfo", R"("info":{"NickName":12345,"FaceID":"abc","Winning":"?"})")},
        {"profile with a huge nickname", "get_selfinfo",
         Answer("get_selfinfo", R"("info":{"NickName":")" + longText + R"("})")},
        {"VIP order as text", "get_vip_info",
         Answer("get_vip_info", R"("info":{"MemberOrder":"1x","MemberOverDate":5})")},
        {"sign-in as a list", "get_sign_info", Answer("get_sign_info", R"("info":[1,2,3])")},
        {"notes not a list", "getnote", Answer("getnote", R"("info":"none","notice":7)")},
        {"notes without fields", "getnote",
         Answer("getnote", R"("info":[{},{"Type":"3"},null],"broadcast":[1,null,"b"])")},
        {"tasks of nulls", "get_task_info", Answer("get_task_info", R"("info":[null,{},7])")},
        {"mail list an object", "get_user_email", Answer("get_user_email", R"("info":{"a":1})")},
        {"server time of words", "getServerTime",
         Answer("getServerTime", R"("info":{"Y":"year","m":13,"d":99})")},
        {"free draws not a list", "GetNotificationClientConfig",
         Answer("GetNotificationClientConfig", R"("info":{"Code":"FIXEDFREEDRAW"})")},
        {"not JSON at all", "get_selfinfo", "<html><body>502</body></html>"},
        {"a JSON array", "get_treasure_info", "[1,2,3]"},
        {"result as text", "get_treasure_info",
         R"({"action":"get_treasure_info","result":"1","info":{"Gold":1}})"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the hall starts, because the hall sends its first requests while startLobby()
        // runs. settle() then waits for the answers startLobby() does not wait for by name.
        service.SetAnswer(c.action, c.body);
        startLobby();
        settle();
        // What the hall shows stays a number, and within reason.
        const std::string gold = text("txtMoney");
        // Needed beside the digit check, which an empty text would pass: find_first_not_of finds
        // nothing in it and returns npos. A minus sign fails the digit check, so a negative amount
        // may not show either.
        EXPECT_FALSE(gold.empty());
        EXPECT_EQ(gold.find_first_not_of("0123456789"), std::string::npos) << gold;
        EXPECT_LE(text("txtNickName").size(), WebLimits::kMaxTextBytes);
        expectUsable();
        // The old hall goes before the next case starts its own, and the default answer returns so
        // that only one action is bad at a time.
        director().reset();
        service.SetAnswer(c.action, TestWebAnswers::Default(c.action, {}));
    }
}

TEST_F(BadAnswersTest, RoomListsEmptyOversizedOrMalformed) {
    struct ListCase {
        const char* name;
        std::string info;
        int shown;  // room places shown
        bool noRoomText;
    };
    const ListCase cases[] = {
        {"empty", "[]", 0, true},
        {"not a list", R"("rooms")", 0, true},
        {"one room of strings",
         R"([{"name":9,"onlines":"12","score":"100","scorelimit":"1000","maxscore":"x"}])", 1,
         false},
        {"entries that are not objects", "[1,\"a\",null,[]]", 0, true},
        {"five hundred rooms", ManyRooms(500), 4, false},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        service.SetAnswer("get_servers", Answer("get_servers", R"("info":)" + c.info));
        startLobby();
        tapWidget("btnRoom1");
        ASSERT_TRUE(pump([&] { return g_nCurrentRoomStatus == LobbyScene::STATUS_ROOMS1; }));
        int shown = 0;
        // Each visible place adds 1, so the sum runs from 0 to 4. Five hundred rooms still fill
        // just these four places, while the stored list has its own bound, kMaxRooms, checked
        // below.
        for (int i = 1; i <= 4; ++i) shown += widget("btnScene" + std::to_string(i))->isVisible();
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(widget("txtNoRoom")->isVisible(), c.noRoomText);
        EXPECT_LE(HallDataManager::getInstance()->getGameRoomInfo().size(), WebLimits::kMaxRooms);
        // Numbers sent as strings are still read: "100" becomes the stake of 100, "12" the player
        // count and "1000" the lower limit.
        if (std::string(c.name) == "one room of strings") {
            EXPECT_EQ(text("txtdes1"), "底注:100金币");
            EXPECT_EQ(text("txtNumber1"), "12人激战中");
            EXPECT_EQ(text("txtLimit1"), "限制：1000金币以上");  // an unreadable maximum is none
        }
        // A place without a room does nothing when touched; a shown one enters.
        service.ClearCalls();
        // Place 3 has a room only in the case that shows four, so one address request is expected
        // there and none in the others. The calls were cleared just before, and settle() gives a
        // request time to arrive before they are counted.
        lobby()->doChooseBestRoom(3);
        settle();
        EXPECT_EQ(service.Calls("get_server_ip").size(), c.shown == 4 ? 1u : 0u);
        // No default is put back here, since each round sets its own get_servers answer and the
        // service belongs to this one test.
        director().reset();
    }
}

TEST_F(BadAnswersTest, ServerAnswersWithoutAnAddressOrWithJunk) {
    const BadCase cases[] = {
        {"no info", "get_server_ip", Answer("get_server_ip", R"("x":0)")},
        {"info a list", "get_server_ip", Answer("get_server_ip", R"("info":[1])")},
        {"oversized address", "get_server_ip",
         Answer("get_server_ip", R"("info":{"ip":")" + std::string(5000, '9') +
                                     R"(","port":123456789012,"servertype":"2","minscore":0})")},
        {"join without add", "join_match", Answer("join_match", R"("add":7,"info":"x")")},
        {"running match of junk", "get_running_match",
         Answer("get_running_match", R"("info":{"Stamina":"a","LeftTime":-9})")},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        service.SetAnswer(c.action, c.body);
        startLobby();
        // Puts the hall in the room list state directly, without a tap or a wait for a list.
        g_nCurrentRoomStatus = LobbyScene::STATUS_ROOMS1;
        // The test sends the request that gets the bad answer itself, picked by the case's action.
        // The action is a char pointer, so it is wrapped in a string to compare the text and not
        // the address.
        if (std::string(c.action) == "get_server_ip") lobby()->doChooseBestRoom(-1);
        if (std::string(c.action) == "join_match") lobby()->sendJoinMatchRequest(7);
        if (std::string(c.action) == "get_running_match") lobby()->sendGetRunningMatchRequest();
        settle();
        // Whatever came, the hall globals stay terminated within their size.
        EXPECT_LT(std::strlen(g_pszIP), sizeof g_pszIP);
        EXPECT_LT(std::strlen(g_pszPort), sizeof g_pszPort);
        // An answer may still have led to the table, and the checks below need the hall.
        // runningTag() runs a frame before it reads the tag, so the ASSERT sees the scene as it is
        // after the pop.
        if (runningTag() == kTagGameTableScene) director().popScene();
        ASSERT_EQ(runningTag(), kTagLobbyScene);
        // Undoes the state set by hand above; otherwise the wait for STATUS_ROOMS1 in
        // expectUsable() would be over at once.
        g_nCurrentRoomStatus = LobbyScene::STATUS_NONE;
        layer()->doShowLobbyRooms(true, 0);
        // Gives the panel its drop time, as startLobby() does, so that it is at rest when
        // expectUsable() taps a button at its current position.
        pass(LobbyLayer::kDropSeconds);
        expectUsable();
        director().reset();
        service.SetAnswer(c.action, TestWebAnswers::Default(c.action, {}));
    }
}

}  // namespace
