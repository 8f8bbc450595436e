/*
 * Pins down how Lua values and tables behave on the C++ side: their order, conversion from C++
 * literals, lookup, insertion and printed text. Tables can hold an array in two forms, as bare
 * numbers or as key-value nodes. The last two tests compare these forms: one demands the same
 * results from both, the other checks which operations turn numbers into nodes and what happens
 * when the budget cannot pay for that.
 */
#include "lib/lua/value.h"

#include "lib/lua/error_handling.h"
#include "lib/lua/state.h"
#include "lua_failure.h"
#include "table_builder.h"

#include <boost/variant/get.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

using lua::Nil;
using lua::Table;
using lua::Value;

using lua_test::MakeTable;

std::string Print(const Value& v) {
  std::ostringstream os;
  os << v;
  return os.str();
}

TEST(LuaValueTest, MixedKeysWalkBooleansNumbersStringsThenTables) {
  Table t;
  t.Put("b", 1);
  t.Put(Table(), 1);
  t.Put(2.0, 1);
  t.Put(true, 1);
  t.Put("a", 1);
  t.Put(false, 1);
  t.Put(1.0, 1);
  std::vector<Value> keys;
  for (const auto& e : t.entries) keys.push_back(e.first);
  // The keys went in shuffled, so this sequence can only come from the container's own order:
  // first by type, then by value within a type.
  EXPECT_EQ(keys, (std::vector<Value>{false, true, 1.0, 2.0, "a", "b", Table()}));
}

TEST(LuaValueTest, OrdersWithinAndAcrossAlternatives) {
  struct Case {
    Value lower;
    Value higher;
  };
  // The type decides first, so true is below even -1e300. Strings compare byte by byte: "10" is
  // below "9" because '1' is below '9'. Tables compare entry by entry, the key before the value: {
  // 1 = y } is below { 2 = a } since 1 < 2 settles it. A table that is the beginning of another is
  // the lower one.
  const Case cases[] = {
      {Nil(), false},
      {true, -1e300},
      {9.0, 10.0},
      {1e300, ""},
      {"10", "9"},
      {"B", "a"},
      {"ab", "abc"},
      {"z", "\xC3\xA9"},  // bytes compare unsigned
      {std::string("a\0b", 3), "ab"},
      {"~", Table()},
      {Table(), MakeTable({{1, "x"}})},
      {MakeTable({{1, "x"}}), MakeTable({{1, "y"}})},
      {MakeTable({{1, "y"}}), MakeTable({{2, "a"}})},
      {MakeTable({{1, "x"}}), MakeTable({{1, "x"}, {2, "a"}})},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(c.lower < c.higher) << Print(c.lower) << " < " << Print(c.higher);
    EXPECT_FALSE(c.higher < c.lower) << Print(c.higher) << " < " << Print(c.lower);
  }
  // Nothing may be less than itself, or a value could not serve as a key in an ordered container.
  EXPECT_FALSE(Value() < Value());
  EXPECT_EQ(Value(), Value(Nil()));
}

TEST(LuaValueTest, ConvertsLiteralsToStringsAndNumbers) {
  EXPECT_EQ(Value().which(), 0);
  EXPECT_EQ(Value(true).which(), 1);
  EXPECT_EQ(Value(3).which(), 2);
  // A string literal is the delicate case: C++ prefers converting a pointer to bool over building
  // a std::string, so without special care it would end up as alternative 1.
  EXPECT_EQ(Value("x").which(), 3);
  EXPECT_EQ(Value(Table()).which(), 4);
  EXPECT_EQ(boost::get<double>(Value(3)), 3.0);
}

TEST(LuaValueTest, GetOfMissingKeyReportsAndRaises) {
  const Table t = MakeTable({{"present", 1}});
  struct Case {
    Value key;
    std::string message;
  };
  // The message names the key when it is a string; for the number 3 it stays general.
  for (const Case& c : {Case{"wheels", "key not found: wheels"}, Case{3.0, "key not found"}}) {
    testing::internal::CaptureStdout();
    try {
      t.Get(c.key);
      ADD_FAILURE() << "no exception for " << c.message;
    } catch (const lua::LuaException& e) {
      EXPECT_EQ(*boost::get_error_info<error_infos::ErrorMessage>(e), c.message);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "error: " + c.message + "\n");
  }
  // A failed Get must not add the key, as operator[] of a std::map would.
  EXPECT_EQ(t.entries.size(), 1u);
}

