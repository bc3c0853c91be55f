// The table over TCP against the room server program, started by the test on
// 127.0.0.1 with a kernel-chosen port: a whole hand by touch, a dropped
// connection that comes back to the same table, and a killed server shown to
// the player, who is then taken back to the room choice.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <mutex>

#include "Engine/Button.h"
#include "Engine/Sprite.h"
#include "Global/AlertLayer.h"
#include "Support/RoomServerProcess.h"
#include "TableTestFixture.h"

namespace {

// A TCP relay in front of the server, so that a test can cut the player's
// connection as a network would.
class Relay {
public:
    explicit Relay(const int nTarget) : m_target(nTarget) {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 8);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~Relay() {
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }
    int port() const { return m_port; }
    // Closes the connections now open (new ones are relayed again).
    void cut() { m_cut = true; }

private:
    void run() {
        std::vector<std::pair<int, int>> pairs;
        while (!m_stop) {
            if (m_cut.exchange(false)) {
                for (auto [a, b] : pairs) ::close(a), ::close(b);
                pairs.clear();
            }
            std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
            for (auto [a, b] : pairs) fds.push_back({a, POLLIN, 0}), fds.push_back({b, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
            if (fds[0].revents & POLLIN) {
                const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_in a{};
                a.sin_family = AF_INET;
                a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                a.sin_port = htons(static_cast<uint16_t>(m_target));
                if (client >= 0 &&
                    ::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
                    pairs.emplace_back(client, server);
                } else {
                    if (client >= 0) ::close(client);
                    ::close(server);
                }
                continue;
            }
            for (size_t i = 0; i < pairs.size(); ++i) {
                for (int side = 0; side < 2; ++side) {
                    const pollfd& p = fds[1 + 2 * i + static_cast<size_t>(side)];
                    if ((p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
                    char buffer[8192];
                    const ssize_t n = ::read(p.fd, buffer, sizeof buffer);
                    const int to = side == 0 ? pairs[i].second : pairs[i].first;
                    if (n <= 0 || ::write(to, buffer, static_cast<size_t>(n)) != n) {
                        ::close(pairs[i].first);
                        ::close(pairs[i].second);
                        pairs.erase(pairs.begin() + static_cast<long>(i));
                        goto next;
                    }
                }
            }
        next:;
        }
        for (auto [a, b] : pairs) ::close(a), ::close(b);
    }

    int m_target;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false}, m_cut{false};
    std::thread m_thread;
};

class OnlineHandTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        // The socket's silence check runs on the real clock, as in the product.
        base::Clock::UseReal();
        ASSERT_TRUE(m_server.Start({"--time-scale", "5", "--classic"})) << m_server.Log();
    }

    // Steps the table with a little real time per frame, for the socket's reader.
    void live(const int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            step();
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
    }
    bool liveUntil(const std::function<bool()>& done, const float seconds) {
        for (float t = 0; t < seconds; t += kFrame) {
            if (done()) return true;
            live();
        }
        return done();
    }

    void openTable(const int port) {
        g_bIsOfflineMode = false;
        SetHallText(g_pszIP, "127.0.0.1");
        SetHallText(g_pszPort, std::to_string(port).c_str());
        SetHallText(g_pszUserID, "7");
        SetHallText(g_pszUserPassword, "00112233445566778899aabbccddeeff");
        director().runWithScene(GameTableScene::scene());
        ASSERT_TRUE(
            liveUntil([&] { return table() != nullptr && tableScene()->isConnected(); }, 20));
    }
    // Plays by touch until the end-of-hand panel shows; false after the seconds.
    bool playToEnd(HandStats& stats, int& turnNo, const float seconds) {
        const auto ended = [&] {
            return table()->childByTag(GameTableLayer::kTagResultLayer) != nullptr;
        };
        for (float t = 0; t < seconds && !ended(); t += kFrame) {
            if (HasFatalFailure()) return false;
            act(stats, turnNo, 2);
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        return ended();
    }
    bool tableTipIs(const std::string& picture) const {
        auto* tip = dynamic_cast<engine::Sprite*>(
            table()->root()->childByTag(GameTableLayer::kTagTableTip));
        return tip != nullptr && tip->pictureName() == picture;
    }

    testsupport::RoomServerProcess m_server;
};

TEST_F(OnlineHandTest, WholeHandByTouchOverTcp) {
    openTable(m_server.Port());
    HandStats stats;
    int turnNo = 0;
    ASSERT_TRUE(playToEnd(stats, turnNo, 400)) << m_server.Log();
    EXPECT_GT(stats.plays + stats.passes, 0);
    EXPECT_GT(stats.bids, 0);
    const tagGameResult& end = table()->getEndRecord();
    EXPECT_EQ(end.lGameScore[0] + end.lGameScore[1] + end.lGameScore[2], 0);
    // The names came over the wire in GBK and show in UTF-8.
    for (int c = 0; c < 3; ++c) EXPECT_GT(std::strlen(end.szNickName[c]), 0u) << c;
}

TEST_F(OnlineHandTest, ADroppedConnectionComesBackToTheSameTable) {
    Relay relay(m_server.Port());
    openTable(relay.port());
    HandStats stats;
    int turnNo = 0;
    // Into the play.
    for (float t = 0; t < 120 && table()->getGamePhase() < PHASE_PLAYING; t += kFrame) {
        act(stats, turnNo, 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    ASSERT_GE(table()->getGamePhase(), PHASE_PLAYING);
    const int lord = table()->getLordChair();
    const int own = table()->getOwnChair();

    relay.cut();
    ASSERT_TRUE(liveUntil([&] { return tableTipIs("Game/sprTableTipNetDelay.png"); }, 10))
        << "the player is told the connection broke";
    // The scene logs on again by itself and the server gives the hand back.
    ASSERT_TRUE(liveUntil([&] { return tableTipIs("Game/sprTableTipRestore.png"); }, 15))
        << m_server.Log();
    EXPECT_EQ(table()->getLordChair(), lord);
    EXPECT_EQ(table()->getOwnChair(), own);
    EXPECT_GT(table()->getOwnHandCount(), 0);
    EXPECT_EQ(table()->handLayer()->cardCount(), table()->getOwnHandCount());
    // And the hand plays on to its end.
    const auto ended = [&] {
        return table()->childByTag(GameTableLayer::kTagResultLayer) != nullptr;
    };
    for (float t = 0; t < 400 && !ended(); t += kFrame) {
        if (HasFatalFailure()) return;
        act(stats, turnNo, 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    EXPECT_TRUE(ended()) << m_server.Log();
}

TEST_F(OnlineHandTest, AKilledServerIsShownAndThePlayerLeaves) {
    openTable(m_server.Port());
    ASSERT_TRUE(liveUntil([&] { return table()->getGamePhase() != PHASE_IDLE; }, 30));
    m_server.Stop(SIGKILL);
    ASSERT_TRUE(liveUntil([&] { return tableTipIs("Game/sprTableTipNetDelay.png"); }, 10));
    // The next logon finds no server: the player is told, then goes back.
    ASSERT_TRUE(liveUntil(
        [&] {
            auto* alert = dynamic_cast<AlertLayer*>(table()->childByTag(kTagAlertLayer));
            return alert != nullptr && alert->text() == "无法连接服务器，请稍候再试...";
        },
        10));
    EXPECT_TRUE(liveUntil(
        [&] {
            engine::Node* scene = director().runningScene();
            return scene != nullptr && scene->tag() == kTagSingleScene;
        },
        10));
}

}  // namespace
