#pragma once
// Helpers of the settings and mod tests.

#include "lib/core/exception.h"

#include <boost/exception/get_error_info.hpp>

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace settings_test {

inline std::string MessageOf(const boost::exception& e) {
  const std::string* message = boost::get_error_info<error_infos::ErrorMessage>(e);
  return message != nullptr ? *message : std::string("(no message)");
}

inline std::vector<std::string> KeyPathOf(const boost::exception& e) {
  const std::vector<std::string>* path = boost::get_error_info<error_infos::KeyPath>(e);
  return path != nullptr ? *path : std::vector<std::string>();
}

inline std::string FileNameOf(const boost::exception& e) {
  const std::string* name = boost::get_error_info<error_infos::io::FileName>(e);
  return name != nullptr ? *name : std::string("(no file name)");
}

// A suite whose tests run with SDL's video subsystem up on the dummy driver, which
// installs SDL's default (US) keyboard layout.
class WithSdlKeyboard : public testing::Test {
 public:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // No session bus: SDL would otherwise start one for the virtual display and
    // keep buffers of its connection until exit.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  // SDL_Quit also releases what SDL keeps beside its subsystems (its D-Bus connection).
  static void TearDownTestSuite() { SDL_Quit(); }
};

}  // namespace settings_test
