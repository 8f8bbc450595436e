/*
 * Checks how Lua files are read into tables and how tables are written back as Lua text. The
 * fixtures copy the game's scripts into a fresh folder and work inside it, so tests can add mods
 * and replace scripts through relative paths. A read runs the file, calls its data function and
 * may pass the result through the filter and modifier functions of init.lua. Tests that replace
 * init.lua do so before they build a Loader, whose constructor already needs that script. The
 * later tests write tables, read them back and look at what a failed write leaves behind.
 */
#include "lib/lua/loader.h"

#include "lib/lua/error_handling.h"
#include "lib/util/modrep.h"
#include "lua_failure.h"
#include "table_builder.h"
#include "test_support.h"

#include <boost/filesystem/operations.hpp>
#include <boost/variant/get.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>

namespace {

using lua::LuaException;
using lua::Table;
using lua::Value;
using test_support::WriteFile;

using lua_test::FailureOf;
using lua_test::MessageOf;

// A copy of the game's scripts in a fresh folder that is the working directory.
class LuaLoaderTest : public testing::Test {
 protected:
  LuaLoaderTest() : m_cwd(m_dir.Path()) { test_support::CopyFromGame(m_dir, {"res/scripts"}); }

  test_support::TempDir m_dir;
  // Declared after m_dir because members are built in that order and this one takes its path.
  // Destruction runs the other way, so it ends while the folder still exists.
  test_support::ScopedWorkingDir m_cwd;
  ModRep m_modRep{"userdata/staging_area/"};
};

TEST_F(LuaLoaderTest, PackagePathLooksInTheLastModFirst) {
  WriteFile("mods/a_1/res/scripts/x.lua", "");
  WriteFile("mods/b_2/res/scripts/x.lua", "");
  WriteFile("mods/c_3/strings.txt", "");  // no res/scripts/: not searched
  struct Case {
    std::vector<lua::Mod> mods;
    std::string path;
  };
  // The list a, c, b is walked from its end: b_2 first, then c_3, which is dropped, then a_1, with
  // the game's own folder last.
  const Case cases[] = {
      {{}, "res/scripts/?.lua"},
      {{{"a", 1}, {"c", 3}, {"b", 2}}, "mods/b_2/res/scripts/?.lua;mods/a_1/res/scripts/?.lua;res/scripts/?.lua"},
  };
  for (const Case& c : cases) {
    lua::Loader loader(&m_modRep, c.mods, "en");
    EXPECT_EQ(loader.GetString({"package", "path"}), c.path);
  }
}

TEST_F(LuaLoaderTest, RequireFindsAModuleInTheLastModFirst) {
  WriteFile("res/scripts/where.lua", "return 'game'");
  WriteFile("mods/a_1/res/scripts/where.lua", "return 'a'");
  WriteFile("res/models/x.lua", "function data() return { where = require 'where' } end");
  // Each mod list gets its own Loader: the list is given at construction, and a module once
  // required stays loaded in that interpreter.
  EXPECT_EQ(lua::Loader(&m_modRep, {}, "en").Deserialize("res/models/x.lua", "", false).GetString("where"), "game");
  EXPECT_EQ(lua::Loader(&m_modRep, {{"a", 1}}, "en").Deserialize("res/models/x.lua", "", false).GetString("where"),
            "a");
}

// A module that is a FIFO or a folder fails at once with the reason, and a
// missing one is passed over (the check runs in a child that an alarm ends).
TEST_F(LuaLoaderTest, RequireRefusesAModuleThatIsNotARegularFileAtOnce) {
  test_support::MakeFifo("res/scripts/fifo.lua");
  boost::filesystem::create_directories("res/scripts/folder.lua");
  // Gives the mod a res/scripts folder and so a place in the search path. Without it the fallback
  // check below would not pass through the mod at all.
  WriteFile("mods/a_1/res/scripts/other.lua", "");
  WriteFile("res/scripts/fallback.lua", "return 'game'");
  // Opening a FIFO for reading waits for a writer, and none comes here, so a plain open would
  // hang. The first argument, 30, is the time limit, and only exit code 0 passes.
  EXPECT_EXIT(test_support::ExitAfterCheck(
                  30,
                  [&] {
                    // Results are gathered in a flag because the child can tell the parent about
                    // them only through its exit code.
                    bool held = true;
                    for (const std::string module : {"fifo", "folder"}) {
                      WriteFile("res/models/x.lua", "function data() return { require '" + module + "' } end");
                      const std::string message = MessageOf(FailureOf(
                          [&] { lua::Loader(&m_modRep, {}, "en").Deserialize("res/models/x.lua", "", false); }));
                      const std::string file = "res/scripts/" + module + ".lua";
                      if (message.find("cannot open " + file + ": not a regular file") == std::string::npos) {
                        std::cerr << message << "\n";
                        held = false;
                      }
                    }
                    // The mod has no such module: its file is passed over for the game's.
                    WriteFile("res/models/x.lua", "function data() return { where = require 'fallback' } end");
                    held = held && lua::Loader(&m_modRep, {{"a", 1}}, "en")
                                           .Deserialize("res/models/x.lua", "", false)
                                           .GetString("where") == "game";
                    return held;
                  }),
              testing::ExitedWithCode(0), "");
}

TEST_F(LuaLoaderTest, ReaderInterpretersHaveOnlyTheAllowedLibraries) {
  // clang-format off
  const char* const absent[] = {"dofile",     "loadfile",    "module",    "debug",         "io",
                                "os.execute", "os.exit",     "os.remove", "os.rename",     "os.getenv",
                                "os.tmpname", "os.setlocale", "string.dump", "(\"\").dump", "package.loadlib",
                                "package.searchers", "package.cpath", "package.searchpath"};
  const char* const present[] = {"load",        "loadstring", "require",    "setmetatable", "pcall",
                                 "string.format", "(\"\").rep", "table.concat", "math.floor", "bit32.band",
                                 "coroutine.wrap", "os.time",  "os.clock",   "os.date",      "print"};
  // clang-format on
  std::string probe = "function data() return {";
  Table expected;
  for (const char* name : absent) {
    // For os.exit this adds the entry [ [==[os.exit]==] ] = type(os.exit). The long bracket string
    // takes names that contain quotes as they are, and the space before it keeps Lua from reading
    // two brackets in a row as the start of another long string.
    probe += std::string("[ [==[") + name + "]==] ] = type(" + name + "), ";
    expected.Put(name, "nil");
  }
  for (const char* name : present) {
    probe += std::string("[ [==[") + name + "]==] ] = type(" + name + "), ";
    expected.Put(name, "function");
  }
  WriteFile("probe.lua", probe + "} end");
  // Comparing whole tables makes one wrong type fail the test, and the same probe runs through
  // both ways of reading a file.
  EXPECT_EQ(lua::Loader().Deserialize("probe.lua", "", false), expected);
  EXPECT_EQ(lua::DeserializeFile("probe.lua"), expected);

  WriteFile("remove.lua", "os.remove('probe.lua') function data() return {} end");
  const LuaException e = FailureOf([] { lua::DeserializeFile("remove.lua"); });
  EXPECT_NE(MessageOf(e).find("attempt to call field 'remove' (a nil value)"), std::string::npos) << MessageOf(e);
  // The script asked for this file to be removed, so its presence shows that the call had no
  // effect.
  EXPECT_TRUE(boost::filesystem::exists("probe.lua"));
}

TEST_F(LuaLoaderTest, ChunksLoadAsTextOnly) {
  // A precompiled chunk, made where string.dump exists.
  lua::State full;
  full.DoString("chunk = string.dump(function() marker = true end)");
  full.GetGlobal("chunk");
  const std::string chunk = full.ToString(-1);
  std::string literal;
  // Decimal escapes carry each byte through a quoted Lua string. Lua reads up to three digits, but
  // the next escape begins with a backslash, so short ones stay apart: bytes 27 and 76 become
  // \27\76.
  for (unsigned char c : chunk) literal += "\\" + std::to_string(c);
  WriteFile("binary.lua", chunk);
  WriteFile("res/scripts/binary.lua", chunk);
  struct Case {
    std::string text;
    std::string message;
  };
  // The first case asks for binary mode outright, yet the message names mode t, so the script's
  // wish does not count. load and loadstring return nil and a message instead of raising, which is
  // why those cases pass the message to error.
  const Case cases[] = {
      {"local ok, e = load('" + literal + "', 'x', 'b') error(e)", "attempt to load a binary chunk (mode is 't')"},
      {"local ok, e = loadstring('" + literal + "') error(e)", "attempt to load a binary chunk (mode is 't')"},
      {"require 'binary'", "attempt to load a binary chunk (mode is 't')"},
      {"setmetatable({}, { __gc = function() end })", "a metatable with __gc is not allowed here"},
  };
  for (const Case& c : cases) {
    WriteFile("x.lua", c.text + " function data() return {} end");
    const LuaException e = FailureOf([] { lua::Loader().Deserialize("x.lua", "", false); });
    EXPECT_NE(MessageOf(e).find(c.message), std::string::npos) << c.text << ": " << MessageOf(e);
    EXPECT_EQ(*boost::get_error_info<error_infos::io::FileName>(e), "x.lua");
  }
  // Refused before anything reads it as text, so no invalid UTF-8 dialog comes first.
  WriteFile("commented.lua", "# a first line that Lua skips\n" + chunk);
  // Lua skips a first line that starts with #, so a chunk can also sit behind one, and looking at
  // the first byte of the file alone would miss it.
  for (const char* file : {"binary.lua", "commented.lua"}) {
    const LuaException e = FailureOf([&] { lua::DeserializeFile(file); });
    EXPECT_EQ(*boost::get_error_info<error_infos::io::FileName>(e), file);
    EXPECT_EQ(MessageOf(e), std::string(file) + ": a precompiled chunk: only Lua text is read");
  }

  // Text still loads, with its environment when one is given.
  WriteFile("text.lua",
            "local f = load('return 1 + x', 'chunk', 'b', { x = 2 }) "
            "function data() return { f(), load('return 3')(), loadstring('return 4')() } end");
  // Mode b is asked for here too, but text loads all the same: 1 + x gives 3 with x = 2 from the
  // given environment, and the two plain loads give 3 and 4.
  EXPECT_EQ(lua::Loader().Deserialize("text.lua", "", false), lua_test::MakeTable({{1, 3}, {2, 3}, {3, 4}}));
}

TEST_F(LuaLoaderTest, RequireSearchesOnlyThePathOfTheBridge) {
  const test_support::TempDir outside;
  WriteFile(outside / "evil.lua", "return 'outside'");
  // Returns the arguments that require passes to a module, its name and the file it came from, so
  // the test can see that the dot became a folder separator.
  WriteFile("res/scripts/tools/util.lua", "return { ... }");
  // Returns nothing, in which case require yields true. The counter tells whether the second
  // require ran the file again; it must stay at 1.
  WriteFile("res/scripts/none.lua", "loadedNone = (loadedNone or 0) + 1");
  WriteFile("changed.lua", "package.path = '" + outside.Path() +
                               "?.lua;' .. package.path function data() return { require 'evil' } end");
  WriteFile("dotted.lua",
            "local args = require 'tools.util' "
            "function data() return { args[1], args[2], require 'none', require 'none', loadedNone, "
            "package.loaded.string == string } end");
  lua::Loader loader;
  // The script puts the outside folder, where evil.lua does exist, at the front of package.path.
  // The search must still fail and list only the game's folder.
  const LuaException e = FailureOf([&] { loader.Deserialize("changed.lua", "", false); });
  EXPECT_NE(MessageOf(e).find("module 'evil' not found:\n\tno file 'res/scripts/evil.lua'"), std::string::npos)
      << MessageOf(e);
  EXPECT_EQ(MessageOf(e).find(outside.Path()), std::string::npos) << MessageOf(e);
  EXPECT_EQ(loader.GetString({"package", "path"}), outside.Path() + "?.lua;res/scripts/?.lua");  // the file's own
  EXPECT_EQ(loader.Deserialize("dotted.lua", "", false),
            lua_test::MakeTable(
                {{1, "tools.util"}, {2, "res/scripts/tools/util.lua"}, {3, true}, {4, true}, {5, 1}, {6, true}}));
}

TEST_F(LuaLoaderTest, RaisingMetatableOnTheGlobalsReadsOrFailsWithTheFileAndTheNextReadWorks) {
  const std::string raising =
      "setmetatable(_G, { __index = function(_, k) error('no global ' .. tostring(k)) end, "
      "__newindex = function(_, k) error('new global ' .. tostring(k)) end })";
  // The metatable is set after data is defined, so this file reads well but leaves the raising
  // globals behind for the next read. In before.lua it comes first, and defining data already
  // raises.
  WriteFile("after.lua", "function data() return { a = _('x') } end " + raising);
  WriteFile("before.lua", raising + " function data() return {} end");
  WriteFile("plain.lua", "function data() return { plain = true } end");
  WriteFile("mods/strict_1/strings.lua", "function data() return {} end " + raising);
  // Lua aborts the process when an error is raised outside a protected call. The check therefore
  // runs in a child, where such an abort shows as a failed test instead of ending the whole run.
  const auto check = [&] {
    lua::Loader loader(&m_modRep, {{"strict", 1}}, "en");
    bool ok = loader.Deserialize("plain.lua", "loadModel", false).Find("plain") != nullptr;
    // The earlier result stands last in the condition so that the read still happens after a
    // failure; with ok in front, the && would skip it.
    ok = loader.Deserialize("after.lua", "loadModel", false).GetString("a") == "x" && ok;
    ok = loader.Deserialize("plain.lua", "loadModel", false).Find("plain") != nullptr && ok;
    const LuaException e = FailureOf([&] { loader.Deserialize("before.lua", "loadModel", false); });
    // __newindex runs only for a global that does not exist yet, so this message also shows that
    // the data function of the read before had been cleared.
    ok = MessageOf(e).find("new global data") != std::string::npos && ok;
    ok = *boost::get_error_info<error_infos::io::FileName>(e) == "before.lua" && ok;
    Table plain;
    ok = loader.Deserialize("plain.lua", "model/", "loadModel", &plain) && plain.Find("plain") != nullptr && ok;
    return ok;
  };
  EXPECT_EXIT(std::exit(check() ? 0 : 1), testing::ExitedWithCode(0), "");
}

TEST_F(LuaLoaderTest, ModFilesTranslateWithTheirModAndEveryReadRestoresTheTranslation) {
  // The quote in o'neil would end a single-quoted Lua string early if the name were pasted into
  // script text unescaped.
  const std::vector<lua::Mod> mods = {{"foo", 2}, {"o'neil", 1}};
  WriteFile("mods/foo_2/strings.lua", "function data() return { en = { Bus = 'Autobus' } } end");
  WriteFile("mods/o'neil_1/strings.lua", "function data() return { en = { Bus = 'Coach' }, de = {} } end");
  // While a file is read, _bak__ holds the translation that was in place before. Comparing it with
  // marker shows whether the previous read put the old one back.
  const char* const text = "function data() return { text = _('Bus'), before = _bak__ == marker } end";
  WriteFile("mods/foo_2/res/models/x.lua", text);
  WriteFile("mods/o'neil_1/res/models/x.lua", text);
  WriteFile("res/models/x.lua", text);
  WriteFile("setup.lua", "marker = _ function data() return {} end");
  WriteFile("broken.lua", "error('broken')");

  lua::Loader loader(&m_modRep, mods, "en");
  // Leaves the identity as `_` and remembers it as marker.
  loader.DoModFileAndCallFunction({"", -1}, "setup.lua", "", Value());
  struct Case {
    std::string file;
    std::string text;
  };
  for (const Case& c : {Case{"mods/foo_2/res/models/x.lua", "Autobus"}, Case{"mods/o'neil_1/res/models/x.lua", "Coach"},
                        Case{"res/models/x.lua", "Bus"}}) {
    const Table t = loader.Deserialize(c.file, "", false);
    EXPECT_EQ(t.GetString("text"), c.text) << c.file;
    EXPECT_EQ(t.Get("before"), Value(true)) << c.file;
    // A read that fails has to restore the translation as well, which the next pass sees in its
    // before field. The read after the loop does the same for the last failure.
    FailureOf([&] { loader.Deserialize("broken.lua", "", false); });
  }
  EXPECT_EQ(loader.Deserialize("res/models/x.lua", "", false).Get("before"), Value(true));
}

TEST_F(LuaLoaderTest, ResourceTranslationOfGameFilesGoesThroughGetTextRes) {
  WriteFile("x.lua", "function data() return { text = _('Bus'), same = _ == getTextRes } end");
  // The last argument makes _ the getTextRes function itself. With false, as in the test before, _
  // is the translation of the mod that the file belongs to.
  const Table t = lua::Loader().Deserialize("x.lua", "", true);
  EXPECT_EQ(t.GetString("text"), "Bus");
  EXPECT_EQ(t.Get("same"), Value(true));
}

TEST_F(LuaLoaderTest, GetTextResWithTheWrongArgumentCountReportsAndReturnsNothing) {
  WriteFile("x.lua", "function data() return { one = getTextRes('Bus'), two = getTextRes('a', 'b'), after = 1 } end");
  test_support::DialogRecorder dialogs;
  testing::internal::CaptureStdout();
  const Table t = lua::Loader().Deserialize("x.lua", "", false);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(t.GetString("one"), "Bus");
  // A call that returns nothing counts as nil inside a table constructor, so the key gets no
  // entry. The field after it shows that the script went on.
  EXPECT_EQ(t.Find("two"), nullptr);
  EXPECT_EQ(t.GetNumber("after"), 1.0);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // check; the exception type that follows is left open.
  EXPECT_EQ(out.rfind("Lua error: unhandled exception\nException type: ", 0), 0u) << out;
  EXPECT_NE(out.find("stack traceback:\n"), std::string::npos);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].title, "Lua error: unhandled exception");
}

