/*
 * Drives lua::State through its stack interface and checks what passes between C++ and a script:
 * values copied in and out as Value and Table, chunks and files run, native functions called, and
 * failures thrown as LuaException. The usual path is DoString to set a global, GetGlobal to push
 * it, then a getter that takes a stack index, negative ones counting from the top.
 * FailureMessageOf turns the exception of a call into text to compare. Later tests add
 * OperationBudget, RunningFile and a replaceable script clock to check which pieces of work share
 * one limit of time or memory. A failed table read can leave values on the stack, which SetTop
 * then removes.
 */
#include "lib/lua/state.h"

#include "lib/lua/error_handling.h"
#include "fast_script_clock.h"
#include "lua_failure.h"
#include "test_support.h"
#include "table_builder.h"

#include <boost/filesystem/operations.hpp>
#include <boost/variant/get.hpp>
#include <gtest/gtest.h>
#include <lauxlib.h>
#include <lua.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <limits>
#include <sstream>

namespace {

using lua::LuaException;
using lua::State;
using lua::Table;
using lua::Value;

using lua_test::FailureMessageOf;
using lua_test::MessageOf;

using lua_test::MakeTable;

TEST(LuaStateTest, ReadsNestedTablesAndSkipsFunctionValues) {
  State s;
  // The doubled backslash leaves the escape to Lua, which puts a NUL inside the string. The
  // function values under f and method are dropped without an error; as a key, a function makes
  // the read fail.
  s.DoString(
      "t = { 1.5, 'two', [true] = false, name = 'a\\0b', sub = { x = 1, f = print }, "
      "[{ 1 }] = 'tablekey', method = function() end }");
  s.GetGlobal("t");
  const Table read = s.ToTable(-1);
  // The length given with "a\0b" matters: a plain literal would end at the NUL and compare as "a".
  // The key { 1 } is compared by content, since the copy cannot share Lua's table identity.
  const Table expected = MakeTable({{1, 1.5},
                                    {2, "two"},
                                    {true, false},
                                    {"name", std::string("a\0b", 3)},
                                    {"sub", MakeTable({{"x", 1}})},
                                    {MakeTable({{1, 1}}), "tablekey"}});
  EXPECT_EQ(read, expected);
  // Reading a table leaves the stack balanced: just t itself is still there.
  EXPECT_EQ(s.GetTop(), 1);
}

TEST(LuaStateTest, PushedValuesReadBackUnchanged) {
  State s;
  const Table t = MakeTable({{false, "f"},
                             {-2.25, std::string("\0\xff", 2)},
                             {"nested", MakeTable({{1, MakeTable({{"deep", true}})}})},
                             {MakeTable({{"k", 1}}), 7}});
  Table numbers;
  // Builds the entries straight from a list of numbers, under the keys 1 to 3, so that a table in
  // this form is pushed as well as those filled by Put.
  numbers.entries = lua::Entries({0.5, -1, 3});
  for (const Value& v : {Value(), Value(true), Value(1e-300), Value("s"), Value(t), Value(numbers)}) {
    s.Push(v);
    EXPECT_EQ(s.Get(-1), v);
    s.Pop(1);
  }
  // Get must not push anything that it leaves behind, or the single Pop of each round would not be
  // enough.
  EXPECT_EQ(s.GetTop(), 0);
}

// A table whose entries are numbers under the keys 1 to n is read as its numbers;
// every other table entry by entry, with the same entries either way.
TEST(LuaStateTest, ReadsAnArrayOfNumbersAsItsNumbers) {
  // asNumbers tells whether Numbers() must be non-null after the read. A hole, a string key, a key
  // 0 or a value of another type rules that form out, and so does the empty table. In { 1, print }
  // the function is dropped and the one entry left could pass for an array, yet the table still
  // counts as mixed.
  const struct {
    const char* source;
    Table expected;
    bool asNumbers;
  } cases[] = {
      {"{ 1, 2.5, -3 }", MakeTable({{1, 1}, {2, 2.5}, {3, -3}}), true},
      {"(function() local t = {} for i = 1, 100 do t[i] = i / 4 end return t end)()",
       [] {
         Table t;
         // Quarters are exact in binary, so i / 4 in Lua and i / 4.0 here compare equal without a
         // tolerance.
         for (int i = 1; i <= 100; ++i) t.Put(i, i / 4.0);
         return t;
       }(),
       true},
      {"{ 1, 2, nil, 4 }", MakeTable({{1, 1}, {2, 2}, {4, 4}}), false},
      {"{ 1, 2, x = 3 }", MakeTable({{1, 1}, {2, 2}, {"x", 3}}), false},
      {"{ 1, '2' }", MakeTable({{1, 1}, {2, "2"}}), false},
      {"{ 1, print }", MakeTable({{1, 1}}), false},
      {"{ ['1'] = 5 }", MakeTable({{"1", 5}}), false},
      {"{ [0] = 1, 2 }", MakeTable({{0, 1}, {1, 2}}), false},
      {"{ 1.5 }", MakeTable({{1, 1.5}}), true},
      {"{}", Table(), false},
  };
  State s;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    s.DoString((std::string("t = ") + c.source).c_str());
    s.GetGlobal("t");
    const Table read = s.ToTable(-1);
    s.Pop(1);
    // The form is checked apart from the content, because tables with the same entries compare
    // equal in either form and the next check could not tell them apart.
    EXPECT_EQ(read.entries.Numbers() != nullptr, c.asNumbers);
    EXPECT_EQ(read, c.expected);
  }
  s.DoString("t = { { 1, 2 }, { 3 } }");
  s.GetGlobal("t");
  const Table nested = s.ToTable(-1);
  // The choice of form is made per table: the inner ones are arrays of numbers although the outer
  // one holds tables.
  EXPECT_NE(nested.GetTable(2).entries.Numbers(), nullptr);
  EXPECT_EQ(nested, MakeTable({{1, MakeTable({{1, 1}, {2, 2}})}, {2, MakeTable({{1, 3}})}}));
}