TEST(LuaValueTest, FindOfMissingKeyIsNullAndSilent) {
  const Table t = MakeTable({{"a", "x"}});
  testing::internal::CaptureStdout();
  EXPECT_EQ(t.Find("b"), nullptr);
  EXPECT_EQ(t.Find(1), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_NE(t.Find("a"), nullptr);
  EXPECT_EQ(*t.Find("a"), Value("x"));
}

TEST(LuaValueTest, TypedGettersRaiseBadGetForAnotherAlternative) {
  Table t = MakeTable({{"n", 1}, {"s", "x"}});
  EXPECT_EQ(t.GetNumber("n"), 1.0);
  EXPECT_EQ(t.GetString("s"), "x");
  EXPECT_THROW(t.GetTable("n"), boost::bad_get);
  EXPECT_THROW(t.GetString("n"), boost::bad_get);
  EXPECT_THROW(t.GetNumber("s"), boost::bad_get);
}

TEST(LuaValueTest, PutReturnsTheStoredValueForFillingInPlace) {
  Table t;
  // The reference has the type of the stored alternative, not of the argument: a literal gives a
  // std::string and the int 2 a double. The writes below go through these references after 50 more
  // entries were added, so entries must not move in memory when the table grows.
  Table& inner = t.Put("inner", Table());
  std::string& name = t.Put("name", "bus");
  double& count = t.Put("count", 2);
  for (int i = 1; i <= 50; ++i) t.Put(1000 + i, i);  // more nodes: references must stay valid
  inner.Put(1, "wheel");
  name += "2";
  count += 1;
  EXPECT_EQ(t.GetTable("inner").GetString(1), "wheel");
  EXPECT_EQ(t.GetString("name"), "bus2");
  EXPECT_EQ(t.GetNumber("count"), 3.0);
  EXPECT_EQ(t.Put("flag", true), true);
  EXPECT_EQ(t.Get("flag").which(), 1);
}

TEST(LuaValueTest, PuttingAKeyTwiceFailsTheAssertion) {
  EXPECT_DEATH(
      {
        dup2(2, 1);
        Table t;
        t.Put("a", 1);
        t.Put("a", 2);
      },
      "Assertion `pr.second' failed.");
}

TEST(LuaValueTest, PrintsValuesAndTables) {
  struct Case {
    Value value;
    std::string text;
  };
  // With default stream flags true prints as 1 and false as 0. Nesting adds no indentation: the
  // inner table's entry also starts after two spaces, and its closing brace stands in the first
  // column.
  const Case cases[] = {
      {Nil(), "(nil)"},
      {true, "1"},
      {2.5, "2.5"},
      {"x y", "x y"},
      {Table(), "{ }"},
      {MakeTable({{1, "x"}}), "{\n  1 = x\n}"},
      {MakeTable({{"a", MakeTable({{false, 0.5}})}, {"b", Table()}}), "{\n  a = {\n  0 = 0.5\n}\n  b = { }\n}"},
  };
  for (const Case& c : cases) EXPECT_EQ(Print(c.value), c.text);

  std::ostringstream os;
  // The caller's stream flags must reach the value inside, for booleans and numbers alike.
  os << std::boolalpha << std::fixed << Value(true) << " " << Value(1.0);
  EXPECT_EQ(os.str(), "true 1.000000");
}

// An array of numbers held as its numbers, as the Lua bridge reads one, against the
// same entries put one by one: every use of the table gives the same.
TEST(LuaValueTest, AnArrayHeldAsItsNumbersBehavesAsItsEntries) {
  const auto numbers = [] {
    Table t;
    t.entries = lua::Entries({1.5, -2, 7});
    return t;
  };
  const auto nodes = [] { return MakeTable({{1, 1.5}, {2, -2}, {3, 7}}); };
  struct Use {
    const char* what;
    std::function<std::string(Table&)> run;
  };
  // clang-format off
  const Use uses[] = {
      {"walk", [](Table& t) { return Print(t); }},
      {"size", [](Table& t) { return std::to_string(t.entries.size()) + (t.entries.empty() ? " empty" : ""); }},
      {"lookups", [](Table& t) { return Print(t.Get(2)) + Print(*t.Find(3.0)) + Print(t.entries.at(1)); }},
      {"absent keys",
       [](Table& t) {
         std::string found;
         // The keys are 1 to 3, so 0 and 4 lie just outside, 1.5 falls between two of them, and
         // "1" is a string that must not match the number 1. Six dashes and an erase count of 0
         // are due.
         for (const Value& key : {Value(0), Value(4), Value(1.5), Value("1"), Value(true), Value(Table())}) {
           found += t.Find(key) == nullptr ? "-" : "+";
         }
         return found + std::to_string(t.entries.erase(Value(4))) + lua_test::FailureMessageOf([&] { t.Get(4); });
       }},
      {"change in place", [](Table& t) { t.GetNumber(2) += 10; return Print(t); }},
      {"put", [](Table& t) { t.Put(4, "x"); t.Put("n", 1); return Print(t); }},
      {"erase", [](Table& t) { t.entries.erase(Value(2)); t.entries.erase(t.entries.begin()); return Print(t); }},
      {"clear", [](Table& t) { t.entries.clear(); return Print(t) + std::to_string(t.entries.size()); }},
      {"compare",
       [&](Table& t) {
         const Table same = nodes(), longer = MakeTable({{1, 1.5}, {2, -2}, {3, 7}, {4, 0}});
         const Table lower = MakeTable({{1, 1.5}, {2, -3}}), mixed = MakeTable({{1, 1.5}, {"a", 1}});
         std::string order;
         // Each table adds three digits: equal, less, greater. The same entries give 100; longer
         // gives 010, as t is its beginning; lower gives 001, since -3 < -2; mixed gives 010,
         // because the number key 2 comes before the string key "a".
         for (const Table& other : {same, longer, lower, mixed, numbers(), Table()}) {
           order += std::to_string(t == other) + std::to_string(t < other) + std::to_string(other < t) + " ";
         }
         return order;
       }},
      {"copy", [](Table& t) { const Table copy = t; t.Put(9, 9); return Print(copy) + Print(Value(copy) == Value(t)); }},
  };
  // clang-format on
  for (const Use& use : uses) {
    // Both tables are built anew for each use, since many uses change them.
    Table a = numbers(), b = nodes();
    EXPECT_EQ(use.run(a), use.run(b)) << use.what;
  }
}

// Lookups of absent keys, sizes and comparisons of two arrays leave the numbers as
// they are; making the nodes inside an operation takes them from its budget.
TEST(LuaValueTest, AnArrayMakesItsNodesOnlyWhenTheyAreUsed) {
  Table t;
  t.entries = lua::Entries(std::vector<double>(1000, 0.5));
  Table other = t;
  EXPECT_EQ(t.Find("x"), nullptr);
  EXPECT_EQ(t.Find(1001), nullptr);
  EXPECT_EQ(t.entries.find(0), t.entries.end());
  EXPECT_TRUE(t == other);
  EXPECT_FALSE(t < other);
  EXPECT_EQ(t.entries.size(), 1000u);
  // A non-null Numbers() shows that the table still holds bare numbers after all the calls above.
  ASSERT_NE(t.entries.Numbers(), nullptr);
  {
    const lua::OperationBudget budget;
    // This leaves room for 999 nodes while the array needs 1000, so making them must fail by a
    // single node. Finding a present key needs them, because Find returns a pointer to a stored
    // Value.
    ASSERT_TRUE(lua::OperationBudget::Take(lua::kMemoryBudget - 999 * lua::Entries::kNodeBytes));
    EXPECT_EQ(lua_test::FailureMessageOf([&] { t.Find(1); }), "not enough memory");
    // The failed attempt must leave the array whole, with its numbers and size as before.
    EXPECT_EQ(t.entries.size(), 1000u);
    ASSERT_NE(t.entries.Numbers(), nullptr);
  }
  // With the budget's scope closed the same kind of lookup succeeds, and the numbers give way to
  // nodes. The table must still equal its copy, which was never looked into for a present key.
  EXPECT_EQ(*t.Find(1000), Value(0.5));
  EXPECT_EQ(t.entries.Numbers(), nullptr);
  EXPECT_EQ(t, other);
}

}  // namespace
