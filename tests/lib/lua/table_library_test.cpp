// table.sort, table.insert and table.remove of the reader interpreters against
// Lua's own: the same calls must leave the same tables and give the same results
// and errors. Then the limits that only ours have.

#include "lib/lua/table_library.h"

#include "fast_script_clock.h"
#include "lib/lua/sandbox.h"
#include "lib/lua/state.h"
#include "lua_failure.h"
#include "stock_outcome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using lua::State;
using lua_test::FailureMessageOf;

// after(f, t [, n]): the outcome of f(t), then t[0] .. t[n] (n = 8).
// numbers(n, range, seed): n whole numbers below range, of a fixed sequence.
// sorted(t [, comp]): t after table.sort, as text.
// records(n, range): n records { key = a number below range, id = i }, and byKey
// the order of their keys, so that records of equal keys show where they went.
const char kHelpers[] = R"(
  function after(f, t, n)
    local result = describe(pcall(f, t))
    local entries = {}
    for i = 0, n or 8 do entries[#entries + 1] = tostring(rawget(t, i)) end
    return result .. ' | ' .. table.concat(entries, ' ')
  end
  function numbers(n, range, seed)
    local t, x = {}, seed
    for i = 1, n do
      x = (x * 1103515245 + 12345) % 2147483648
      t[i] = x % range
    end
    return t
  end
  function sorted(t, comp)
    table.sort(t, comp)
    local parts = {}
    for i = 1, #t do parts[i] = type(t[i]) == 'table' and t[i].id or tostring(t[i]) end
    return table.concat(parts, ' ')
  end
  function records(n, range)
    local t = {}
    for i, key in ipairs(numbers(n, range, n)) do t[i] = { key = key, id = i } end
    return t
  end
  function byKey(a, b) return a.key < b.key end
  local ordered = { __lt = function(a, b) return a.key < b.key end }
  function ordering(t)
    for _, record in ipairs(t) do setmetatable(record, ordered) end
    return t
  end
)";

class TableFunctionsTest : public lua_test::OursAgainstStock {
 protected:
  TableFunctionsTest() : OursAgainstStock(kHelpers) {}
};

TEST_F(TableFunctionsTest, InsertAndRemoveMoveAndFailAsLuasOwn) {
  std::vector<std::string> expressions;
  const char* const calls[] = {
      "table.insert(t, 'x')",
      "table.insert(t, 1, 'x')",
      "table.insert(t, 4, 'x')",
      "table.insert(t, 5, 'x')",
      "table.insert(t, 0, 'x')",
      "table.insert(t, 2.7, 'x')",
      "table.insert(t, '2', 'x')",
      "table.insert(t, 'a', 'x')",
      "table.insert(t, nil)",
      "table.insert(t)",
      "table.insert(t, 1, 2, 3)",
      "table.insert(nil, 1)",
      "table.insert(setmetatable(t, { __len = function() return 5 end }), 1, 'x')",
      "table.insert(setmetatable(t, { __len = function() return 'five' end }), 'x')",
      "table.insert(setmetatable(t, { __len = function() return 2^31 - 1 end }), 'x')",
      "table.remove(t)",
      "table.remove(t, 1)",
      "table.remove(t, 3)",
      "table.remove(t, 4)",
      "table.remove(t, 5)",
      "table.remove(t, 0)",
      "table.remove(t, 'a')",
      "table.remove({})",
      "table.remove({}, 1)",
      "table.remove({ [0] = 'z' }, 0)",
      "select('#', table.remove({}))",
      "table.remove(setmetatable(t, { __len = function() return 5 end }), 2)",
      "table.remove(setmetatable(t, { __len = function() return 2^31 - 1 end }), 2^31 - 1)",
      "(function() local push = table.insert push(t, 1, 2, 3) end)()",
  };
  for (const char* call : calls) {
    expressions.push_back(std::string("after(function(t) return ") + call + " end, { 1, 2, 3 })");
  }
  ExpectSameOutcomes(expressions);
}