// init.lua stand-ins that show what the filter and the modifier see.
class LuaLoaderHooksTest : public LuaLoaderTest {
 protected:
  LuaLoaderHooksTest() {
    // The base constructor has already copied the game's scripts, so this replaces the real
    // init.lua. The filter adds to the table it is given, while the modifier builds a new one, and
    // sawFilter records whether the filter ran first.
    WriteFile("res/scripts/init.lua",
              "function applyFileFilters(filter, fileName, data)\n"
              "  if data.reject then return nil end\n"
              "  data.filtered = filter .. ' ' .. fileName\n"
              "  return data\n"
              "end\n"
              "function applyModifiers(modifier, fileName, data)\n"
              "  if modifier == 'wrong' then return 5 end\n"
              "  return { modified = modifier .. ' ' .. fileName, sawFilter = data.filtered ~= nil, n = data.n }\n"
              "end\n");
    WriteFile("keep.lua", "function data() return { n = 1 } end");
    WriteFile("reject.lua", "function data() return { n = 2, reject = true } end");
    WriteFile("params.lua", "function dataWithParams(p) return { n = p.n * 10 } end");
  }
};

TEST_F(LuaLoaderHooksTest, FilterSeesTheFileDataAndTheModifierTheFilteredData) {
  lua::Loader loader;
  Table t;
  // The data { n = 1 } gets filtered = 'model/ keep.lua' from the filter. The modifier then
  // returns modified = 'loadModel keep.lua', sawFilter = true and n = 1.
  ASSERT_TRUE(loader.Deserialize("keep.lua", "model/", "loadModel", &t));
  EXPECT_EQ(t.GetString("modified"), "loadModel keep.lua");
  EXPECT_EQ(t.Get("sawFilter"), Value(true));
  EXPECT_EQ(t.GetNumber("n"), 1.0);

  EXPECT_EQ(loader.Deserialize("keep.lua", "", false).GetNumber("n"), 1.0);  // no hooks at all
  EXPECT_EQ(loader.Deserialize("keep.lua", "", false).Find("filtered"), nullptr);
  Table params;
  params.Put("n", 4);
  // Here the file's dataWithParams is called with the table, so 4 * 10 gives 40. An empty modifier
  // leaves that result as it is.
  EXPECT_EQ(loader.Deserialize("params.lua", params, "").GetNumber("n"), 40.0);
  EXPECT_EQ(loader.Deserialize("params.lua", params, "m").GetString("modified"), "m params.lua");
}

