// The file watcher's core: the files of the open model and the change tracker
// over their last-write times.

#include "ui/filechangetracker.h"

#include "../data/document_fixture.h"
#include "data/editor.h"
#include "lib/model/modelinstance.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using document_test::Capture;
using document_test::GameCopy;
using document_test::WriteMaterial;
using document_test::WriteTriangleMesh;
using test_support::WriteFile;

std::string Albedo(const std::string& texture) {
  return "{ type = \"PHYSICAL\", params = { map_albedo = { fileName = \"" + texture + "\" } } }";
}

class FileWatchTest : public testing::Test {
 protected:
  FileWatchTest() : m_game({"res/scripts"}) {}

  // Made on first use, so that it sees the mods a test has written.
  Editor& TheEditor() {
    if (!m_editor) m_editor = std::make_unique<Editor>(document_test::Folders(), Editor::ImportPlugins());
    return *m_editor;
  }

  std::string Dir() const { return m_game.Dir().Path(); }

  // A file of the copy with the given time (seconds since 1970).
  void Touch(const std::string& relative, std::time_t time, const std::string& bytes = "x") {
    if (!fs::exists(m_game / relative)) WriteFile(m_game / relative, bytes);
    fs::last_write_time(m_game / relative, time);
  }

  std::vector<std::string> FilesOf(const std::string& model) {
    TheEditor().Open(model);
    EXPECT_GE(TheEditor().GetModelId(), 0);
    ModelInstance instance;
    instance.modelId = TheEditor().GetModelId();
    return GetCurrentFileNames2(&TheEditor(), instance);
  }

  GameCopy m_game;
  std::unique_ptr<Editor> m_editor;
};

// Level 0 holds mesh a.msh and group g.grp (meshes b.msh and c.msh, and an
// animation from w.ani); level 1 holds bones.grp (mesh d.msh) skinned with
// s.msh. c.msh shares a.mtl with a.msh; d.mtl has a program-made texture.
TEST_F(FileWatchTest, ListsEveryFileOfTheModelOnceAndSorted) {
  const std::string dir = Dir();
  WriteMaterial(dir, "a.mtl", Albedo("vehicle/a.tga"));
  WriteMaterial(dir, "b.mtl", Albedo("/outside/b.tga"));
  WriteMaterial(dir, "d.mtl", "{ type = \"PHYSICAL\", params = { map_albedo = \"player-logo\" } }");
  WriteTriangleMesh(dir, "a.msh", "a.mtl");
  WriteTriangleMesh(dir, "b.msh", "b.mtl");
  WriteTriangleMesh(dir, "c.msh", "a.mtl");
  WriteTriangleMesh(dir, "d.msh", "d.mtl");
  WriteTriangleMesh(dir, "s.msh", "s.mtl");
  WriteMaterial(dir, "s.mtl", Albedo("vehicle/s.tga"));
  WriteFile(
      dir + "res/models/group/bones.grp",
      "function data() return { children = { { type = \"MESH\", id = \"d.msh\" } }, matConfigs = { { 0 } } } end");
  WriteFile(
      dir + "res/models/animation/w.ani",
      "function data() return { times = { 0, 1000 }, transfs = { { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 },"
      " { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 } } } end");
  WriteFile(
      dir + "res/models/group/g.grp",
      "function data() return { children = { { type = \"MESH\", id = \"b.msh\" }, { type = \"MESH\", id = \"c.msh\" } },"
      " matConfigs = { { 0, 0 } }, animations = { wave = { type = \"FILE_REF\", params = { id = \"w.ani\" } } } } end");
  WriteFile(dir + "res/models/model/x.mdl",
            "function data() return { lods = {"
            " { children = { { type = \"MESH\", id = \"a.msh\" }, { type = \"GROUP\", id = \"g.grp\" } },"
            " matConfigs = { { 0, 0 } }, visibleTo = 200 },"
            " { children = { { type = \"GROUP\", id = \"bones.grp\", skinId = \"s.msh\" } }, matConfigs = { { 0 } },"
            " visibleTo = 100 } } } end");
  EXPECT_EQ(FilesOf("x.mdl"), (std::vector<std::string>{
                                  "outside/b.tga",
                                  "res/models/animation/w.ani",
                                  "res/models/group/bones.grp",
                                  "res/models/group/g.grp",
                                  "res/models/material/a.mtl",
                                  "res/models/material/b.mtl",
                                  "res/models/material/d.mtl",
                                  "res/models/material/s.mtl",
                                  "res/models/mesh/a.msh",
                                  "res/models/mesh/b.msh",
                                  "res/models/mesh/c.msh",
                                  "res/models/mesh/d.msh",
                                  "res/models/mesh/s.msh",
                                  "res/models/model/x.mdl",
                                  "res/textures/vehicle/a.tga",
                                  "res/textures/vehicle/s.tga",
                              }));
}

