// Copying the textures that a model names outside the texture folder into the
// model's own folder before a save.

#include "data/editor.h"

#include "document_fixture.h"
#include "lib/core/exception.h"
#include "lib/model/material.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using document_test::Capture;
using document_test::GameCopy;
using document_test::WriteMaterial;
using document_test::WriteOneMeshModel;
using document_test::WriteTriangleMesh;
using test_support::ReadFile;
using test_support::WriteFile;

const char kModel[] = "vehicle/bus/xy.mdl";
const char kFolder[] = "res/textures/models/vehicle/bus/xy/";

std::string MaterialNaming(const std::string& texture) {
  return "{ type = \"PHYSICAL\", params = { map_albedo = { fileName = \"" + texture + "\" } } }";
}

// The model vehicle/bus/xy.mdl: the mesh of its first level (the one seen from
// farthest) uses a.mtl, that of its second level b.mtl; an extra model (c.mdl)
// uses c.mtl. The materials' albedo maps are named by the arguments.
class CopyTest : public testing::Test {
 protected:
  CopyTest() : m_game({"res/scripts"}), m_editor(document_test::Folders(), {}) {}

  void Open(const std::string& a, const std::string& b, const std::string& c = "c.tga") {
    const std::string dir = m_game.Dir().Path();
    WriteMaterial(dir, "a.mtl", MaterialNaming(a));
    WriteMaterial(dir, "b.mtl", MaterialNaming(b));
    WriteMaterial(dir, "c.mtl", MaterialNaming(c));
    WriteTriangleMesh(dir, "a.msh", "a.mtl");
    WriteTriangleMesh(dir, "b.msh", "b.mtl");
    WriteTriangleMesh(dir, "c.msh", "c.mtl");
    WriteFile(dir + "res/models/model/" + kModel,
              "function data() return { lods = {"
              " { children = { { type = \"MESH\", id = \"a.msh\" } }, matConfigs = { { 0 } }, visibleTo = 200 },"
              " { children = { { type = \"MESH\", id = \"b.msh\" } }, matConfigs = { { 0 } }, visibleTo = 100 } } }"
              " end");
    WriteOneMeshModel(dir, "c.mdl", "c.msh");
    m_editor.Open(kModel);
    ASSERT_EQ(m_editor.GetModelId(), 0);
    ASSERT_EQ(m_editor.Load("c.mdl"), 1);
  }

  std::string AlbedoOf(const std::string& material) {
    return m_editor.GetModelData().materials.Get(material)->GetProperty<prop::Map>("map_albedo").td.fileName;
  }

  GameCopy m_game;
  Editor m_editor;
};

TEST_F(CopyTest, TexturesInsideTheTextureFolderStayWhereTheyAre) {
  Open("vehicle/a.tga", "vehicle/b.tga");
  Editor::TextureCopies copies;
  EXPECT_EQ(Capture([&] { copies = m_editor.CopyTextures(); }).out, "");
  EXPECT_TRUE(copies.empty());
  EXPECT_FALSE(fs::exists(m_game / "res/textures"));
  EXPECT_EQ(AlbedoOf("a.mtl"), "vehicle/a.tga");
}

TEST_F(CopyTest, AnOutsideTextureIsCopiedOnceAndRenamedEverywhere) {
  WriteFile(m_game / "outside/paint.tga", "paint");
  WriteFile(m_game / (std::string(kFolder) + "paint.tga"), "an older copy");
  Open("/outside/paint.tga", "/outside/paint.tga", "/outside/paint.tga");
  Editor::TextureCopies copies;
  EXPECT_EQ(Capture([&] { copies = m_editor.CopyTextures(); }).out,
            "Copy texture...\n"
            "  from outside/paint.tga\n"
            "  to   res/textures/models/vehicle/bus/xy/paint.tga\n");
  EXPECT_EQ(ReadFile(m_game / (std::string(kFolder) + "paint.tga")), "paint");

  ASSERT_EQ(copies.size(), 1u);
  const auto& copy = copies.at("/outside/paint.tga");
  EXPECT_EQ(std::get<0>(copy).fileName, "/outside/paint.tga");
  EXPECT_EQ(std::get<1>(copy).fileName, "models/vehicle/bus/xy/paint.tga");
  EXPECT_EQ(std::get<1>(copy).magFilter, std::get<0>(copy).magFilter);
  EXPECT_EQ(std::get<2>(copy), 2);  // once per level; c.mtl is not the open model's
  for (const char* material : {"a.mtl", "b.mtl", "c.mtl"}) {
    EXPECT_EQ(AlbedoOf(material), "models/vehicle/bus/xy/paint.tga") << material;
  }
}