TEST_F(LuaLoaderHooksTest, RejectedFileIsNoError) {
  lua::Loader loader;
  Table untouched;
  untouched.Put("sentinel", true);
  EXPECT_FALSE(loader.Deserialize("reject.lua", "model/", "loadModel", &untouched));
  // A rejected file must leave the caller's table alone, so the one entry put there before is
  // still the only one.
  EXPECT_EQ(untouched.entries.size(), 1u);

  bool readerCalled = false;
  EXPECT_FALSE(loader.Deserialize("reject.lua", "model/", "", [&](lua::State&) { readerCalled = true; }));
  EXPECT_FALSE(readerCalled);

  bool accepted = true;
  // This form reports the rejection through the flag but still returns data, namely the table as
  // it was before the filter, passed through the modifier. That is why n is 2 and sawFilter is
  // false.
  const Table unfiltered = loader.Deserialize("reject.lua", "model/", "loadModel", &accepted);
  EXPECT_FALSE(accepted);
  EXPECT_EQ(unfiltered.GetNumber("n"), 2.0);
  EXPECT_EQ(unfiltered.Get("sawFilter"), Value(false));
  // The flag is false at this point, so true here shows that it is written for accepted files too.
  loader.Deserialize("keep.lua", "model/", "", &accepted);
  EXPECT_TRUE(accepted);
}

