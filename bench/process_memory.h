#pragma once
// The process's resident memory as /proc/self/status reports it, for benchmarks
// that measure what an operation takes.

#include <fstream>
#include <stdexcept>
#include <string>

namespace bench_support {

// A line "Name:   1234 kB" of /proc/self/status ("VmRSS", "VmHWM"), in bytes.
inline double StatusBytes(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, name.size() + 1, name + ":") == 0) return std::stod(line.substr(name.size() + 1)) * 1024.0;
  }
  throw std::runtime_error("no " + name + " in /proc/self/status");
}

// From here on the peak (VmHWM) starts again at the current resident size.
inline void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace bench_support
