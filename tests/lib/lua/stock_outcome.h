#pragma once
// The libraries of the reader interpreters against Lua's own: an expression run
// in a reader interpreter and in one with every standard library must give the
// same outcome.

#include "lib/lua/sandbox.h"
#include "lib/lua/state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lua_test {

// describe(ok, ...): "ok" or "error" and then each value, as its type and text.
// outcome(expression): describe of what the expression gives in protected mode.
inline const char kOutcomeFunctions[] = R"(
  function describe(ok, ...)
    local parts = { ok and 'ok' or 'error' }
    for i = 1, select('#', ...) do
      local v = select(i, ...)
      parts[#parts + 1] = type(v) .. ' ' .. (type(v) == 'string' and string.format('%q', v) or tostring(v))
    end
    return table.concat(parts, ', ')
  end
  function outcome(expression)
    return describe(pcall(assert(load('return ' .. expression))))
  end
)";

// outcome(expression) in a state where kOutcomeFunctions ran.
inline std::string Outcome(lua::State& state, const std::string& expression) {
  state.GetGlobal("outcome");
  state.PushString(expression);
  state.Call(1, 1);
  const std::string text = state.ToString(-1);
  state.Pop(1);
  return text;
}

// A reader interpreter and one with every standard library, both with
// kOutcomeFunctions and the test's own helpers.
class OursAgainstStock : public testing::Test {
 protected:
  explicit OursAgainstStock(const char* helpers = "") {
    for (lua::State* state : {&m_ours, &m_stock}) {
      state->DoString(kOutcomeFunctions);
      state->DoString(helpers);
    }
  }

  // Every expression gives in our reader interpreter what it gives with Lua's own
  // libraries.
  void ExpectSameOutcomes(const std::vector<std::string>& expressions) {
    for (const std::string& expression : expressions) {
      EXPECT_EQ(Outcome(m_ours, expression), Outcome(m_stock, expression)) << expression;
    }
  }

  lua::State m_ours{lua::OpenReaderLibraries};
  lua::State m_stock;
};

}  // namespace lua_test
