/*
 * Runs the cleanup commands on small game folders written by each test and compares their printed
 * report, and the files on disk, with what is expected. The fixture makes a temporary folder the
 * working directory, since the commands take no path. Capture collects the output and passes on
 * any exception, so a test without EXPECT_THROW also shows that the command reports its errors
 * itself.
 */
#include "data/cleanup_util.h"

#include "document_fixture.h"
#include "lib/lua/loader.h"
#include "lib/model/io/serialization_util.h"
#include "lib/model/material.h"
#include "lib/util/io/fileio.h"
#include "lib/util/io/image_util.h"
#include "lib/util/io/rgbe.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <cstdio>
#include <memory>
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

// Model files of two meshes (children of the one level).
void WriteTwoMeshModel(const std::string& dir, const std::string& name, const std::string& a, const std::string& b) {
  // The single material configuration has two entries, one for each child mesh.
  WriteFile(dir + "res/models/model/" + name,
            "function data() return { lods = { { children = { { type = \"MESH\", id = \"" + a +
                "\" }, { type = \"MESH\", id = \"" + b + "\" } }, matConfigs = { { 0, 0 } } } } } end");
}

// A game folder with every resource folder the commands list.
class CleanupTest : public testing::Test {
 protected:
  // Only the scripts are copied, so the sample game's own models cannot show up in the reports.
  // m_dir is read from m_game, which must therefore stay declared first.
  CleanupTest() : m_game({"res/scripts"}), m_dir(m_game.Dir().Path()) {
    // The placeholder files make the folders exist; the expected reports do not list them.
    for (const char* folder : {"model", "group", "mesh", "animation", "material"}) {
      WriteFile(m_dir + "res/models/" + folder + "/.keep", "");
    }
    WriteFile(m_dir + "res/textures/.keep", "");
  }

  GameCopy m_game;
  std::string m_dir;
};

TEST_F(CleanupTest, ListsTheFilesNoModelUses) {
  // Reached through a.mdl and m.msh. Its first texture is written below and so stays unlisted; the
  // second never is, which gives the NOT FOUND line.
  WriteMaterial(m_dir, "m.mtl",
                "{ type = \"PHYSICAL\", params = { map_albedo = { fileName = \"models/used.tga\" },"
                " map_metal_gloss_ao = { fileName = \"models/missing.tga\" } } }");
  // Reached through b.mdl and e.msh; its cube map gives the WARNING line, although no sky.tga is
  // written.
  WriteMaterial(m_dir, "e.mtl",
                "{ type = \"REFLECTIVE\", params = { map_env = { type = \"CUBE_MAP\", fileName = \"sky.tga\" },"
                " map_color_reflect = \"player-logo-array\" } }");
  // No mesh uses this material, yet the report neither warns about its cube map nor lists it as
  // unused.
  WriteMaterial(m_dir, "street/s.mtl",
                "{ type = \"REFLECTIVE\", params = { map_env = { type = \"CUBE_MAP\", fileName = \"c.tga\" } } }");
  WriteMaterial(m_dir, "unused.mtl", "{ type = \"PHYSICAL\", params = { } }");
  WriteTriangleMesh(m_dir, "m.msh", "m.mtl");
  WriteTriangleMesh(m_dir, "e.msh", "e.mtl");
  // This mesh refers to unused.mtl, but no model refers to the mesh. Both are listed, because use
  // is counted from the models down, and the mesh's blob is listed with it.
  WriteTriangleMesh(m_dir, "u.msh", "unused.mtl");
  WriteOneMeshModel(m_dir, "a.mdl", "m.msh");
  WriteOneMeshModel(m_dir, "b.mdl", "e.msh");
  WriteFile(m_dir + "res/models/group/g.grp", "function data() return { } end");
  WriteFile(m_dir + "res/models/animation/z.ani", "function data() return { } end");
  // Of the four textures that no material names, only those in models/ and trees/ are expected;
  // the ones in ui/ and terrain/ are left out of the report.
  for (const char* texture : {"models/used.tga", "models/unused.tga", "trees/t.tga", "ui/x.tga", "terrain/x.tga"}) {
    WriteFile(m_dir + "res/textures/" + texture, "");
  }

  const std::string out = Capture([] { cleanup_util::DeleteUnreferencedFiles(); }).out;
  // The program-made texture is no file; "?player-logo-array" is neither missing nor listed.
  EXPECT_EQ(out,
            "loading models:\n"
            "  a.mdl\n"
            "  b.mdl\n"
            "NOT FOUND models/missing.tga\n"
            "*** WARNING *** e.mtl: sky.tga\n"
            "\n\n****************************************\n\n"
            "\nanimations:\n  z.ani\n"
            "\ngroups:\n  g.grp\n"
            "\nmaterials:\n  unused.mtl\n"
            "\nmeshes:\n  u.msh\n  u.msh.blob\n"
            "\ntextures:\n  models/unused.tga\n  trees/t.tga\n");
  EXPECT_TRUE(fs::exists(m_dir + "res/models/mesh/u.msh"));  // reported, not removed
}

