#pragma once
// The element access of the renderer's caches: a list grows to index + 1 default
// elements when it is shorter, and never shrinks here.

#include "lib/core/assert.h"

#include <vector>

template <class T>
T& GrowAt(std::vector<T>& list, int index) {
  VANDRELLE_ASSERT(index >= 0);
  if (static_cast<int>(list.size()) <= index) list.resize(static_cast<std::size_t>(index) + 1);
  return list[static_cast<std::size_t>(index)];
}
