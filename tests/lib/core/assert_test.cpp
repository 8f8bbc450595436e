/*
 * Checks the text and the effect of the assertion helpers: a failed assertion prints one line and
 * ends the program, a failed verification prints and returns. The former therefore run as death
 * tests in a child process.
 */
#include "lib/core/assert.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <iostream>

namespace {

// The assertion line goes to standard output; death tests read standard error.
void StdoutToStderr() { dup2(2, 1); }

TEST(AssertTest, FailedAssertionPrintsOneLineAndEndsTheProgram) {
  EXPECT_DEATH(
      {
        StdoutToStderr();
        AssertionFailed("x > 0", "src/file.cpp", 38, "void F(int)");
        std::cout << "after the call" << std::endl;
      },
      "^src/file.cpp:38: void F\\(int\\): Assertion `x > 0' failed.\n$");
}

TEST(AssertTest, NullFunctionLeavesOutTheFunctionText) {
  EXPECT_DEATH((StdoutToStderr(), AssertionFailed("ok", "a.cpp", 7, nullptr)), "^a.cpp:7: Assertion `ok' failed.\n$");
}

TEST(AssertTest, MacroPassesTheExpressionAndEnclosingSignature) {
  // TEST places its body in a method called TestBody, which is the name the macro picks up as the
  // enclosing function.
  EXPECT_DEATH((StdoutToStderr(), VANDRELLE_ASSERT(1 + 1 == 3)),
               "assert_test.cpp:[0-9]+: .*TestBody\\(\\): Assertion `1 \\+ 1 == 3' failed.");
}

TEST(AssertTest, FailedVerificationPrintsAndGoesOn) {
  testing::internal::CaptureStdout();
  VerificationFailed("y", "b.cpp", 12);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "b.cpp:12: Verification of `y' failed.\n");
}

}  // namespace