TEST_F(CleanupTest, ALuaErrorEndsTheCommand) {
  // Adding to nil raises a Lua error when data() is called.
  WriteFile(m_dir + "res/models/model/a.mdl", "function data() return { lods = nil + 1 } end");
  const std::string out = Capture([] { cleanup_util::DeleteUnreferencedFiles(); }).out;
  const std::string report = "loading models:\n  a.mdl\n";
  // Only the start is compared, because the text of the Lua error follows. The model's name is
  // printed although loading it fails, and no list comes after the error.
  EXPECT_EQ(out.compare(0, report.size(), report), 0) << out;
  EXPECT_NE(out.find("\n*** ERROR ***\n\n"), std::string::npos);
  EXPECT_EQ(out.find("animations:"), std::string::npos);
}

CVec4f CoefficientsOf(const std::string& path) {
  // Parses the file from disk, so the check covers what was written and not what the command held
  // in memory. The path is relative to the fixture's working directory.
  const std::unique_ptr<Material> material(
      serialization_util::ReadMaterial(lua::Loader().Deserialize(path, "", false), "", ""));
  return material->GetProperty<prop::BasicProps>("props").coeffs;
}

void ExpectCoefficients(const std::string& path, const CVec4f& expected) {
  const CVec4f coeffs = CoefficientsOf(path);
  EXPECT_FLOAT_EQ(coeffs.x, expected.x) << path;
  EXPECT_FLOAT_EQ(coeffs.y, expected.y) << path;
  EXPECT_FLOAT_EQ(coeffs.z, expected.z) << path;
  EXPECT_FLOAT_EQ(coeffs.w, expected.w) << path;
}

// Every material of a tree is scaled and written, also one whose coefficients
// happen to end in 0 and 1 already; a second run scales again.
TEST_F(CleanupTest, AdjustsEveryTreeMaterialOnEachRun) {
  WriteMaterial(m_dir, "tree/leaf.mtl",
                "{ type = \"LEAF_CARD\", params = { props = { coeffs = { 1, 1, 0.25, 20 } } } }");
  WriteMaterial(m_dir, "tree/far.mtl", "{ type = \"BILLBOARD\", params = { props = { coeffs = { 0.5, 1, 0, 1 } } } }");
  // Must stay out of the run. With the two tree materials and the .keep file it makes up the four
  // files counted near the end.
  WriteMaterial(m_dir, "bush.mtl", "{ type = \"PHYSICAL\", params = { } }");
  WriteTriangleMesh(m_dir, "leaf.msh", "tree/leaf.mtl");
  WriteTriangleMesh(m_dir, "far.msh", "tree/far.mtl");
  WriteTriangleMesh(m_dir, "bush.msh", "bush.mtl");
  WriteTwoMeshModel(m_dir, "tree/pine.mdl", "leaf.msh", "far.msh");
  WriteOneMeshModel(m_dir, "bush.mdl", "bush.msh");  // not a tree: not loaded

  // The materials are replaced together: a failed rename leaves both as they were.
  const std::string leaf = ReadFile(m_dir + "res/models/material/tree/leaf.mtl");
  const std::string far = ReadFile(m_dir + "res/models/material/tree/far.mtl");
  {
    // The fault lasts for this block only, so the run further down can rename its files. Capture
    // rethrows after restoring the streams, which lets EXPECT_THROW see the exception.
    const test_support::RenameFault fault([](int call) { return call == 1; });
    EXPECT_THROW(Capture([] { cleanup_util::ModifyTreeMaterials(); }), io::IOException);
  }
  EXPECT_EQ(ReadFile(m_dir + "res/models/material/tree/leaf.mtl"), leaf);
  EXPECT_EQ(ReadFile(m_dir + "res/models/material/tree/far.mtl"), far);

  EXPECT_EQ(Capture([] { cleanup_util::ModifyTreeMaterials(); }).out,
            "loading models:\n"
            "  tree/pine.mdl\n"
            "saving materials:\n"
            "  res/models/material/tree/leaf.mtl\n"
            "  res/models/material/tree/far.mtl\n");
  // The first two coefficients are multiplied by 0.48 for LEAF_CARD and by 0.4 for BILLBOARD, so
  // 0.5 and 1 become 0.2 and 0.4. The last two are set to 0 and 1 whatever they were, here 0.25
  // and 20.
  ExpectCoefficients("res/models/material/tree/leaf.mtl", CVec4f(0.48f, 0.48f, 0.0f, 1.0f));
  ExpectCoefficients("res/models/material/tree/far.mtl", CVec4f(0.2f, 0.4f, 0.0f, 1.0f));
  // Nothing but the materials: no temporary file or journal stays.
  EXPECT_EQ(io::GetFileNamesFromDir(m_dir + "res/models/material/", true, "", false).size(), 4u);

  Capture([] { cleanup_util::ModifyTreeMaterials(); });
  // The second run starts from the written 0.48: 0.48 * 0.48 = 0.2304.
  ExpectCoefficients("res/models/material/tree/leaf.mtl", CVec4f(0.2304f, 0.2304f, 0.0f, 1.0f));
}

