/*
 * Loads TGA and HDR files through tex_util::Load and compares the resulting texture with values
 * worked out from the files. Tests write small images, mostly of one colour, into the texture
 * folder, adjust a description made by Desc and read levels, formats and sizes back from GL. They
 * cover single images, level files, cube faces and array layers, which the loader finds by adding
 * suffixes to the described name. Content it cannot use must end in the fallback image written by
 * SetUp.
 */
#include "lib/renderer/tex_load_file.h"

#include "lib/renderer/mipmap_util.h"
#include "texture_fixture.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <functional>

namespace {

using test_support::SolidHdr;
using test_support::SolidTga;
using texture_test::CaptureOutput;

using Bytes = std::vector<unsigned char>;

// Gives the bytes of count equal texels, in the RGBA layout that ReadLevel returns.
Bytes Solid(int count, const Bytes& rgba) {
  Bytes out;
  for (int i = 0; i < count; ++i) out.insert(out.end(), rgba.begin(), rgba.end());
  return out;
}

Bytes FirstTexel(const Bytes& level) { return Bytes(level.begin(), level.begin() + 4); }

class TexLoadFileTest : public texture_test::TextureTest {
 protected:
  void SetUp() override {
    TextureTest::SetUp();
    WriteFallback();
    // Without compression the texels read back exactly, so most tests can compare for equality.
    // The HDR test switches it on for itself.
    GetAppConfig().useTextureCompression = false;
    GetAppConfig().useTextureScaleDown = true;
  }

  Texture Load(const engine::TextureDesc& desc) {
    Texture texture = tex_util::Load(nullptr, desc);
    // Keeps the texture for TearDown, which releases everything in this list; textures loaded by
    // another route have to be added by hand.
    m_loaded.push_back(texture);
    return texture;
  }
  void TearDown() override {
    for (const Texture& t : m_loaded) t.Release();
    TextureTest::TearDown();
  }

  static engine::TextureDesc Desc(const std::string& name, engine::TexType type = engine::TexType::TWOD) {
    // The description starts with a filter that uses a mip chain, so tests for a single level set
    // minFilter themselves.
    engine::TextureDesc desc = engine::MakeTextureDesc(name, false);
    desc.type = type;
    return desc;
  }

