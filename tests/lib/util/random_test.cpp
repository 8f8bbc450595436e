/*
 * Runs the random helpers over four engine types and checks ranges, averages and repeatability.
 * Each typed test starts from a fixed seed, so its statistical checks see the same draws in every
 * run. The conversion of raw engine output to a float is checked separately with chosen values,
 * and the range preconditions through death tests.
 */
#include "lib/util/random.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cmath>
#include <set>

// The four engines under short names of their own: ctest names a typed test by
// its type parameter, which would otherwise be the engine's whole template type.
// (A name generator does not help there: the test discovery of CMake 3.25 puts
// the whole listing line of a named typed suite into the name.)
namespace random_test {
// clang-format off
struct BoostMt19937 { using Engine = boost::random::mt19937; };
struct StdMt19937 { using Engine = std::mt19937; };
struct BoostTaus88 { using Engine = boost::random::taus88; };
struct BoostRand48 { using Engine = boost::random::rand48; };
// clang-format on
}  // namespace random_test

namespace {

template <class NamedEngine>
class RandomTest : public testing::Test {
 protected:
  using Engine = typename NamedEngine::Engine;
  // Typed tests reach this through this->, since the base class depends on the template parameter.
  Engine m_engine{42u};
};

using Engines = testing::Types<random_test::BoostMt19937, random_test::StdMt19937, random_test::BoostTaus88,
                               random_test::BoostRand48>;
TYPED_TEST_SUITE(RandomTest, Engines);

constexpr int kDraws = 20000;

TYPED_TEST(RandomTest, IntegerDrawsCoverExactlyTheirRange) {
  std::set<int> exclusive, inclusive;
  for (int i = 0; i < kDraws; ++i) {
    // Random leaves out the upper bound and RandomIncl includes it. With six or fewer values and
    // 20000 draws, each value is practically certain to appear, so the sets can be compared
    // exactly.
    exclusive.insert(Random(this->m_engine, -2, 3));
    inclusive.insert(RandomIncl(this->m_engine, -2, 3));
    ASSERT_EQ(Random(this->m_engine, 5, 6), 5);
    ASSERT_EQ(RandomIncl(this->m_engine, 5, 5), 5);
  }
  EXPECT_EQ(exclusive, (std::set<int>{-2, -1, 0, 1, 2}));
  EXPECT_EQ(inclusive, (std::set<int>{-2, -1, 0, 1, 2, 3}));
}

TYPED_TEST(RandomTest, FloatDrawsStayInTheHalfOpenRange) {
  // Unlike the integer version, the float version accepts equal bounds and returns that value.
  EXPECT_EQ(Random(this->m_engine, 2.0f, 2.0f), 2.0f);
  float lowest = 10.0f, highest = -10.0f;
  for (int i = 0; i < kDraws; ++i) {
    float value = Random(this->m_engine, -1.0f, 3.0f);
    lowest = std::min(lowest, value);
    highest = std::max(highest, value);
  }
  EXPECT_GE(lowest, -1.0f);
  EXPECT_LT(highest, 3.0f);
  // The last 0.01 at either end of a range 4 wide should receive about 50 of the 20000 draws, so
  // both ends must be reached.
  EXPECT_LT(lowest, -0.99f);
  EXPECT_GT(highest, 2.99f);
}

TYPED_TEST(RandomTest, ContinuousDistributionsHaveTheirMoments) {
  double normalSum = 0, normalSquares = 0, exponentialSum = 0;
  for (int i = 0; i < kDraws; ++i) {
    double normal = RandomNormal(this->m_engine, 3.0f, 2.0f);
    normalSum += normal;
    normalSquares += normal * normal;
    float exponential = RandomExponential(this->m_engine, 4.0f);
    ASSERT_GE(exponential, 0.0f);
    ASSERT_TRUE(std::isfinite(exponential));
    exponentialSum += exponential;
  }
  double mean = normalSum / kDraws;
  EXPECT_NEAR(mean, 3.0, 0.05);
  // The deviation is the root of the mean square minus the squared mean; here 13 - 9 gives 4, and
  // so 2.
  EXPECT_NEAR(std::sqrt(normalSquares / kDraws - mean * mean), 2.0, 0.05);
  // The argument is the rate, so the mean is 1 / 4.
  EXPECT_NEAR(exponentialSum / kDraws, 0.25, 0.01);
}

TYPED_TEST(RandomTest, ClampedNormalNeverLeavesItsBounds) {
  bool sawLo = false, sawHi = false;
  for (int i = 0; i < kDraws; ++i) {
    // Both bounds lie half a deviation from the mean, so roughly three draws in ten pass each one
    // and must land exactly on it.
    float value = RandomNormalClamped(this->m_engine, 0.5f, 1.0f, 0.0f, 1.0f);
    ASSERT_GE(value, 0.0f);
    ASSERT_LE(value, 1.0f);
    sawLo |= value == 0.0f;
    sawHi |= value == 1.0f;
  }
  EXPECT_TRUE(sawLo && sawHi);
}

TYPED_TEST(RandomTest, DiscreteDrawsFollowTheWeights) {
  // Entries of weight zero must never be drawn, which leaves index 1.
  const float single[] = {0.0f, 1.0f, 0.0f};
  int counts[2] = {0, 0};
  for (int i = 0; i < kDraws; ++i) {
    ASSERT_EQ(RandomDiscrete(this->m_engine, single, single + 3), 1);
    ++counts[RandomDiscrete(this->m_engine, {1.0f, 3.0f})];
  }
  // Weights need not add up to 1: index 1 has 3 of 4 parts.
  EXPECT_NEAR(counts[1] / double(kDraws), 0.75, 0.02);
}

TYPED_TEST(RandomTest, SameSeedRepeatsTheDraws) {
  typename TestFixture::Engine first(7u), second(7u);
  for (int i = 0; i < 100; ++i) {
    // Both engines are drawn from in turn, so a value kept between calls outside the engine would
    // make the pairs differ.
    ASSERT_EQ(Random(first, 0, 1000), Random(second, 0, 1000));
    ASSERT_EQ(RandomNormal(first, 0.0f, 1.0f), RandomNormal(second, 0.0f, 1.0f));
  }
}

TEST(RandomUnitFloatTest, StaysBelowOne) {
  struct Case {
    std::uint32_t output;
    // 64 bits wide because 2^32 does not fit in 32.
    std::uint64_t range;
    float expected;
  };
  const float belowOne = std::nextafter(1.0f, 0.0f);
  // The expected value is output / range, so 2^31 of 2^32 and 2^30 of 2^31 both give 0.5. Results
  // that would round to 1 become the largest float below it, which keeps the range half open.
  const Case cases[] = {
      {0u, 1ull << 32, 0.0f},
      {1u << 31, 1ull << 32, 0.5f},
      {1u << 30, 1ull << 31, 0.5f},
      // These round up to 1 in single precision.
      {0xFFFFFFFFu, 1ull << 32, belowOne},
      {0x7FFFFFFFu, 1ull << 31, belowOne},
  };
  for (const Case& c : cases) EXPECT_EQ(random_detail::UnitFloat(c.output, c.range), c.expected) << c.output;
}

// The assertion line goes to standard output; death tests read standard error.
void StdoutToStderr() { dup2(2, 1); }

TEST(RandomDeathTest, EmptyOrInvertedRangesAreFatal) {
  std::mt19937 engine;
  EXPECT_DEATH((StdoutToStderr(), Random(engine, 5, 5)), "Assertion `min <= max - 1' failed.");
  // INT_MIN - 1 does not fit in an int, yet this empty range has to be caught as well.
  EXPECT_DEATH((StdoutToStderr(), Random(engine, INT_MIN, INT_MIN)), "Assertion `min <= max - 1' failed.");
  EXPECT_DEATH((StdoutToStderr(), RandomIncl(engine, 5, 4)), "Assertion `min <= max' failed.");
  EXPECT_DEATH((StdoutToStderr(), Random(engine, 2.0f, 1.0f)), "Assertion `min <= max' failed.");
}

}  // namespace