// Lua holds a number of an array in 16 bytes, its copy in 8: an array that fills an
// eighth of the budget in Lua reads within it.
TEST(LuaStateTest, AnArrayOfNumbersCountsAgainstTheBudgetByItsNumbers) {
  State s;
  // 2^23 numbers take 128 MiB at 16 bytes each in Lua and 64 MiB at 8 bytes each in the copy.
  s.DoString("t = {} for i = 1, 2^23 do t[i] = i end");
  s.GetGlobal("t");
  const Table read = s.ToTable(-1);
  ASSERT_NE(read.entries.Numbers(), nullptr);
  EXPECT_EQ(read.entries.size(), 8388608u);
  EXPECT_EQ(read.entries.Numbers()->back(), 8388608.0);
}

TEST(LuaStateTest, RefusesValuesThatAreNotData) {
  State s;
  // The offending value sits at a different place in each: co has it as a value, fnkey as a key,
  // and loop reaches itself again through inner.back. The table twice refers to shared two times
  // without any way back to itself.
  s.DoString(
      "co = { c = coroutine.create(function() end) } "
      "fnkey = { [print] = 1 } "
      "loop = { inner = {} } loop.inner.back = loop "
      "shared = {} twice = { a = shared, b = shared }");
  struct Case {
    const char* global;
    std::string message;
  };
  for (const Case& c : {Case{"co", "value must be of type nil, boolean, number, string or table"},
                        Case{"fnkey", "value must be of type nil, boolean, number, string or table"},
                        Case{"loop", "table contains itself"}}) {
    s.GetGlobal(c.global);
    // rfind with start 0 yields 0 exactly when the text begins with the given prefix, so the stack
    // trace after the message is left open. The same idiom is used throughout these tests.
    EXPECT_EQ(FailureMessageOf([&] { s.ToTable(-1); }).rfind("error: " + c.message + "\n", 0), 0u) << c.global;
    s.SetTop(0);
  }
  s.GetGlobal("twice");
  EXPECT_EQ(s.ToTable(-1).entries.size(), 2u);  // one table reached twice is no cycle
}

// A chain of tables levels deep; level i + 1 is under the key "a" in level i when
// levels - i is odd, else under 2. ChainKeyPath: its keys down to level n + 1.
std::string NestedChain(int levels) {
  // The chain is built from the inside out, so step i makes level levels - i. For 3 levels, step 1
  // gives { a = {} } and step 2 gives { [2] = { a = {} } }. With 1 level the loop does not run and
  // t stays empty.
  return "t = {} for i = 1, " + std::to_string(levels - 1) +
         " do if i % 2 == 1 then t = { a = t } else t = { [2] = t } end end";
}
// Joins n keys with dots, from the outermost level inwards. For levels = 3 and n = 2 the
// differences are 2 and 1, which gives "2.a". n must stay below levels, as the innermost table has
// no key.
std::string ChainKeyPath(int levels, int n) {
  std::string path;
  for (int i = 1; i <= n; ++i) path += std::string(i == 1 ? "" : ".") + ((levels - i) % 2 == 1 ? "a" : "2");
  return path;
}

TEST(LuaStateTest, RefusesTablesNestedBeyondTheReaderWithTheirKeyPath) {
  State s;
  // A chain of exactly the greatest depth must still be read in full; the outermost table counts
  // as level 1.
  s.DoString(NestedChain(lua::kMaxTableDepth));
  s.GetGlobal("t");
  const Table read = s.ToTable(-1);
  int depth = 1;
  for (const Table* level = &read; !level->entries.empty(); ++depth) {
    // Each level but the innermost has one entry, so its first entry is the next level. The walk
    // ends at the empty table, and depth starts at 1 to count that one too.
    level = &boost::get<Table>(level->entries.begin()->second);
  }
  EXPECT_EQ(depth, lua::kMaxTableDepth);

  // One level too many, and far too many. The read stops at level 151 in both cases, so the path
  // has 150 keys however deep the chain goes.
  for (const int levels : {lua::kMaxTableDepth + 1, 5000}) {
    s.SetTop(0);
    s.DoString(NestedChain(levels));
    s.GetGlobal("t");
    const std::string message = FailureMessageOf([&] { s.ToTable(-1); });
    const std::string expected =
        "error: tables nested too deeply (more than 150 levels): " + ChainKeyPath(levels, lua::kMaxTableDepth) + "\n";
    // A path of 150 keys is long, so the failure text is cut to its first 400 characters.
    EXPECT_EQ(message.rfind(expected, 0), 0u) << levels << ": " << message.substr(0, 400);
  }
}

