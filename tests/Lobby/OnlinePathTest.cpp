// The online path end to end: the hall asks the test web service for a room
// server, which names a real zevad-room-server on 127.0.0.1; the table scene
// connects over TCP, logs on and is seated; leaving the table pops back to
// the hall, which refreshes itself.

#include "Engine/TextureCache.h"
#include "LobbyFixture.h"
#include "Support/RoomServerProcess.h"

namespace {

TEST_F(LobbyTest, RoomServerAnswerLeadsToAnOnlineTableAndBack) {
    RoomServerProcess server;
    ASSERT_TRUE(server.Start({"--time-scale", "10"})) << server.Log();
    service.SetAnswer("get_server_ip",
                      R"({"action":"get_server_ip","result":1,"info":{"ip":"127.0.0.1","port":")" +
                          std::to_string(server.Port()) +
                          R"(","minscore":1000,"maxscore":100000,"roomtype":1,"servertype":2,)"
                          R"("nolaizi":0}})");
    GameTableScene::setSocketFactory({});  // the real socket
    startLobby();
    tapWidget("btnRoom1");
    ASSERT_TRUE(pump([&] { return g_nCurrentRoomStatus == LobbyScene::STATUS_ROOMS1; }));
    pass(LobbyLayer::kDropSeconds);
    tapWidget("btnScene1");
    ASSERT_TRUE(pumpCalls("get_server_ip", 1));
    ASSERT_EQ(runningTag(), kTagGameTableScene);
    auto* const table =
        dynamic_cast<GameTableScene*>(director().runningScene()->childByTag(kTagGameTableScene));
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(g_bIsOfflineMode);
    // Connected, logged on as the hall's player and seated at a table.
    ASSERT_TRUE(pump(
        [&] {
            engine::TextureCache::shared().waitForLoads();
            return table->chairID() != 0xFFFF;
        },
        30000))
        << server.Log();
    EXPECT_TRUE(table->isConnected());

    const size_t treasureAsked = service.Calls("get_treasure_info").size();
    table->doGoBackToLobbyScene(2000);
    ASSERT_EQ(runningTag(), kTagLobbyScene);
    ASSERT_TRUE(pumpCalls("get_treasure_info", treasureAsked + 1));
    EXPECT_EQ(lobby()->findWindow(kWindowShop), nullptr);  // 2000 names no screen
    EXPECT_FALSE(lobby()->hasWaitingCover());
    EXPECT_EQ(server.Stop(SIGTERM), 0) << server.Log();
}

}  // namespace
