// The room server's loop in process, on 127.0.0.1 with a kernel-chosen port: load-client
// players entering together play at one table, the room's coin limits, a stop from another
// thread, and the registration and load reports that the web service hands servers out by.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "Actions/RoomDirectory.h"
#include "Base/Clock.h"
#include "Base/SettingsStore.h"
#include "Http/HttpFrontEnd.h"
#include "Http/HttpRouter.h"
#include "Http/RoomLink.h"
#include "LoadClient.h"
#include "Network/RoomPacket.h"
#include "Room/CRoomReporter.h"
#include "Room/CRoomServer.h"
#include "Server/CAndroidUserItemSink.h"
#include "Server/CGameServiceFrame.h"
#include "Service/Credential.h"
#include "Store/Database.h"
#include "Web/WebService.h"

namespace {

using Steady = std::chrono::steady_clock;

// A room server running on a thread of its own until the test ends.
class RunningRoomServer {
public:
    explicit RunningRoomServer(tagRoomServerOptions options) : m_Server(options) {
        std::string why;
        m_nPort = m_Server.Listen(why);
        EXPECT_GT(m_nPort, 0) << why;
        m_Thread = std::thread([this] { m_Server.Run(false); });
    }
    ~RunningRoomServer() { Stop(); }
    void Stop() {
        m_Server.Stop();
        if (m_Thread.joinable()) m_Thread.join();
    }
    int Port() const { return m_nPort; }
    CRoomServer& Server() { return m_Server; }

private:
    CRoomServer m_Server;
    int m_nPort = -1;
    std::thread m_Thread;
};

bool WaitFor(const std::function<bool()>& done, const int nSeconds = 20) {
    const auto deadline = Steady::now() + std::chrono::seconds(nSeconds);
    while (!done() && Steady::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return done();
}

class RoomServerLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        base::SettingsStore::SetSharedPath(::testing::TempDir() + "room-loop-settings.txt");
        options.nRobotWaitMs = 8000;
        options.fTimeScale = 20;  // the bids' time-outs pass quickly
    }
    tagRoomServerOptions options;
};

TEST_F(RoomServerLoopTest, ThreeLoadPlayersEnteringTogetherPlayAtOneTable) {
    RunningRoomServer room(options);
    LoadOptions load;
    load.nPort = room.Port();
    load.nClients = 3;
    load.nSeconds = 12;
    load.nProbeMs = 200;
    const LoadResult result = RunLoad(load);
    room.Stop();
    EXPECT_EQ(result.nConnected, 3);
    EXPECT_EQ(result.nBroken, 0);
    EXPECT_GE(result.stats.qwHands, 3u);  // at least a hand, seen by each of the three
    EXPECT_EQ(result.stats.qwBroken, 0u) << result.stats.strFirstFault;
    // One table, and no robot ever needed: every hand's coins stayed among the three.
    EXPECT_EQ(room.Server().Counts().qwTablesMade, 1u);
    EXPECT_EQ(result.stats.lPlayerCoins, 0);
    EXPECT_GT(result.qwProbes, 0u);
    // The three saw the same hands end.
    EXPECT_GE(result.qwHandsSeenBy[3], 1u);
    EXPECT_EQ(result.qwHandsSeenByMore, 0u);
}

TEST_F(RoomServerLoopTest, PlayersOfAStoppedServerComeBackAtAnother) {
    auto first = std::make_unique<RunningRoomServer>(options);
    RunningRoomServer second(options);
    LoadOptions load;
    load.nPort = first->Port();
    load.more.push_back({"127.0.0.1", second.Port()});
    load.nClients = 4;  // two at each
    load.nSeconds = 15;
    load.nProbeMs = 200;
    load.bReconnect = true;
    // Stopped early in the run, so that its players have time to come back on a busy machine.
    std::thread killer([&] {
        WaitFor([&] { return first->Server().GetPlayers() == 2; }, 10);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        first->Stop();
    });
    const LoadResult result = RunLoad(load);
    killer.join();
    second.Stop();
    EXPECT_EQ(result.nBroken, 0);
    EXPECT_EQ(result.qwReconnects, 2u);  // the first server's two players, once each
    EXPECT_LE(result.qwHandsLost, 2u);
    EXPECT_EQ(result.stats.qwBroken, 0u) << result.stats.strFirstFault;
    EXPECT_EQ(second.Server().Counts().qwConnections, 4u);
    // The newcomers sat with the two already there.
    EXPECT_EQ(second.Server().Counts().qwTablesMade, 2u);
}

TEST_F(RoomServerLoopTest, TheRoomsRobotLevelIsTheSetting) {
    for (const char* level : {"", "standard", "strong"}) {
        base::SettingsStore::Shared().Clear();
        options.strRobotLevel = level;
        CRoomServer server(options);
        const uint8_t expected =
            std::string(level) == "strong" ? ROBOT_LEVEL_STRONG : ROBOT_LEVEL_STANDARD;
        EXPECT_EQ(ReadRobotLevel(105, 101), expected) << level;
    }
}