TEST(LuaStateTest, CheckedGettersFailWithTheirMessageAndTrace) {
  State s;
  // The three values stay at the indexes 1 to 3 for the whole test; the getters below are aimed at
  // whichever has the wrong type.
  s.PushNumber(5);
  s.PushString("5");
  s.PushBool(true);
  struct Case {
    std::function<void()> get;
    std::string message;
  };
  // clang-format off
  const Case cases[] = {
      {[&] { s.ToString(1); }, "value is not a string"},
      {[&] { s.ToBool(1); }, "value is not a boolean"},
      {[&] { s.ToNumber(3); }, "value is not a number"},
      {[&] { s.ToTable(2); }, "value is not a table"},
      {[&] { s.GetField(1, "x"); }, "value is not a table"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The trace has its heading but no levels, because no Lua function is running when the getter
    // is called from C++.
    EXPECT_EQ(FailureMessageOf(c.get), "error: " + c.message + "\nstack traceback:\n");
  }
  // The conversion goes one way: a numeric string reads as a number, while the number at index 1
  // was refused as a string above. The string must still be a string afterwards.
  EXPECT_EQ(s.ToNumber(2), 5.0);
  EXPECT_EQ(s.ToString(2), "5");

  testing::internal::CaptureStdout();
  EXPECT_THROW(s.ToString(1), LuaException);
  // The failure is printed as it is thrown. The message already begins with "error: " and ends
  // with a line break, so the output shows both twice.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "error: error: value is not a string\nstack traceback:\n\n");
}

TEST(LuaStateTest, RuntimeErrorInCallCarriesTheStackTrace) {
  State s;
  s.DoString("function inner() error('broken wheel') end function outer() inner() end");
  s.GetGlobal("outer");
  const std::string message = FailureMessageOf([&] { s.Call(0, 0); });
  // The code came from a string, so the error position names the chunk by the beginning of its
  // source.
  EXPECT_EQ(message.rfind("error: [string \"function inner()", 0), 0u) << message;
  EXPECT_NE(message.find("broken wheel\nstack traceback:\n"), std::string::npos) << message;
  EXPECT_NE(message.find("): inner\n"), std::string::npos) << message;
  // Functions written in C have no line numbers, which the trace shows as -1.
  EXPECT_NE(message.find("[C](-1): error\n"), std::string::npos) << message;
}

TEST(LuaStateTest, CallLeavesTheResultsAsked) {
  State s;
  s.DoString("function pair(a, b) return b, a end");
  s.GetGlobal("pair");
  s.PushNumber(1);
  s.PushString("x");
  // Two arguments and two results: the call takes the function and its arguments off the stack and
  // leaves b at index 1 and a at index 2.
  s.Call(2, 2);
  ASSERT_EQ(s.GetTop(), 2);
  EXPECT_EQ(s.ToString(1), "x");
  EXPECT_EQ(s.ToNumber(2), 1.0);
}

TEST(LuaStateTest, DoFileOfAMissingFileFailsWithItsName) {
  test_support::DialogRecorder dialogs;
  State s;
  testing::internal::CaptureStdout();
  try {
    s.DoFile("no/such/file.lua");
    // Without this line the test would pass when DoFile returns normally, as the checks are all in
    // the handler.
    ADD_FAILURE() << "no exception";
  } catch (const LuaException& e) {
    EXPECT_EQ(*boost::get_error_info<error_infos::io::FileName>(e), "no/such/file.lua");
    EXPECT_EQ(MessageOf(e).rfind("cannot open no/such/file.lua", 0), 0u) << MessageOf(e);
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("error in file no/such/file.lua: cannot open", 0), 0u);
  // A missing file is left to the caller as an exception; no dialog is put before the user.
  EXPECT_TRUE(dialogs.Shown().empty());
}

// The parser starts after a byte order mark and a first line that begins with
// "#", and the line numbers of its messages count from the top of the file.
TEST(LuaStateTest, DoFileSkipsAByteOrderMarkAndAFirstCommentLine) {
  test_support::TempDir dir;
  // Each text sets x first and then fails on its last line, with the number of that line in the
  // message. This shows both that the parser got past the prefix and how it counted.
  const std::pair<std::string, std::string> files[] = {
      {"plain", "x = 1\nerror('at 2')"},
      {"marked", "\xEF\xBB\xBFx = 1\nerror('at 2')"},
      {"script", "#!/usr/bin/lua\nx = 1\nerror('at 3')"},
      {"marked script", "\xEF\xBB\xBF# note\nx = 1\nerror('at 3')"},
  };
  for (const auto& [name, text] : files) {
    test_support::WriteFile(dir / name, text);
    // A fresh interpreter for each file, so that x cannot be left over from the one before.
    State s;
    const std::string message = FailureMessageOf([&] { s.DoFile(dir / name); });
    // The texts end in the digit, a quote and a bracket, so the third character from the end is
    // the line number: "2" for plain, "3" for script.
    const std::string line = text.substr(text.size() - 3, 1);
    EXPECT_NE(message.find(name + ":" + line + ": at " + line), std::string::npos) << name << ": " << message;
    s.GetGlobal("x");
    EXPECT_EQ(s.ToNumber(-1), 1.0) << name;
  }
}

// Data files are read from regular files only; a FIFO would wait for a writer
// (the check runs in a child that an alarm ends).
TEST(LuaStateTest, DoFileRefusesWhatIsNotARegularFileAtOnce) {
  test_support::TempDir dir;
  test_support::MakeFifo(dir / "fifo.lua");
  EXPECT_EXIT(test_support::ExitAfterCheck(30,
                                           [&] {
                                             // Collects the outcome instead of returning at the
                                             // first mismatch, so that both the FIFO and the
                                             // directory are tried and their messages reach the
                                             // error output.
                                             bool held = true;
                                             for (const std::string& name : {dir / "fifo.lua", dir.Path()}) {
                                               State s;
                                               const std::string message = FailureMessageOf([&] { s.DoFile(name); });
                                               if (message != "cannot open " + name + ": not a regular file") {
                                                 std::cerr << message << "\n";
                                                 held = false;
                                               }
                                             }
                                             return held;
                                           }),
              testing::ExitedWithCode(0), "");
}

// A file is read no further than one byte past the size that it reports: the
// system's files report none and yield more, some without end, and a mod can
// carry a link to one.
TEST(LuaStateTest, DoFileStopsAtAFileThatYieldsMoreThanItReports) {
  test_support::TempDir dir;
  // The link leads to a regular file, so the check for the kind of file lets it through. Its
  // reported size is 0, and a single byte read is already one too many.
  boost::filesystem::create_symlink("/proc/self/status", dir / "status.lua");
  State s;
  EXPECT_EQ(FailureMessageOf([&] { s.DoFile(dir / "status.lua"); }),
            "cannot read " + dir / "status.lua" + ": the file grows while it is read");
}

TEST(LuaStateTest, DoFileWarnsOfMalformedUtf8AndStillRuns) {
  test_support::TempDir dir;
  // The byte E9 opens a three-byte UTF-8 sequence, but a line break follows. It stands in a
  // comment, so Lua itself has no objection to the file.
  test_support::WriteFile(dir / "bad.lua", "x = 1\n-- caf\xe9\nreturn 1, 2, 3\n");
  test_support::DialogRecorder dialogs(0);  // "Ignore"
  State s;
  s.DoFile(dir / "bad.lua");
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].title, "Invalid UTF-8 encountered");
  EXPECT_NE(dialogs.Shown()[0].text.find(dir / "bad.lua"), std::string::npos);
  EXPECT_EQ(s.GetTop(), 0);  // the chunk's results are dropped
  s.GetGlobal("x");
  EXPECT_EQ(s.ToNumber(-1), 1.0);
}

