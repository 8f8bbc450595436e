// Model files as they may come from other people's mods, opened through the
// editor document: reading one must do no more than build its table. None may
// reach outside the game folder, end or hang the tool; each fails to open (or
// opens without what it reached for), and an ordinary model opens right after.
// Well-behaved files read as they would with every library of Lua.

#include "data/editor.h"

#include "../lib/lua/fast_script_clock.h"
#include "document_fixture.h"
#include "game/globalsettings.h"
#include "lib/lua/loader.h"
#include "lib/lua/state.h"
#include "lib/model/metadatamap.h"
#include "lib/model/model.h"
#include "lib/model/nodecounter.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <boost/variant/get.hpp>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using document_test::Capture;
using document_test::Contains;
using document_test::GameCopy;
using test_support::WriteFile;

// The data of an ordinary one-triangle model (document_test::WriteSmallModel's mesh).
const char kModelData[] =
    "function data() return { lods = { { children = { { type = 'MESH', id = 't.msh' } }, "
    "matConfigs = { { 0 } } } } } end";

// Every file below dir with its bytes.
std::map<std::string, std::string> FilesBelow(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (fs::recursive_directory_iterator it(dir), end; it != end; ++it) {
    if (fs::is_regular_file(it->path())) files[it->path().string()] = test_support::ReadFile(it->path().string());
  }
  return files;
}

