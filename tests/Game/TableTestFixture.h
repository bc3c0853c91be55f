/*
 * Gives table tests a world they fully control: engine singletons are reset, the clock is manual,
 * files go to a scratch folder, and the table's socket copies outgoing messages into m_sent before
 * passing them on. Time moves through step(), which advances the clock, runs one frame and waits
 * for pictures to load. The touch helpers work out a point on screen, send it to the director and
 * then step. On top of them act() plays a hand: called in a loop, it answers the open decision or
 * lets a frame pass, and hands the player's own turns to playTurn().
 */
#pragma once
// A clean engine for a table test: the generated pictures, sounds and layouts,
// a recording audio player, a scratch settings file, the globals of an offline
// start, and helpers that touch the screen as a player would.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Base/Clock.h"
#include "Base/FileUtils.h"
#include "Base/SettingsStore.h"
#include "Engine/AudioPlayer.h"
#include "Engine/Director.h"
#include "Engine/FrameCache.h"
#include "Engine/RecordingAudioBackend.h"
#include "Engine/TextureCache.h"
#include "Game/Cards/HandCardLayer.h"
#include "Game/Table/GameResultScene.h"
#include "Game/Table/GameTableLayer.h"
#include "Game/Table/GameTableScene.h"
#include "Global/AppGlobals.h"
#include "Global/SceneTags.h"
#include "Global/SoundMgr.h"
#include "Hall/HallGlobals.h"
#include "Logic/CLandLogic.h"
#include "Network/GameSocket.h"
#include "Server/CSingleManager.h"

// One message the client sent.
struct SentRecord {
    uint16_t wMain = 0, wSub = 0;
    // A copy of the sent bytes, so it stays valid after the sender's buffer is gone.
    std::vector<uint8_t> body;
};

// The single-game driver with the client's sends written down.
class RecordingDriver : public CSingleManager {
public:
    // The log is borrowed; it must outlive the driver.
    explicit RecordingDriver(std::vector<SentRecord>* pLog) : m_pLog(pLog) {}
    bool send_data(uint16_t wMain, uint16_t wSub, const void* pData, uint16_t wSize) override {
        const auto* p = static_cast<const uint8_t*>(pData);
        // Written down before the driver handles it, so the log keeps the order of sending even if
        // handling it causes another send. A null pData gives an empty body.
        m_pLog->push_back({wMain, wSub, std::vector<uint8_t>(p, p + (p != nullptr ? wSize : 0))});
        // Passed on, so the offline game really answers and the hand continues.
        return CSingleManager::send_data(wMain, wSub, pData, wSize);
    }
    using GameSocket::send_data;

private:
    std::vector<SentRecord>* m_pLog;
};

// A TCP socket with the client's sends written down.
class RecordingSocket : public GameSocket {
public:
    explicit RecordingSocket(std::vector<SentRecord>* pLog) : m_pLog(pLog) {}
    bool send_data(uint16_t wMain, uint16_t wSub, const void* pData, uint16_t wSize) override {
        const auto* p = static_cast<const uint8_t*>(pData);
        // Messages with main id 0 are sent but not written down, so counts and m_sent.back() see
        // only the others.
        if (wMain != 0)
            m_pLog->push_back(
                {wMain, wSub, std::vector<uint8_t>(p, p + (p != nullptr ? wSize : 0))});
        return GameSocket::send_data(wMain, wSub, pData, wSize);
    }
    using GameSocket::send_data;

private:
    std::vector<SentRecord>* m_pLog;
};

class TableTest : public ::testing::Test {
protected:
    // One frame at 30 a second; the frame counts in the tests are to be read with this, 30 frames
    // being one virtual second.
    static constexpr float kFrame = 1.0f / 30.0f;

