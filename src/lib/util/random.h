#pragma once
// Random draws from an engine the caller owns. The module keeps no engine and no
// state: the same engine in the same state gives the same draws, so a caller that
// seeds its engine with a fixed value repeats its choices from run to run.
//
// Every function exists for the four engines below (and only for them):
// Boost's and the standard library's 32-bit Mersenne twister, Boost's taus88 and
// Boost's 31-bit rand48. Float draws are built from a uniform U in [0, 1) made of
// one engine output in single precision; integer draws use the uniform integer
// distribution of the engine's own library.
//
// Ranges given the wrong way round are a broken invariant of the caller and end
// the program with an assertion.

#include <boost/random/linear_congruential.hpp>
#include <boost/random/mersenne_twister.hpp>
#include <boost/random/taus88.hpp>

#include <cstdint>
#include <random>
#include <vector>

// Uniform integer in [min, max - 1]; asserts "min <= max - 1".
template <class Engine>
int Random(Engine& engine, int min, int max);

// Uniform integer in [min, max]; asserts "min <= max".
template <class Engine>
int RandomIncl(Engine& engine, int min, int max);

// min + U * (max - min); asserts "min <= max".
template <class Engine>
float Random(Engine& engine, float min, float max);

// Exponentially distributed: -ln(1 - U) / lambda.
template <class Engine>
float RandomExponential(Engine& engine, float lambda);

// Normally distributed (polar method, a fresh pair per call; the second value is dropped).
template <class Engine>
float RandomNormal(Engine& engine, float mean, float sigma);

// RandomNormal clamped to [lo, hi].
template <class Engine>
float RandomNormalClamped(Engine& engine, float mean, float sigma, float lo, float hi);

// Index i in [0, n) with probability weight i / sum of the weights, n = last - first.
// An empty list gives 0.
template <class Engine>
int RandomDiscrete(Engine& engine, const float* first, const float* last);

template <class Engine>
int RandomDiscrete(Engine& engine, const std::vector<float>& weights);

namespace random_detail {
// One engine output as a float in [0, 1): output / range in single precision, where
// range is the engine's number of distinct outputs (2^32, or 2^31 for rand48).
// An output so close to the top that the quotient rounds up to 1 gives the largest
// float below 1 instead.
float UnitFloat(std::uint32_t output, std::uint64_t range);
}  // namespace random_detail