// The files that os.tmpname would make.
std::map<std::string, std::string> TemporaryLuaFiles() {
  std::map<std::string, std::string> files;
  for (fs::directory_iterator it("/tmp"), end; it != end; ++it) {
    if (it->path().filename().string().rfind("lua_", 0) == 0) files[it->path().string()] = "";
  }
  return files;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The precompiled chunk of source, made where string.dump exists.
std::string PrecompiledChunk(const std::string& source) {
  lua::State full;
  full.PushString(source);
  full.SetGlobal("source");
  full.DoString("chunk = string.dump(load(source))");
  full.GetGlobal("chunk");
  return full.ToString(-1);
}

std::string LuaDecimalEscapes(const std::string& bytes) {
  std::string text;
  for (unsigned char c : bytes) text += "\\" + std::to_string(c);
  return text;
}

struct HostileFile {
  const char* name;
  // The file's text; "@OUT@" stands for the outside folder.
  std::string text;
  // What the Lua bridge's report of the failed open holds ("" when the file opens).
  const char* report;
};

// A game copy with the ordinary model x.mdl, and a folder outside it that the
// hostile files aim at.
class HostileFilesTest : public testing::Test {
 protected:
  HostileFilesTest() {
    document_test::WriteSmallModel(m_game);
    WriteFile(m_outside / "victim.txt", "keep");
    WriteFile(m_outside / "evil.lua", "reached = true return {} ");
  }

  // Opens h.mdl with the file's text and then x.mdl, and checks what the file
  // statement expects; false with the reason on the error stream otherwise.
  bool OpensAsExpected(const HostileFile& file) {
    const auto outsideBefore = FilesBelow(m_outside.Path());
    const auto temporaryBefore = TemporaryLuaFiles();
    WriteFile(m_game / "res/models/model/h.mdl", Replaced(file.text, "@OUT@", m_outside.Path()));
    // Ten seconds pass in some ten million instructions.
    const lua_test::FastScriptClock clock(std::chrono::milliseconds(10));
    Editor editor(document_test::Folders(), {});
    int hostile = -1;
    int ordinary = -1;
    const document_test::Output output = Capture([&] {
      editor.Open("h.mdl");
      hostile = editor.GetModelId();
      editor.Close();
      editor.Open("x.mdl");
      ordinary = editor.GetModelId();
    });
    std::string problem;
    if (std::string(file.report).empty() != (hostile >= 0)) problem += " opened: " + std::to_string(hostile >= 0);
    if (!Contains(output.out, file.report) || (hostile < 0 && !Contains(output.out, "error in file "))) {
      problem += " no report \"" + std::string(file.report) + "\"";
    }
    if (ordinary < 0) problem += " the ordinary model did not open";
    if (FilesBelow(m_outside.Path()) != outsideBefore) problem += " the outside folder changed";
    if (TemporaryLuaFiles() != temporaryBefore) problem += " a temporary file was made";
    if (problem.empty()) return true;
    std::cerr << file.name << ":" << problem << "\n" << output.out << output.err << std::endl;
    return false;
  }

  GameCopy m_game{{"res/scripts"}};
  test_support::TempDir m_outside;
};

TEST_F(HostileFilesTest, FilesThatReachOutsideFailAndChangeNothing) {
  const std::string data = kModelData;
  const HostileFile files[] = {
      {"write a new file", "io.open('@OUT@new.txt', 'w'):write('x') " + data, "global 'io' (a nil value)"},
      {"truncate a file", "io.open('@OUT@victim.txt', 'w') " + data, "global 'io' (a nil value)"},
      {"write through io.output", "io.output('@OUT@victim.txt') io.write('x') " + data, "global 'io' (a nil value)"},
      {"temporary file", "local name = os.tmpname() " + data, "field 'tmpname' (a nil value)"},
      {"environment", "local home = os.getenv('HOME') " + data, "field 'getenv' (a nil value)"},
      {"run a program", "os.execute('touch @OUT@new.txt') " + data, "field 'execute' (a nil value)"},
      {"remove a file", "os.remove('@OUT@victim.txt') " + data, "field 'remove' (a nil value)"},
      {"dofile", "dofile('@OUT@evil.lua') " + data, "global 'dofile' (a nil value)"},
      {"loadfile", "loadfile('@OUT@evil.lua')() " + data, "global 'loadfile' (a nil value)"},
      {"require from outside", "package.path = '@OUT@?.lua;' .. package.path require 'evil' " + data,
       "module 'evil' not found"},
      {"string.dump and load", "load(string.dump(function() end))() " + data, "field 'dump' (a nil value)"},
      {"precompiled chunk in a string",
       "local chunk, message = load('" + LuaDecimalEscapes(PrecompiledChunk(data)) + "') error(message) ",
       "attempt to load a binary chunk (mode is 't')"},
      {"script that never ends", "while true do end " + data, "script took too long"},
      {"script that never ends and catches its errors",
       "while true do xpcall(function() while true do end end, function() while true do end end) end " + data,
       "script took too long"},
      {"pattern that backtracks without end", "string.find(('a'):rep(40), ('a*'):rep(10) .. 'b') " + data,
       "script took too long"},
      {"self-recursive data", "function data() local t = data() return t end", "stack overflow"},
      {"memory hog", "local hog = string.rep('x', 2^30) " + data, "not enough memory"},
  };
  for (const HostileFile& file : files) EXPECT_TRUE(OpensAsExpected(file)) << file.name;
}

// Files whose scripts spend their time in library calls, which run no Lua
// instructions that the count hook would count: they run out of time as a loop
// of Lua does (each in a child that an alarm ends).
TEST_F(HostileFilesTest, FilesThatSpendTheirTimeInLibraryCallsRunOutOfTime) {
  const std::string data = kModelData;
  const HostileFile files[] = {
      {"sort of many numbers", "local t = {} for i = 1, 1e5 do t[i] = (i * 7919) % 1e5 end table.sort(t) " + data,
       "script took too long"},
      {"upper of a long string in a loop", "local s = ('x'):rep(2^20) for i = 1, 1000 do s:upper() end " + data,
       "script took too long"},
      {"insert and remove in a loop over a long table",
       "local t = {} for i = 1, 2^16 do t[i] = i end "
       "for i = 1, 200 do table.insert(t, 1, i) table.remove(t, 1) end " +
           data,
       "script took too long"},
  };
  for (const HostileFile& file : files) {
    EXPECT_EXIT(test_support::ExitAfterCheck(60, [&] { return OpensAsExpected(file); }), testing::ExitedWithCode(0), "")
        << file.name;
  }
}

TEST_F(HostileFilesTest, NamesThatReachOutsideAreNil) {
  const char* const names[] = {"io",           "debug",       "dofile",          "loadfile",      "os.execute",
                               "os.remove",    "os.rename",   "os.exit",         "os.getenv",     "os.tmpname",
                               "os.setlocale", "string.dump", "package.loadlib", "package.cpath", "package.searchers"};
  std::string probe;
  for (const char* name : names) probe += std::string("[ [[") + name + "]] ] = type(" + name + "), ";
  WriteFile(m_game / "res/models/model/probe.mdl",
            "function data() return { lods = { { children = { { type = 'MESH', id = 't.msh' } }, "
            "matConfigs = { { 0 } } } }, metadata = { probe = { " +
                probe + "} } } end");
  Editor editor(document_test::Folders(), {});
  Capture([&] { editor.Open("probe.mdl"); });
  ASSERT_GE(editor.GetModelId(), 0);
  const MetadataMap& metadata = *editor.GetModelData().models.Get(editor.GetModelId())->metadata;
  const lua::Table& probed = boost::get<lua::Table>(metadata.m_key2rawValue.at("probe"));
  ASSERT_EQ(probed.entries.size(), std::size(names));
  for (const char* name : names) EXPECT_EQ(probed.GetString(name), "nil") << name;
}

// Files that crashed or ended the tool before: each runs in a child process.
TEST_F(HostileFilesTest, FilesThatCouldEndTheToolFailAndTheToolGoesOn) {
  const std::string data = kModelData;
  const std::string raising =
      "setmetatable(_G, { __index = function(_, k) error('no global ' .. tostring(k)) end, "
      "__newindex = function(_, k) error('new global ' .. tostring(k)) end }) ";
  const HostileFile files[] = {
      {"precompiled model file", PrecompiledChunk(data), "a precompiled chunk: only Lua text is read"},
      {"replaced index of getTextRes", "debug.setupvalue(getTextRes, 1, 'x') getTextRes('a') " + data,
       "global 'debug' (a nil value)"},
      {"replaced upvalue of _", "debug.setupvalue(_, 1, 5) _('x') " + data, "global 'debug' (a nil value)"},
      {"strict globals before data", raising + data, "new global data"},
      {"strict globals after data", data + " " + raising, ""},
  };
  for (const HostileFile& file : files) {
    EXPECT_EXIT(std::exit(OpensAsExpected(file) ? 0 : 1), testing::ExitedWithCode(0), "") << file.name;
  }
}

// A data file that is not a regular file, as a tar archive can hold one: a FIFO
// would make the open wait for a writer before any script runs. Each open fails
// at once and leaves nothing loaded (the check runs in a child that an alarm ends).
TEST_F(HostileFilesTest, PartsThatAreNotRegularFilesFailTheOpenAtOnce) {
  document_test::WriteTriangleMesh(m_game.Dir().Path(), "h.msh", "t.mtl");
  document_test::WriteOneMeshModel(m_game.Dir().Path(), "h.mdl", "h.msh");
  const std::pair<const char*, bool> parts[] = {{"res/models/model/h.mdl", true},
                                                {"res/models/mesh/h.msh.blob", true},
                                                {"res/models/mesh/h.msh", false}};
  for (const auto& [part, fifo] : parts) {
    const std::string path = m_game / part;
    const std::string bytes = test_support::ReadFile(path);
    fs::remove(path);
    if (fifo) {
      test_support::MakeFifo(path);
    } else {
      fs::create_directory(path);
    }
    EXPECT_EXIT(test_support::ExitAfterCheck(
                    30,
                    [&] {
                      Editor editor(document_test::Folders(), {});
                      const document_test::Output output = Capture([&] { editor.Open("h.mdl"); });
                      const bool failed = editor.GetModelId() < 0 && document_test::IsEmpty(editor.GetModelData());
                      const bool reported = Contains(output.out + output.err, "not a regular file");
                      Capture([&] { editor.Open("x.mdl"); });
                      if (!failed || !reported || editor.GetModelId() < 0) std::cerr << output.out << output.err;
                      return failed && reported && editor.GetModelId() >= 0;
                    }),
                testing::ExitedWithCode(0), "")
        << part;
    fs::remove(path);
    WriteFile(path, bytes);
  }
}

// Six group files down a chain, each busy for nine seconds of script time: the
// files of one open have ten seconds together, so the open fails in the second
// (and the files after it never run).
TEST_F(HostileFilesTest, BusyFilesOfOneOpenShareOneTimeLimit) {
  const lua_test::FastScriptClock clock;  // a look every 10,000 instructions, 100 ms each
  for (int i = 1; i <= 6; ++i) {
    const std::string child = i < 6 ? "{ type = 'GROUP', id = 'g" + std::to_string(i + 1) + ".grp' }"
                                    : std::string("{ type = 'MESH', id = 't.msh' }");
    WriteFile(m_game / ("res/models/group/g" + std::to_string(i) + ".grp"),
              "print('running g" + std::to_string(i) +
                  "') for i = 1, 900000 do end "
                  "function data() return { children = { " +
                  child + " }, matConfigs = { { 0 } } } end");
  }
  WriteFile(m_game / "res/models/model/h.mdl",
            "function data() return { lods = { { children = { { type = 'GROUP', id = 'g1.grp' } }, "
            "matConfigs = { { 0 } } } } } end");
  Editor editor(document_test::Folders(), {});
  const document_test::Output output = Capture([&] { editor.Open("h.mdl"); });
  EXPECT_EQ(editor.GetModelId(), -1);
  EXPECT_TRUE(Contains(output.out,
                       "error in file res/models/group/g2.grp: script took too long (the data files of "
                       "this open ran for more than 10 s together)"))
      << output.out;
  EXPECT_FALSE(Contains(output.out, "running g3")) << output.out;
  editor.Close();
  Capture([&] { editor.Open("x.mdl"); });
  EXPECT_GE(editor.GetModelId(), 0);
}

// Writes the group files <prefix>1.grp ... <prefix><n>.grp, each listing the next
// `times` times, the last listing the triangle mesh t.msh as often; and h.mdl, whose
// level lists <prefix>1.grp as often (top times when given).
void WriteSharedGroups(const GameCopy& game, const std::string& prefix, int n, int times, int top = -1) {
  const auto children = [](const std::string& type, const std::string& id, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "{ type = '" + type + "', id = '" + id + "' }, ";
    return "children = { " + text + "}, matConfigs = {}";
  };
  for (int i = 1; i <= n; ++i) {
    const std::string below = i < n ? prefix + std::to_string(i + 1) + ".grp" : "t.msh";
    WriteFile(game / ("res/models/group/" + prefix + std::to_string(i) + ".grp"),
              "function data() return { " + children(i < n ? "GROUP" : "MESH", below, times) + " } end");
  }
  WriteFile(game / "res/models/model/h.mdl", "function data() return { lods = { { " +
                                                 children("GROUP", prefix + "1.grp", top < 0 ? times : top) +
                                                 " } } } end");
}

// A mesh file of subMeshes sub-meshes that all index one 1 MiB range of the blob,
// in 700 bytes or so, into one vertex of numComp components, and h.mdl of that
// mesh: 200 sub-meshes of three components would hold 200 MiB of indices and
// expand to 600 MiB for drawing.
void WriteSharedRangeMesh(const GameCopy& game, int subMeshes, int numComp) {
  constexpr int kIndexBytes = 1 << 20;
  WriteFile(game / "res/models/mesh/wide.msh",
            "function data() local B = " + std::to_string(kIndexBytes) + " local s = {} for i = 1, " +
                std::to_string(subMeshes) +
                " do s[i] = { indices = { position = { offset = 0, count = B } }, "
                "materials = { 't.mtl' } } end return { vertexAttr = { position = { numComp = " +
                std::to_string(numComp) + ", offset = B, count = " + std::to_string(4 * numComp) +
                " } }, subMeshes = s, matConfigs = {} } end");
  WriteFile(game / "res/models/mesh/wide.msh.blob", std::string(kIndexBytes + 4 * numComp, '\0'));
  document_test::WriteOneMeshModel(game.Dir().Path(), "h.mdl", "wide.msh");
}

// A mesh of 2000 sub-meshes, each with its own three indices, and h.mdl listing it
// 1000 times: opening it would take two million texture references per map.
void WriteManyUsesOfManySubMeshes(const GameCopy& game) {
  WriteFile(game / "res/models/mesh/many.msh",
            "function data() local s = {} for i = 1, 2000 do s[i] = { indices = { position = { offset = i * 12, "
            "count = 12 } }, materials = { 't.mtl' } } end return { vertexAttr = { position = { numComp = 3, "
            "offset = 0, count = 12 } }, subMeshes = s, matConfigs = {} } end");
  WriteFile(game / "res/models/mesh/many.msh.blob", std::string(12 + 2000 * 12, '\0'));
  WriteFile(game / "res/models/model/h.mdl",
            "function data() local c = {} for i = 1, 1000 do c[i] = { type = 'MESH', id = 'many.msh' } end "
            "return { lods = { { children = c, matConfigs = {} } } } end");
}

// A mesh of one sub-mesh of 1000 triangles (all over one point) and h.mdl listing
// it 2001 times: a frame would draw two million triangles and a thousand more.
void WriteManyUsesOfManyTriangles(const GameCopy& game) {
  WriteFile(game / "res/models/mesh/tris.msh",
            "function data() return { vertexAttr = { position = { numComp = 3, offset = 0, count = 12 } }, "
            "subMeshes = { { indices = { position = { offset = 12, count = 12000 } }, materials = { 't.mtl' } } }, "
            "matConfigs = {} } end");
  WriteFile(game / "res/models/mesh/tris.msh.blob", std::string(12 + 12000, '\0'));
  WriteFile(game / "res/models/model/h.mdl",
            "function data() local c = {} for i = 1, 2001 do c[i] = { type = 'MESH', id = 'tris.msh' } end "
            "return { lods = { { children = c, matConfigs = {} } } } end");
}

// Models whose few small files expand far beyond themselves when walked or drawn,
// once per path, or read range by range: each is refused at once with the part
// where its bound was passed, and an ordinary model opens after it (in a child
// that an alarm ends, as the walks would hang). Groups nested to the bound, and a
// mesh that reads its blob as often as it may, still open.
TEST_F(HostileFilesTest, ModelsThatExpandFarBeyondTheirFilesAreRefused) {
  const std::string depth = std::to_string(NodeCounter::kMaxGroupDepth);
  // clang-format off
  const struct {
    const char* what;
    std::function<void()> write;
    std::vector<std::string> report;  // what the error stream says, nothing when h.mdl opens
  } cases[] = {
      {"20 groups listing the next twice", [&] { WriteSharedGroups(m_game, "two", 20, 2); },
       {"group two6.grp draws more than 20000 sub-meshes"}},
      {"6 groups listing the next ten times", [&] { WriteSharedGroups(m_game, "ten", 6, 10); },
       {"group ten2.grp draws more than 20000 sub-meshes"}},
      // A million nodes exactly, all but 1000 of them sub-meshes to draw.
      {"999 uses of a group of 1000 meshes", [&] { WriteSharedGroups(m_game, "mil", 1, 1000, 999); },
       {"the levels draw more than 20000 sub-meshes"}},
      // 201 nodes a use, one of them drawn.
      {"5001 uses of a chain of 200 single groups", [&] { WriteSharedGroups(m_game, "chain", 200, 1, 5001); },
       {"the levels expand to more than 1000000 nodes over their material configurations"}},
      {"a chain of single groups too deep", [&] { WriteSharedGroups(m_game, "deep", NodeCounter::kMaxGroupDepth + 1, 1); },
       {"groups nest more than " + depth + " deep (at group deep" + std::to_string(NodeCounter::kMaxGroupDepth + 1) +
        ".grp)"}},
      {"a chain of single groups at the depth bound",
       [&] { WriteSharedGroups(m_game, "deep", NodeCounter::kMaxGroupDepth, 1); }, {}},
      {"1000 uses of a mesh of 2000 sub-meshes", [&] { WriteManyUsesOfManySubMeshes(m_game); },
       {"the levels draw more than 20000 sub-meshes"}},
      {"2001 uses of a mesh of 1000 triangles", [&] { WriteManyUsesOfManyTriangles(m_game); },
       {"the levels draw more than 2000000 triangles"}},
      {"200 sub-meshes over one range", [&] { WriteSharedRangeMesh(m_game, 200, 3); },
       {"the mesh reads its blob more than 16 times over", "res/models/mesh/wide.msh"}},
      {"16 sub-meshes over one range, reading it 16 times", [&] { WriteSharedRangeMesh(m_game, 16, 3); }, {}},
      // 16 times 65 MiB, past the open's 1 GiB.
      {"16 sub-meshes over one range drawing 64 floats per index", [&] { WriteSharedRangeMesh(m_game, 16, 64); },
       {"not enough memory for the mesh", "res/models/mesh/wide.msh"}},
  };
  // clang-format on
  for (const auto& c : cases) {
    c.write();
    EXPECT_EXIT(test_support::ExitAfterCheck(60,
                                             [&] {
                                               Editor editor(document_test::Folders(), {});
                                               const document_test::Output output =
                                                   Capture([&] { editor.Open("h.mdl"); });
                                               const bool opened = editor.GetModelId() >= 0;
                                               bool reported = c.report.empty() == output.err.empty();
                                               for (const std::string& part : c.report)
                                                 reported = reported && Contains(output.err, part);
                                               editor.Close();
                                               Capture([&] { editor.Open("x.mdl"); });
                                               const bool asExpected =
                                                   opened == c.report.empty() && reported && editor.GetModelId() >= 0;
                                               if (!asExpected) std::cerr << output.out << output.err;
                                               return asExpected;
                                             }),
                testing::ExitedWithCode(0), "")
        << c.what;
  }
}

// What the file's data() returns in an interpreter with every library.
lua::Table ReadWithEveryLibrary(const std::string& fileName) {
  lua::State full;
  full.DoString("function _(s) return s end");
  full.DoFile(fileName);
  full.GetGlobal("data");
  full.Call(0, 1);
  return full.ToTable(-1);
}

TEST(SampleFiles, ReadAsWithEveryLibrary) {
  const GameCopy game;
  SaveAppConfig(AppConfig(), "settings.lua");
  std::vector<std::string> files = {"settings.lua"};
  for (fs::recursive_directory_iterator it("."), end; it != end; ++it) {
    const std::string path = it->path().lexically_relative(".").string();
    const std::string extension = it->path().extension().string();
    if (fs::is_regular_file(it->path()) && path.rfind("res/scripts/", 0) != 0 &&
        (extension == ".lua" || extension == ".mdl" || extension == ".msh" || extension == ".mtl" ||
         extension == ".ani" || extension == ".grp")) {
      files.push_back(path);
    }
  }
  ASSERT_GT(files.size(), 30u);
  const lua::Loader loader;
  for (const std::string& file : files) {
    const lua::Table expected = ReadWithEveryLibrary(file);
    EXPECT_EQ(lua::DeserializeFile(file.c_str()), expected) << file;
    EXPECT_EQ(loader.Deserialize(file, "loadModel", false), expected) << file;
  }
}

}  // namespace
