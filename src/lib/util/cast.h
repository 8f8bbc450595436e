#pragma once
// A down-cast for pointers whose dynamic type the caller knows: the check is an
// assertion, so a pointer of another type ends the program. Null passes and
// yields null.

#include "lib/core/assert.h"

template <class Target, class Source>
Target downcast(Source* x) {
  VANDRELLE_ASSERT(dynamic_cast<Target>(x) == x);
  return dynamic_cast<Target>(x);
}
