/*
 * Loads small solid-colour images through tex_util and reads the result back from GL, so the
 * checks see what the driver holds and not what the loader reports. Settings are read from the
 * global record, so a test sets them before the load whose outcome they should change; the fixture
 * restores them afterwards. The later tests go through a FileSystem built on a ModRep, first for a
 * prefixed name that resolves and then for malformed ones that end in the fallback image. Textures
 * returned by the loader belong to the test, which releases them itself.
 */
#include "lib/renderer/tex_util.h"

#include "lib/gl/gl.h"
#include "lib/util/filesystem.h"
#include "lib/util/modrep.h"
#include "texture_fixture.h"

#include <gtest/gtest.h>

namespace {

using test_support::SolidTga;
using texture_test::CaptureOutput;

using TexUtilTest = texture_test::TextureTest;

// The expected values are written as numbers, so a mix-up of two GL names in the mapping can't
// hide behind the same names here. They are the values the GL standard gives these enums.
TEST(TexUtilMappingTest, ModesMapToTheirGlValues) {
  EXPECT_EQ(tex_util::GetTarget(engine::TexType::TWOD), 0x0DE1u);
  EXPECT_EQ(tex_util::GetTarget(engine::TexType::CUBE_MAP), 0x8513u);
  EXPECT_EQ(tex_util::GetTarget(engine::TexType::TWOD_ARRAY), 0x8C1Au);
  EXPECT_EQ(tex_util::GetMagFilter(engine::MagFilterMode::NEAREST), 0x2600u);
  EXPECT_EQ(tex_util::GetMagFilter(engine::MagFilterMode::LINEAR), 0x2601u);
  EXPECT_EQ(tex_util::GetMinFilter(engine::MinFilterMode::LINEAR_MIPMAP_LINEAR), 0x2703u);
  EXPECT_EQ(tex_util::GetWrapMode(engine::WrapMode::REPEAT), 0x2901u);
  EXPECT_EQ(tex_util::GetWrapMode(engine::WrapMode::CLAMP_TO_EDGE), 0x812Fu);
}

TEST_F(TexUtilTest, TheDescriptionsSamplingIsApplied) {
  WriteTexture("a.tga", SolidTga(4, 4, {1, 2, 3}));
  GetAppConfig().maxDegreeOfAnisotropy = 8.0f;
  engine::TextureDesc desc;
  desc.fileName = "a.tga";
  desc.magFilter = engine::MagFilterMode::LINEAR;
  desc.wrapT = engine::WrapMode::CLAMP_TO_EDGE;
  const Texture t = tex_util::Load(nullptr, desc);
  EXPECT_EQ(TextureParameter(t, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
  // The description leaves minFilter and wrapS alone, so its defaults, NEAREST and REPEAT, must
  // arrive in GL. With the magFilter and wrapT set above, this tells the two filters and the two
  // wrap directions apart.
  EXPECT_EQ(TextureParameter(t, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
  EXPECT_EQ(TextureParameter(t, GL_TEXTURE_WRAP_S), GL_REPEAT);
  EXPECT_EQ(TextureParameter(t, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
  EXPECT_EQ(TextureParameter(t, GL_TEXTURE_MAX_ANISOTROPY_EXT), GL::LoadedSoftwareRasterizer() ? 1 : 8);
  t.Release();
}

// The tests run on llvmpipe, whose anisotropic filter takes seconds over a face
// seen edge-on; a real driver gets the settings' degree (the test above).
TEST_F(TexUtilTest, ASoftwareRasteriserGetsNoAnisotropy) {
  if (!GL::LoadedSoftwareRasterizer()) GTEST_SKIP() << "not a software rasteriser";
  WriteTexture("a.tga", SolidTga(4, 4, {1, 2, 3}));
  for (float degree : {16.0f, 4.0f, 1.0f}) {
    GetAppConfig().maxDegreeOfAnisotropy = degree;
    const Texture plain = tex_util::Load(nullptr, engine::MakeTextureDesc("a.tga", false));
    // The array loader takes a path from the working directory, while Load above takes a name
    // below the texture folder. Both name the same file here.
    const Texture array = tex_util::Load2DArray(nullptr, {"res/textures/a.tga"}, engine::MagFilterMode::LINEAR,
                                                engine::MinFilterMode::LINEAR, engine::WrapMode::REPEAT,
                                                engine::WrapMode::REPEAT, false, false, false);
    EXPECT_EQ(TextureParameter(plain, GL_TEXTURE_MAX_ANISOTROPY_EXT), 1) << degree;
    EXPECT_EQ(TextureParameter(array, GL_TEXTURE_MAX_ANISOTROPY_EXT), 1) << degree;
    plain.Release();
    array.Release();
  }
}

TEST_F(TexUtilTest, LoadingKeepsTheBindingAndCountsTheMemory) {
  WriteTexture("a.tga", SolidTga(16, 16, {1, 2, 3, 4}));
  GLuint other = 0;
  glGenTextures(1, &other);
  // A foreign texture is bound before the load. A loader that left its own texture bound, or reset
  // the binding to 0, would fail the comparison below.
  glBindTexture(GL_TEXTURE_2D, other);
  const std::int64_t before = tex_util::GetTextureMemory();
  const Texture t = tex_util::Load(nullptr, engine::MakeTextureDesc("a.tga", false));
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), other);
  EXPECT_NE(t.id, other);
  // A 16 by 16 RGBA image has 1024 bytes, and the factor 4/3 accounts for its mipmaps: 4096 / 3
  // gives 1365 in integers. The levels themselves add up to 1024 + 256 + 64 + 16 + 4 = 1364, so
  // the counter holds the formula's value and not the exact sum.
  EXPECT_EQ(tex_util::GetTextureMemory() - before, 16 * 16 * 4 * 4 / 3);
  t.Release();
  EXPECT_EQ(tex_util::GetTextureMemory(), before);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDeleteTextures(1, &other);
}

// Compression needs the setting and the description's permission.
TEST_F(TexUtilTest, CompressionNeedsTheSettingAndThePermission) {
  WriteTexture("a.tga", SolidTga(8, 8, {1, 2, 3, 4}));
  // Loads the same file anew for each combination. The compressed flag is read before the release,
  // while the GL texture still exists.
  const auto compressed = [&](bool setting, bool allowed) {
    GetAppConfig().useTextureCompression = setting;
    const Texture t = tex_util::Load(nullptr, engine::MakeTextureDesc("a.tga", allowed));
    const GLint result = LevelParameter(t, 0, GL_TEXTURE_COMPRESSED);
    t.Release();
    return result == GL_TRUE;
  };
  EXPECT_TRUE(compressed(true, true));
  EXPECT_FALSE(compressed(true, false));
  EXPECT_FALSE(compressed(false, true));
}

TEST_F(TexUtilTest, AnAlphaScaleFadesTheChainOfA2DImage) {
  WriteTexture("leaf.tga", SolidTga(4, 4, {10, 20, 30, 200}));
  engine::TextureDesc desc = engine::MakeTextureDesc("leaf.tga", false);
  // The scale applies once per level: alpha 200 at level 0 becomes 100 at level 1 and 50 at level
  // 2, the last level of a 4 by 4 image.
  desc.mipmapAlphaScale = 0.5f;
  const Texture t = tex_util::Load(nullptr, desc);
  // Index 3 is the alpha of the first texel, which stands for the whole level because the image
  // has one colour.
  EXPECT_EQ(ReadLevel(t, 1)[3], 100);
  EXPECT_EQ(ReadLevel(t, 2)[3], 50);
  t.Release();

  // A cube map named sky.tga is read from six files, sky_1.tga to sky_6.tga. The description is
  // reused, so the scale of 0.5 is still set when the cube is loaded.
  for (int i = 1; i <= 6; ++i) WriteTexture("sky_" + std::to_string(i) + ".tga", SolidTga(4, 4, {1, 2, 3, 200}));
  desc.fileName = "sky.tga";
  desc.type = engine::TexType::CUBE_MAP;
  Texture cube;
  EXPECT_EQ(CaptureOutput([&] { cube = tex_util::Load(nullptr, desc); }),
            "sky.tga: mipmapAlphaScale applies to 2D images only, ignored\n");
  // With the scale ignored, level 1 keeps the alpha 200 of the files; applied, it would be 100.
  EXPECT_EQ(ReadLevel(cube, 1, GL_TEXTURE_CUBE_MAP_POSITIVE_X)[3], 200);
  cube.Release();
}

// The sample tram keeps its textures in its mod's "_prefix/" folder; a file
// system with the mod finds them under the prefixed names its materials give.
TEST_F(TexUtilTest, PrefixedNamesResolveThroughTheirMod) {
  test_support::CopyFromGame(m_dir, {"mods/vandrelle_tram_pack_1"});
  ModRep modRep("userdata/staging_area/");
  // The mod's files are copied before this call, so that they are in place when the repository
  // looks for its mods.
  modRep.Refresh({});
  FileSystem fs(&modRep, {{"vandrelle_tram_pack_1", -1}}, {}, {});
  GetAppConfig().debugMode = true;
  const engine::TextureDesc desc =
      engine::MakeTextureDesc("!mods/vandrelle_tram_pack_1/!vehicle/tram/tram_1925_body_albedo.tga", false);
  Texture t;
  EXPECT_EQ(CaptureOutput([&] { t = tex_util::Load(&fs, desc); }), "");
  // The size is a second sign that the tram's own picture was read: the fallback the fixture can
  // write is 4 by 4.
  EXPECT_EQ(std::vector<int>({t.width, t.height}), std::vector<int>({64, 64}));
  t.Release();
}

// A name the file system refuses (a prefix without its mod folder, or without
// the "!" that closes it) loads the fallback image in the described target with
// one line that names the file and the reason, whichever reader the name reaches
// first.
TEST_F(TexUtilTest, NamesTheFileSystemRefusesGiveTheFallbackWithTheirLine) {
  WriteFallback();
  ModRep modRep("userdata/staging_area/");
  FileSystem fs(&modRep, {}, {}, {});
  struct Case {
    const char* name;
    engine::TexType type;
    const char* line;
  };
  // For a cube map the reported name is that of face 1, and for an array that of layer 0, because
  // the loader derives the numbered file names from the description's name before it asks for the
  // files.
  const Case cases[] = {
      {"!!x.tga", engine::TexType::TWOD, "texture load error: !!x.tga: Malformed prefixed resource name: !!x.tga\n"},
      {"!x.tga", engine::TexType::TWOD, "texture load error: !x.tga: Malformed prefixed resource name: !x.tga\n"},
      {"!!x.dds", engine::TexType::TWOD, "texture load error: !!x.dds: Malformed prefixed resource name: !!x.dds\n"},
      {"!!sky.tga", engine::TexType::CUBE_MAP,
       "texture load error: !!sky_1.tga: Malformed prefixed resource name: !!sky_1.tga\n"},
      {"!!layers.tga", engine::TexType::TWOD_ARRAY,
       "texture load error: !!layers_0.tga: Malformed prefixed resource name: !!layers_0.tga\n"},
  };
  for (const Case& c : cases) {
    engine::TextureDesc desc = engine::MakeTextureDesc(c.name, false);
    desc.type = c.type;
    Texture t;
    const std::string out = CaptureOutput([&] { t = tex_util::Load(&fs, desc); });
    // Searches for the line instead of comparing the whole output, so other lines around it don't
    // matter.
    EXPECT_NE(out.find(c.line), std::string::npos) << c.name << ": " << out;
    EXPECT_NE(t.id, 0u) << c.name;
    EXPECT_EQ(std::vector<int>({t.width, t.height}), std::vector<int>({4, 4})) << c.name;
    // ReadLevel needs one face of a cube map. Negative Z is the last of the six in GL's order, so
    // the check also covers a fallback that stopped after the first faces. For the other types, 0
    // selects the texture's own target.
    const GLenum face = c.type == engine::TexType::CUBE_MAP ? GL_TEXTURE_CUBE_MAP_NEGATIVE_Z : 0;
    const std::vector<unsigned char> texels = ReadLevel(t, 0, face);
    // Stops the test here if nothing was read, since begin() + 4 below would run past the end of
    // an empty vector.
    ASSERT_GE(texels.size(), 4u) << c.name;
    // The fallback file has three channels, 128, 128 and 255; GL supplies 255 for the alpha.
    EXPECT_EQ(std::vector<unsigned char>(texels.begin(), texels.begin() + 4),
              (std::vector<unsigned char>{128, 128, 255, 255}))
        << c.name;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.name;
    t.Release();
  }

  Texture array;
  const std::string out = CaptureOutput([&] {
    // Here the caller lists the layer files itself, so the message names the file as given,
    // without a layer number.
    array = tex_util::Load2DArray(&fs, {"!!a.tga"}, engine::MagFilterMode::LINEAR, engine::MinFilterMode::LINEAR,
                                  engine::WrapMode::REPEAT, engine::WrapMode::REPEAT, false, false, false);
  });
  EXPECT_NE(out.find("texture load error: !!a.tga: Malformed prefixed resource name: !!a.tga\n"), std::string::npos)
      << out;
  EXPECT_EQ(std::vector<int>({array.width, array.height}), std::vector<int>({4, 4}));
  array.Release();
}

}  // namespace