TEST_F(LuaLoaderHooksTest, ModifierThatReturnsNoTableFails) {
  lua::Loader loader;
  // For the modifier 'wrong' the replaced init.lua returns the number 5, which must not pass for
  // file data.
  const LuaException e = FailureOf([&] { loader.Deserialize("keep.lua", "wrong", false); });
  EXPECT_EQ(MessageOf(e).rfind("error: value is not a table\n", 0), 0u);
}

TEST_F(LuaLoaderTest, EmptyModifierNeedsNoApplyModifiers) {
  // An empty init.lua defines no applyModifiers. An empty modifier name must therefore skip the
  // call entirely, while a named modifier calls nil and fails.
  WriteFile("res/scripts/init.lua", "");
  WriteFile("x.lua", "function data() return { 1 } end");
  lua::Loader loader;
  EXPECT_EQ(loader.Deserialize("x.lua", "", false).entries.size(), 1u);
  const LuaException e = FailureOf([&] { loader.Deserialize("x.lua", "loadModel", false); });
  EXPECT_EQ(MessageOf(e).rfind("error: attempt to call a nil value\n", 0), 0u) << MessageOf(e);
}

TEST_F(LuaLoaderTest, FileWithoutDataFunctionFailsInsteadOfYieldingTheFileBefore) {
  WriteFile("first.lua", "function data() return { first = true } end");
  WriteFile("empty.lua", "x = 1");
  WriteFile("params.lua", "function dataWithParams() return {} end");
  lua::Loader loader;
  // Defines data in the interpreter that the following reads share. If it were left in place,
  // empty.lua would appear to return the table of first.lua.
  loader.Deserialize("first.lua", "", false);
  struct Case {
    std::string file;
    std::string message;
  };
  for (const Case& c : {Case{"empty.lua", "the file defines no function data"},
                        Case{"params.lua", "the file defines no function data"}}) {
    const LuaException e = FailureOf([&] { loader.Deserialize(c.file, "", false); });
    EXPECT_EQ(MessageOf(e), c.message);
    EXPECT_EQ(*boost::get_error_info<error_infos::io::FileName>(e), c.file);
  }
  // The same rule the other way round: first.lua has only data, and the dataWithParams left by
  // params.lua in the loop must not answer for it.
  const LuaException e = FailureOf([&] { loader.Deserialize("first.lua", Table(), ""); });
  EXPECT_EQ(MessageOf(e), "the file defines no function dataWithParams");
  EXPECT_EQ(MessageOf(FailureOf([] { lua::DeserializeFile("empty.lua"); })), "the file defines no function data");
}

