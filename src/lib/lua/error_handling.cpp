/*
 * Prints each Lua failure to standard output and then raises it as a LuaException, with the
 * switchable assertion in between. std::endl flushes the line first, so the message is out even
 * when the assertion ends the program.
 */
#include "lib/lua/error_handling.h"

#include <iostream>

namespace lua {
namespace {
bool s_assertOnError = false;

void AssertIfSwitchedOn() {
  if (s_assertOnError) VANDRELLE_ASSERT(false);
}
}  // namespace

void Fail(const std::string& message) {
  std::cout << "error: " << message << std::endl;
  AssertIfSwitchedOn();
  BOOST_THROW_EXCEPTION(LuaException() << error_infos::ErrorMessage(message));
}

void Fail(const std::string& fileName, const std::string& message) {
  std::cout << "error in file " << fileName << ": " << message << std::endl;
  AssertIfSwitchedOn();
  BOOST_THROW_EXCEPTION(LuaException() << error_infos::ErrorMessage(message) << error_infos::io::FileName(fileName));
}

void SetAssertOnError(bool on) { s_assertOnError = on; }
bool GetAssertOnError() { return s_assertOnError; }

}  // namespace lua