TEST(LuaStateTest, NativeFunctionTakesArgumentsAndReturnsResults) {
  State s;
  // Inside the function index 1 is its first argument, as each call has a stack frame of its own.
  // The returned 2 tells Lua how many values on top of the stack are results.
  s.PushFn([](State& state) {
    state.PushNumber(state.ToNumber(1) * 2);
    state.PushString("done");
    return 2;
  });
  s.SetGlobal("double");
  s.DoString("a, b = double(21)");
  s.GetGlobal("a");
  s.GetGlobal("b");
  EXPECT_EQ(s.ToNumber(1), 42.0);
  EXPECT_EQ(s.ToString(2), "done");
}

TEST(LuaStateTest, ExceptionInNativeFunctionIsReportedAndTheScriptGoesOn) {
  // The description is the type line alone, whatever the exception carries.
  std::string typeLine;
  try {
    // An exception of the same type is thrown and described here, so the expected line need not
    // spell out how the platform writes the type name.
    BOOST_THROW_EXCEPTION(LuaException());
  } catch (const boost::exception& e) {
    typeLine = DescribeBoostException(e);
  }
  ASSERT_NE(typeLine.find("lua::LuaException"), std::string::npos) << typeLine;

  test_support::DialogRecorder dialogs;
  State s;
  // The return type is written out because a body that just throws would be deduced as returning
  // void, while the function has to give a count of results.
  s.PushFn([](State&) -> int { BOOST_THROW_EXCEPTION(LuaException() << error_infos::ErrorMessage("hidden")); });
  s.SetGlobal("fails");
  testing::internal::CaptureStdout();
  s.DoString("function caller() local r = fails() return r end result = caller() after = true");
  const std::string out = testing::internal::GetCapturedStdout();
  // The native function is the innermost level of the trace and caller comes further down, so the
  // trace was taken before the Lua frames were left.
  EXPECT_EQ(out.rfind("Lua error: unhandled exception\n" + typeLine + "\nstack traceback:\n    [C](-1): fails\n", 0),
            0u)
      << out;
  EXPECT_NE(out.find("): caller\n"), std::string::npos) << out;
  // The error text attached to the exception must not appear in the report.
  EXPECT_EQ(out.find("hidden"), std::string::npos);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].kind, message_box::KIND_ERROR);
  EXPECT_EQ(dialogs.Shown()[0].title, "Lua error: unhandled exception");
  EXPECT_EQ(dialogs.Shown()[0].text.rfind(typeLine + "stack traceback:\n    [C](-1): fails\n", 0), 0u);
  s.GetGlobal("result");
  s.GetGlobal("after");
  // The failed call gave no result, so r is nil and so is result. That after is true shows that
  // the chunk ran on to its end.
  EXPECT_TRUE(s.IsNil(1));
  EXPECT_TRUE(s.ToBool(2));
}

