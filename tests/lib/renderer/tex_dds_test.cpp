/*
 * Loads DDS containers through tex_util::Load and checks what arrives in GL or, for a refused
 * container, that the fallback texture and the expected message come out. A test writes container
 * bytes into the texture folder, passes a description to the fixture's Load, then reads levels and
 * parameters back from the texture. SetUp writes the fallback image first, because refused loads
 * end there. m_output holds the text of the latest load alone, so a message has to be checked
 * before the next Load.
 */
#include "lib/renderer/tex_dds.h"

#include "texture_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using test_support::DdsBytes;
using test_support::DdsDx10;
using test_support::DdsFourCC;
using texture_test::CaptureOutput;
using texture_test::CompressedLevels;

using Bytes = std::vector<unsigned char>;

// The level is read back as RGBA bytes and must hold at least one texel, that is four bytes.
Bytes FirstTexel(const Bytes& level) { return Bytes(level.begin(), level.begin() + 4); }

class TexDdsTest : public texture_test::TextureTest {
 protected:
  void SetUp() override {
    TextureTest::SetUp();
    WriteFallback();
    // With halving enabled globally, scaleDownAllowed in a description decides whether a test gets
    // it.
    GetAppConfig().useTextureScaleDown = true;
  }
  void TearDown() override {
    // The textures go before the base fixture is taken down, the reverse of the order in SetUp.
    for (const Texture& t : m_loaded) t.Release();
    TextureTest::TearDown();
  }

  Texture Load(const engine::TextureDesc& desc) {
    Texture texture;
    // The assignment drops the text of the load before; the texture is remembered below so that
    // TearDown can release it.
    m_output = CaptureOutput([&] { texture = tex_util::Load(nullptr, desc); });
    m_loaded.push_back(texture);
    return texture;
  }

  // A DXT5 container of one colour, GL's own blocks.
  void WriteDxt5(const std::string& name, int size, int levels, const Bytes& rgba) {
    WriteTexture(name, DdsBytes(DdsFourCC("DXT5"), size, size, levels,
                                CompressedLevels(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, size, size, levels, rgba)));
  }

  // The fallback's flat normal, within what block compression keeps of it.
  bool IsFallback(const Texture& t, GLenum face = 0) {
    const Bytes texel = FirstTexel(ReadLevel(t, 0, face));
    const Bytes expected = {128, 128, 255, 255};
    for (int k = 0; k < 4; ++k) {
      if (std::abs(texel[k] - expected[k]) > 8) return false;
    }
    // A container could match the colour by accident, so level 0 must also have the fallback's
    // width of 4.
    return LevelParameter(t, 0, GL_TEXTURE_WIDTH, face) == 4;
  }

  std::string m_output;
  std::vector<Texture> m_loaded;
};

