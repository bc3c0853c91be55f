/*
 * Gives each table test a fresh three-seat table and short ways to reach play and read what the
 * table sent. A test calls Start first, usually moves on to play with BidTo, and notes the length
 * of the service call list before an event so that ToChair and LastTurnTimer look only at what
 * followed.
 */
#pragma once
// The table game fixture: manual time, a private settings file, a harness table.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "TableGameHarness.h"

class TableGame : public ::testing::Test {
protected:
    void Start(const harness::Options& o = {}) {
        // Lets a test call Start again with other options; without a table this only clears shared
        // pointers.
        h.Shutdown();
        base::Clock::UseManual(0, 1'700'000'000);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite and test name make the path, so two tests do not share settings.
        settings = ::testing::TempDir() + "tablegame-" + info->test_suite_name() + "-" +
                   info->name() + ".txt";
        std::remove(settings.c_str());
        ASSERT_TRUE(h.Init(o, settings));
    }
    void TearDown() override {
        h.Shutdown();
        // The prepared deals and the sink's settings are static and would otherwise reach the next
        // test.
        CServerLogic::ClearLandCard();
        CTableFrameSink::m_cbUsePaiKuProbability = 0;
        CTableFrameSink::ReadServerConfig(nullptr);
        std::remove(settings.c_str());
        base::Clock::UseReal();
    }

    // Opens the calling and makes the chair landlord without snags.
    void BidTo(uint16_t land, bool show) {
        ASSERT_TRUE(h.Fire(TIMER_START_CALL));
        while (h.Status() == GAME_STATUS_CALL) {
            const uint16_t c = h.game->GetCurrentUser();
            // Each chair asked says no until the turn comes to the wanted one.
            ASSERT_TRUE(h.Call(c, c == land));
        }
        while (h.Status() == GAME_STATUS_SNAG) ASSERT_TRUE(h.Snag(h.game->GetCurrentUser(), false));
        ASSERT_EQ(h.game->GetLandUser(), land);
        ASSERT_TRUE(h.Show(land, show));
        ASSERT_EQ(h.Status(), GAME_STATUS_PLAY);
    }

    template <typename T>
    static T As(const doubles::ServiceCall& call) {
        T record{};
        EXPECT_EQ(call.data.size(), sizeof(T)) << "record of sub " << call.sub;
        // Copies no more than both sizes allow, so a record of the wrong size fails the check
        // above without reading or writing past an end.
        std::memcpy(&record, call.data.data(), std::min(sizeof(T), call.data.size()));
        return record;
    }

    // The one record of a sub-command that a chair received since a call index.
    doubles::ServiceCall ToChair(size_t from, uint16_t sub, uint16_t chair) {
        std::vector<doubles::ServiceCall> found;
        for (const auto& call : h.Records(from, sub))
            if (h.ChairOf(call.user) == chair) found.push_back(call);
        EXPECT_EQ(found.size(), 1u) << "sub " << sub << " to chair " << chair;
        // With no match the test goes on with an empty record.
        return found.empty() ? doubles::ServiceCall{} : found.back();
    }

    // The last turn timer set since a call index.
    harness::Timer LastTurnTimer(size_t from) {
        // Stays at zero when no turn timer was set.
        harness::Timer timer{};
        for (size_t i = from; i < h.service.calls.size(); ++i) {
            const auto& call = h.service.calls[i];
            if (call.what == "settimer" && call.a == TIMER_TURN) timer = {call.b, call.d};
        }
        return timer;
    }

    // Sorts a copy, for comparing cards without regard to order.
    static std::vector<uint8_t> Sorted(const uint8_t* cards, size_t n) {
        std::vector<uint8_t> out(cards, cards + n);
        std::sort(out.begin(), out.end());
        return out;
    }

    std::string settings;
    harness::TableHarness h;
};
