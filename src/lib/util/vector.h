#pragma once
// Small helpers for building std::vector values.

#include "lib/core/assert.h"

#include <utility>
#include <vector>

// first, first + 1, ..., last - 1 (empty when first == last); first <= last.
inline std::vector<int> MakeSeq(int first, int last) {
  VANDRELLE_ASSERT(first <= last);
  std::vector<int> result;
  result.reserve(static_cast<std::size_t>(last - first));
  for (int i = first; i < last; ++i) result.push_back(i);
  return result;
}

// The list of the values in argument order: MakeVector(3) is {3}, MakeVector(3, 2)
// is {3, 2}, and lists make a list of lists, MakeVector(MakeVector(0, 1),
// MakeVector(0)) being {{0, 1}, {0}}.
template <class T, class... Rest>
std::vector<T> MakeVector(T first, Rest... rest) {
  return std::vector<T>{std::move(first), T(std::move(rest))...};
}