TEST_F(TexDdsTest, AMipmappedDxt5ContainerUploadsItsLevels) {
  WriteDxt5("a.dds", 64, 7, {255, 0, 0, 255});
  const Texture t = Load(engine::MakeTextureDesc("a.dds", true));
  EXPECT_EQ(LevelParameter(t, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_COMPRESSED_RGBA_S3TC_DXT5_EXT);
  // 64 halves to 1 in six steps, which makes seven levels with 6 as the last index.
  EXPECT_EQ(TextureParameter(t, GL_TEXTURE_MAX_LEVEL), 6);
  EXPECT_EQ(std::vector<int>({t.width, t.height, t.bytesPerPixel}), std::vector<int>({64, 64, 4}));
  // DXT5 takes one byte per texel, so level 0 is 64 * 64 = 4096 bytes and the chain counts as 4096
  // * 4 / 3 = 5461, although bytesPerPixel is 4.
  EXPECT_EQ(t.byteSize, 4096 * 4 / 3);
  // Pure red survives block compression exactly, so the smallest level can be compared without a
  // tolerance.
  EXPECT_EQ(FirstTexel(ReadLevel(t, 6)), (Bytes{255, 0, 0, 255}));
  EXPECT_EQ(m_output, "");
}

// A two-channel (BC5) normal map needs a red-green description, and only it.
TEST_F(TexDdsTest, RedGreenDescriptionsAndBc5ContainersGoTogether) {
  WriteTexture("n.dds",
               DdsBytes(DdsDx10(83), 8, 8, 4, CompressedLevels(GL_COMPRESSED_RG_RGTC2, 8, 8, 4, {200, 100, 0, 255})));
  engine::TextureDesc desc = engine::MakeTextureDesc("n.dds", true);
  desc.redGreen = true;
  const Texture t = Load(desc);
  EXPECT_EQ(LevelParameter(t, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_COMPRESSED_RG_RGTC2);
  EXPECT_EQ(t.bytesPerPixel, 2);
  const Bytes texel = FirstTexel(ReadLevel(t, 0));
  EXPECT_NEAR(texel[0], 200, 1);
  EXPECT_NEAR(texel[1], 100, 1);

  // The same file is loaded again with only the flag changed, so the refusal comes from the
  // description and not from the container.
  desc.redGreen = false;
  const Texture refused = Load(desc);
  EXPECT_NE(m_output.find("res/textures/n.dds: a BC5 (RGTC2) container needs a red-green description"),
            std::string::npos)
      << m_output;
  EXPECT_TRUE(IsFallback(refused));

  WriteDxt5("a.dds", 8, 4, {1, 2, 3, 255});
  desc.fileName = "a.dds";
  desc.redGreen = true;
  // IsFallback does not serve here because it also expects a blue of 255; only the two channels of
  // a red-green texture are compared.
  const Bytes fallback = FirstTexel(ReadLevel(Load(desc), 0));  // red-green: the normal's red and green
  EXPECT_NEAR(fallback[0], 128, 8);
  EXPECT_NEAR(fallback[1], 128, 8);
  EXPECT_NE(m_output.find("a red-green texture needs a BC5 (RGTC2) container"), std::string::npos) << m_output;
}

TEST_F(TexDdsTest, ContainersMustFitTheDescriptionsFlags) {
  WriteDxt5("one.dds", 8, 1, {1, 2, 3, 255});
  WriteDxt5("four.dds", 8, 4, {1, 2, 3, 255});
  struct Case {
    const char* name;
    bool compression;
    engine::MinFilterMode minFilter;
    const char* line;
  };
  // In turn: a mipmap filter on a container with one level, a filter without mipmaps on one with
  // four levels, and compressed blocks under a description that forbids compression.
  const Case cases[] = {
      {"one.dds", true, engine::MinFilterMode::LINEAR_MIPMAP_LINEAR,
       "res/textures/one.dds: mipmap level count mismatch\n"},
      {"four.dds", true, engine::MinFilterMode::LINEAR, "res/textures/four.dds: mipmap level count mismatch\n"},
      {"four.dds", false, engine::MinFilterMode::LINEAR_MIPMAP_LINEAR,
       "res/textures/four.dds: compression flag mismatch\n"},
  };
  for (const Case& c : cases) {
    engine::TextureDesc desc = engine::MakeTextureDesc(c.name, c.compression);
    desc.minFilter = c.minFilter;
    EXPECT_TRUE(IsFallback(Load(desc))) << c.line;
    // The comparison is exact, so loading the fallback after the refusal must not print a line of
    // its own.
    EXPECT_EQ(m_output, c.line);
  }
}

TEST_F(TexDdsTest, HalfSizeDropsTheTopLevelUnlessThereIsOnlyOne) {
  WriteDxt5("a.dds", 64, 7, {1, 2, 3, 255});
  WriteDxt5("one.dds", 64, 1, {1, 2, 3, 255});
  engine::TextureDesc desc = engine::MakeTextureDesc("a.dds", true);
  desc.scaleDownAllowed = true;
  const Texture half = Load(desc);
  // Level 0 is skipped, so the 32 texel level becomes the new level 0 and six of the seven levels
  // remain, with 5 as the last index.
  EXPECT_EQ(std::vector<int>({half.width, LevelParameter(half, 0, GL_TEXTURE_WIDTH)}), std::vector<int>({32, 32}));
  EXPECT_EQ(TextureParameter(half, GL_TEXTURE_MAX_LEVEL), 5);
  desc.fileName = "one.dds";
  desc.minFilter = engine::MinFilterMode::LINEAR;
  // With a single level there is nothing smaller to fall back on, so the texture keeps its 64
  // texels although halving is allowed.
  const Texture full = Load(desc);
  EXPECT_EQ(std::vector<int>({full.width, LevelParameter(full, 0, GL_TEXTURE_WIDTH)}), std::vector<int>({64, 64}));
}

TEST_F(TexDdsTest, KtxNamedDdsAndUncompressedBgraLoad) {
  // The bytes are a KTX container under a .dds name, so the loader has to go by the content and
  // not by the extension.
  WriteTexture("k.dds",
               test_support::KtxBytes(0, 0, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 8, 8,
                                      CompressedLevels(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 8, 8, 4, {0, 255, 0, 255})));
  EXPECT_EQ(FirstTexel(ReadLevel(Load(engine::MakeTextureDesc("k.dds", true)), 0)), (Bytes{0, 255, 0, 255}));

  // Blue, green, red, alpha in the file.
  WriteTexture("b.dds", DdsBytes(test_support::DdsRgba(true), 2, 2, 1,
                                 {std::string(4 * 4, '\0').replace(0, 4, "\x10\x20\x30\x40")}));
  engine::TextureDesc desc = engine::MakeTextureDesc("b.dds", false);
  desc.minFilter = engine::MinFilterMode::LINEAR;
  const Texture b = Load(desc);
  // The file's 10 20 30 40 comes back as 30 20 10 40: red and blue trade places, green and alpha
  // stay.
  EXPECT_EQ(FirstTexel(ReadLevel(b, 0)), (Bytes{0x30, 0x20, 0x10, 0x40}));
  // 2 * 2 texels of 4 bytes; without a mip chain the factor 4/3 does not apply.
  EXPECT_EQ(b.byteSize, 16);
  EXPECT_EQ(m_output, "");
}

TEST_F(TexDdsTest, CubeMapsAndArraysAreAssembledFromOneFilePerFaceOrLayer) {
  // Each face has its own red, 40 for the first up to 240 for the sixth, so a swapped face shows
  // up beyond the tolerance of 8.
  for (int i = 1; i <= 6; ++i)
    WriteDxt5("c_" + std::to_string(i) + ".dds", 8, 4, {static_cast<unsigned char>(40 * i), 0, 0, 255});
  const Texture cube = Load(engine::TextureDesc{engine::TexType::CUBE_MAP, "c.dds", engine::MagFilterMode::LINEAR,
                                                engine::MinFilterMode::LINEAR_MIPMAP_LINEAR});
  EXPECT_EQ(m_output, "");
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(FirstTexel(ReadLevel(cube, 0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + i))[0], 40 * (i + 1), 8) << i;
  }
  // An 8 by 8 DXT5 face is 64 bytes. The six are summed before the 4/3 is taken: 384 * 4 / 3 =
  // 512, where rounding per face would give 6 * 85 = 510.
  EXPECT_EQ(cube.byteSize, 6 * 64 * 4 / 3);

  // Layer 2 is left out, so layer 3 must not be picked up and the depth is 2.
  for (int i : {0, 1, 3})
    WriteDxt5("l_" + std::to_string(i) + ".dds", 8, 4, {0, static_cast<unsigned char>(80 * i), 0, 255});
  const Texture array = Load(engine::TextureDesc{engine::TexType::TWOD_ARRAY, "l.dds", engine::MagFilterMode::LINEAR,
                                                 engine::MinFilterMode::LINEAR_MIPMAP_LINEAR});
  EXPECT_EQ(LevelParameter(array, 0, GL_TEXTURE_DEPTH), 2);
  // A layer is 64 texels of 4 bytes, so this is the green byte of the first texel in layer 1,
  // written as 80 * 1.
  EXPECT_NEAR(ReadLevel(array, 0)[64 * 4 + 1], 80, 4);

  // A face of another size refuses the whole cube.
  WriteDxt5("c_6.dds", 16, 5, {1, 1, 1, 255});
  const Texture refused = Load(engine::TextureDesc{engine::TexType::CUBE_MAP, "c.dds", engine::MagFilterMode::LINEAR,
                                                   engine::MinFilterMode::LINEAR_MIPMAP_LINEAR});
  EXPECT_EQ(m_output, "res/textures/c_6.dds: number of mipmap levels different from res/textures/c_1.dds\n");
  // The fallback is asked for on a cube face because it must arrive in the described target, not
  // as a 2D texture.
  EXPECT_TRUE(IsFallback(refused, GL_TEXTURE_CUBE_MAP_POSITIVE_Z));
}

TEST_F(TexDdsTest, UnreadableContainersAreNamedAndGiveTheFallback) {
  WriteTexture("bad.dds", "DDS garbage");
  const Texture bad = Load(engine::MakeTextureDesc("bad.dds", true));
  EXPECT_NE(m_output.find("error loading dds file: res/textures/bad.dds\n"), std::string::npos) << m_output;
  EXPECT_TRUE(IsFallback(bad));
  // A missing container gets the same line as an unreadable one, with its own path in it. The text
  // of the first load is gone by now, so the match cannot come from there.
  Load(engine::MakeTextureDesc("missing.dds", true));
  EXPECT_NE(m_output.find("error loading dds file: res/textures/missing.dds\n"), std::string::npos) << m_output;
}

TEST_F(TexDdsTest, AnAlphaScaleOnAContainerIsIgnoredWithALine) {
  WriteDxt5("a.dds", 8, 4, {1, 2, 3, 200});
  engine::TextureDesc desc = engine::MakeTextureDesc("a.dds", true);
  desc.mipmapAlphaScale = 2.0f;
  const Texture t = Load(desc);
  // The line gives the name from the description, without the folder in front.
  EXPECT_EQ(m_output, "a.dds: mipmapAlphaScale applies to 2D images only, ignored\n");
  // The container's alpha of 200 is still there in level 1; doubling it would leave the tolerance
  // of 2.
  EXPECT_NEAR(FirstTexel(ReadLevel(t, 1))[3], 200, 2);
}

}  // namespace
