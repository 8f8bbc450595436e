/*
 * Checks the helpers that follow a path of names through nested Lua tables and read, test or call
 * what lies at its end. The fixture's script builds the global table cfg anew for each test.
 * Failures are judged by the message and path attached to the LuaException, or by the default that
 * comes back instead. Several tests end by asking for a stack top of 0, which catches a helper
 * that leaves values behind.
 */
#include "lib/lua/state_util.h"

#include "lib/lua/error_handling.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using lua::LuaException;
using lua::Path;
using lua::State;
using lua::Table;
using lua::Value;

class LuaStateUtilTest : public testing::Test {
 protected:
  void SetUp() override {
    m_state.DoString(
        "cfg = { ui = { scale = 1.5, name = 'main', on = true, none = nil }, "
        "        fn = { twice = function(t) return { n = t.n * 2 } end, "
        "               add = function(a, b) return a + b end, "
        "               store = function(v) cfg.stored = v end } }");
  }

  State m_state;
};

TEST_F(LuaStateUtilTest, ReadsTheTargetOfAPathAndBalancesTheStack) {
  EXPECT_EQ(lua::GetNumber(m_state, {"cfg", "ui", "scale"}), 1.5);
  EXPECT_EQ(lua::GetString(m_state, {"cfg", "ui", "name"}), "main");
  EXPECT_TRUE(lua::GetBool(m_state, {"cfg", "ui", "on"}));
  // Three entries, not four: a field set to nil in a Lua constructor makes no entry.
  EXPECT_EQ(lua::GetTable(m_state, {"cfg", "ui"}).entries.size(), 3u);
  EXPECT_TRUE(lua::IsNil(m_state, {"cfg", "ui", "none"}));
  EXPECT_FALSE(lua::IsNil(m_state, {"cfg", "ui"}));
  EXPECT_EQ(m_state.GetTop(), 0);
}

TEST_F(LuaStateUtilTest, CallsTheFunctionAtAPath) {
  Table arg;
  arg.Put("n", 21);
  EXPECT_EQ(lua::CallFunction(m_state, {"cfg", "fn", "twice"}, arg).GetNumber("n"), 42.0);
  EXPECT_EQ(lua::CallFunctionWithResult(m_state, {"cfg", "fn", "add"}, {Value(2), Value(3)}), Value(5));
  lua::CallFunction(m_state, {"cfg", "fn", "store"}, std::vector<Value>{Value("kept")});
  EXPECT_EQ(lua::GetString(m_state, {"cfg", "stored"}), "kept");
  double read = 0;
  lua::CallFunction(m_state, {"cfg", "fn", "twice"}, arg, [&](State& s) {
    // The callback finds the result table on top of the stack. GetField puts 42 above it and Pop
    // takes off just that, so the table is on top again when the callback returns.
    s.GetField(-1, "n");
    read = s.ToNumber(-1);
    s.Pop(1);
  });
  EXPECT_EQ(read, 42.0);
  EXPECT_EQ(m_state.GetTop(), 0);
}

TEST_F(LuaStateUtilTest, FailureCarriesThePathUnlessADefaultIsGiven) {
  struct Case {
    Path path;
    std::string message;
  };
  const Case cases[] = {
      {{"cfg", "missing", "on"}, "error: value is not a table\n"},  // a name on the way is nil
      {{"cfg", "ui", "name"}, "error: value is not a boolean\n"},   // the target has another type
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    try {
      lua::GetBool(m_state, c.path);
      ADD_FAILURE() << "no exception";
    } catch (const LuaException& e) {
      // Searching backwards from position 0 can match only at the start, so this tests a prefix
      // and leaves open what follows the first line.
      EXPECT_EQ(boost::get_error_info<error_infos::ErrorMessage>(e)->rfind(c.message, 0), 0u);
      EXPECT_EQ(*boost::get_error_info<error_infos::KeyPath>(e), c.path);
    }
    EXPECT_FALSE(lua::GetBool(m_state, c.path, false));
    EXPECT_TRUE(lua::GetBool(m_state, c.path, true));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(m_state.GetTop(), 0);
  }
  testing::internal::CaptureStdout();
  EXPECT_EQ(lua::GetNumber(m_state, {"cfg", "ui", "name"}, 7.0), 7.0);
  // Lua itself would convert 1.5 to a string on request; the getter must count a number as another
  // type and give the default.
  EXPECT_EQ(lua::GetString(m_state, {"cfg", "ui", "scale"}, "fallback"), "fallback");
  testing::internal::GetCapturedStdout();
}

TEST_F(LuaStateUtilTest, ErrorInTheCalledFunctionCarriesThePath) {
  testing::internal::CaptureStdout();
  try {
    lua::CallFunctionWithResult(m_state, {"cfg", "fn", "add"}, {Value("x"), Value(Table())});
    ADD_FAILURE() << "no exception";
  } catch (const LuaException& e) {
    EXPECT_NE(boost::get_error_info<error_infos::ErrorMessage>(e)->find("attempt to perform arithmetic"),
              std::string::npos);
    EXPECT_EQ(*boost::get_error_info<error_infos::KeyPath>(e), (Path{"cfg", "fn", "add"}));
  }
  testing::internal::GetCapturedStdout();
}

TEST_F(LuaStateUtilTest, PathOfOneNameFailsTheAssertion) {
  EXPECT_DEATH(
      {
        dup2(2, 1);
        lua::GetBool(m_state, {"cfg"});
      },
      "Assertion `path.size\\(\\) >= 2' failed.");
}

}  // namespace