TEST_F(CleanupTest, WritesNoTreeMaterialWhenOneDoesNotFit) {
  // Each case breaks one condition: the first has the right folder but the wrong type, the second
  // the right type outside "tree/".
  const struct {
    const char* material;
    const char* type;
    const char* problem;
  } cases[] = {
      {"tree/bark.mtl", "PHYSICAL", "*** ERROR *** material tree/bark.mtl: not a tree material type"},
      {"leaf.mtl", "LEAF_CARD", "*** ERROR *** material leaf.mtl: not a material of the \"tree/\" folder"},
  };
  for (const auto& c : cases) {
    WriteMaterial(m_dir, "tree/leaf.mtl", "{ type = \"LEAF_CARD\", params = { } }");
    WriteMaterial(m_dir, c.material, std::string("{ type = \"") + c.type + "\", params = { } }");
    WriteTriangleMesh(m_dir, "leaf.msh", "tree/leaf.mtl");
    // Both cases share one game folder. Rewriting other.msh detaches the first case's bark.mtl, so
    // it cannot cause the error expected in the second.
    WriteTriangleMesh(m_dir, "other.msh", c.material);
    WriteTwoMeshModel(m_dir, "tree/oak.mdl", "leaf.msh", "other.msh");
    // This material would fit by itself; finding it unchanged shows that one bad material stops
    // the writing of the good one too.
    const std::string leaf = ReadFile(m_dir + "res/models/material/tree/leaf.mtl");

    const std::string out = Capture([] { cleanup_util::ModifyTreeMaterials(); }).out;
    EXPECT_NE(out.find(c.problem), std::string::npos) << out;
    EXPECT_EQ(out.find("saving materials:"), std::string::npos);
    EXPECT_EQ(ReadFile(m_dir + "res/models/material/tree/leaf.mtl"), leaf);
  }
}

void WriteTga(const std::string& path, int width, int height) {
  io::CreateParentDirectories(path);
  // The cast comes first so that the whole product is computed in size_t; three bytes per pixel
  // match the channel count passed below.
  const std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3, 0x80);
  io::WriteTgaFile(path.c_str(), width, height, 3, pixels.data());
}

void WriteHdr(const std::string& path, int width, int height) {
  io::CreateParentDirectories(path);
  std::FILE* file = io::FOpen(path.c_str(), "wb");
  // ASSERT_NE leaves only this helper, not the test that called it, and it needs a function
  // returning void.
  ASSERT_NE(file, nullptr);
  const std::vector<float> pixels(static_cast<std::size_t>(width) * height * 3, 0.5f);
  EXPECT_EQ(RGBE_PutHeader(file, width, height, nullptr), 0);
  // The count is in pixels, not floats: 4 x 6 passes 24 for a buffer of 72 floats.
  EXPECT_EQ(RGBE_PutRawPixels(file, pixels.data(), width * height), 0);
  std::fclose(file);
}

TEST_F(CleanupTest, ReportsTextureSizesThatAreNoMultipleOfFour) {
  const std::string textures = m_dir + "res/textures/";
  // One side that is off is enough: here the width 6, in h.hdr the height 6. The 8 x 8 file
  // passes.
  WriteTga(textures + "t.tga", 6, 4);
  WriteTga(textures + "square.tga", 8, 8);
  // Neither side is a multiple of 4, yet no line is expected for this file in ui/.
  WriteTga(textures + "ui/button.tga", 6, 6);
  WriteHdr(textures + "env/h.hdr", 4, 6);
  // Four bytes are enough, as the report complains about the extension and gives no size. The
  // expected lines are in path order, not in the order of writing.
  WriteFile(textures + "a.dds", "DDS ");
  EXPECT_EQ(Capture([] { cleanup_util::CheckTextureSizes(); }).out,
            "a.dds: unknown extension!\n"
            "env/h.hdr: 4x6\n"
            "t.tga: 6x4\n");
}

}  // namespace