TEST_F(LuaLoaderTest, ScriptErrorsCarryTheFileName) {
  WriteFile("syntax.lua", "function data() return { end");
  WriteFile("number.lua", "function data() return 5 end");
  // A table that contains itself would send a plain recursive conversion round without end, so it
  // has to be noticed and refused.
  WriteFile("loop.lua", "function data() local t = {} t.self = t return t end");
  struct Case {
    std::string file;
    std::string messageStart;
  };
  for (const Case& c : {Case{"syntax.lua", "syntax.lua:1:"}, Case{"missing.lua", "cannot open missing.lua"}}) {
    const LuaException e = FailureOf([&] { lua::Loader().Deserialize(c.file, "", false); });
    EXPECT_EQ(MessageOf(e).rfind(c.messageStart, 0), 0u) << MessageOf(e);
    EXPECT_EQ(*boost::get_error_info<error_infos::io::FileName>(e), c.file);
  }
  EXPECT_EQ(MessageOf(FailureOf([] { lua::DeserializeFile("number.lua"); })).rfind("error: value is not a table\n", 0),
            0u);
  EXPECT_EQ(MessageOf(FailureOf([] {
              lua::Loader().Deserialize("loop.lua", "", false);
            })).rfind("error: table contains itself\n", 0),
            0u);
}

TEST_F(LuaLoaderTest, MissingGameScriptFailsTheLoader) {
  for (const char* script : {"res/scripts/init.lua", "res/scripts/mod.lua"}) {
    // A fresh copy for each script means that exactly one is missing at a time, so the file name
    // in the exception can only come from that one.
    test_support::TempDir dir;
    test_support::CopyFromGame(dir, {"res/scripts"});
    boost::filesystem::remove(dir / script);
    test_support::ScopedWorkingDir cwd(dir.Path());
    // Building the loader is enough to fail; no file has to be read first.
    const LuaException e = FailureOf([] { lua::Loader loader; });
    EXPECT_EQ(*boost::get_error_info<error_infos::io::FileName>(e), script);
  }
}

TEST_F(LuaLoaderTest, ModStringsRequireTheirOwnConfigModules) {
  const std::vector<lua::Mod> mods = {{"a", 1}, {"b", 1}};
  // Both mods call their module names. As require remembers modules by name, the second mod would
  // get a-bus unless the first one's module were forgotten in between.
  for (const char* mod : {"a", "b"}) {
    const std::string dir = std::string("mods/") + mod + "_1/";
    WriteFile(dir + "config/names.lua", std::string("return '") + mod + "-bus'");
    // The quote in the file name checks that a module name reaches the search as it is.
    WriteFile(dir + "config/it's.lua", "return 'quoted'");
    WriteFile(dir + "strings.lua",
              "local name = require 'names' local q = require \"it's\" "
              "function data() return { en = { Bus = name, Q = q } } end");
    WriteFile(dir + "x.lua", "function data() return { bus = _('Bus'), q = _('Q'), path = package.path } end");
  }
  WriteFile("mods/c_1/x.lua", "function data() return { bus = _('Bus') } end");  // no strings: no translation
  lua::Loader loader(&m_modRep, {{"a", 1}, {"b", 1}, {"c", 1}}, "en");
  EXPECT_EQ(loader.Deserialize("mods/a_1/x.lua", "", false).GetString("bus"), "a-bus");
  EXPECT_EQ(loader.Deserialize("mods/b_1/x.lua", "", false).GetString("bus"), "b-bus");
  EXPECT_EQ(loader.Deserialize("mods/b_1/x.lua", "", false).GetString("q"), "quoted");
  EXPECT_EQ(loader.Deserialize("mods/c_1/x.lua", "", false).GetString("bus"), "Bus");
  // The config folder is in the path only while the strings file runs.
  EXPECT_EQ(loader.Deserialize("mods/a_1/x.lua", "", false).GetString("path"), "res/scripts/?.lua");
}

