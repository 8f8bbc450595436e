/*
 * PrintTo overloads that googletest finds by argument-dependent lookup when it prints a value, so
 * each must stay in the namespace of its type.
 */
#pragma once
// Readable gtest output for the style values.

#include "lib/ui/style/stylesheet.h"

#include <ostream>

inline void PrintTo(const CVec4f& c, std::ostream* os) {
  *os << "(" << c.x << ", " << c.y << ", " << c.z << ", " << c.w << ")";
}

namespace UI {
inline void PrintTo(const NinePatch& p, std::ostream* os) {
  *os << "\"" << p.image << "\" x (" << p.x[0] << ", " << p.x[1] << ", " << p.x[2] << ", " << p.x[3] << ") y ("
      << p.y[0] << ", " << p.y[1] << ", " << p.y[2] << ", " << p.y[3] << ")";
}
}  // namespace UI
