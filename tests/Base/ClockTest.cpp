/*
 * Sets the process clock by hand, advances it 2500 ms so that Unix time gains two whole seconds,
 * then returns to real time.
 */
#include "Base/Clock.h"

#include <gtest/gtest.h>

TEST(Clock, ManualTimeAdvancesOnlyByHand) {
    base::Clock::UseManual(1000, 2000);
    EXPECT_EQ(base::Clock::NowMs(), 1000u);
    EXPECT_EQ(base::Clock::UnixTime(), 2000);
    base::Clock::AdvanceMs(2500);
    EXPECT_EQ(base::Clock::NowMs(), 3500u);
    EXPECT_EQ(base::Clock::UnixTime(), 2002);
    base::Clock::UseReal();
    EXPECT_FALSE(base::Clock::IsManual());
    EXPECT_GT(base::Clock::UnixTime(), 1'600'000'000);
}
