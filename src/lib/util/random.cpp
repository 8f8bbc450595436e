/*
 * Draws numbers by passing the caller's engine through small templates. Integer draws go to a
 * library distribution chosen by engine type, while uniform, exponential and normal floats are all
 * computed from Unit, which scales one engine output to [0, 1). The template bodies are visible
 * only here, so the instantiations at the end decide which engines can be linked.
 */
#include "lib/util/random.h"

#include "lib/core/assert.h"

#include <boost/random/discrete_distribution.hpp>
#include <boost/random/uniform_int_distribution.hpp>

#include <cmath>
#include <limits>

namespace {

// The uniform integer distribution of the engine's own library.
template <class Engine>
struct IntDistribution {
  using type = boost::random::uniform_int_distribution<int>;
};

// The standard does not fix this distribution's algorithm, so the same seed may give other
// integers with another standard library.
template <>
struct IntDistribution<std::mt19937> {
  using type = std::uniform_int_distribution<int>;
};

template <class Engine>
int DrawInt(Engine& engine, int lowest, int highest) {
  // Both bounds are possible results and must be in order, which the callers assert beforehand.
  typename IntDistribution<Engine>::type distribution(lowest, highest);
  return distribution(engine);
}

template <class Engine>
float Unit(Engine& engine) {
  // Computed in 64 bits because a full 32-bit engine has 4294967296 outputs, one more than 32 bits
  // can hold.
  const std::uint64_t range = std::uint64_t(Engine::max()) - Engine::min() + 1;
  return random_detail::UnitFloat(static_cast<std::uint32_t>(engine() - Engine::min()), range);
}

}  // namespace

namespace random_detail {

float UnitFloat(std::uint32_t output, std::uint64_t range) {
  float u = static_cast<float>(output) / static_cast<float>(range);
  // The output 4294967295 becomes 4294967296 as a float, making the quotient exactly 1;
  // RandomExponential would then take the logarithm of 0.
  if (u >= 1.0f) u = std::nextafter(1.0f, 0.0f);
  return u;
}

}  // namespace random_detail

template <class Engine>
int Random(Engine& engine, int min, int max) {
  // The check reads "min <= max - 1" but is written so that max - 1 cannot overflow.
  if (!(min < max)) AssertionFailed("min <= max - 1", __FILE__, __LINE__, __PRETTY_FUNCTION__);
  return DrawInt(engine, min, max - 1);
}

template <class Engine>
int RandomIncl(Engine& engine, int min, int max) {
  VANDRELLE_ASSERT(min <= max);
  return DrawInt(engine, min, max);
}

template <class Engine>
float Random(Engine& engine, float min, float max) {
  VANDRELLE_ASSERT(min <= max);
  // Rounding can still make the sum equal max: between 1 and 2, the largest U gives 2.
  return min + Unit(engine) * (max - min);
}

template <class Engine>
float RandomExponential(Engine& engine, float lambda) {
  // 1 - U lies in (0, 1], which keeps the logarithm finite. The smallest value, 2^-24, limits the
  // result to about 16.6 / lambda.
  return -std::log(1.0f - Unit(engine)) / lambda;
}

template <class Engine>
float RandomNormal(Engine& engine, float mean, float sigma) {
  float a, b, s;
  // Draws points in a square until one falls inside the unit circle, so a call uses two engine
  // outputs per round and the number of rounds varies.
  do {
    a = 2.0f * Unit(engine) - 1.0f;
    b = 2.0f * Unit(engine) - 1.0f;
    s = a * a + b * b;
  } while (s >= 1.0f || s == 0.0f);  // s == 0 would divide by zero below
  // For a = 0.6 and b = 0, s is 0.36 and the result is about mean + 1.43 * sigma.
  return mean + sigma * a * std::sqrt(-2.0f * std::log(s) / s);
}

template <class Engine>
float RandomNormalClamped(Engine& engine, float mean, float sigma, float lo, float hi) {
  float value = RandomNormal(engine, mean, sigma);
  // Values outside are moved to the bound, not drawn again, so the bounds themselves come up more
  // often.
  if (value < lo) return lo;
  if (value > hi) return hi;
  return value;
}

template <class Engine>
int RandomDiscrete(Engine& engine, const float* first, const float* last) {
  // The weights need not sum to 1: {1, 3} gives index 1 in three of four draws. The distribution
  // is rebuilt on each call, so the cost grows with the list.
  boost::random::discrete_distribution<int, float> distribution(first, last);
  return distribution(engine);
}

template <class Engine>
int RandomDiscrete(Engine& engine, const std::vector<float>& weights) {
  return RandomDiscrete(engine, weights.data(), weights.data() + weights.size());
}

#define VANDRELLE_INSTANTIATE_RANDOM(Engine)                               \
  template int Random(Engine&, int, int);                                  \
  template int RandomIncl(Engine&, int, int);                              \
  template float Random(Engine&, float, float);                            \
  template float RandomExponential(Engine&, float);                        \
  template float RandomNormal(Engine&, float, float);                      \
  template float RandomNormalClamped(Engine&, float, float, float, float); \
  template int RandomDiscrete(Engine&, const float*, const float*);        \
  template int RandomDiscrete(Engine&, const std::vector<float>&);

// Another engine needs its own line here, or its callers will not link.
VANDRELLE_INSTANTIATE_RANDOM(boost::random::mt19937)
VANDRELLE_INSTANTIATE_RANDOM(std::mt19937)
VANDRELLE_INSTANTIATE_RANDOM(boost::random::taus88)
VANDRELLE_INSTANTIATE_RANDOM(boost::random::rand48)