TEST_F(RoomServerLoopTest, TheRoomsCoinLimitsRefuseALogon) {
    struct Case {
        const char* name;
        int64_t lMin, lMax, lCoins;
        bool bEnters;
    };
    const Case cases[] = {
        {"no limits", 0, 0, 0, true},          {"below the minimum", 100, 0, 99, false},
        {"at the minimum", 100, 0, 100, true}, {"above the maximum", 0, 1000, 1001, false},
        {"within both", 100, 1000, 500, true},
    };
    uint32_t dwClaimed = 500;
    for (const Case& c : cases) {
        options.lMinCoins = c.lMin;
        options.lMaxCoins = c.lMax;
        CRoomServer server(options);
        CMD_GR_LogonByUserID logon = room::MakeLogon(0, 0, 0, ++dwClaimed, "digest-of-the-player");
        // The first identity a server meets keeps its coins under the first key.
        const std::string key = std::string(CGameServiceFrame::kScoreKey) + ".1";
        base::SettingsStore::Shared().SetInt(key, c.lCoins);
        const CRoomConnection::Place place = server.PlaceFor(1, logon);
        EXPECT_EQ(place.pRoom != nullptr, c.bEnters) << c.name;
        EXPECT_EQ(place.strRefusal.empty(), c.bEnters) << c.name << ": " << place.strRefusal;
    }
}

// The web service's room-server link on a database of its own, over HTTP.
class WebLink {
public:
    WebLink() {
        char tmpl[] = "/tmp/zevad-rooms-web-XXXXXX";
        m_strDir = ::mkdtemp(tmpl);
        m_pDb = op::Database::OpenSqlite(m_strDir, 2);
        m_pDb->migrate();
        m_pCredential = std::make_unique<op::Credential>(op::HashCost::Minimum, 1);
        settings.roomServerKey = "the-room-key";
        settings.roomServerStaleSeconds = 2;
        m_pService = std::make_unique<op::WebService>(*m_pDb, *m_pCredential, settings);
        m_pLink = std::make_unique<op::RoomLink>(*m_pService);
        m_pRouter = std::make_unique<op::HttpRouter>(*m_pService, nullptr, m_pLink.get(), 1 << 16);
        op::HttpSettings http;
        http.threads = 1;
        m_pFront = std::make_unique<op::HttpFrontEnd>(*m_pRouter, http);
        std::string why;
        m_nPort = m_pFront->bind("127.0.0.1", 0, why);
        EXPECT_GT(m_nPort, 0) << why;
        m_Thread = std::thread([this] { m_pFront->run(); });
    }
    ~WebLink() {
        m_pFront->stop();
        if (m_Thread.joinable()) m_Thread.join();
        m_pFront.reset();
        m_pService.reset();
        m_pDb.reset();
        std::filesystem::remove_all(m_strDir);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_nPort); }
    // The port of the server the service hands out for the room now (0: none).
    int64_t Pick(const int64_t roomId) {
        return m_pDb->read([&](op::ISqlSession& s) {
            try {
                return op::FindRoomServer(s, settings, roomId, base::Clock::UnixTime()).port;
            } catch (const std::exception&) {
                return int64_t{0};
            }
        });
    }

    op::ServiceSettings settings;

private:
    std::string m_strDir;
    std::unique_ptr<op::Database> m_pDb;
    std::unique_ptr<op::Credential> m_pCredential;
    std::unique_ptr<op::WebService> m_pService;
    std::unique_ptr<op::RoomLink> m_pLink;
    std::unique_ptr<op::HttpRouter> m_pRouter;
    std::unique_ptr<op::HttpFrontEnd> m_pFront;
    int m_nPort = 0;
    std::thread m_Thread;
};

TEST_F(RoomServerLoopTest, TheServiceHandsOutTheLeastLoadedReportingServer) {
    WebLink web;
    options.strReportUrl = web.Url();
    options.strReportKey = "the-room-key";
    options.nRoomID = 3;
    options.nReportMs = 100;
    options.nMaxConnections = 10;
    options.strReportName = "busy";
    RunningRoomServer busy(options);
    options.strReportName = "quiet";
    auto quiet = std::make_unique<RunningRoomServer>(options);
    ASSERT_TRUE(WaitFor([&] { return web.Pick(3) != 0; }));

    // Players at one server: the other is handed out.
    LoadOptions load;
    load.nPort = busy.Port();
    load.nClients = 2;
    load.nSeconds = 2;
    std::thread players([&] { RunLoad(load); });
    EXPECT_TRUE(WaitFor([&] { return busy.Server().GetPlayers() == 2; }));
    EXPECT_TRUE(WaitFor([&] { return web.Pick(3) == quiet->Port(); }));
    players.join();
    EXPECT_EQ(web.Pick(4), 0);  // a room neither serves

    // A server that stops reporting is no longer handed out.
    quiet.reset();
    EXPECT_TRUE(WaitFor([&] { return web.Pick(3) == busy.Port(); }, 10));
}

TEST_F(RoomServerLoopTest, AReportTheServiceRefusesSaysWhy) {
    WebLink web;
    CRoomReporter::Target target;
    target.strUrl = web.Url();
    target.strKey = "a-wrong-key";
    target.strName = "r1";
    target.strAddress = "127.0.0.1";
    target.nPort = 4000;
    std::string why;
    EXPECT_FALSE(CRoomReporter::Report(target, 0, why));
    EXPECT_NE(why.find("403"), std::string::npos) << why;
    target.strKey = "the-room-key";
    EXPECT_TRUE(CRoomReporter::Report(target, 0, why)) << why;
    target.strUrl = "http://127.0.0.1:1";
    EXPECT_FALSE(CRoomReporter::Report(target, 0, why));
    EXPECT_FALSE(why.empty());
}

}  // namespace
