/*
 * Checks how texture names become file paths, with a temporary directory as the working directory
 * so that relative paths such as res/textures/ lead into it. The test files hold a single letter,
 * since the functions look for files by name and do not read them. Names are followed from the
 * description, through mods and fallbacks, to the suffixed names of faces, layers and mipmap
 * levels.
 */
#include "lib/renderer/tex_names.h"

#include "lib/util/filesystem.h"
#include "lib/util/modrep.h"
#include "texture_fixture.h"

#include <gtest/gtest.h>

namespace {

using texture_test::CaptureOutput;

class TexNamesTest : public testing::Test {
 protected:
  // The configuration is global and the tests change debugMode, so it is saved here and put back
  // afterwards.
  void SetUp() override { m_config = GetAppConfig(); }
  void TearDown() override { GetAppConfig() = m_config; }

  // The order counts: m_workingDir is built from the path of m_dir and is destroyed before it.
  test_support::TempDir m_dir;
  test_support::ScopedWorkingDir m_workingDir{m_dir.Path()};
  AppConfig m_config;
};

TEST_F(TexNamesTest, FallbackForEveryUnusableNameWithItsLineInDebugMode) {
  test_support::WriteFile(m_dir / "res/textures/a.tga", "x");
  test_support::WriteFile(m_dir / "res/textures/b.TGA", "x");
  test_support::WriteFile(m_dir / "res/textures/noext", "x");
  test_support::WriteFile(m_dir / "outside/c.hdr", "x");
  const std::string folder = "res/textures/";
  const std::string fallback = "res/textures/default_normal_map.tga";
  struct Case {
    const char* name;
    std::string expected;
    const char* line;  // printed with debugMode
  };
  // A leading slash replaces the texture folder by the root. noext and b.TGA do exist, so they are
  // refused for their names: the extension is needed and its case matters.
  const Case cases[] = {
      {"a.tga", "res/textures/a.tga", ""},
      {"/outside/c.hdr", "outside/c.hdr", ""},
      {"", fallback, "texture load error: file name empty\n"},
      {"noext", fallback, "texture load error: file name without extension: res/textures/noext\n"},
      {"b.TGA", fallback, "texture load error: file with unknown extension: res/textures/b.TGA\n"},
      {"a.png", fallback, "texture load error: file with unknown extension: res/textures/a.png\n"},
      {"missing.tga", fallback, "texture load error: file not found: res/textures/missing.tga\n"},
      {"/outside/missing.tga", fallback, "texture load error: file not found: outside/missing.tga\n"},
  };
  for (const Case& c : cases) {
    GetAppConfig().debugMode = false;
    // Without debugMode the resulting path is the same, but nothing is printed.
    EXPECT_EQ(CaptureOutput([&] { EXPECT_EQ(tex_load::ResolveTexture(nullptr, folder, c.name), c.expected); }), "")
        << c.name;
    GetAppConfig().debugMode = true;
    EXPECT_EQ(CaptureOutput([&] { tex_load::ResolveTexture(nullptr, folder, c.name); }), c.line) << c.name;
  }
}

TEST_F(TexNamesTest, ResolvesThroughTheModsOfAFileSystem) {
  test_support::WriteFile(m_dir / "mods/m_1/res/textures/a.tga", "x");
  test_support::WriteFile(m_dir / "res/textures/b.tga", "x");
  ModRep modRep("userdata/staging_area/");
  FileSystem fs(&modRep, {{"m", 1}}, {}, {});
  // The file in version 1 of mod m is found under mods/m_1; b.tga is in no mod and comes from the
  // base folder.
  EXPECT_EQ(tex_load::ResolveName(&fs, "a.tga", false), "mods/m_1/res/textures/a.tga");
  EXPECT_EQ(tex_load::ResolveName(&fs, "b.tga", false), "res/textures/b.tga");
  EXPECT_EQ(tex_load::ResolveName(&fs, "c.tga", false), "");
  // This call returns the path although the file does not exist, where the one above gives an
  // empty string.
  EXPECT_EQ(tex_load::ResolveName(nullptr, "c.tga", true), "res/textures/c.tga");
}

TEST_F(TexNamesTest, NumberedAndLevelFilesStopAtTheFirstGap) {
  for (const char* name : {"l_0.tga", "l_1.tga", "l_3.tga", "l_mm_1.tga", "l_mm_2.tga", "l_mm_4.tga"}) {
    test_support::WriteFile(m_dir / name, "x");
  }
  // Numbered files start at 0 and level files at 1. l_3 and l_mm_4 come after a gap and do not
  // count.
  EXPECT_EQ(tex_load::ListNumberedFiles("l", ".tga"), (std::vector<std::string>{"l_0.tga", "l_1.tga"}));
  EXPECT_TRUE(tex_load::ListNumberedFiles("none", ".tga").empty());
  EXPECT_EQ(tex_load::CountMipmapFiles("l", ".tga"), 2);
  EXPECT_EQ(tex_load::CountMipmapFiles("l", ".hdr"), 0);
}

TEST_F(TexNamesTest, SuffixGoesBeforeTheExtensionOfTheResolvedName) {
  std::string resolved, base, ext;
  // The split is at the last dot, so .v2 stays in the base. The file does not exist, and the call
  // still succeeds; only a missing extension makes it fail.
  ASSERT_TRUE(tex_load::ResolveWithSuffix(nullptr, "env/sky.v2.hdr", "_1", &resolved, &base, &ext));
  EXPECT_EQ(resolved, "res/textures/env/sky.v2_1.hdr");
  EXPECT_EQ(base, "res/textures/env/sky.v2");
  EXPECT_EQ(ext, ".hdr");
  EXPECT_FALSE(tex_load::ResolveWithSuffix(nullptr, "env/sky", "_1", &resolved, &base, &ext));
}

TEST(MipLevelCountTest, OnePlusTheHalvingsOfTheLargerSide) {
  EXPECT_EQ(tex_load::MipLevelCount(1, 1), 1);
  EXPECT_EQ(tex_load::MipLevelCount(256, 256), 9);
  // 5 halves to 2 and then to 1, rounding down, which makes three levels.
  EXPECT_EQ(tex_load::MipLevelCount(5, 3), 3);
  EXPECT_EQ(tex_load::MipLevelCount(1, 1024), 11);
}

}  // namespace
