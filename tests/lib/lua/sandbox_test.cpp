// The base, string and table functions of the reader interpreters look at the
// script clock before each call, and still fail as Lua's own do.

#include "lib/lua/sandbox.h"

#include "fast_script_clock.h"
#include "lib/lua/state.h"
#include "lua_failure.h"
#include "stock_outcome.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using lua::State;
using lua_test::FailureMessageOf;

class SandboxTest : public lua_test::OursAgainstStock {};

// Each function is called in a frame of its own: its errors name it as the call
// does, with the argument numbers of a method call.
TEST_F(SandboxTest, LibraryFunctionsFailWithTheMessagesOfLuasOwn) {
  ExpectSameOutcomes({"string.rep()", "('x'):rep()", "('x'):rep(2, {})", "string.rep('', 'n')", "('x'):rep(3, '-')",
                      "(function() local repeated = string.rep return repeated() end)()", "table.unpack(nil)",
                      "select(0)", "tonumber()", "table.concat({ {} })", "('x'):upper(), ('x'):find(nil)",
                      "next({}, 'absent')"});
}

// Loops of calls that take long in C without allocating much: each loop runs far
// fewer instructions than the count hook waits for.
TEST(SandboxLimitsTest, LoopsOfLongLibraryCallsRunOutOfTime) {
  State state(lua::OpenReaderLibraries);
  state.DoString(
      "text, same, comment = ('x'):rep(2^20), ('x'):rep(2^20), '--' .. (' '):rep(2^20) "
      "list, empties = {}, {} for i = 1, 10000 do list[i], empties[i] = i, '' end");
  const lua_test::FastScriptClock clock;  // out of time at the 100th look
                                          // clang-format off
  for (const char* loop : {"for i = 1, 300 do local at = text:find('y', 1, true) end",
                           "for i = 1, 300 do local equal = rawequal(text, same) end",
                           "for i = 1, 300 do local n = select('#', table.unpack(list)) end",
                           "for i = 1, 300 do local joined = table.concat(empties) end",
                           "for i = 1, 300 do local n = table.maxn(list) end",
                           "for i = 1, 300 do load(comment, '=comment') end",
                           "for i = 1, 300 do print() end"}) {
    // clang-format on
    EXPECT_EQ(FailureMessageOf([&] { state.DoString(loop); }), "script took too long") << loop;
  }
}

// Lua's own string.rep copies an empty string a billion times (the check runs in
// a child that an alarm ends).
TEST(SandboxLimitsTest, RepOfEmptyStringsIsEmptyAtOnce) {
  EXPECT_EXIT(test_support::ExitAfterCheck(
                  2,
                  [] {
                    State state(lua::OpenReaderLibraries);
                    state.DoString("assert(string.rep('', 2^31 - 1) == '' and (''):rep(2^31 - 1, '') == '')");
                    return true;
                  }),
              testing::ExitedWithCode(0), "");
}

}  // namespace
