/*
 * Ends a scoped measurement; the clock is read first, so printing or adding stays uncounted.
 */
#include "lib/util/clock.h"

#include <iostream>

CScopedTimer::~CScopedTimer() {
  const std::int64_t elapsed = m_clock.GetTime();
  if (m_accumulator != nullptr) {
    *m_accumulator += elapsed;
  } else {
    std::cout << m_label << ": " << static_cast<double>(elapsed) * 0.001 << " ms\n";
  }
}
