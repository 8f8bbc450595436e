/*
 * Checks that the container parser turns DDS and KTX bytes into the right GL format, size and
 * level data, and refuses the rest with a message. Each input is built in memory: Levels makes the
 * payload, DdsBytes or KtxBytes puts a header before it, and Parse hands the result to the parser.
 * Levels marks each level with its own byte value, which lets the tests tell by a single byte
 * which level they were given. No GL call is made here, only GL constants are compared.
 */
#include "lib/renderer/tex_container.h"

#include "texture_files.h"

#include <gtest/gtest.h>

namespace {

using test_support::DdsBytes;
using test_support::DdsDx10;
using test_support::DdsFormat;
using test_support::DdsFourCC;
using test_support::DdsRgba;
using test_support::KtxBytes;

// The bytes are often a temporary that is gone after the calling statement, while the tests read
// Data afterwards, so they rely on the container not pointing into the string.
tex_container::Container Parse(const std::string& bytes, std::string* error) {
  return tex_container::LoadFromMemory(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), error);
}

// Levels of the right size for width by height in a format of blockBytes per
// 4 by 4 block (compressed) or per texel.
std::vector<std::string> Levels(int width, int height, int count, int bytes, bool compressed) {
  std::vector<std::string> levels;
  for (int i = 0; i < count; ++i) {
    // Without the clamp to 1 the shorter side would reach 0 first: 8 by 4 runs 8x4, 4x2, 2x1, 1x1,
    // though 4 >> 3 is 0.
    const int w = std::max(width >> i, 1), h = std::max(height >> i, 1);
    // Compressed sides round up to whole blocks, so a 1 by 1 level still takes a full block. At 16
    // bytes per block, 8 by 4 gives 32, 16, 16, 16.
    const int size = compressed ? ((w + 3) / 4) * ((h + 3) / 4) * bytes : w * h * bytes;
    // Level i is filled with the value i + 1, so level 0 holds 1 and no small level passes for
    // zeroed memory.
    levels.push_back(std::string(static_cast<std::size_t>(size), static_cast<char>(i + 1)));
  }
  return levels;
}

TEST(ContainerFormatTest, EveryListedDdsFormatReads) {
  struct Case {
    const char* what;
    DdsFormat format;
    GLenum internalFormat;
    int bytes;
    bool compressed;
    int channels;
  };
  const Case cases[] = {
      {"DXT1", DdsFourCC("DXT1"), GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 8, true, 4},
      {"DXT3", DdsFourCC("DXT3"), GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 16, true, 4},
      {"DXT5", DdsFourCC("DXT5"), GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 16, true, 4},
      {"ATI1", DdsFourCC("ATI1"), GL_COMPRESSED_RED_RGTC1, 8, true, 1},
      {"BC4U", DdsFourCC("BC4U"), GL_COMPRESSED_RED_RGTC1, 8, true, 1},
      {"ATI2", DdsFourCC("ATI2"), GL_COMPRESSED_RG_RGTC2, 16, true, 2},
      {"BC5U", DdsFourCC("BC5U"), GL_COMPRESSED_RG_RGTC2, 16, true, 2},
      {"BC1", DdsDx10(71), GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 8, true, 4},
      {"BC2", DdsDx10(74), GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 16, true, 4},
      {"BC3", DdsDx10(77), GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 16, true, 4},
      {"BC4", DdsDx10(80), GL_COMPRESSED_RED_RGTC1, 8, true, 1},
      {"BC5", DdsDx10(83), GL_COMPRESSED_RG_RGTC2, 16, true, 2},
      {"BC7", DdsDx10(98), GL_COMPRESSED_RGBA_BPTC_UNORM, 16, true, 4},
      {"DX10 RGBA8", DdsDx10(28), GL_RGBA8, 4, false, 4},
      {"DX10 BGRA8", DdsDx10(87), GL_RGBA8, 4, false, 4},
      {"RGBA masks", DdsRgba(false), GL_RGBA8, 4, false, 4},
      {"BGRA masks", DdsRgba(true), GL_RGBA8, 4, false, 4},
  };
  for (const Case& c : cases) {
    std::string error;
    const tex_container::Container t =
        Parse(DdsBytes(c.format, 8, 4, 4, Levels(8, 4, 4, c.bytes, c.compressed)), &error);
    // An assertion rather than an expectation, because the lines below read level data that an
    // empty container lacks.
    ASSERT_FALSE(t.Empty()) << c.what << ": " << error;
    EXPECT_EQ(t.GetFormat().internalFormat, c.internalFormat) << c.what;
    EXPECT_EQ(t.GetFormat().compressed, c.compressed) << c.what;
    EXPECT_EQ(t.GetFormat().channels, c.channels) << c.what;
    EXPECT_EQ(std::vector<int>({t.GetWidth(), t.GetHeight(), t.GetLevels()}), std::vector<int>({8, 4, 4})) << c.what;
    EXPECT_EQ(t.Data(0, 0, 3)[0], 4) << c.what;  // the last level's bytes
  }
  std::string error;
  // Both mask orders share GL_RGBA8 as internal format, so only the external format shows that
  // blue comes first in the file.
  EXPECT_EQ(Parse(DdsBytes(DdsRgba(true), 1, 1, 1, {"abcd"}), &error).GetFormat().externalFormat,
            static_cast<GLenum>(GL_BGRA));
}