TEST(LuaStateTest, DescribesEveryKindOfEscapingException) {
  struct Case {
    std::function<void()> raise;
    std::string description;
  };
  // One exception derived from std::exception, described by type and text, and one that is no
  // class at all, of which nothing more can be said.
  const Case cases[] = {
      {[] { throw std::runtime_error("why"); }, "Exception type: std::runtime_error\nWhat: why\n"},
      {[] { throw 42; }, "unknown exception\n"},
  };
  for (const Case& c : cases) {
    // Both are made anew for each case, so the count of one dialog below belongs to this case
    // alone.
    test_support::DialogRecorder dialogs;
    State s;
    s.PushFn([&](State&) -> int {
      c.raise();
      return 0;
    });
    s.SetGlobal("fails");
    testing::internal::CaptureStdout();
    s.DoString("fails()");
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Lua error: unhandled exception\n" + c.description, 0), 0u);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].text.rfind(c.description, 0), 0u);
  }
}

TEST(LuaStateTest, LuaErrorRaisedInsideNativeFunctionStaysALuaError) {
  test_support::DialogRecorder dialogs;
  State s;
  // luaL_error does not return; the return merely gives the lambda its int result. Lua's error has
  // to pass through the wrapper around native functions without being taken for an escaped C++
  // exception.
  s.PushFn([](State& state) { return luaL_error(state.GetLuaState(), "refused %d", 7); });
  s.SetGlobal("refuse");
  EXPECT_NE(FailureMessageOf([&] { s.DoString("refuse()"); }).find("refused 7"), std::string::npos);
  // The script can catch it with pcall like an error of its own, and no dialog is shown.
  s.DoString("ok, message = pcall(refuse)");
  s.GetGlobal("ok");
  EXPECT_FALSE(s.ToBool(-1));
  EXPECT_TRUE(dialogs.Shown().empty());
}

// The closure in Lua was made while first owned the interpreter. After the move the same lua_State
// must lead to moved, or the call would reach for an object that no longer holds the function.
TEST(LuaStateTest, ClosurePushedBeforeAMoveFindsItsFunction) {
  int calls = 0;
  State first;
  first.PushFn([&calls](State&) {
    ++calls;
    return 0;
  });
  first.SetGlobal("count");
  State moved(std::move(first));
  EXPECT_EQ(first.GetLuaState(), nullptr);
  EXPECT_EQ(State::FromLua(moved.GetLuaState()), &moved);
  moved.DoString("count() count()");
  EXPECT_EQ(calls, 2);
}

TEST(LuaStateTest, PrintWritesTabSeparatedLines) {
  State s;
  testing::internal::CaptureStdout();
  s.DoString("print('a', 1.5, nil, true) print()");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "a\t1.5\tnil\ttrue\n\n");
  // print looks up the global tostring when it is called. This check comes last because it
  // replaces that global for the rest of the interpreter's life.
  EXPECT_NE(FailureMessageOf([&] {
              s.DoString("tostring = function() return {} end print(1)");
            }).find("'tostring' must return a string to 'print'"),
            std::string::npos);
}

TEST(LuaStateTest, PushingANilOrNaNKeyFailsAndLeavesTheStack) {
  State s;
  // The two keys that Lua itself refuses in a table. A C++ Table can hold them, so the failure has
  // to come from Push.
  for (const Value& key : {Value(), Value(std::numeric_limits<double>::quiet_NaN())}) {
    Table t;
    t.Put("fine", 1);
    t.Put("nested", Table()).Put(key, 1);
    const std::string message = FailureMessageOf([&] { s.Push(t); });
    // A default Value is nil and has alternative 0 in the variant, which picks the message
    // expected for this key.
    EXPECT_EQ(message.rfind(key.which() == 0 ? "error: table key is nil\n" : "error: table key is NaN\n", 0), 0u);
    // Whatever part of the table had been built when the bad key turned up is off the stack again.
    EXPECT_EQ(s.GetTop(), 0);
  }
}

TEST(LuaStateTest, StackOperationsReachTablesByIndex) {
  State s;
  s.DoString("t = { 'a', 'b', n = 3 }");
  s.GetGlobal("t");
  s.GetIndex(1, 2);
  EXPECT_EQ(s.ToString(-1), "b");
  // The "b" just read lies on top, so the table is now at -2.
  s.GetIndex(-2, 1);
  EXPECT_EQ(s.ToString(-1), "a");
  s.PushString("n");
  // Takes the key "n" from the top of the stack and puts the value found in its place.
  s.GetTable(1);
  EXPECT_EQ(s.ToNumber(-1), 3.0);
  s.SetTop(1);
  s.PushString("set");
  // Takes the value from the top, so the stack is back to the table alone before the field is read
  // again.
  s.SetField(1, "added");
  s.GetField(1, "added");
  EXPECT_EQ(s.ToString(-1), "set");
  s.Pop(1);
  int entries = 0;
  // Next replaces the key on top by the following key and its value. Pop(1) drops just the value,
  // since the key is needed to find the next entry. At the end Next removes the last key and
  // pushes nothing, which leaves the table alone.
  for (s.PushNil(); s.Next(1); s.Pop(1)) ++entries;
  EXPECT_EQ(entries, 4);
  EXPECT_EQ(s.GetTop(), 1);
  EXPECT_GT(s.GetMemoryUsage(), 0);
}

