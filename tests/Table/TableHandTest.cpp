#include <gtest/gtest.h>

#include "TableGameHarness.h"

namespace {

class TableHand : public ::testing::Test {
protected:
    void Start(const harness::Options& o = {}) {
        base::Clock::UseManual(0, 1'700'000'000);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        settings = ::testing::TempDir() + "tablegame-" + info->name() + ".txt";
        std::remove(settings.c_str());
        ASSERT_TRUE(h.Init(o, settings));
    }
    void TearDown() override {
        h.Shutdown();
        std::remove(settings.c_str());
        base::Clock::UseReal();
    }
    std::string settings;
    harness::TableHarness h;
};

TEST_F(TableHand, SeededHandsKeepEveryInvariant) {
    for (const uint16_t room : {uint16_t{105}, uint16_t{102}}) {
        SCOPED_TRACE(room);
        TearDown();
        harness::Options o;
        o.roomNumber = room;
        Start(o);
        for (uint32_t hand = 0; hand < 150; ++hand) {
            SCOPED_TRACE(hand);
            base::Clock::UseManual(hand * 7919, 1'700'000'000 + hand);
            if (hand == 0)
                h.ReadyAll();
            else
                h.NextHand();
            ASSERT_EQ(h.Status(), GAME_STATUS_SEND);
            harness::PolicyDriver driver(h, hand + room);
            ASSERT_EQ(driver.PlayHand(), "");
            const std::vector<uint8_t> expected = {0, 100, 101, 102, 103, 104, 0};
            std::vector<uint8_t> seen = driver.statuses;
            seen.insert(seen.begin(), 0);
            EXPECT_EQ(seen, expected);
            ASSERT_EQ(driver.gameEnds.size(), 1u);
        }
    }
}

}  // namespace
