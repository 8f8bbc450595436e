// Model files from other people's mods that would make an open take memory or
// time without bound: a part linked to a file of the system that never ends, and
// tables that refer to one large value many times (Lua holds it once, a copy at
// every reference). Each open fails with its reason within the ceiling, and an
// ordinary model opens right after. A long animation, which is no such file, opens
// within memory proportional to its keys. Every case runs in a child process of
// its own, under an allocation ceiling and an alarm.

#include "data/editor.h"

#include "allocation_ceiling.h"
#include "document_fixture.h"
#include "lib/lua/error_handling.h"
#include "lib/lua/state.h"
#include "lib/model/animation.h"
#include "lib/model/io/serialization_util.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <cstdio>
#include <functional>
#include <iostream>
#include <string>

namespace {

using document_test::Capture;
using document_test::Contains;
using document_test::GameCopy;
using test_support::WriteFile;

// What the opens may take from operator new beyond what the process holds before.
constexpr std::size_t kCeiling = lua::kMemoryBudget + (std::size_t(256) << 20);
// What a part that is read no further than its size may take.
constexpr std::size_t kBoundedRead = std::size_t(16) << 20;
// What the copies of tables may take: the budget, and the allocator's rounding of
// large blocks.
constexpr std::size_t kCopies = lua::kMemoryBudget + (std::size_t(32) << 20);

// A level of the ordinary mesh t.msh with the extra Lua fields (", ..." or "").
std::string Lod(const std::string& extra = "") {
  return "{ children = { { type = 'MESH', id = 't.msh' } }, matConfigs = { { 0 } }" + extra + " }";
}

std::string ModelText(const std::string& lods, const std::string& rest = "") {
  return "function data() return { lods = { " + lods + " }" + rest + " } end";
}

struct HostileOpen {
  const char* what;
  // Writes the model h.mdl and what it refers to into the game copy.
  std::function<void(const GameCopy&)> write;
  const char* report;  // what the report of the failed open holds
  std::size_t atMost;  // bytes
};

// What the open of h.mdl left: the document, what it wrote and the most bytes it
// held at once.
struct Opened {
  const Editor& editor;
  const document_test::Output& output;
  std::size_t peak;
};

// A game copy with the ordinary model x.mdl (mesh t.msh, material t.mtl).
class OpenLimitsTest : public testing::Test {
 protected:
  OpenLimitsTest() { document_test::WriteSmallModel(m_game); }

  // Opens h.mdl and then x.mdl in a child under the ceiling; the child exits 0
  // when held(the open of h.mdl) and x.mdl opened.
  void ExpectInChild(const char* what, const std::function<bool(const Opened&)>& held) {
    EXPECT_EXIT(test_support::ExitAfterCheck(120,
                                             [&] {
                                               test_support::AllocationCeiling ceiling(kCeiling);
                                               Editor editor(document_test::Folders(), {});
                                               const document_test::Output output =
                                                   Capture([&] { editor.Open("h.mdl"); });
                                               const Opened opened{editor, output, ceiling.Peak()};
                                               const bool first = held(opened);
                                               if (editor.GetModelId() >= 0) editor.Close();
                                               Capture([&] { editor.Open("x.mdl"); });
                                               const bool next = editor.GetModelId() >= 0;
                                               std::fprintf(stderr, "%s: %zu bytes at most\n", what, opened.peak);
                                               if (!first || !next) {
                                                 std::cerr << what << ": held " << first << ", next opened " << next
                                                           << "\n"
                                                           << output.out << output.err;
                                               }
                                               return first && next;
                                             }),
                testing::ExitedWithCode(0), "")
        << what;
  }

  // Writes the case's files; the open of h.mdl must fail with the report within
  // the bytes.
  void ExpectFailsWithin(const HostileOpen& open) {
    boost::filesystem::remove(m_game / "res/models/model/h.mdl");  // a link itself, not what it names
    open.write(m_game);
    ExpectInChild(open.what, [&](const Opened& opened) {
      return opened.editor.GetModelId() < 0 && document_test::IsEmpty(opened.editor.GetModelData()) &&
             Contains(opened.output.out + opened.output.err, open.report) && opened.peak <= open.atMost;
    });
  }

