/*
 * Checks that lua::Fail prints its report to stdout and raises an exception with the same message,
 * or ends the program once the assert switch is on.
 */
#include "lib/lua/error_handling.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(LuaFailTest, ReportsAndRaisesWithMessage) {
  testing::internal::CaptureStdout();
  try {
    lua::Fail("oops");
    FAIL();
  } catch (const lua::LuaException& e) {
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "error: oops\n");
    EXPECT_EQ(*boost::get_error_info<error_infos::ErrorMessage>(e), "oops");
    // Without a file name the exception carries none at all, not an empty one.
    EXPECT_EQ(boost::get_error_info<error_infos::io::FileName>(e), nullptr);
  }
}

TEST(LuaFailTest, ReportsAndRaisesWithFileName) {
  testing::internal::CaptureStdout();
  try {
    lua::Fail("a.lua", "bad");
    FAIL();
  } catch (const lua::LuaException& e) {
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "error in file a.lua: bad\n");
    EXPECT_EQ(*boost::get_error_info<error_infos::ErrorMessage>(e), "bad");
    EXPECT_EQ(*boost::get_error_info<error_infos::io::FileName>(e), "a.lua");
  }
}

// The switch is set inside the death test's child only, so the parent keeps raising exceptions in
// the tests that follow.
TEST(LuaFailTest, AssertOnErrorSwitchEndsTheProgram) {
  EXPECT_FALSE(lua::GetAssertOnError());
  EXPECT_DEATH(
      {
        dup2(2, 1);
        lua::SetAssertOnError(true);
        lua::Fail("x");
      },
      "Assertion `false' failed.");
}

}  // namespace
