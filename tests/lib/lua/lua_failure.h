#pragma once
// Catching the failures of the Lua bridge in tests.

#include "lib/lua/error_handling.h"

#include <gtest/gtest.h>

#include <string>

namespace lua_test {

inline std::string MessageOf(const lua::LuaException& e) {
  const std::string* message = boost::get_error_info<error_infos::ErrorMessage>(e);
  return message != nullptr ? *message : std::string();
}

// Runs f, which must raise lua::LuaException, and returns the exception. The
// failure's report on standard output is swallowed.
template <class F>
lua::LuaException FailureOf(F&& f) {
  testing::internal::CaptureStdout();
  try {
    f();
  } catch (const lua::LuaException& e) {
    testing::internal::GetCapturedStdout();
    return e;
  }
  testing::internal::GetCapturedStdout();
  ADD_FAILURE() << "no lua::LuaException";
  return lua::LuaException();
}

template <class F>
std::string FailureMessageOf(F&& f) {
  return MessageOf(FailureOf(f));
}

}  // namespace lua_test
