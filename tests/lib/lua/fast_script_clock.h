#pragma once
// A script clock that moves on by a fixed step at every look, so that a script
// runs out of time after a known number of instructions instead of seconds.

#include "lib/lua/state.h"

#include <chrono>

namespace lua_test {

class FastScriptClock {
 public:
  explicit FastScriptClock(std::chrono::milliseconds step = std::chrono::milliseconds(100))
      : m_previous(lua::SetScriptClock([this, step] { return m_now += step; })) {}
  ~FastScriptClock() { lua::SetScriptClock(m_previous); }
  FastScriptClock(const FastScriptClock&) = delete;
  FastScriptClock& operator=(const FastScriptClock&) = delete;

 private:
  std::chrono::steady_clock::time_point m_now;
  lua::ScriptClock m_previous;
};

}  // namespace lua_test
