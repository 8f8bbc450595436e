#pragma once
// The time of every frame of a frame benchmark's loop, for the two counters the
// mean hides: "median_ms" (the typical frame) and "worst_ms" (the slowest one).
//
//   bench_support::FrameTimes times;
//   for (auto _ : state) times.Time([&] { ui.Frame(); });
//   times.Report(state);

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench_support {

class FrameTimes {
 public:
  template <class Frame>
  void Time(Frame&& frame) {
    const auto start = std::chrono::steady_clock::now();
    frame();
    m_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }

  void Report(benchmark::State& state) {
    if (m_ms.empty()) return;
    std::sort(m_ms.begin(), m_ms.end());
    state.counters["median_ms"] = m_ms[m_ms.size() / 2];
    state.counters["worst_ms"] = m_ms.back();
  }

 private:
  std::vector<double> m_ms;
};

}  // namespace bench_support