TEST_F(LuaLoaderTest, DoModFileAndCallFunctionCallsAFunctionOfTheDataTable) {
  WriteFile("mods/foo_2/strings.lua", "function data() return { de = { Hi = 'Hallo' } } end");
  WriteFile("mods/foo_2/mod.lua",
            "function data() return { name = _('Hi'), runFn = function(arg) return { got = arg.n + 1 } end } end");
  lua::Loader loader(&m_modRep, {{"foo", 2}}, "de");
  Table arg;
  arg.Put("n", 1);
  Table expected;
  expected.Put("got", 2);
  // The argument { n = 1 } is passed to runFn, which returns { got = 2 }.
  EXPECT_EQ(loader.DoModFileAndCallFunction({"foo", 2}, "mods/foo_2/mod.lua", "runFn", arg), Value(expected));
  // A name that the data table does not have is no error and gives an empty Value.
  EXPECT_EQ(loader.DoModFileAndCallFunction({"foo", 2}, "mods/foo_2/mod.lua", "noSuchFn", arg), Value());
  // An empty function name asks for the data table itself. boost::get throws if the value holds
  // something else, so the next line also checks its type.
  const Value data = loader.DoModFileAndCallFunction({"foo", 2}, "mods/foo_2/mod.lua", "", Value());
  EXPECT_EQ(boost::get<Table>(data).GetString("name"), "Hallo");
}

TEST_F(LuaLoaderTest, LoadStoresTheFileTableUnderAGlobalPath) {
  WriteFile("res/scripts/init.lua", "registry = {}");
  WriteFile("vehicle.lua", "function data() return { speed = 80, info = { name = 'bus' } } end");
  lua::Loader loader;
  // Only registry exists at this point, so the missing table vehicles is created on the way. The
  // first name is different: it must already be a table, as the last check with nothing shows.
  loader.Load("vehicle.lua", false, "", {"registry", "vehicles", "bus"}, "");
  // The third argument picks a field of the file's table, so only info is stored and name sits
  // directly under bus.
  loader.Load("vehicle.lua", false, "info", {"registry", "infos", "bus"}, "");
  EXPECT_EQ(loader.GetNumber({"registry", "vehicles", "bus", "speed"}), 80.0);
  EXPECT_EQ(loader.GetString({"registry", "infos", "bus", "name"}), "bus");
  EXPECT_EQ(MessageOf(FailureOf([&] {
              loader.Load("vehicle.lua", false, "", {"nothing", "bus"}, "");
            })).rfind("error: value is not a table\n", 0),
            0u);
}

}  // namespace

