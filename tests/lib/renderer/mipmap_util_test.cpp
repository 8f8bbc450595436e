/*
 * Checks the CPU halving of RGBA images and the upload of the halved levels to a GL texture. The
 * pyramid tests need no GL: they look at level sizes, then at the rounding and alpha scaling of
 * one halving, then at the assertions that stop bad input. The chain tests upload a level 0 by
 * hand, let the chain be built from it, and read the levels back.
 */
#include "lib/renderer/mipmap_util.h"

#include "texture_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace {

std::vector<unsigned char> Pixels(int count, std::vector<unsigned char> rgba) {
  std::vector<unsigned char> out;
  for (int i = 0; i < count; ++i) out.insert(out.end(), rgba.begin(), rgba.end());
  return out;
}

// Also checks that each level holds four bytes per pixel, so a test that compares only sizes still
// catches a buffer that does not match them.
std::vector<std::pair<int, int>> Sizes(const std::vector<mipmap_util::Img>& levels) {
  std::vector<std::pair<int, int>> sizes;
  for (const mipmap_util::Img& level : levels) {
    EXPECT_EQ(level.pixels.size(), static_cast<std::size_t>(level.width) * level.height * 4);
    sizes.emplace_back(level.width, level.height);
  }
  return sizes;
}

TEST(MipmapPyramidTest, HalvesDownToOnePixelDroppingOddEdges) {
  using Levels = std::vector<std::pair<int, int>>;
  // The base image is not among the results. A side is halved rounding down but stays at least 1:
  // 5 by 3 gives 2 by 1, then 1 by 1.
  EXPECT_EQ(Sizes(mipmap_util::MakeMipmapPyramid(4, 4, Pixels(16, {1, 2, 3, 4}))), (Levels{{2, 2}, {1, 1}}));
  EXPECT_EQ(Sizes(mipmap_util::MakeMipmapPyramid(5, 3, Pixels(15, {1, 2, 3, 4}))), (Levels{{2, 1}, {1, 1}}));
  EXPECT_EQ(Sizes(mipmap_util::MakeMipmapPyramid(1, 8, Pixels(8, {1, 2, 3, 4}))), (Levels{{1, 4}, {1, 2}, {1, 1}}));
  EXPECT_TRUE(mipmap_util::MakeMipmapPyramid(1, 1, Pixels(1, {1, 2, 3, 4})).empty());
}

TEST(MipmapPyramidTest, AveragesRoundToNearestAndScaleAlpha) {
  // 1, 2, 2, 2: 7 * 0.25 + 0.5 = 2.25, floored to 2.
  const std::vector<unsigned char> square = {1, 0, 0, 200, 2, 0, 0, 200, 2, 0, 0, 200, 2, 0, 0, 200};
  EXPECT_EQ(mipmap_util::ScaleDown(square, 2, 2, 1.0f), (std::vector<unsigned char>{2, 0, 0, 200}));
  EXPECT_EQ(mipmap_util::ScaleDown(square, 2, 2, 1.5f)[3], 255);  // 300, limited
  EXPECT_EQ(mipmap_util::ScaleDown(square, 2, 2, 0.5f)[3], 100);
  // A row and a column average two pixels each.
  const std::vector<unsigned char> pair = {10, 20, 30, 100, 11, 21, 31, 100};
  // Halves round up: 10 and 11 average 10.5, plus 0.5 is 11. Alpha is 100 * 0.5 = 50.
  EXPECT_EQ(mipmap_util::ScaleDown(pair, 2, 1, 0.5f), (std::vector<unsigned char>{11, 21, 31, 50}));
  EXPECT_EQ(mipmap_util::ScaleDown(pair, 1, 2, 1.0f), (std::vector<unsigned char>{11, 21, 31, 100}));
}

TEST(MipmapPyramidDeathTest, OnePixelCannotBeHalved) {
  // Assertion lines go to standard output: the child sends it to the error stream.
  EXPECT_DEATH((dup2(2, 1), mipmap_util::ScaleDown(Pixels(1, {0, 0, 0, 0}), 1, 1, 1.0f)),
               "Assertion `width > 1 \\|\\| height > 1' failed");
  // Three pixels are 12 bytes, where 2 by 2 needs 16.
  EXPECT_DEATH((dup2(2, 1), mipmap_util::ScaleDown(Pixels(3, {0, 0, 0, 0}), 2, 2, 1.0f)), "src.size\\(\\)");
}

using MipmapChainTest = texture_test::TextureTest;

// Level 0 is kept, every further level is a halving whose alpha is scaled again.
TEST_F(MipmapChainTest, RebuildsTheLevelsFromLevelZeroWithScaledAlpha) {
  Texture texture;
  texture.target = GL_TEXTURE_2D;
  glGenTextures(1, &texture.id);
  glBindTexture(GL_TEXTURE_2D, texture.id);
  const std::vector<unsigned char> level0 = Pixels(16, {40, 80, 120, 100});
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, level0.data());
  mipmap_util::UploadMipmapChain(texture.id, 4, 4, 2.0f);
  EXPECT_EQ(ReadLevel(texture, 0), level0);
  EXPECT_EQ(ReadLevel(texture, 1), Pixels(4, {40, 80, 120, 200}));
  // The scale compounds from level to level: alpha 100 becomes 200, then 400, limited to 255. The
  // colour is uniform, so averaging leaves it unchanged.
  EXPECT_EQ(ReadLevel(texture, 2), Pixels(1, {40, 80, 120, 255}));
  glDeleteTextures(1, &texture.id);
}

TEST_F(MipmapChainTest, OnePixelUploadsNoLevel) {
  Texture texture;
  texture.target = GL_TEXTURE_2D;
  glGenTextures(1, &texture.id);
  glBindTexture(GL_TEXTURE_2D, texture.id);
  const unsigned char texel[4] = {1, 2, 3, 4};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
  mipmap_util::UploadMipmapChain(texture.id, 1, 1, 2.0f);
  // GL reports width 0 for a level that has no image.
  EXPECT_EQ(LevelParameter(texture, 1, GL_TEXTURE_WIDTH), 0);
  glDeleteTextures(1, &texture.id);
}

}  // namespace
