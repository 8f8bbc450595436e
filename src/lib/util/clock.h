#pragma once
// CClock: a monotonic clock in whole microseconds since its construction, 64-bit.
// Every time, timer and frame step of the UI is such a count.
//
// A reading is the counter's value converted to microseconds and rounded half up,
// (int64)(ticks * 1e6 / frequency + 0.5); GetTime is the current reading minus the
// reading at construction. The counter is CLOCK_MONOTONIC in nanoseconds; tests
// hand in a counter of their own. A counter whose frequency cannot be had is an
// assertion failure ("b != 0"). Copies keep the same start.
//
// CScopedTimer times its own scope with a CClock started at its construction.
// Its end takes the microseconds e since then and, made with a label, prints one
// line on standard output, "<label>: <e * 0.001> ms" (the milliseconds as a
// double), or, made with an accumulator, adds e to it. The label or the
// accumulator must outlive the timer.

#include "lib/core/assert.h"

#include <cstdint>
#include <ctime>

class CClock {
 public:
  // A high-resolution counter: Frequency stores the ticks per second and returns
  // whether it could; Read returns the current tick count.
  struct Counter {
    bool (*Frequency)(std::int64_t* ticksPerSecond);
    std::int64_t (*Read)();
  };

  // The system's monotonic counter.
  static Counter Monotonic() { return Counter{&MonotonicFrequency, &MonotonicRead}; }

  CClock() : CClock(Monotonic()) {}
  explicit CClock(Counter counter) : m_read(counter.Read) {
    std::int64_t frequency = 0;
    const bool b = counter.Frequency(&frequency) && frequency > 0;
    VANDRELLE_ASSERT(b != 0);
    m_factor = 1e6 / static_cast<double>(frequency);
    m_start = Reading();
  }

  // Microseconds since construction.
  std::int64_t GetTime() const { return Reading() - m_start; }

 private:
  static bool MonotonicFrequency(std::int64_t* ticksPerSecond) {
    timespec resolution;
    if (clock_getres(CLOCK_MONOTONIC, &resolution) != 0) return false;
    *ticksPerSecond = 1000000000;  // a timespec counts nanoseconds
    return true;
  }
  static std::int64_t MonotonicRead() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
  }

  std::int64_t Reading() const { return static_cast<std::int64_t>(static_cast<double>(m_read()) * m_factor + 0.5); }

  std::int64_t (*m_read)();
  double m_factor = 0.0;
  std::int64_t m_start = 0;
};

class CScopedTimer {
 public:
  explicit CScopedTimer(const char* label, CClock::Counter counter = CClock::Monotonic())
      : m_clock(counter), m_label(label) {
    VANDRELLE_ASSERT(label != nullptr);
  }
  explicit CScopedTimer(std::int64_t* accumulator, CClock::Counter counter = CClock::Monotonic())
      : m_clock(counter), m_accumulator(accumulator) {
    VANDRELLE_ASSERT(accumulator != nullptr);
  }
  ~CScopedTimer();
  CScopedTimer(const CScopedTimer&) = delete;
  CScopedTimer& operator=(const CScopedTimer&) = delete;

 private:
  CClock m_clock;
  const char* m_label = nullptr;
  std::int64_t* m_accumulator = nullptr;
};