TEST_F(CopyTest, ADifferentFileOfTheSameNameGetsANumber) {
  const test_support::TempDir elsewhere;
  WriteFile(m_game / "one/paint.tga", "one");
  WriteFile(elsewhere / "paint.tga", "two");
  Open("/one/paint.tga", "/" + elsewhere.Path() + "paint.tga");  // an absolute path after the "/"
  Capture([&] { m_editor.CopyTextures(); });
  EXPECT_EQ(AlbedoOf("a.mtl"), "models/vehicle/bus/xy/paint.tga");
  EXPECT_EQ(AlbedoOf("b.mtl"), "models/vehicle/bus/xy/paint-2.tga");
  EXPECT_EQ(ReadFile(m_game / (std::string(kFolder) + "paint.tga")), "one");
  EXPECT_EQ(ReadFile(m_game / (std::string(kFolder) + "paint-2.tga")), "two");
}

TEST_F(CopyTest, ASourceThatIsItsOwnTargetIsNotCopied) {
  const std::string target = std::string(kFolder) + "paint.tga";
  WriteFile(m_game / target, "in place");
  WriteFile(m_game / "other/paint.tga", "other");
  // Met first: the other file; the one in place keeps the plain name all the same.
  Open("/other/paint.tga", "/" + target);
  Editor::TextureCopies copies;
  Capture([&] { copies = m_editor.CopyTextures(); });
  EXPECT_EQ(ReadFile(m_game / target), "in place");
  EXPECT_EQ(AlbedoOf("b.mtl"), "models/vehicle/bus/xy/paint.tga");
  EXPECT_EQ(AlbedoOf("a.mtl"), "models/vehicle/bus/xy/paint-2.tga");
  EXPECT_EQ(ReadFile(m_game / (std::string(kFolder) + "paint-2.tga")), "other");
}

TEST_F(CopyTest, ASourceThatCannotBeCopiedChangesNothing) {
  WriteFile(m_game / "outside/good.tga", "good");
  WriteFile(m_game / "outside/notes.txt", "not an image");
  fs::create_directories(m_game / "outside/folder.tga");
  for (const char* bad : {"/outside/missing.tga", "/outside/notes.txt", "/outside/folder.tga"}) {
    Open("/outside/good.tga", bad);
    testing::internal::CaptureStdout();
    try {
      m_editor.CopyTextures();
      ADD_FAILURE() << bad << " was copied";
    } catch (const io::IOException& e) {
      const auto* file = boost::get_error_info<error_infos::io::FileName>(e);
      ASSERT_NE(file, nullptr);
      EXPECT_EQ("/" + *file, bad);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("Copy texture"), std::string::npos) << bad;
    EXPECT_FALSE(fs::exists(m_game / "res/textures")) << bad;
    EXPECT_EQ(AlbedoOf("a.mtl"), "/outside/good.tga");
    EXPECT_EQ(AlbedoOf("b.mtl"), bad);
    m_editor.Close();
  }
}

// Every file below dir (links as they are, not followed) with its bytes, or
// "-> <target>" for a link.
std::map<std::string, std::string> EntriesBelow(const std::string& dir) {
  std::map<std::string, std::string> entries;
  for (fs::recursive_directory_iterator it(dir), end; it != end; ++it) {
    const fs::path& path = it->path();
    if (fs::is_symlink(fs::symlink_status(path))) {
      entries[path.string()] = "-> " + fs::read_symlink(path).string();
    } else if (fs::is_regular_file(path)) {
      entries[path.string()] = ReadFile(path.string());
    }
  }
  return entries;
}