  std::vector<Texture> m_loaded;
};

TEST_F(TexLoadFileTest, ATgaWithoutLevelFilesGetsAGeneratedChain) {
  WriteTexture("a.tga", SolidTga(8, 4, {10, 20, 30}));
  const Texture t = Load(Desc("a.tga"));
  EXPECT_EQ(std::vector<int>({t.width, t.height, t.bytesPerPixel}), std::vector<int>({8, 4, 3}));
  // The sizes are 8x4, 4x2, 2x1 and 1x1: the larger side sets the count, and the smaller one stays
  // at 1.
  EXPECT_EQ(TextureParameter(t, GL_TEXTURE_MAX_LEVEL), 3);
  EXPECT_EQ(ReadLevel(t, 3), Solid(1, {10, 20, 30, 255}));
  // bytesPerPixel reports the file's 3 channels, but the size counts 4 bytes per texel: 128 * 4 /
  // 3 = 170.
  EXPECT_EQ(t.byteSize, 8 * 4 * 4 * 4 / 3);
}

TEST_F(TexLoadFileTest, LevelFilesGiveTheChainInsteadOfGeneration) {
  WriteTexture("a.tga", SolidTga(4, 4, {255, 0, 0}));
  // The level files differ in colour from level 0, since a generated chain would be red
  // throughout.
  WriteTexture("a_mm_1.tga", SolidTga(2, 2, {0, 255, 0}));
  WriteTexture("a_mm_2.tga", SolidTga(1, 1, {0, 0, 255}));
  const Texture t = Load(Desc("a.tga"));
  EXPECT_EQ(TextureParameter(t, GL_TEXTURE_MAX_LEVEL), 2);
  EXPECT_EQ(ReadLevel(t, 1), Solid(4, {0, 255, 0, 255}));
  EXPECT_EQ(ReadLevel(t, 2), Solid(1, {0, 0, 255, 255}));
  // Without a mip chain the level files are not read.
  engine::TextureDesc plain = Desc("a.tga");
  plain.minFilter = engine::MinFilterMode::LINEAR;
  EXPECT_EQ(TextureParameter(Load(plain), GL_TEXTURE_MAX_LEVEL), 0);
}

TEST_F(TexLoadFileTest, RedGreenBuildsItsPyramidOnTheProcessor) {
  Bytes pixels;
  // Red rises by 16 per texel so that the filtering shows in the smaller levels. Blue is 200 to
  // make sure that the unused channel does no harm.
  for (int i = 0; i < 16; ++i) pixels.insert(pixels.end(), {static_cast<unsigned char>(i * 16), 7, 200});
  WriteTexture("n.tga", test_support::TgaBytes(4, 4, 3, pixels));
  engine::TextureDesc desc = Desc("n.tga");
  desc.redGreen = true;
  const Texture t = Load(desc);
  EXPECT_EQ(LevelParameter(t, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_RG8);
  EXPECT_EQ(TextureParameter(t, GL_TEXTURE_MAX_LEVEL), 2);
  Bytes rgba;
  for (int i = 0; i < 16; ++i) rgba.insert(rgba.end(), {static_cast<unsigned char>(i * 16), 7, 200, 255});
  // The expected levels come from the same function on the same pixels with alpha 255. The pyramid
  // leaves out level 0, so level n is at index n - 1.
  const std::vector<mipmap_util::Img> pyramid = mipmap_util::MakeMipmapPyramid(4, 4, rgba);
  for (int level = 1; level <= 2; ++level) {
    const Bytes read = ReadLevel(t, level);
    const Bytes& expected = pyramid[level - 1].pixels;
    // Steps over whole texels and compares red and green alone, the two channels that GL_RG8
    // stores.
    for (std::size_t i = 0; i < read.size(); i += 4) {
      EXPECT_EQ(read[i], expected[i]) << level;
      EXPECT_EQ(read[i + 1], expected[i + 1]) << level;
    }
  }
  // 16 texels of 2 bytes with the chain: 32 * 4 / 3 = 42.
  EXPECT_EQ(t.byteSize, 16 * 2 * 4 / 3);
}

// A normal map that its material samples without a mip chain, and the unset
// one that stands for a flat normal (the fallback image), load as one red-green
// level and print nothing.
TEST_F(TexLoadFileTest, RedGreenWithoutAMipChainIsOneRedGreenLevel) {
  WriteTexture("n.tga", SolidTga(4, 4, {200, 7, 90}));
  WriteTexture("l_0.tga", SolidTga(4, 4, {200, 7, 90}));
  struct Case {
    const char* what;
    std::string fileName;
    engine::TexType type;
    engine::MinFilterMode filter;
    Bytes texel;
  };
  // Blue is expected as 0 because a red-green texture has no blue to read back, whatever the file
  // held. The array finds its only layer in l_0.tga.
  const Case cases[] = {
      {"a map", "n.tga", engine::TexType::TWOD, engine::MinFilterMode::LINEAR, {200, 7, 0, 255}},
      {"the unset map's fallback", "", engine::TexType::TWOD, engine::MinFilterMode::NEAREST, {128, 128, 0, 255}},
      {"an array", "l.tga", engine::TexType::TWOD_ARRAY, engine::MinFilterMode::LINEAR, {200, 7, 0, 255}},
  };
  for (const Case& c : cases) {
    engine::TextureDesc desc = Desc(c.fileName, c.type);
    desc.redGreen = true;
    desc.minFilter = c.filter;
    Texture t;
    EXPECT_EQ(CaptureOutput([&] { t = Load(desc); }), "") << c.what;
    EXPECT_EQ(LevelParameter(t, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_RG8) << c.what;
    EXPECT_EQ(TextureParameter(t, GL_TEXTURE_MAX_LEVEL), 0) << c.what;
    EXPECT_EQ(FirstTexel(ReadLevel(t, 0)), c.texel) << c.what;
    // One level of 16 texels with 2 bytes each, 32 in all, without the factor for a chain.
    EXPECT_EQ(t.byteSize, 4 * 4 * 2) << c.what;
  }
}

// 24 bits count as 32, a mip chain as 4/3 of level 0, in 64 bits.
TEST_F(TexLoadFileTest, ByteSizesCountAsTheGpuStoresThem) {
  WriteTexture("rgba.tga", SolidTga(256, 256, {1, 2, 3, 4}));
  WriteTexture("rgb.tga", SolidTga(256, 256, {1, 2, 3}));
  WriteTexture("grey.tga", SolidTga(256, 256, {9}));
  // 256 * 256 * 4 = 262144 bytes, and 4/3 of that is 349525 after the fraction is dropped. The
  // file with three channels must give the same number.
  EXPECT_EQ(Load(Desc("rgba.tga")).byteSize, 349525);
  EXPECT_EQ(Load(Desc("rgb.tga")).byteSize, 349525);
  const Texture grey = Load(Desc("grey.tga"));
  // Grey is counted with its single byte per texel, so the result is 87381.
  EXPECT_EQ(grey.byteSize, 65536 * 4 / 3);
  EXPECT_EQ(grey.bytesPerPixel, 1);
  EXPECT_EQ(FirstTexel(ReadLevel(grey, 0))[0], 9);
}

TEST_F(TexLoadFileTest, HalfSizeWhenAllowedAndEnabled) {
  WriteTexture("a.tga", SolidTga(8, 8, {10, 20, 30}));
  WriteTexture("line.tga", SolidTga(8, 1, {10, 20, 30}));
  engine::TextureDesc desc = Desc("a.tga");
  desc.scaleDownAllowed = true;
  EXPECT_EQ(Load(desc).width, 4);
  // The description still allows halving, but the global switch is off, and both are needed.
  GetAppConfig().useTextureScaleDown = false;
  EXPECT_EQ(Load(desc).width, 8);
  GetAppConfig().useTextureScaleDown = true;
  // Half of a height of 1 would be 0, so the image loads at full size with a line instead of being
  // replaced by the fallback.
  desc.fileName = "line.tga";
  Texture line;
  EXPECT_EQ(CaptureOutput([&] { line = Load(desc); }),
            "res/textures/line.tga: too small to halve, loaded at full size\n");
  EXPECT_EQ(line.width, 8);
}

TEST_F(TexLoadFileTest, HdrIsUploadedWithTheWideExponentAndNeverCompressedByDefault) {
  WriteTexture("h.hdr", SolidHdr(2, 2, 1.0f, 0.5f, 0.25f));
  // Compression is on both here and in the description, so an uncompressed result shows that HDR
  // images are exempt by default.
  GetAppConfig().useTextureCompression = true;
  engine::TextureDesc desc = engine::MakeTextureDesc("h.hdr", true);
  const Texture t = Load(desc);
  EXPECT_EQ(LevelParameter(t, 0, GL_TEXTURE_COMPRESSED), GL_FALSE);
  // 1.0 is 0.5 * 2^1, which gives a mantissa of 128 and an exponent byte of 128 + 4 * 1 = 132; the
  // other channels share that exponent.
  EXPECT_EQ(FirstTexel(ReadLevel(t, 0)), (Bytes{128, 64, 32, 132}));
  EXPECT_EQ(t.bytesPerPixel, 3);
  // This has to be checked before the compressed load below.
  EXPECT_FALSE(boost::filesystem::exists(m_dir / "cache"));
  tex_load::SetCompressHdr(true);
  desc.wrapS = engine::WrapMode::REPEAT;  // another key, loaded anew
  EXPECT_EQ(LevelParameter(Load(desc), 0, GL_TEXTURE_COMPRESSED), GL_TRUE);
}

// Face files of a TGA cube map in GL face order, each face its own colour.
TEST_F(TexLoadFileTest, TgaCubeFacesAreReadInFaceOrder) {
  for (int i = 1; i <= 6; ++i) {
    WriteTexture("sky_" + std::to_string(i) + ".tga", SolidTga(4, 4, {static_cast<unsigned char>(40 * i), 0, 0}));
  }
  const Texture t = Load(Desc("sky.tga", engine::TexType::CUBE_MAP));
  EXPECT_EQ(t.target, static_cast<GLenum>(GL_TEXTURE_CUBE_MAP));
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(FirstTexel(ReadLevel(t, 0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + i))[0], 40 * (i + 1)) << i;
  }
  EXPECT_EQ(TextureParameter(t, GL_TEXTURE_MAX_LEVEL), 2);
  // The parentheses matter: the chain is rounded per face, 64 * 4 / 3 = 85, and 6 * 85 = 510,
  // while rounding the sum would give 512.
  EXPECT_EQ(t.byteSize, 6 * (64 * 4 / 3));
}

// env/sun.hdr: +X from sun_4 turned a quarter, -X sun_5 turned back a quarter,
// +Y sun_1, -Y sun_0 turned half, +Z sun_2 and -Z sun_3 a quarter each.
TEST_F(TexLoadFileTest, HdrCubeFacesComeFromTheirFilesTurned) {
  for (int j = 0; j < 6; ++j) {
    // A dim face whose green tells the file, with a bright texel at the bottom left.
    std::vector<float> rgb;
    for (int i = 0; i < 4; ++i) {
      const bool bright = i == 0;
      // In the dim texels red is the largest channel at 0.25 = 0.5 * 2^-1, so they all share the
      // exponent byte 124. Green then reads as 16 * (j + 1), from 16 for file 0 to 96 for file 5.
      rgb.insert(rgb.end(), {bright ? 1.0f : 0.25f, bright ? 1.0f : 0.25f * (j + 1) / 8, bright ? 1.0f : 0.0f});
    }
    WriteTexture("env/sun_" + std::to_string(j) + ".hdr", test_support::HdrBytes(2, 2, rgb));
  }
  const Texture t = Load(Desc("env/sun.hdr", engine::TexType::CUBE_MAP));
  struct Face {
    int file;
    int brightIndex;  // texel index (y * 2 + x) of the bright texel after turning
  };
  // The bright texel starts at index 0. A quarter turn moves it to 1, a half turn to 3 and a
  // quarter back to 2, so the index proves the turn while the green value proves the file.
  const Face faces[6] = {{4, 1}, {5, 2}, {1, 0}, {0, 3}, {2, 1}, {3, 1}};
  for (int i = 0; i < 6; ++i) {
    const Bytes level = ReadLevel(t, 0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + i);
    for (int texel = 0; texel < 4; ++texel) {
      // 132 is the exponent byte of 1.0; the dim texels have 124. Each texel is checked, so a
      // second bright one would also fail.
      const bool bright = level[texel * 4 + 3] == 132;
      EXPECT_EQ(bright, texel == faces[i].brightIndex) << "face " << i << " texel " << texel;
      if (!bright) {
        EXPECT_EQ(level[texel * 4 + 1], 16 * (faces[i].file + 1)) << "face " << i;
      }
    }
  }
}

TEST_F(TexLoadFileTest, ArrayLayersRunToTheFirstGap) {
  // File 3 is missing, so file 4 must be ignored and three layers remain.
  for (int i : {0, 1, 2, 4}) {
    WriteTexture("layers_" + std::to_string(i) + ".tga", SolidTga(4, 4, {static_cast<unsigned char>(50 * i), 1, 2, 3}));
  }
  const Texture t = Load(Desc("layers.tga", engine::TexType::TWOD_ARRAY));
  EXPECT_EQ(LevelParameter(t, 0, GL_TEXTURE_DEPTH), 3);
  const Bytes level = ReadLevel(t, 0);
  // A layer has 16 texels of 4 bytes, so this is the first byte of layer 2, written as 50 * 2.
  EXPECT_EQ(level[16 * 4 * 2], 100);
  EXPECT_EQ(TextureParameter(t, GL_TEXTURE_MAX_LEVEL), 2);
  EXPECT_EQ(t.byteSize, 3 * 64 * 4 / 3);
}

TEST_F(TexLoadFileTest, UserInterfaceImagesPreferTheirDoubleSizeFile) {
  WriteTexture("ui/x.tga", SolidTga(4, 4, {1, 1, 1, 255}));
  WriteTexture("ui/x@2x.tga", SolidTga(8, 8, {2, 2, 2, 255}));
  WriteTexture("ui/y.tga", SolidTga(4, 4, {3, 3, 3, 255}));
  WriteTexture("z.tga", SolidTga(4, 4, {4, 4, 4, 255}));
  WriteTexture("z@2x.tga", SolidTga(8, 8, {5, 5, 5, 255}));
  const Texture x = Load(Desc("ui/x.tga"));
  // The texture reports 4 by 4, the size of the plain file, while GL holds the 8 by 8 image. Code
  // that lays out by width and height sees no difference.
  EXPECT_EQ(std::vector<int>({x.width, x.height, LevelParameter(x, 0, GL_TEXTURE_WIDTH)}), std::vector<int>({4, 4, 8}));
  EXPECT_EQ(FirstTexel(ReadLevel(x, 0))[0], 2);
  const Texture y = Load(Desc("ui/y.tga"));
  EXPECT_EQ(std::vector<int>({y.width, LevelParameter(y, 0, GL_TEXTURE_WIDTH)}), std::vector<int>({4, 4}));
  // The double size file is used under ui/ only; here it exists and is passed over.
  const Texture z = Load(Desc("z.tga"));
  EXPECT_EQ(FirstTexel(ReadLevel(z, 0))[0], 4);
}

// Content the loader cannot use gives the fallback image in the described target,
// with a line naming the file.
TEST_F(TexLoadFileTest, UnusableContentLoadsTheFallbackAndNamesTheFile) {
  // write puts the files in place, describe changes a description that starts as a.tga, and named
  // is the text that must follow directly after the error prefix.
  struct Case {
    const char* what;
    std::function<void(TexLoadFileTest&)> write;
    std::function<void(engine::TextureDesc&)> describe;
    const char* named;  // in the message
  };
  using T = TexLoadFileTest;
  using D = engine::TextureDesc;
  const auto tga = [](const std::string& name, int w, int h, Bytes colour) {
    // The captures are copies because the returned function runs later, from the table, when the
    // arguments are gone.
    return [=](T& t) { t.WriteTexture(name, SolidTga(w, h, colour)); };
  };
  const auto both = [](std::function<void(T&)> a, std::function<void(T&)> b) {
    return [=](T& t) {
      a(t);
      b(t);
    };
  };
  // An oddFace of 0 matches no face, so all six get size 4. levelFile gives a level file to face 1
  // alone, and face 2 is then the first to differ.
  const auto cube = [](int oddFace, int oddSize, bool levelFile) {
    return [=](T& t) {
      for (int i = 1; i <= 6; ++i) {
        const int size = i == oddFace ? oddSize : 4;
        t.WriteTexture("c_" + std::to_string(i) + ".tga", SolidTga(size, size, {1, 2, 3}));
      }
      if (levelFile) t.WriteTexture("c_1_mm_1.tga", SolidTga(2, 2, {1, 2, 3}));
    };
  };
  std::string rle = SolidTga(4, 4, {1, 2, 3});
  // Byte 2 of a TGA header is the image type, and 10 marks run-length encoded colour. The header
  // alone is enough for the refusal; the pixels stay as they were.
  rle[2] = 10;
  // clang-format off
  const Case cases[] = {
      {"level file of the wrong size", both(tga("a.tga", 4, 4, {1, 2, 3}), tga("a_mm_1.tga", 3, 3, {1, 2, 3})),
       [](D&) {}, "res/textures/a_mm_1.tga"},
      {"level file of another format", both(tga("a.tga", 4, 4, {1, 2, 3}), tga("a_mm_1.tga", 2, 2, {1, 2, 3, 4})),
       [](D&) {}, "res/textures/a_mm_1.tga"},
      {"level files with half size", both(tga("a.tga", 4, 4, {1, 2, 3}), tga("a_mm_1.tga", 2, 2, {1, 2, 3})),
       [](D& d) { d.scaleDownAllowed = true; }, "res/textures/a.tga"},
      {"level files with red-green", both(tga("a.tga", 4, 4, {1, 2, 3}), tga("a_mm_1.tga", 2, 2, {1, 2, 3})),
       [](D& d) { d.redGreen = true; }, "res/textures/a.tga"},
      {"red-green from grey", tga("a.tga", 4, 4, {7}), [](D& d) { d.redGreen = true; }, "res/textures/a.tga"},
      {"run-length encoded", [=](T& t) { t.WriteTexture("a.tga", rle); }, [](D&) {}, "res/textures/a.tga"},
      {"empty HDR", [](T& t) { t.WriteTexture("a.hdr", "#?RADIANCE\n\n-Y 0 +X 0\n"); },
       [](D& d) { d.fileName = "a.hdr"; }, "res/textures/a.hdr"},
      {"odd HDR at half size", [](T& t) { t.WriteTexture("a.hdr", SolidHdr(3, 2, 1, 1, 1)); },
       [](D& d) {
         d.fileName = "a.hdr";
         // A width of 3 has no even half. Unlike the TGA of height 1, which is loaded at full
         // size, this image is refused.
         d.scaleDownAllowed = true;
       },
       "res/textures/a.hdr"},
      {"HDR level file of the wrong size, before it is read",
       [](T& t) {
         t.WriteTexture("a.hdr", SolidHdr(4, 4, 1, 1, 1));
         // The header announces 16384 by 16384 texels and no pixel data follows. The message must
         // be about the size, which shows that the header is checked before the pixels are read.
         t.WriteTexture("a_mm_1.hdr", "#?RADIANCE\n\n-Y 16384 +X 16384\n");
       },
       [](D& d) { d.fileName = "a.hdr"; }, "res/textures/a_mm_1.hdr: mip level 1 must be 2 by 2 texels"},
      {"red-green HDR", [](T& t) { t.WriteTexture("a.hdr", SolidHdr(2, 2, 1, 1, 1)); },
       [](D& d) {
         d.fileName = "a.hdr";
         d.redGreen = true;
       },
       "res/textures/a.hdr"},
      {"faces of two sizes", cube(3, 8, false), [](D& d) { d.fileName = "c.tga"; d.type = engine::TexType::CUBE_MAP; },
       "res/textures/c_3.tga"},
      {"faces of two level counts", cube(0, 4, true),
       [](D& d) { d.fileName = "c.tga"; d.type = engine::TexType::CUBE_MAP; }, "res/textures/c_2.tga"},
      {"cube map name without extension", [](T&) {},
       [](D& d) { d.fileName = "c"; d.type = engine::TexType::CUBE_MAP; }, "c:"},
      {"array without its first layer", tga("l_1.tga", 4, 4, {1, 2, 3}),
       [](D& d) { d.fileName = "l.tga"; d.type = engine::TexType::TWOD_ARRAY; }, "res/textures/l_0.tga"},
      {"array name without extension", [](T&) {},
       [](D& d) { d.fileName = "l"; d.type = engine::TexType::TWOD_ARRAY; }, "l:"},
      {"array layers of two sizes", both(tga("l_0.tga", 4, 4, {1, 2, 3}), tga("l_1.tga", 8, 8, {1, 2, 3})),
       [](D& d) { d.fileName = "l.tga"; d.type = engine::TexType::TWOD_ARRAY; }, "res/textures/l_1.tga"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The cases reuse names such as a.tga and c_1.tga, so level files or faces of the case before
    // would change the result. The fallback lives in the same folder and has to be written again.
    boost::filesystem::remove_all(m_dir / "res/textures");
    WriteFallback();
    c.write(*this);
    D desc = Desc("a.tga");
    c.describe(desc);
    Texture t;
    const std::string out = CaptureOutput([&] { t = Load(desc); });
    EXPECT_NE(out.find(std::string("texture load error: ") + c.named), std::string::npos) << c.what << "\n" << out;
    EXPECT_NE(out.find("loading res/textures/default_normal_map.tga instead"), std::string::npos) << c.what;
    // The caller binds the texture by the described type, so the fallback must take that target
    // for cube maps and arrays too.
    EXPECT_EQ(t.target, tex_util::GetTarget(desc.type)) << c.what;
    EXPECT_EQ(t.width, 4) << c.what;
    // The last face is read, so a fallback that filled just the first one would fail.
    const GLenum face = desc.type == engine::TexType::CUBE_MAP ? GL_TEXTURE_CUBE_MAP_NEGATIVE_Z : 0;
    // The red-green cases expect blue as well, so after such an error the fallback keeps all its
    // channels.
    EXPECT_EQ(FirstTexel(ReadLevel(t, 0, face)), (Bytes{128, 128, 255, 255})) << c.what;
  }
}

TEST_F(TexLoadFileTest, AFileThatDoesNotReadIsTheBlackStandByImage) {
  WriteTexture("broken.tga", "not a tga");
  Texture t;
  CaptureOutput([&] { t = Load(Desc("broken.tga")); });
  EXPECT_EQ(std::vector<int>({t.width, t.height}), std::vector<int>({4, 4}));
  // Black, and not the fallback's normal colour: this case takes a different way out from the
  // table above.
  EXPECT_EQ(FirstTexel(ReadLevel(t, 0)), (Bytes{0, 0, 0, 255}));
}

TEST_F(TexLoadFileTest, MissingFilesLoadTheFallback) {
  const Texture t = Load(Desc("missing.tga"));
  EXPECT_EQ(FirstTexel(ReadLevel(t, 0)), (Bytes{128, 128, 255, 255}));
  // None of the face files exist, and the fallback still has to fill a cube map.
  const Texture c = Load(Desc("missing.tga", engine::TexType::CUBE_MAP));
  EXPECT_EQ(FirstTexel(ReadLevel(c, 0, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y)), (Bytes{128, 128, 255, 255}));
}

TEST_F(TexLoadFileTest, ExplicitLayerListsBuildAnArray) {
  WriteTexture("logo/a.tga", SolidTga(4, 4, {10, 0, 0, 255}));
  WriteTexture("logo/b.tga", SolidTga(4, 4, {20, 0, 0, 255}));
  const Texture t =
      tex_util::Load2DArray(nullptr, {"res/textures/logo/b.tga", "res/textures/logo/a.tga"},
                            engine::MagFilterMode::LINEAR, engine::MinFilterMode::LINEAR_MIPMAP_LINEAR,
                            engine::WrapMode::CLAMP_TO_EDGE, engine::WrapMode::CLAMP_TO_EDGE, true, false, false);
  // The texture did not come through the fixture's Load, so it is added here for TearDown to
  // release.
  m_loaded.push_back(t);
  EXPECT_EQ(t.target, static_cast<GLenum>(GL_TEXTURE_2D_ARRAY));
  EXPECT_EQ(LevelParameter(t, 0, GL_TEXTURE_DEPTH), 2);
  const Bytes level = ReadLevel(t, 0);
  EXPECT_EQ(level[0], 20);
  // Byte 64 starts layer 1, after 16 texels of 4 bytes.
  EXPECT_EQ(level[64], 10);
  EXPECT_EQ(TextureParameter(t, GL_TEXTURE_MAX_LEVEL), 2);
}

}  // namespace
