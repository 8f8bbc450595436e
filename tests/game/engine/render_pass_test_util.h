#pragma once
// What the render-pass tests share: the game's own programs, a clock the test
// moves, and small readers of GL state and of the GPU memory ledger.

#include "game/engine/programmanager.h"
#include "lib/gl/util/memory_util.h"
#include "lib/util/clock.h"

#include "gl_test_support.h"
#include "test_support.h"

#include <array>
#include <cstdint>
#include <string>

namespace render_pass_test {

// A GL test in a copy of the build's game folder (its shaders and textures) as
// the working directory, with its program list in the program manager.
class GameFolderTest : public test_support::GLTest {
 protected:
  GameFolderTest() : m_inGame((test_support::CopyFromGame(m_game, {"res/shaders", "res/textures"}), m_game.Path())) {
    engine::ProgramManager::GetInstance().Init("res/shaders/", "res/shaders/shaders.txt");
  }
  ~GameFolderTest() override { engine::ProgramManager::GetInstance().Clear(); }

 private:
  test_support::TempDir m_game;
  test_support::ScopedWorkingDir m_inGame;
};

// A clock that counts microseconds the test adds; it starts at 0 for every
// clock made from it.
class ManualClock {
 public:
  static CClock Make() {
    s_now = 0;
    return CClock(CClock::Counter{&Frequency, &Read});
  }
  static void Advance(std::int64_t microseconds) { s_now += microseconds; }

 private:
  static bool Frequency(std::int64_t* ticksPerSecond) {
    *ticksPerSecond = 1000000;
    return true;
  }
  static std::int64_t Read() { return s_now; }
  static inline std::int64_t s_now = 0;
};

inline GLint GetInteger(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

inline std::array<GLint, 4> GetBox(GLenum name) {
  std::array<GLint, 4> box{};
  glGetIntegerv(name, box.data());
  return box;
}

inline unsigned LedgerBytes(const std::string& category) {
  const auto& totals = memory_util::GetBytesByCategory();
  auto it = totals.find(category);
  return it != totals.end() ? it->second : 0;
}

}  // namespace render_pass_test