// A model that a mod keeps under its "_prefix/" folder is listed with the mod's
// marker, and the tracker watches the files there, or the game's where the mod
// has none (its texture).
TEST_F(FileWatchTest, WatchesTheFilesOfAModelInAModsPrefixFolder) {
  const std::string mod = Dir() + "mods/pm_1/";
  WriteFile(mod + "mod.lua", "function data() return {} end");
  WriteMaterial(mod + "_prefix/", "p.mtl", Albedo("p.tga"));
  WriteTriangleMesh(mod + "_prefix/", "p.msh", "p.mtl");
  document_test::WriteOneMeshModel(mod + "_prefix/", "p.mdl", "p.msh");
  Touch("res/textures/p.tga", 1000);
  TheEditor().SetMod({"pm_1", -1});
  const std::vector<std::string> names = FilesOf("!mods/pm_1/!p.mdl");
  EXPECT_EQ(names,
            (std::vector<std::string>{"!mods/pm_1/!res/models/material/p.mtl", "!mods/pm_1/!res/models/mesh/p.msh",
                                      "!mods/pm_1/!res/models/model/p.mdl", "!mods/pm_1/!res/textures/p.tga"}));

  FileChangeTracker tracker(&TheEditor().GetFileSystem(), names);
  fs::last_write_time(mod + "_prefix/res/models/mesh/p.msh", std::time(nullptr) + 2);
  EXPECT_EQ(Capture([&] { EXPECT_TRUE(tracker.CheckForChanges()); }).err, "");
  EXPECT_FALSE(tracker.CheckForChanges());
  // A marked name that the mod does not keep apart is the game's file.
  fs::last_write_time(m_game / "res/textures/p.tga", 2000);
  EXPECT_TRUE(tracker.CheckForChanges());
}

TEST_F(FileWatchTest, OnlyANewerWholeSecondCounts) {
  Touch("a.tga", 1000);
  FileChangeTracker tracker(&TheEditor().GetFileSystem(), {"a.tga"});
  EXPECT_FALSE(tracker.CheckForChanges());
  struct Case {
    std::time_t time;
    bool changed;
  };
  // The same second again, an older file, then a newer one reported once.
  for (const Case& c : {Case{1000, false}, Case{900, false}, Case{1001, true}, Case{1001, false}}) {
    fs::last_write_time(m_game / "a.tga", c.time);
    EXPECT_EQ(tracker.CheckForChanges(), c.changed) << c.time;
  }
}

TEST_F(FileWatchTest, EveryFileIsReadAlsoAfterAFirstChange) {
  Touch("a.tga", 1000);
  Touch("b.tga", 1000);
  FileChangeTracker tracker(&TheEditor().GetFileSystem(), {"a.tga", "b.tga"});
  fs::last_write_time(m_game / "a.tga", 2000);
  fs::last_write_time(m_game / "b.tga", 2000);
  EXPECT_TRUE(tracker.CheckForChanges());
  EXPECT_FALSE(tracker.CheckForChanges());
}

TEST_F(FileWatchTest, ADeletedFileCountsOnceUntilItReturns) {
  Touch("a.tga", 1000);
  FileChangeTracker tracker(&TheEditor().GetFileSystem(), {"a.tga"});
  fs::remove(m_game / "a.tga");
  const document_test::Output first = Capture([&] { EXPECT_TRUE(tracker.CheckForChanges()); });
  EXPECT_EQ(first.err.rfind("filesystem error: ", 0), 0u) << first.err;
  EXPECT_TRUE(document_test::Contains(first.err, "a.tga")) << first.err;
  EXPECT_EQ(std::count(first.err.begin(), first.err.end(), '\n'), 1);
  EXPECT_EQ(Capture([&] { EXPECT_FALSE(tracker.CheckForChanges()); }).err, "");
  // Back with an older time than before: its first good read is a change.
  Touch("a.tga", 500);
  EXPECT_TRUE(tracker.CheckForChanges());
  EXPECT_FALSE(tracker.CheckForChanges());
}

// A name that cannot resolve (a texture "!!x.tga" of a mod's material) is watched
// like a missing file instead of failing the watcher.
TEST_F(FileWatchTest, AFileMissingAtTheStartIsReportedOnceAndCountsWhenItAppears) {
  std::unique_ptr<FileChangeTracker> tracker;
  const std::string err =
      Capture([&] {
        tracker = std::make_unique<FileChangeTracker>(&TheEditor().GetFileSystem(),
                                                      std::vector<std::string>{"a.tga", "!!res/textures/x.tga"});
      }).err;
  EXPECT_EQ(err.rfind("filesystem error: ", 0), 0u) << err;
  EXPECT_TRUE(document_test::Contains(err, "filesystem error: !!res/textures/x.tga: Malformed prefixed resource name"))
      << err;
  EXPECT_EQ(Capture([&] { EXPECT_FALSE(tracker->CheckForChanges()); }).err, "");
  Touch("a.tga", 1000);
  EXPECT_TRUE(tracker->CheckForChanges());
}

TEST_F(FileWatchTest, AModsCopyIsWatchedInPlaceOfTheGames) {
  WriteFile(Dir() + "mods/chosen_1/mod.lua", "function data() return {} end");
  Touch("res/textures/a.tga", 1000);
  Touch("mods/chosen_1/res/textures/a.tga", 1000);
  TheEditor().SetMod({"chosen", 1});
  FileChangeTracker tracker(&TheEditor().GetFileSystem(), {"res/textures/a.tga"});
  fs::last_write_time(m_game / "res/textures/a.tga", 2000);
  EXPECT_FALSE(tracker.CheckForChanges());
  fs::last_write_time(m_game / "mods/chosen_1/res/textures/a.tga", 2000);
  EXPECT_TRUE(tracker.CheckForChanges());
}

}  // namespace