TEST(LuaStateTest, ScriptThatRunsTooLongFailsEvenWhenItCatchesTheError) {
  const lua_test::FastScriptClock clock;
  // Except for the plain loop and the endless tail call, each script catches the time-out and
  // starts again, inside pcall, a message handler or a coroutine. The error therefore has to be
  // raised again until the whole run ends. The tail call keeps the stack flat, so no stack
  // overflow ends it first.
  const char* const scripts[] = {
      "while true do end",
      "while true do pcall(function() while true do end end) end",
      "while true do xpcall(function() while true do end end, function() while true do end end) end",
      "while true do xpcall(error, function() while true do end end) end",
      "while true do coroutine.resume(coroutine.create(function() while true do end end)) end",
      "local function again() return again() end again()",
  };
  State s;
  for (const char* script : scripts) {
    EXPECT_NE(FailureMessageOf([&] { s.DoString(script); }).find("script took too long"), std::string::npos) << script;
    s.DoString("x = 0 for i = 1, 1000 do x = x + i end");  // each run has its own time again
  }
}

TEST(LuaStateTest, ScriptsOfOneFileShareOneTimeLimit) {
  const lua_test::FastScriptClock clock;
  // About 6 s on the fast clock: 600,000 loop steps, a look every 10,000 instructions.
  const char* const sixSeconds = "for i = 1, 600000 do end";
  State s;
  // Outside a RunningFile each DoString has a limit of its own, so two runs of 6 s pass.
  s.DoString(sixSeconds);
  s.DoString(sixSeconds);
  const lua::LuaException e = lua_test::FailureOf([&] {
    // From here to the end of the block both runs count as one file: 6 s and 6 s exceed the limit
    // of 10 s during the second.
    const lua::RunningFile running(s, "slow.lua");
    s.DoString(sixSeconds);
    s.DoString(sixSeconds);
  });
  EXPECT_NE(MessageOf(e).find("script took too long"), std::string::npos) << MessageOf(e);
  EXPECT_EQ(*boost::get_error_info<error_infos::io::FileName>(e), "slow.lua");
}

// C functions that build long strings spend their time where the interpreter
// grows: loops of a hundred such calls, far fewer instructions than the count
// hook waits for, run out of time.
TEST(LuaStateTest, CallsThatBuildLongStringsRunOutOfTime) {
  State s;
  // Made before the fast clock starts, so that building the text does not use up looks.
  s.DoString("text = ('x'):rep(2^20)");
  const lua_test::FastScriptClock clock;  // out of time at the 100th look
                                          // clang-format off
  for (const char* loop : {"for i = 1, 100 do local upper = text:upper() end",
                           "for i = 1, 200 do local joined = text .. i end",
                           "for i = 1, 100 do local joined = table.concat({ text, text }) end"}) {
    // clang-format on
    EXPECT_EQ(FailureMessageOf([&] { s.DoString(loop); }), "script took too long") << loop;
  }
}

// Gives an empty string when the exception names no file, so callers can compare without a null
// check.
std::string FileNameOf(const lua::LuaException& e) {
  const std::string* fileName = boost::get_error_info<error_infos::io::FileName>(e);
  return fileName != nullptr ? *fileName : std::string();
}

// Within one operation the files' clock runs only while scripts run, and all of
// them have kScriptTimeLimit together.
TEST(LuaStateTest, FilesOfOneOperationShareOneTimeLimitOfScriptTime) {
  std::chrono::steady_clock::time_point now;
  // The lambda refers to now, a local, so the previous clock must be put back before the test
  // returns.
  const lua::ScriptClock previous = lua::SetScriptClock([&] { return now; });
  State s;
  // Lets a script move the clock itself, so that time passes while it is running and not between
  // runs.
  s.PushFn([&](State& state) {
    now += std::chrono::seconds(static_cast<int>(state.ToNumber(1)));
    return 0;
  });
  s.SetGlobal("spend");
  // Spends the seconds, then runs long enough for the clock to be looked at.
  const auto runFile = [&](const char* fileName, int seconds) {
    const lua::RunningFile running(s, fileName);
    // The clock is looked at every 10,000 instructions. Without the 20,000 loop steps the script
    // would end before anyone noticed the time it had spent.
    s.DoString("spend(" + std::to_string(seconds) + ") for i = 1, 20000 do end");
  };
  {
    const lua::OperationBudget budget;
    runFile("a.lua", 6);
    now += std::chrono::hours(1);  // outside the scripts
    {
      // A budget opened inside another joins it: the 3 s of b.lua are added to the 6 s of a.lua,
      // which makes 9 s, still within 10.
      const lua::OperationBudget inner;
      runFile("b.lua", 3);
    }
    // 9 s and 3 s make 12. The failure names the file that was running when the limit was passed,
    // though a.lua used more.
    const lua::LuaException e = lua_test::FailureOf([&] { runFile("c.lua", 3); });
    EXPECT_EQ(MessageOf(e), "script took too long (the data files of this open ran for more than 10 s together)");
    EXPECT_EQ(FileNameOf(e), "c.lua");
  }
  {
    const lua::OperationBudget next;
    runFile("a.lua", 6);
  }
  {
    // The first file alone past the limit.
    const lua::OperationBudget alone;
    // A file that passes the limit by itself gets the plain message, as the others had no part in
    // it.
    EXPECT_EQ(MessageOf(lua_test::FailureOf([&] { runFile("a.lua", 11); })), "script took too long");
  }
  // With no operation open, each file has the full limit: 6 s twice is no failure.
  runFile("a.lua", 6);
  runFile("b.lua", 6);
  lua::SetScriptClock(previous);
}