// A link planted in the texture folder, at the target or on the way to it, leads
// no write outside the game folder: the link at the target is replaced by the
// copy, a folder link that leads outside refuses the copy by name.
TEST_F(CopyTest, LinksPlantedInTheTextureFolderLeadNoWriteOutside) {
  const test_support::TempDir outside;
  WriteFile(outside / "victim.tga", "keep");
  WriteFile(m_game / "mine/paint.tga", "paint");
  const std::string target = m_game / (std::string(kFolder) + "paint.tga");
  const struct {
    const char* what;
    std::string link;
    std::string to;
    std::string error;  // "" when the copy is made
  } cases[] = {
      {"a link at the target", target, outside / "victim.tga", ""},
      {"a link at the model's folder", m_game / "res/textures/models/vehicle/bus/xy", outside.Path(),
       "the folder res/textures/models/vehicle/bus/xy lies outside the texture folder"},
      {"a link above it", m_game / "res/textures/models", outside.Path(),
       "the folder res/textures/models lies outside the texture folder"},
  };
  for (const auto& c : cases) {
    fs::remove_all(m_game / "res/textures");
    fs::create_directories(fs::path(c.link).parent_path());
    fs::create_symlink(c.to, c.link);
    const auto outsideBefore = EntriesBelow(outside.Path());
    Open("/mine/paint.tga", "vehicle/b.tga");
    std::string error;
    try {
      Capture([&] { m_editor.CopyTextures(); });
    } catch (const io::IOException& e) {
      error = *boost::get_error_info<error_infos::ErrorMessage>(e);
      EXPECT_EQ(*boost::get_error_info<error_infos::io::FileName>(e), std::string(kFolder) + "paint.tga") << c.what;
    }
    EXPECT_EQ(error, c.error) << c.what;
    EXPECT_EQ(EntriesBelow(outside.Path()), outsideBefore) << c.what;
    if (c.error.empty()) {
      EXPECT_FALSE(fs::is_symlink(fs::symlink_status(target))) << c.what;
      EXPECT_EQ(ReadFile(target), "paint") << c.what;
    }
    m_editor.Close();
  }
}

// A copy that cannot be written in full (under a file-size limit, as on a full
// disk or another file system that fails), or whose source never ends (a link to
// a file of the system that reports no size), leaves no file at the target and no
// temporary, and says why, within an alarm (in a child, which takes the limit).
TEST_F(CopyTest, ACopyThatFailsLeavesNoFileAndSaysWhy) {
  WriteFile(m_game / "mine/paint.tga", std::string(4096, 'p'));
  fs::create_symlink("/proc/self/pagemap", m_game / "mine/endless.tga");
  const struct {
    const char* source;
    std::size_t fileSizeLimit;  // 0 for none
    std::string error;
  } cases[] = {
      {"/mine/paint.tga", 1024, "the file cannot be written: File too large"},
      {"/mine/endless.tga", 0, "mine/endless.tga: the file grows while it is read"},
  };
  for (const auto& c : cases) {
    Open(c.source, "vehicle/b.tga");
    EXPECT_EXIT(test_support::ExitAfterCheck(60,
                                             [&] {
                                               if (c.fileSizeLimit > 0) test_support::LimitFileSize(c.fileSizeLimit);
                                               std::string error;
                                               try {
                                                 Capture([&] { m_editor.CopyTextures(); });
                                               } catch (const io::IOException& e) {
                                                 error = *boost::get_error_info<error_infos::ErrorMessage>(e);
                                               }
                                               const auto left = EntriesBelow(m_game / "res/textures");
                                               for (const auto& entry : left)
                                                 std::cerr << "left: " << entry.first << "\n";
                                               std::cerr << "error: " << error << "\n";
                                               return error == c.error && left.empty();
                                             }),
                testing::ExitedWithCode(0), "")
        << c.source;
    m_editor.Close();
  }
}

}  // namespace