// Parse passes no file name, so the content alone has to tell KTX from DDS.
TEST(ContainerFormatTest, KtxIsReadByContentWhateverItsName) {
  std::string error;
  const tex_container::Container t =
      Parse(KtxBytes(0, 0, GL_COMPRESSED_RG_RGTC2, 8, 8, Levels(8, 8, 4, 16, true)), &error);
  ASSERT_FALSE(t.Empty()) << error;
  EXPECT_EQ(t.GetFormat().internalFormat, static_cast<GLenum>(GL_COMPRESSED_RG_RGTC2));
  EXPECT_EQ(t.GetLevels(), 4);
  const tex_container::Container rgba =
      Parse(KtxBytes(GL_UNSIGNED_BYTE, GL_RGBA, GL_RGBA8, 2, 2, Levels(2, 2, 2, 4, false)), &error);
  ASSERT_FALSE(rgba.Empty()) << error;
  EXPECT_EQ(rgba.GetFormat().externalFormat, static_cast<GLenum>(GL_RGBA));
}

// Containers that are not plain 2D textures of the listed formats, and headers
// that promise more than the file holds, are refused before anything is made.
TEST(ContainerFormatTest, RefusesWhatItDoesNotReadWithAReason) {
  DdsFormat cube = DdsFourCC("DXT5");
  cube.caps2 = 0x200 | 0xfc00;
  DdsFormat array = DdsDx10(77);
  array.arraySize = 6;
  // At 16 bytes per block this size needs 4096 * 4096 * 16 = 268435456 bytes, but only 16 follow
  // the header.
  std::string huge = DdsBytes(DdsFourCC("DXT5"), 16384, 16384, 1, {std::string(16, 'x')});
  // Several rows differ from a readable file in one point. The cut level has 15 of the 16 bytes a
  // 4 by 4 DXT5 level needs; 4 by 4 has three levels (4, 2, 1), so a fourth is one too many even
  // with its data present.
  const std::pair<const char*, std::string> cases[] = {
      {"a DDS cube map", DdsBytes(cube, 4, 4, 1, {std::string(16, 'x')})},
      {"a DDS array", DdsBytes(array, 4, 4, 1, {std::string(16, 'x')})},
      {"an unlisted FourCC", DdsBytes(DdsFourCC("DXT2"), 4, 4, 1, {std::string(16, 'x')})},
      {"an unlisted DXGI format", DdsBytes(DdsDx10(2), 4, 4, 1, {std::string(64, 'x')})},
      {"24-bit RGB",
       [] {
         // The 48 bytes are exactly 4 * 4 * 3, so the payload fits the format and the size gives
         // no ground for refusal.
         DdsFormat f = DdsRgba(false);
         f.bits = 24;
         f.masks[3] = 0;
         return DdsBytes(f, 4, 4, 1, {std::string(48, 'x')});
       }()},
      {"a level cut short", DdsBytes(DdsFourCC("DXT5"), 8, 8, 2, {std::string(64, 'x'), std::string(15, 'x')})},
      {"a huge size", huge},
      {"too many levels", DdsBytes(DdsFourCC("DXT5"), 4, 4, 4, Levels(4, 4, 4, 16, true))},
      {"width 0", DdsBytes(DdsFourCC("DXT5"), 0, 4, 1, {std::string(16, 'x')})},
      {"a header cut short", DdsBytes(DdsFourCC("DXT5"), 4, 4, 1, {}).substr(0, 100)},
      {"a KTX cube map", KtxBytes(0, 0, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 4, 4, {std::string(16, 'x')}, 6)},
      {"a KTX array", KtxBytes(0, 0, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 4, 4, {std::string(16, 'x')}, 1, 3)},
      {"a KTX level of the wrong size", KtxBytes(0, 0, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 4, 4, {std::string(8, 'x')})},
      {"a KTX 16-bit format", KtxBytes(GL_UNSIGNED_SHORT, GL_RGBA, GL_RGBA16, 1, 1, {std::string(8, 'x')})},
      {"KTX 2", std::string("\xABKTX 20\xBB\r\n\x1A\n", 12) + std::string(80, '\0')},
      {"KMG", std::string("KMG\0", 4) + std::string(60, '\0')},
      {"a TGA", std::string(18, '\0')},
      {"nothing", ""},
  };
  for (const auto& c : cases) {
    // Declared inside the loop so that a message from an earlier case cannot satisfy the check.
    std::string error;
    EXPECT_TRUE(Parse(c.second, &error).Empty()) << c.first;
    EXPECT_FALSE(error.empty()) << c.first;
  }
}

TEST(ContainerFormatTest, DroppingTheTopLevelHalvesTheSize) {
  std::string error;
  const tex_container::Container t = Parse(DdsBytes(DdsFourCC("DXT1"), 16, 8, 5, Levels(16, 8, 5, 8, true)), &error);
  const tex_container::Container half = t.DropLevels(1);
  EXPECT_EQ(std::vector<int>({half.GetWidth(), half.GetHeight(), half.GetLevels()}), std::vector<int>({8, 4, 4}));
  // The old level 1, filled with 2, has become level 0, so the data moved along with the size.
  EXPECT_EQ(half.Data(0, 0, 0)[0], 2);
}

}  // namespace