// Lua holds a string once however often a table refers to it; its copy holds it
// at every reference. The copies count against the budget, within one operation
// all of them, and the interpreter's own memory counts them too.
TEST(LuaStateTest, TablesReadOutCountAgainstTheMemoryBudget) {
  State s;
  // The string of 4 MiB is held once in Lua, so shared(n) costs little there while its copy costs
  // n times 4 MiB.
  s.DoString(
      "local s = string.rep('x', 4 * 2^20) "
      "function shared(n) local t = {} for i = 1, n do t[i] = s end return t end");
  const auto pushShared = [&](int references) {
    s.GetGlobal("shared");
    s.PushNumber(references);
    s.Call(1, 1);
  };
  pushShared(300);  // 1.2 GiB as a copy
  const lua::LuaException e = lua_test::FailureOf([&] {
    const lua::RunningFile running(s, "shared.lua");
    s.ToTable(-1);
  });
  EXPECT_EQ(MessageOf(e), "not enough memory");
  EXPECT_EQ(FileNameOf(e), "shared.lua");
  s.SetTop(0);  // a failed read leaves what it had pushed

  pushShared(150);  // 600 MiB as a copy: one at a time fits
  EXPECT_EQ(s.ToTable(-1).entries.size(), 150u);
  EXPECT_EQ(boost::get<Table>(s.Get(-1)).entries.size(), 150u);
  {
    const lua::OperationBudget budget;
    EXPECT_EQ(s.ToTable(-1).entries.size(), 150u);
    // The copy made on the line before is already destroyed, yet its 600 MiB stay counted until
    // the operation ends. Another 600 MiB would make 1200, above the budget of 1024.
    EXPECT_EQ(FailureMessageOf([&] { s.Get(-1); }), "not enough memory");
    s.SetTop(1);
    // The 600 MiB read out leave less than the 500 MiB that the script asks for, so the
    // interpreter's own allocation fails.
    EXPECT_EQ(FailureMessageOf([&] { s.DoString("local more = string.rep('y', 500 * 2^20)"); }), "not enough memory");
    s.SetTop(1);
  }
  // With the operation over its count is gone, and the same read fits again.
  EXPECT_EQ(s.ToTable(-1).entries.size(), 150u);
}

// What an operation holds outside the interpreters shares the budget with the
// tables read out of them.
TEST(LuaStateTest, BytesTakenOutsideTheInterpretersShareTheBudgetOfTheOperation) {
  EXPECT_TRUE(lua::OperationBudget::Take(lua::kMemoryBudget + 1));  // no operation: not counted
  State s;
  s.DoString(
      "local s = string.rep('x', 2^20) "
      "function shared(n) local t = {} for i = 1, n do t[i] = s end return t end");
  s.GetGlobal("shared");
  s.PushNumber(300);
  s.Call(1, 1);
  {
    const lua::OperationBudget budget;
    // Leaves exactly 200 MiB of the budget.
    EXPECT_TRUE(lua::OperationBudget::Take(lua::kMemoryBudget - (200u << 20)));
    EXPECT_FALSE(lua::OperationBudget::Take(lua::kMemoryBudget));
    EXPECT_EQ(FailureMessageOf([&] { s.ToTable(-1); }), "not enough memory");  // 300 MiB as a copy
    s.SetTop(1);
    // Neither the refused Take nor the failed copy stays charged, so the last 200 MiB are still to
    // be had. Then the budget is full to the byte, and one more is refused.
    EXPECT_TRUE(lua::OperationBudget::Take(200u << 20));
    EXPECT_FALSE(lua::OperationBudget::Take(1));
  }
  EXPECT_EQ(s.ToTable(-1).entries.size(), 300u);
}

// An operation is exhausted by what it was refused for want of time or memory,
// not by other failures, nor by what a script catches itself; the next one
// starts afresh.
TEST(LuaStateTest, AnOperationIsExhaustedByWhatItsBudgetRefused) {
  const lua_test::FastScriptClock clock;
  State s;
  s.DoString(
      "local s = string.rep('x', 2^20) "
      "function shared(n) local t = {} for i = 1, n do t[i] = s end return t end");
  // clang-format off
  const struct {
    const char* what;
    std::function<void()> run;
    bool exhausts;
  } cases[] = {
      {"a script out of time", [&] { s.DoString("while true do end"); }, true},
      {"a script out of memory", [&] { s.DoString("local hog = string.rep('x', 2^30)"); }, true},
      {"a copy past the budget", [&] { s.DoString("t = shared(2000)"); s.GetGlobal("t"); s.ToTable(-1); }, true},
      {"a Take past the budget", [] { lua::OperationBudget::Take(lua::kMemoryBudget + 1); }, true},
      {"an error of the script", [&] { s.DoString("error('broken')"); }, false},
      {"a memory error the script catches", [&] { s.DoString("pcall(string.rep, 'x', 2^30)"); }, false},
      {"an allowance past its bound", [] { lua::OperationAllowance(10).Take(11); }, false},
  };
  // clang-format on
  for (const auto& c : cases) {
    {
      const lua::OperationBudget budget;
      try {
        // The case runs in an inner budget that has ended by the time of the check, so the refusal
        // must be recorded for the outer operation.
        const lua::OperationBudget inner;
        c.run();
      } catch (const lua::LuaException&) {
      }
      EXPECT_EQ(lua::OperationBudget::Exhausted(), c.exhausts) << c.what;
    }
    EXPECT_FALSE(lua::OperationBudget::Exhausted()) << c.what;
    s.SetTop(0);
  }
}