  GameCopy m_game{{"res/scripts"}};
};

// Links the part (below the game folder) to a file that reports no size and
// yields some hundreds of gigabytes.
void LinkToPagemap(const GameCopy& game, const std::string& part) {
  const boost::filesystem::path link(game / part);
  boost::filesystem::create_directories(link.parent_path());
  boost::filesystem::create_symlink("/proc/self/pagemap", link);
}

TEST_F(OpenLimitsTest, APartLinkedToAFileThatNeverEndsIsReadNoFurtherThanItsSize) {
  const HostileOpen opens[] = {
      {"model", [](const GameCopy& game) { LinkToPagemap(game, "res/models/model/h.mdl"); },
       "cannot read res/models/model/h.mdl: the file grows while it is read", kBoundedRead},
      {"group",
       [](const GameCopy& game) {
         WriteFile(game / "res/models/model/h.mdl",
                   ModelText("{ children = { { type = 'GROUP', id = 'pm.grp' } }, matConfigs = { { 0 } } }"));
         LinkToPagemap(game, "res/models/group/pm.grp");
       },
       "cannot read res/models/group/pm.grp: the file grows while it is read", kBoundedRead},
      {"mesh",
       [](const GameCopy& game) {
         document_test::WriteOneMeshModel(game.Dir().Path(), "h.mdl", "pm.msh");
         LinkToPagemap(game, "res/models/mesh/pm.msh");
       },
       "cannot read res/models/mesh/pm.msh: the file grows while it is read", kBoundedRead},
      {"material",
       [](const GameCopy& game) {
         document_test::WriteTriangleMesh(game.Dir().Path(), "m.msh", "pm.mtl");
         document_test::WriteOneMeshModel(game.Dir().Path(), "h.mdl", "m.msh");
         LinkToPagemap(game, "res/models/material/pm.mtl");
       },
       "cannot read res/models/material/pm.mtl: the file grows while it is read", kBoundedRead},
      {"animation",
       [](const GameCopy& game) {
         WriteFile(game / "res/models/model/h.mdl",
                   ModelText(Lod(", animations = { drive = { type = 'FILE_REF', params = { id = 'pm.ani' } } }")));
         LinkToPagemap(game, "res/models/animation/pm.ani");
       },
       "cannot read res/models/animation/pm.ani: the file grows while it is read", kBoundedRead},
  };
  for (const HostileOpen& open : opens) ExpectFailsWithin(open);
}

// The copies count against the interpreter's budget of the open and fail as the
// interpreter does, naming the file whose table was copied: large strings, and
// many entries (an animation's keys, each a table of 16 numbers, all of them one
// table in Lua).
TEST_F(OpenLimitsTest, TablesThatReferToALargeValueManyTimesFailWithinTheBudget) {
  const HostileOpen opens[] = {
      {"a string of 4 MiB a thousand times",
       [](const GameCopy& game) {
         WriteFile(game / "res/models/model/h.mdl",
                   "local s = string.rep('x', 4 * 2^20) function data() local refs = {} "
                   "for i = 1, 1000 do refs[i] = s end "
                   "return { lods = { " +
                       Lod() + " }, metadata = { refs = refs } } end");
       },
       "error in file res/models/model/h.mdl: not enough memory", kCopies},
      {"an animation of 3 million keys that share one matrix",
       [](const GameCopy& game) {
         WriteFile(game / "res/models/model/h.mdl",
                   ModelText(Lod(", animations = { drive = { type = 'FILE_REF', params = { id = 'keys.ani' } } }")));
         WriteFile(game / "res/models/animation/keys.ani",
                   "function data() local times, transfs = {}, {} "
                   "local m = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 } "
                   "for i = 1, 3e6 do times[i] = i transfs[i] = m end "
                   "return { times = times, transfs = transfs } end");
       },
       "error in file res/models/animation/keys.ani: not enough memory", kCopies},
  };
  for (const HostileOpen& open : opens) ExpectFailsWithin(open);
}

// 400,000 keys, each a time and a matrix of its own: the copy holds the numbers of
// a key, not a table entry for each of them.
TEST_F(OpenLimitsTest, AnAnimationOfManyKeysOpensInMemoryProportionalToThem) {
  constexpr std::size_t kKeys = 400000;
  constexpr std::size_t kBytesAKey = 1000;
  WriteFile(m_game / "res/models/model/h.mdl",
            ModelText(Lod(", animations = { drive = { type = 'FILE_REF', params = { id = 'keys.ani' } } }")));
  WriteFile(m_game / "res/models/animation/keys.ani",
            "function data() local times, transfs = {}, {} for i = 1, " + std::to_string(kKeys) +
                " do times[i] = i * 40 transfs[i] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, i / 4, 0, 0, 1 } end "
                "return { times = times, transfs = transfs } end");
  ExpectInChild("an animation of 400,000 keys", [&](const Opened& opened) {
    const ModelData& data = opened.editor.GetModelData();
    const int id = data.animations.FindId("keys.ani");
    return opened.editor.GetModelId() >= 0 && id >= 0 && data.animations.Get(id)->transfs.size() == kKeys &&
           data.animations.Get(id)->transfs.back().m[12] == kKeys / 4.0f && opened.peak <= kKeys * kBytesAKey;
  });
}

// Mesh files whose blobs are links to one file of 3 MiB: each mesh holds all of
// it, and 300 of them would hold 900 MiB (and expand further for drawing). The
// meshes of one open read at most kMaxOperationBlobBytes together.
TEST_F(OpenLimitsTest, MeshesWhoseBlobsAreLinksToOneFileHoldNoMoreThanTheBlobDataOfOneOpen) {
  constexpr int kBlobBytes = 3 << 20;
  const HostileOpen open = {
      "300 meshes over one blob",
      [](const GameCopy& game) {
        WriteFile(game / "res/models/mesh/shared.blob", std::string(kBlobBytes, '\0'));
        const std::string floats = std::to_string(kBlobBytes - 12);
        for (int i = 0; i < 300; ++i) {
          const std::string mesh = game / ("res/models/mesh/m" + std::to_string(i) + ".msh");
          WriteFile(mesh, "function data() return { vertexAttr = { position = { numComp = 3, offset = 0, count = " +
                              floats + " } }, subMeshes = { { indices = { position = { offset = " + floats +
                              ", count = 12 } }, materials = { 't.mtl' } } }, matConfigs = { { 0 } } } end");
          boost::filesystem::create_symlink("shared.blob", mesh + ".blob");
        }
        WriteFile(game / "res/models/model/h.mdl",
                  "function data() local c, m = {}, {} for i = 1, 300 do "
                  "c[i] = { type = 'MESH', id = 'm' .. (i - 1) .. '.msh' } m[i] = 0 end "
                  "return { lods = { { children = c, matConfigs = { m } } } } end");
      },
      "the meshes of the open read more than 512 MiB of blob data (this one 3145716 bytes so far)",
      serialization_util::kMaxOperationBlobBytes + (std::size_t(64) << 20)};
  ExpectFailsWithin(open);
}

// Person models whose metadata refers to a string of 4 MiB forty times: each
// copy takes 160 MiB, so one fits the budget, and the copies of all the loads of
// one operation stay within it. The load that finds the budget exhausted raises,
// naming its file, so that the operation ends there; the next one starts afresh.
TEST_F(OpenLimitsTest, LoadsOfOneOperationShareItsMemoryAndTheOneThatExhaustsItEndsIt) {
  for (int i = 1; i <= 10; ++i) {
    WriteFile(m_game / ("res/models/model/p" + std::to_string(i) + ".mdl"),
              "local s = string.rep('x', 4 * 2^20) function data() local refs = {} "
              "for i = 1, 40 do refs[i] = s end return { lods = { " +
                  Lod() + " }, metadata = { refs = refs } } end");
  }
  EXPECT_EXIT(test_support::ExitAfterCheck(
                  120,
                  [&] {
                    test_support::AllocationCeiling ceiling(kCeiling);
                    Editor editor(document_test::Folders(), {});
                    int loaded = 0;
                    std::string failure;
                    const document_test::Output output = Capture([&] {
                      const lua::OperationBudget operation;
                      try {
                        for (int i = 1; i <= 10; ++i, ++loaded) editor.Load("p" + std::to_string(i) + ".mdl");
                      } catch (const lua::LuaException& e) {
                        const std::string* file = boost::get_error_info<error_infos::io::FileName>(e);
                        failure = file != nullptr ? *file : "no file";
                      }
                    });
                    const std::size_t peak = ceiling.Peak();
                    editor.Close();
                    Capture([&] { editor.Open("x.mdl"); });
                    std::fprintf(stderr, "%d loads of 160 MiB each, then %s failed; %zu bytes at most\n", loaded,
                                 failure.c_str(), peak);
                    // Besides the copies counted, a load holds its model's own copy of the metadata for a moment.
                    const bool held =
                        loaded == 6 &&
                        Contains(output.out, "error in file res/models/model/p7.mdl: not enough memory") &&
                        failure == "p7.mdl" && peak <= kCopies + (std::size_t(160) << 20) && editor.GetModelId() >= 0;
                    if (!held) std::cerr << output.out << output.err;
                    return held;
                  }),
              testing::ExitedWithCode(0), "");
}

}  // namespace