TEST_F(TableFunctionsTest, SortGivesLuasOrderAndErrors) {
  std::vector<std::string> expressions;
  // Elements of every kind and order, ties included: records of equal keys end
  // where Lua's sort puts them.
  for (int n : {0, 1, 2, 3, 4, 5, 7, 10, 33, 1000}) {
    const std::string count = std::to_string(n);
    for (const std::string& sort :
         {"sorted(numbers(" + count + ", 1e9, 1))", "sorted(numbers(" + count + ", 4, 2))",
          "sorted(numbers(" + count + ", 1e9, 3), function(a, b) return a > b end)",
          "sorted(numbers(" + count + ", 1e3, 4), function(a, b) return a < b and 1 or nil end)",
          "sorted(records(" + count + ", 1e9), byKey)", "sorted(records(" + count + ", 5), byKey)",
          "sorted(ordering(records(" + count + ", 7)))",
          "(function() local t = numbers(" + count + ", 1e9, 5) table.sort(t) return sorted(t) end)()",
          "(function() local t = numbers(" + count +
              ", 1e9, 6) table.sort(t) return sorted(t, function(a, b) "
              "return a > b end) end)()"}) {
      expressions.push_back(sort);
    }
  }
  // clang-format off
  for (const char* sort : {"sorted({ 'b', 'a', 'B', '', 'ab', '\\0', 'a\\0' })",
                           "sorted({ 3, 1, 2 }, nil)",
                           "table.sort()",
                           "table.sort(1)",
                           "table.sort({}, 1)",
                           "table.sort({ 1, 'a' })",
                           "table.sort({ 1, 2, nil, 4 })",
                           "table.sort({ 3, 1, 2 }, function(a, b) error('no order') end)",
                           "table.sort({ 3, 1, 2 }, function(a, b) error(42) end)",
                           "table.sort(setmetatable({}, { __len = function() return 'three' end }))"}) {
    // clang-format on
    expressions.push_back(sort);
  }
  // Orders that are no order: the same error at the same point, with the same
  // calls of the order function and the same table after it.
  for (const char* order :
       {"function(a, b) return true end", "function(a, b) return a <= b end", "function(a, b) return a ~= b end"}) {
    for (const char* elements : {"{ 5, 3, 8, 1, 9, 2, 7, 4, 6, 10 }", "{ 2, 2, 2, 2, 2 }", "{ 1, 2 }"}) {
      expressions.push_back(std::string("after(function(t) local calls, order = 0, ") + order +
                            " local ok = pcall(table.sort, t, function(a, b) calls = calls + 1 "
                            "return order(a, b) end) return ok, calls end, " +
                            elements + ", 10)");
    }
  }
  expressions.push_back(
      "after(function(t) table.sort(setmetatable(t, { __len = function() return 3 end })) end, { 3, 2, 1, 0 })");
  ExpectSameOutcomes(expressions);
}

// The adversary of McIlroy's "A killer adversary for quicksort": the elements are
// their positions, still without a value ("gas") until a comparison needs one;
// the value given first goes to the element that the sort seems to hold as its
// pivot. Any quicksort that picks its pivot from a few elements then makes about
// n^2 / 4 comparisons.
const char kAdversary[] = R"(
  function adversary(n)
    local gas, solid, candidate, comparisons = n + 1, 0, nil, 0
    local value, t = {}, {}
    for i = 1, n do value[i], t[i] = gas, i end
    local function freeze(x) solid = solid + 1 value[x] = solid end
    table.sort(t, function(x, y)
      comparisons = comparisons + 1
      if value[x] == gas and value[y] == gas then freeze(x == candidate and x or y) end
      if value[x] == gas then candidate = x elseif value[y] == gas then candidate = y end
      return value[x] < value[y]
    end)
    for i = 2, n do assert(value[t[i - 1]] < value[t[i]], 'not sorted') end
    return comparisons
  end
)";

TEST(TableFunctionLimitsTest, NoOrderOfTheElementsMakesASortQuadratic) {
  State state(lua::OpenReaderLibraries);
  state.DoString(kAdversary);
  const int n = 2000;
  state.GetGlobal("adversary");
  state.PushNumber(n);
  state.Call(1, 1);
  // Twice log2(n) rounds of partitioning and a heap sort of what is left; Lua's
  // own sort makes about a million comparisons.
  EXPECT_LE(state.ToNumber(-1), 5 * n * std::log2(n));
}

// A sort, an insert or a remove of many elements, called once after the time
// limit began, fails as soon as the limit is past (the count hook would not see
// the call, which runs no instruction of Lua).
TEST(TableFunctionLimitsTest, LongSortsAndMovesRunOutOfTime) {
  State state(lua::OpenReaderLibraries);
  state.DoString(kHelpers);
  state.DoString("many = numbers(20000, 1e9, 1) long = {} for i = 1, 2^21 do long[i] = i end");
  const lua_test::FastScriptClock clock;  // out of time at the 100th look
  for (const char* call : {"table.sort(many)", "table.insert(long, 1, 0)", "table.remove(long, 1)"}) {
    EXPECT_EQ(FailureMessageOf([&] { state.DoString(call); }), "script took too long") << call;
    state.DoString("assert(#long >= 2^21)");  // the next run has its own time
  }
}

}  // namespace