namespace {

// Encodes one code point as one to four UTF-8 bytes: a lead byte that tells the length, then six
// bits in each following byte. For example 0x1F600 gives F0 9F 98 80. Surrogates and values above
// 0x10FFFF are not refused, so callers must pass real code points.
std::string Utf8OfCodePoint(unsigned cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

// Everything that a write and a read must keep.
Table AwkwardTable() {
  Table t;
  // Put returns a reference to the stored table. Each such reference is used up before the next
  // Put on t, so nothing here depends on older references staying valid.
  Table& numbers = t.Put("numbers", Table());
  // clang-format off
  const double values[] = {0, 42, -7, 0.1, 1.0 / 3, -2.5e-8, 1e300, 5e-324, 9007199254740992.0, 9007199254740993.0 * 4,
                           -9007199254740991.0, 123456789.125, 1e15, 1e16 + 2};
  // clang-format on
  int i = 0;
  // Keys start at 1, as in a Lua list. Among the values are 2^53, 9007199254740992, beyond which a
  // double can no longer hold each integer, and 5e-324, the smallest positive double; text with
  // too few digits would read back as another number.
  for (double v : values) numbers.Put(++i, v);
  Table& strings = t.Put("strings", Table());
  // Strings with zero bytes are given with their length, since a plain literal would end at the
  // first zero. The pair zero byte and digit 1 matters because a writer that shortens the escape
  // to \0 would produce \01, a single byte. The line with bad mixes stray, overlong, surrogate and
  // out of range UTF-8 sequences, which must come back byte for byte.
  const std::string texts[] = {"",
                               "plain",
                               "\"double\" and 'single'",
                               "back\\slash",
                               "line\nend\r\n\ttab",
                               std::string("zero\0byte\0", 10),
                               std::string("\0001", 2),  // a zero byte before a digit
                               "]]  [[ ]=]",
                               "caf\xC3\xA9 \xE2\x82\xAC " + Utf8OfCodePoint(0x1F600),
                               "bad \xFF \xC3 \xE0\x80\x80 \xED\xA0\x80 \xF4\x90\x80\x80 \x7F\x01 end",
                               "%d %s %%"};
  i = 0;
  for (const std::string& text : texts) strings.Put(++i, text);
  Table& keys = t.Put("keys", Table());
  keys.Put(true, "t");
  keys.Put(false, "f");
  keys.Put(-1, "negative");
  keys.Put(0.5, "half");
  keys.Put(1, "one");
  // Key 2 is missing, so a writer that lists values without keys must stop after 1 and write this
  // key out.
  keys.Put(3, "three, after a gap");
  // A reserved word, a key with a space and one that starts with a digit cannot be written as bare
  // names, while _ok9 can.
  keys.Put("end", "a keyword");
  keys.Put("with space", 1);
  keys.Put("_ok9", 2);
  keys.Put("9lives", 3);
  keys.Put(std::string("k\0", 2), 4);
  Table key;
  key.Put("id", 1);
  keys.Put(key, "table key");
  Table& nested = t.Put("nested", Table());
  // Since Put returns the stored table, the chain builds nested[1][1].deep = false.
  nested.Put(1, Table()).Put(1, Table()).Put("deep", false);
  nested.Put("empty", Table());
  return t;
}

// The game's scripts are copied here because writing is done by one of them,
// res/scripts/serialize.lua, which some tests replace.
class LuaSerializeTest : public testing::Test {
 protected:
  LuaSerializeTest() : m_cwd(m_dir.Path()) { test_support::CopyFromGame(m_dir, {"res/scripts"}); }

  test_support::TempDir m_dir;
  test_support::ScopedWorkingDir m_cwd;
};

TEST_F(LuaSerializeTest, WrittenTableReadsBackUnchangedAndIsValidUtf8) {
  const Table t = AwkwardTable();
  lua::SerializeToFile("out.lua", t);
  const std::string text = test_support::ReadFile("out.lua");
  EXPECT_EQ(text.rfind("function data()\nreturn {\n", 0), 0u);
  EXPECT_EQ(lua::DeserializeFile("out.lua"), t);  // a malformed byte would show the UTF-8 dialog and fail

  lua::SerializeToFile("again.lua", t);
  // Lua walks a table in no fixed order, so equal text for equal tables means that the writer puts
  // the keys in an order of its own.
  EXPECT_EQ(test_support::ReadFile("again.lua"), text);
  EXPECT_EQ(lua::SerializeToString(t), text);
}

TEST_F(LuaSerializeTest, NumbersKeepTheirExactValue) {
  Table t;
  t.Put(1, std::numeric_limits<double>::infinity());
  t.Put(2, -std::numeric_limits<double>::infinity());
  t.Put(3, std::numeric_limits<double>::quiet_NaN());
  t.Put(4, -0.0);
  lua::SerializeToFile("out.lua", t);
  const Table read = lua::DeserializeFile("out.lua");
  EXPECT_EQ(read.GetNumber(1), std::numeric_limits<double>::infinity());
  EXPECT_EQ(read.GetNumber(2), -std::numeric_limits<double>::infinity());
  // NaN is not equal to itself and -0.0 is equal to 0.0, so neither can be checked with EXPECT_EQ.
  EXPECT_TRUE(std::isnan(read.GetNumber(3)));
  EXPECT_TRUE(std::signbit(read.GetNumber(4)));
}

TEST_F(LuaSerializeTest, LayoutIsStable) {
  Table t;
  t.Put("name", "bus");
  t.Put(2, 2.5);
  t.Put(1, 1);
  t.Put(true, false);
  t.Put("end", Table()).Put(1, "x");
  // The entries went in as name, 2, 1, true, end, but come out with the boolean first, then
  // numbers, then strings, sorted within each kind. Keys 1 and 2 continue the list from its start,
  // so they need no key in the text.
  EXPECT_EQ(lua::SerializeToString(t),
            "function data()\n"
            "return {\n"
            "\t[true] = false,\n"
            "\t1,\n"
            "\t2.5,\n"
            "\t[\"end\"] = {\n"
            "\t\t\"x\",\n"
            "\t},\n"
            "\tname = \"bus\",\n"
            "}\n"
            "end\n");
  EXPECT_EQ(lua::SerializeToString(Value("a\nb")), "function data()\nreturn \"a\\nb\"\nend\n");
}

TEST_F(LuaSerializeTest, FailedWriteLeavesTheOldFile) {
  WriteFile("out.lua", "old");
  // This script writes something before it fails, so the old content can survive only if the
  // target is not touched until the write has succeeded.
  WriteFile("res/scripts/serialize.lua", "function serialize(v) io.write('partial') error('broken') end");
  EXPECT_NE(MessageOf(FailureOf([] { lua::SerializeToFile("out.lua", Table()); })).find("broken"), std::string::npos);
  EXPECT_EQ(test_support::ReadFile("out.lua"), "old");
  // The target is named, not the temporary file that could not be opened beside it.
  struct Case {
    std::string target;
    int error;
  };
  // The first path lacks its folder and the second runs through a regular file, which the system
  // reports as two different errors.
  for (const Case& c : {Case{"no/such/folder/out.lua", ENOENT}, Case{"out.lua/inside.lua", ENOTDIR}}) {
    const LuaException e = FailureOf([&] { lua::SerializeToFile(c.target.c_str(), Table()); });
    EXPECT_EQ(*boost::get_error_info<error_infos::io::FileName>(e), c.target);
    EXPECT_EQ(MessageOf(e), "cannot open file '" + c.target + "' (" + std::strerror(c.error) + ")");
  }

  std::vector<std::string> left;
  for (boost::filesystem::directory_iterator it("."), end; it != end; ++it) {
    if (boost::filesystem::is_regular_file(it->path())) left.push_back(it->path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{"out.lua"});  // no temporary file stays behind
}

TEST_F(LuaSerializeTest, OneSerializerWritesEveryFileAsASingleWriteDoes) {
  const Table t = AwkwardTable();
  lua::SerializeToFile("alone.lua", t);
  const std::string text = test_support::ReadFile("alone.lua");
  Table unwritable;
  // A NaN key cannot be written, so this table makes one write fail in the middle of the series.
  unwritable.Put("f", Table()).Put(std::numeric_limits<double>::quiet_NaN(), 1);

  lua::Serializer serializer;
  serializer.ReplaceFile("a.lua", t);
  FailureOf([&] { serializer.ReplaceFile("b.lua", unwritable); });
  std::FILE* c = std::fopen("c.lua", "wb");  // the caller's own file, no temporary one
  serializer.WriteFile(c, "c.lua", t);
  EXPECT_EQ(std::fclose(c), 0);
  // Writes a.lua again after the failure on b.lua, to show that the serializer carries nothing
  // over from the broken write.
  serializer.ReplaceFile("a.lua", t);
  EXPECT_EQ(test_support::ReadFile("a.lua"), text);
  EXPECT_EQ(test_support::ReadFile("c.lua"), text);
  EXPECT_EQ(serializer.ToString(t), text);

  std::vector<std::string> left;
  for (boost::filesystem::directory_iterator it("."), end; it != end; ++it) {
    if (boost::filesystem::is_regular_file(it->path())) left.push_back(it->path().filename().string());
  }
  // A directory is listed in no fixed order. The expected names include neither b.lua nor a
  // temporary file.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"a.lua", "alone.lua", "c.lua"}));
}

// The caller's file is the caller's: after a failure it is still open, and the
// next write goes on in it.
TEST_F(LuaSerializeTest, AWriteIntoTheCallersFileLeavesItOpenAfterAFailure) {
  WriteFile("res/scripts/serialize.lua",
            "function serialize(v) io.write('partial') if v == 'bad' then error('broken') end io.write(' ', v) end");
  lua::Serializer serializer;
  std::FILE* file = std::fopen("out.lua", "wb");
  EXPECT_NE(MessageOf(FailureOf([&] { serializer.WriteFile(file, "out.lua", Value("bad")); })).find("broken"),
            std::string::npos);
  serializer.WriteFile(file, "out.lua", Value("good"));
  EXPECT_GE(std::fputs(" mine", file), 0);
  EXPECT_EQ(std::fclose(file), 0);
  // The failed write leaves its first partial in place, the second adds partial good, and the
  // caller's own text follows: nothing is taken back from a file that the caller owns.
  EXPECT_EQ(test_support::ReadFile("out.lua"), "partialpartial good mine");
}

TEST_F(LuaSerializeTest, TheSerialisationScriptWritesOnlyItsFileAndOnlyAsksForTheLocale) {
  // The script reports on its own surroundings by writing the type of each name. It then queries
  // the locale, which is allowed, and asks to change it, which must yield nil. The 1.5 and the
  // final true cover io.write with a number and its return value.
  WriteFile("res/scripts/serialize.lua",
            "local names = { 'io.open', 'io.output', 'io.lines', 'os.execute', 'os.remove', 'os.getenv', 'debug', "
            "'dofile', 'string.dump' } "
            "function serialize(v) "
            "  for _, name in ipairs(names) do io.write(name, '=', type(load('return ' .. name)()), ' ') end "
            "  io.write(tostring(os.setlocale(nil, 'collate') == os.setlocale(nil, 'collate')), ' ', "
            "           tostring(os.setlocale('C', 'numeric')), ' ', 1.5, ' ', tostring(io.write())) "
            "end");
  lua::SerializeToFile("out.lua", Table());
  EXPECT_EQ(test_support::ReadFile("out.lua"),
            "io.open=nil io.output=nil io.lines=nil os.execute=nil os.remove=nil os.getenv=nil debug=nil "
            "dofile=nil string.dump=nil true nil 1.5 true");
}

// A write that fails says why, in the system's words, as the blob writer does:
// a full disk into the caller's file (small enough to stay in the buffer, or
// large enough for io.write to fail first), and into a file of the serializer's
// own, a file size limit, which fails a write as a full disk does.
TEST_F(LuaSerializeTest, AWriteThatFailsGivesTheSystemsReason) {
  // 5000 strings of 22 characters come to 110000 bytes, so stdio has to write long before the end,
  // while the small table fails only when its buffer is flushed.
  Table large;
  for (int i = 1; i <= 5000; ++i) large.Put(i, "a value of some length");
  lua::Serializer serializer;
  for (const Table& t : {AwkwardTable(), large}) {
    // On Linux each write to /dev/full fails as if the disk had no space left.
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    const LuaException e = FailureOf([&] { serializer.WriteFile(full, "m.mdl", t); });
    std::fclose(full);
    EXPECT_EQ(MessageOf(e), "cannot write the file: No space left on device");
    EXPECT_EQ(*boost::get_error_info<error_infos::io::FileName>(e), "m.mdl");
  }
  const auto check = [&] {
    // The limit applies to the whole process, so it is set only inside the child that EXPECT_EXIT
    // starts.
    test_support::LimitFileSize(64);
    const LuaException e = FailureOf([&] { lua::SerializeToFile("m.mtl", large); });
    EXPECT_EQ(MessageOf(e), "cannot write the file: File too large");
    // An EXPECT that fails in the child does not reach the parent, so the outcome is returned as
    // well and becomes the exit code.
    return MessageOf(e) == "cannot write the file: File too large" && !boost::filesystem::exists("m.mtl");
  };
  EXPECT_EXIT(test_support::ExitAfterCheck(60, check), testing::ExitedWithCode(0), "");
}

TEST_F(LuaSerializeTest, TableThatCannotBeWrittenFails) {
  Table t;
  // Lua allows NaN as a value but not as a table key, so this table has no Lua form.
  t.Put("f", Table()).Put(std::numeric_limits<double>::quiet_NaN(), 1);
  EXPECT_EQ(MessageOf(FailureOf([&] { lua::SerializeToFile("out.lua", t); })).rfind("error: table key is NaN", 0), 0u);
  EXPECT_FALSE(boost::filesystem::exists("out.lua"));
}

TEST_F(LuaSerializeTest, DeserializeStringReturnsWhatDataReturnsInAReader) {
  // Only the first value that data returns is taken. In the next check a function that returns
  // nothing gives an empty Value and no error.
  EXPECT_EQ(lua::DeserializeString("function data() return 'x', 2 end"), Value("x"));
  EXPECT_EQ(lua::DeserializeString("function data() end"), Value());
  EXPECT_EQ(lua::DeserializeString("function data() return { _('a'), type(io) } end"),
            Value(lua_test::MakeTable({{1, "a"}, {2, "nil"}})));
}

}  // namespace