    void SetUp() override {
        // The old scene goes before the caches are cleared, as its nodes may still use their
        // pictures.
        engine::Director::instance().reset();
        engine::TextureCache::shared().clear();
        engine::FrameCache::shared().clear();
        // From here on time stands still between steps, so delays do not depend on how fast the
        // machine is.
        base::Clock::UseManual();
        // Process id and test name keep tests that run side by side out of each other's folder.
        // Whatever an earlier run left under the same name is removed first.
        m_dir = std::filesystem::temp_directory_path() /
                ("zevad_table_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        // The path is set before Clear(), so that the scratch file is emptied and not the one in
        // use before.
        base::SettingsStore::SetSharedPath((m_dir / "settings.txt").string());
        base::SettingsStore::Shared().Clear();
        base::FileUtils::SetSearchPaths({std::string(ZEVAD_BINARY_DIR) + "/res-gen",
                                         std::string(ZEVAD_BINARY_DIR) + "/res-sound",
                                         std::string(ZEVAD_SOURCE_DIR) + "/res"});
        // Shared between the fixture and the audio backend, so a test can read what was played
        // while the player owns the backend.
        m_audio = std::make_shared<engine::RecordingAudioBackend::Record>();
        SoundMgr::useSharedPlayer(std::make_shared<engine::AudioPlayer>(
            std::make_unique<engine::RecordingAudioBackend>(m_audio),
            [](const std::string& name) { return base::FileUtils::FullPath(name); }));
        SoundMgr::getInstance()->SetMuteMode(false);
        // Globals survive from one test to the next in the same process; without the resets a room
        // type or minimum score would leak into the following test.
        ResetAppGlobals();
        ResetHallGlobals();
        g_nCurrentGameKind = -1;
        m_sent.clear();
        // Called by the scene when it needs a socket. Offline it gets the driver that runs the
        // game in the process, online a TCP socket; both write to the same log.
        GameTableScene::setSocketFactory(
            [this](const bool bOffline) -> std::unique_ptr<GameSocket> {
                if (!bOffline) return std::make_unique<RecordingSocket>(&m_sent);
                return std::make_unique<RecordingDriver>(&m_sent);
            });
    }

    // The running scene goes first, while the handlers and caches it may still use are there.
    // Factory and leave handler capture the fixture, so they are emptied before it is destroyed.
    void TearDown() override {
        engine::Director::instance().reset();
        GameTableScene::setSocketFactory({});
        GameTableScene::setLeaveHandler({});
        engine::TextureCache::shared().clear();
        engine::FrameCache::shared().clear();
        base::Clock::UseReal();
        std::filesystem::remove_all(m_dir);
    }

    engine::Director& director() { return engine::Director::instance(); }

    void step(const int frames = 1, const float dt = kFrame) {
        for (int i = 0; i < frames; ++i) {
            // The clock moves before the frame, so the frame sees the new time. 33.33 ms is cut to
            // 33, while the director gets the full dt: after 100 frames the clock shows 3300 ms
            // and the director has counted 3333.
            base::Clock::AdvanceMs(static_cast<uint64_t>(dt * 1000));
            director().frame(dt);
            // Waiting here means the next frame finds its pictures loaded, whatever the speed of
            // the loading.
            engine::TextureCache::shared().waitForLoads();
        }
    }
    // Steps until the condition holds; false after the given virtual seconds.
    bool stepUntil(const std::function<bool()>& done, const float seconds) {
        // The condition is tested before each step, so one that holds already costs no frame. 5
        // seconds are about 150 frames.
        for (float t = 0; t < seconds; t += kFrame) {
            if (done()) return true;
            step();
        }
        // The last step may have fulfilled the condition, so it is tested once more.
        return done();
    }

    // The running scene is a wrapper that carries the tag, and its child with the same tag is the
    // table scene. Null while another scene runs, for example the list of rooms.
    GameTableScene* tableScene() const {
        engine::Node* const scene = engine::Director::instance().runningScene();
        if (scene == nullptr || scene->tag() != kTagGameTableScene) return nullptr;
        return dynamic_cast<GameTableScene*>(scene->childByTag(kTagGameTableScene));
    }
    // The helpers below reach the table through this method, so an override redirects them too.
    // The layer is looked up anew each time, as a scene change would leave a stored pointer
    // dangling.
    virtual GameTableLayer* table() const {
        GameTableScene* const scene = tableScene();
        return scene != nullptr ? scene->tableLayer() : nullptr;
    }
    engine::Node* tableNode(const std::string& name) const {
        return table() != nullptr ? table()->node(name) : nullptr;
    }
    // A node inside a hidden panel counts as hidden, even if its own flag says visible. A missing
    // node is simply not visible.
    bool visible(const std::string& name) const {
        engine::Node* const n = tableNode(name);
        return n != nullptr && n->isVisibleInTree();
    }

    // Taken from the box in world coordinates, so the position of the parents is included.
    static engine::Vec2 centre(const engine::Node& n) {
        const engine::Rect box = n.worldBox();
        return {box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2};
    }
    // The frame after the touch lets its effect show before the caller looks.
    void tap(const engine::Vec2 at) {
        director().tap(at);
        step();
    }
    void tapNode(const engine::Node& n) { tap(centre(n)); }
    // The visible strip of a card of the hand.
    engine::Vec2 cardPoint(const size_t index) const {
        HandCardLayer* const hand = table()->handLayer();
        const BigCardSprite* const card = hand->cardAt(index);
        // A card is covered by its right neighbour except for a strip as wide as the spacing; the
        // last card is free over its full width of 197. With a spacing of 60 the point lies 30
        // from the left edge, for the last card 98.5.
        const float width =
            index + 1 == hand->cardCount() ? 197.0f : static_cast<float>(hand->spacing());
        // The resting place is used and not the present one, so the point is the same for raised
        // and lowered cards.
        const engine::Vec2 rest = card->restPosition();
        return hand->toWorldSpace({rest.x + width / 2, rest.y + 120});
    }
    void tapCard(const size_t index) { tap(cardPoint(index)); }
    void swipeCards(const size_t from, const size_t to) {
        director().touchBegan(cardPoint(from));
        step();
        const int dir = to >= from ? 1 : -1;
        // Runs in either direction and includes both ends. The test for the end stands inside the
        // loop, so going down to 0 stops before the index could wrap.
        for (size_t i = from;; i = static_cast<size_t>(static_cast<int>(i) + dir)) {
            director().touchMoved(cardPoint(i));
            if (i == to) break;
        }
        director().touchEnded(cardPoint(to));
        step();
    }
    // The raised cards of the hand, left to right.
    std::vector<uint8_t> raised() const {
        // 20 is the largest hand: 17 dealt cards and the three bottom cards.
        uint8_t cards[20];
        const uint8_t n = table()->handLayer()->getShootCardData(cards, 20);
        return std::vector<uint8_t>(cards, cards + n);
    }
    // Game messages have main id 100. The matches are returned as copies, in the order they were
    // sent.
    std::vector<SentRecord> sentGame(const uint16_t wSub) const {
        std::vector<SentRecord> out;
        for (const SentRecord& r : m_sent)
            if (r.wMain == 100 && r.wSub == wSub) out.push_back(r);
        return out;
    }

    // ---- a player at the table, by touch
    struct HandStats {
        // Tells a test afterwards which ways of playing really occurred. A hint that passes
        // because nothing beats the turn counts under passes too.
        int plays = 0, passes = 0, hintCycles = 0, taps = 0, swipes = 0, bids = 0;
    };
    // May be null; enabled() checks for that, while code that taps a button directly relies on it
    // being there.
    engine::Node* button(const int tag) const { return table()->decisionButton(tag); }
    bool enabled(const int tag) const {
        engine::Node* const b = button(tag);
        return b != nullptr && b->isVisibleInTree() && table()->isSpriteMenuEnable(b);
    }
    // Both are needed: the panel alone does not tell whose turn it is, and the turn alone does not
    // mean that buttons can be pressed.
    bool myTurn() const {
        return visible("OperateCardPanel") && table()->getCurrentUser() == table()->getOwnChair();
    }
    GameResultScene* result() const {
        return table() == nullptr ? nullptr
                                  : dynamic_cast<GameResultScene*>(
                                        table()->childByTag(GameTableLayer::kTagResultLayer));
    }

    // The play the client sent last, as the hand holds it.
    size_t playsSent() const { return sentGame(SUB_C_OUT_CARD).size(); }

    // Presses hint until the raised cards come round to the first hint again;
    // every hint is a legal play on the turn.
    void cycleHints(HandStats& stats) {
        CLandLogic logic;
        // The wild card must be known to the logic, or the hint's cards could not be traced back
        // to the cards held.
        logic.SetLaiZi(table()->getWildCard());
        std::vector<std::vector<uint8_t>> seen;
        // 60 presses are the limit, so hints that never repeat end in a failure and not in an
        // endless loop.
        for (int press = 0; press < 60; ++press) {
            tapNode(*button(8));
            if (!myTurn()) return;  // nothing beat the turn: the hint passed
            const std::vector<uint8_t> now = raised();
            ASSERT_FALSE(now.empty());
            const tagOutCardResult& hint = table()->getLastHint();
            // The raised cards are the hint's cards as the hand holds them.
            uint8_t held[20];
            // A hint may name a wild card by the rank it stands for; this turns it back into the
            // card in the hand.
            logic.GetOriginalCard(hint.cbResultCard, hint.cbCardCount, held);
            // Compared as multisets, as the two lists may be in different order but must agree in
            // how often a card occurs.
            std::multiset<uint8_t> a(now.begin(), now.end()), b(held, held + hint.cbCardCount);
            ASSERT_EQ(a, b);
            // With hints A, B and C, the fourth press raises A again and ends the cycle. The first
            // hint is then raised, and that is what playTurn() plays.
            if (!seen.empty() && now == seen.front()) {
                ++stats.hintCycles;
                return;
            }
            for (const auto& earlier : seen)
                ASSERT_NE(earlier, now) << "a hint came twice before wrapping";
            seen.push_back(now);
            ASSERT_TRUE(enabled(9)) << "a hinted play can be played";
        }
        FAIL() << "the hint never came round";
    }

    // Plays one turn by a fixed pattern on turnNo, so that passes, hints, sweeps and single taps
    // all get their share. A fatal check ends this method only; the caller goes on.
    void playTurn(HandStats& stats, const int turnNo) {
        const size_t before = playsSent();
        // No turn to beat means the player leads and may play any legal cards, but cannot pass.
        const bool bLead = table()->getTurnCount() == 0;
        if (!bLead) {
            // Passes on turn numbers 2, 5, 8 and so on, if passing is allowed; the other turns go
            // through the hints.
            if (enabled(6) && turnNo % 3 == 2) {
                tapNode(*button(6));
                ++stats.passes;
                EXPECT_FALSE(sentGame(SUB_C_PASS_CARD).empty());
                return;
            }
            cycleHints(stats);
            // The last hint press may have passed already, in which case there is nothing left to
            // play.
            if (!myTurn()) {
                ++stats.passes;
                return;
            }
            ASSERT_TRUE(enabled(9));
            tapNode(*button(9));
            ++stats.plays;
            EXPECT_EQ(playsSent(), before + 1) << "pressing play sends the play";
            return;
        }
        const size_t count = table()->handLayer()->cardCount();
        // Sweeps on even turn numbers with at least five cards, the length of the shortest
        // straight.
        if (turnNo % 2 == 0 && count >= 5) {
            // Sweep the whole hand: a straight in it is raised, else every card flips up.
            swipeCards(0, count - 1);
            ++stats.swipes;
            // The sweep may raise cards that make no legal play. Button 7 is pressed then, and if
            // no card is raised afterwards the turn falls to the single card below.
            if (!enabled(9)) tapNode(*button(7));
        }
        if (raised().empty()) {
            tapCard(count - 1);  // the smallest card
            ++stats.taps;
            // One tap raises exactly one card, and a single card is a legal lead.
            ASSERT_EQ(raised().size(), 1u);
        }
        ASSERT_TRUE(enabled(9));
        tapNode(*button(9));
        ++stats.plays;
        // Exactly one message more than at the start, so a press that sends nothing or sends twice
        // is caught.
        EXPECT_EQ(playsSent(), before + 1);
    }

    // One look at the table: answers a decision that is open, else lets a frame pass.
    void act(HandStats& stats, int& turnNo, const long seed) {
        if (visible("CallLordPanel")) {
            // The parity of the seed decides the answer, so a test fixes the bidding together with
            // the deal: 8 presses button 1, 5 presses button 0.
            tapNode(*button(seed % 2 == 0 ? 1 : 0));
            ++stats.bids;
        } else if (visible("RobLordPanel")) {
            tapNode(*button(2));
            ++stats.bids;
        } else if (visible("BrightCardPanel")) {
            tapNode(*button(4));
            ++stats.bids;
        } else if (myTurn()) {
            // The number goes up only on the player's own turns, and the old value is passed, so
            // the first turn is 0.
            playTurn(stats, turnNo++);
        } else {
            step();
        }
    }

    std::filesystem::path m_dir;
    std::shared_ptr<engine::RecordingAudioBackend::Record> m_audio;
    // The sockets hold a pointer to this vector; TearDown drops the scene with its socket while
    // the vector still exists.
    std::vector<SentRecord> m_sent;
};
