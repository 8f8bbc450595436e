#pragma once
// Small helpers for building std::vector values.

#include "lib/core/assert.h"

#include <vector>

// first, first + 1, ..., last - 1 (empty when first == last); first <= last.
inline std::vector<int> MakeSeq(int first, int last) {
  VANDRELLE_ASSERT(first <= last);
  std::vector<int> result;
  result.reserve(static_cast<std::size_t>(last - first));
  for (int i = first; i < last; ++i) result.push_back(i);
  return result;
}
