/*
 * Drives CClock and CScopedTimer with a counter whose ticks are set by hand, so the expected times
 * are exact. FakeCounter keeps frequency and ticks in static members that the tests share, so a
 * test calls Make, which sets both, before it relies on them. The last test uses the real clock
 * and can check bounds only.
 */
#include "lib/util/clock.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// A counter the test sets by hand.
struct FakeCounter {
  static std::int64_t frequency;
  static std::int64_t ticks;
  static bool Frequency(std::int64_t* ticksPerSecond) {
    *ticksPerSecond = frequency;
    return frequency != 0;
  }
  static std::int64_t Read() { return ticks; }
  // Ticks go back to 0 before the clock is built, so the clock starts at 0 and later tick values
  // are elapsed ticks.
  static CClock Make(std::int64_t frequencyValue) {
    frequency = frequencyValue;
    ticks = 0;
    return CClock(CClock::Counter{&Frequency, &Read});
  }
};
std::int64_t FakeCounter::frequency = 0;
std::int64_t FakeCounter::ticks = 0;

TEST(ClockTest, ReadingsRoundHalfUpToWholeMicroseconds) {
  struct Case {
    std::int64_t frequency;
    std::int64_t ticks;
    std::int64_t microseconds;
  };
  // Microseconds are ticks * 1000000 / frequency: 1234567890 ticks at 1 GHz are 1234567.89 and
  // become 1234568.
  const Case cases[] = {
      {10000000, 15, 2},  // 1.5 rounds up
      {10000000, 14, 1},
      {3000000, 1, 0},  // 0.33...
      {3000000, 2, 1},  // 0.66...
      {1000000000, 1234567890, 1234568},
  };
  for (const Case& c : cases) {
    const CClock clock = FakeCounter::Make(c.frequency);
    FakeCounter::ticks = c.ticks;
    EXPECT_EQ(clock.GetTime(), c.microseconds) << c.ticks << " ticks at " << c.frequency << " Hz";
  }
}

TEST(ClockTest, CountsFromTheReadingAtConstructionAndCopiesKeepTheStart) {
  // Called for its effect on the shared members; the returned clock is dropped.
  FakeCounter::Make(1000000);
  FakeCounter::ticks = 500;
  const CClock clock(CClock::Counter{&FakeCounter::Frequency, &FakeCounter::Read});
  EXPECT_EQ(clock.GetTime(), 0);
  FakeCounter::ticks = 800;
  // Copied at 800 ticks, yet it still counts from 500.
  const CClock copy = clock;
  EXPECT_EQ(copy.GetTime(), 300);
}

TEST(ClockTest, CounterWithoutFrequencyFailsTheAssertion) {
  EXPECT_DEATH((dup2(2, 1), FakeCounter::Make(0)), "Assertion `b != 0' failed.");
}

TEST(ScopedTimerTest, ALabelPrintsOneLineOfMillisecondsAndAnAccumulatorAddsMicroseconds) {
  FakeCounter::Make(1000000);
  const CClock::Counter counter{&FakeCounter::Frequency, &FakeCounter::Read};
  struct Case {
    std::int64_t microseconds;
    const char* line;
  };
  for (const Case& c : {Case{1500, "load: 1.5 ms\n"}, Case{0, "load: 0 ms\n"}, Case{2345678, "load: 2345.68 ms\n"}}) {
    FakeCounter::ticks = 100;
    testing::internal::CaptureStdout();
    {
      // The line is printed when the timer goes out of scope, so this block has to end before the
      // captured output is read.
      CScopedTimer timer("load", counter);
      FakeCounter::ticks += c.microseconds;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
  }

  std::int64_t total = 7;
  testing::internal::CaptureStdout();
  for (const std::int64_t microseconds : {250, 40}) {
    CScopedTimer timer(&total, counter);
    FakeCounter::ticks += microseconds;
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // The timers add to what is already there: 7 + 250 + 40.
  EXPECT_EQ(total, 297);
}

TEST(ClockTest, MonotonicClockStartsNearZeroAndNeverGoesBack) {
  const CClock clock;
  const std::int64_t first = clock.GetTime();
  EXPECT_GE(first, 0);
  EXPECT_LT(first, 1000000);
  EXPECT_GE(clock.GetTime(), first);
}

}  // namespace