// An allowance adds up what the budgets of one operation take, inner ones too,
// and starts again with the next operation; outside every budget it takes all.
TEST(LuaStateTest, AnAllowanceBoundsWhatOneOperationTakesInAll) {
  lua::OperationAllowance allowance(100);
  // This is granted without being counted; otherwise the 60 below would not fit into 100.
  EXPECT_TRUE(allowance.Take(1000));
  {
    const lua::OperationBudget budget;
    EXPECT_TRUE(allowance.Take(60));
    {
      const lua::OperationBudget inner;
      // 60 and 41 make 101, so this is refused as a whole and adds nothing. The 40 that follow
      // then reach exactly 100.
      EXPECT_FALSE(allowance.Take(41));
      EXPECT_TRUE(allowance.Take(40));
    }
    EXPECT_FALSE(allowance.Take(1));
  }
  // The same allowance object lives on, and the new operation finds all 100 free again.
  const lua::OperationBudget next;
  EXPECT_TRUE(allowance.Take(100));
}

TEST(LuaStateTest, AllocationBeyondTheBudgetFailsAndTheStateGoesOn) {
  State s;
  EXPECT_EQ(FailureMessageOf([&] { s.DoString("local s = string.rep('x', 2^30)"); }), "not enough memory");
  // The second attempt is caught by the script, and the small string after it shows that the
  // interpreter can still allocate.
  s.DoString("ok, message = pcall(string.rep, 'x', 2^30) small = string.rep('x', 1000)");
  s.GetGlobal("message");
  EXPECT_EQ(s.ToString(-1), "not enough memory");
  EXPECT_LT(s.GetMemoryUsage(), 1024);
}

TEST(LuaStateTest, DeepStackTraceShowsItsFirstAndLastLevels) {
  State s;
  // The recursive call is not a tail call, so each level keeps its frame and shows in the trace.
  s.DoString("function down(n) if n == 0 then error('bottom') end down(n - 1) end");
  s.GetGlobal("down");
  s.PushNumber(50);
  std::istringstream message(FailureMessageOf([&] { s.Call(1, 0); }));
  std::vector<std::string> lines;
  for (std::string line; std::getline(message, line);) lines.push_back(line);
  // The message and the heading, the first 10 levels, the line of dots and the last 11 levels: 24
  // lines. Of the 53 levels, 32 are left out.
  ASSERT_EQ(lines.size(), 2u + 10 + 1 + 11) << message.str();
  // The message handler, error, 50 levels of down and the first call of down.
  EXPECT_EQ(lines[1], "stack traceback:");
  EXPECT_EQ(lines[3], "    [C](-1): error");
  EXPECT_EQ(lines[12], "    ...");
  // Starts after the handler and error, and leaves out the last line: that call came from C++, so
  // no Lua code gives the function a name there.
  for (size_t i = 4; i + 1 < lines.size(); ++i) {
    if (i != 12) {
      EXPECT_NE(lines[i].find("): down"), std::string::npos) << lines[i];
    }
  }
}

TEST(LuaStateTest, NativeFunctionWhoseIndexWasReplacedFailsInsteadOfCrashing) {
  // Runs in a child process, where a crash would show as a wrong exit status and not end the whole
  // test program.
  const auto check = [] {
    test_support::DialogRecorder dialogs;
    State s;
    s.PushFn([](State&) { return 0; });
    s.SetGlobal("f");
    // A wrong type, whole numbers that lead to no function, a fraction, a number beyond the
    // integer range, NaN and a table. Each must be refused before it is used to look up a
    // function.
    for (const char* index : {"'x'", "1", "-1", "0.5", "1e300", "0/0", "{}"}) {
      const std::string message =
          FailureMessageOf([&] { s.DoString(std::string("debug.setupvalue(f, 1, ") + index + ") f()"); });
      if (message.find("not a native function of this interpreter") == std::string::npos) {
        std::cerr << index << ": " << message << std::endl;
        return false;
      }
    }
    return true;
  };
  EXPECT_EXIT(std::exit(check() ? 0 : 1), testing::ExitedWithCode(0), "");
}

TEST(LuaStateTest, TableAccessRunsNoMetamethods) {
  const auto check = [] {
    State s;
    // Both metamethods raise an error, so running either would be noticed. _G gets its metatable
    // last, because assigning t afterwards would itself raise one.
    s.DoString(
        "local raising = { __index = function() error('read') end, __newindex = function() error('write') end } "
        "t = setmetatable({}, raising) setmetatable(_G, raising)");
    s.GetGlobal("t");
    s.GetField(-1, "missing");
    s.PushNumber(1);
    // The stack holds t, nil and 1, so t is at -3. The number is taken off, and the string pushed
    // next brings t back to -3 for GetTable.
    s.SetField(-3, "added");
    s.PushString("added");
    s.GetTable(-3);
    s.GetGlobal("missing");
    s.PushBool(true);
    s.SetGlobal("set");
    s.GetGlobal("set");
    // Index 1 is t, and 2 to 5 are the four values read, in order: the missing field, the added
    // one, the missing global and the one just set.
    return s.IsNil(2) && s.ToNumber(3) == 1.0 && s.IsNil(4) && s.ToBool(5);
  };
  // These accesses run outside a protected call, where Lua ends the process on an error; hence the
  // child.
  EXPECT_EXIT(std::exit(check() ? 0 : 1), testing::ExitedWithCode(0), "");
}

}  // namespace
