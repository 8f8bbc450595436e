/*
 * Drives the texture manager through its whole cycle: a description is registered with AddRef or
 * AddCustom, looked up with Get, given back with RemoveRef, and its texture is deleted by Update,
 * PurgeUnused or the manager's end. Time passes only through the microseconds handed to Update, so
 * no test waits. Whether a texture still exists is asked of GL by its id, which the tests note
 * while the entry is alive. The last three tests use the sample game data to check that materials
 * name real pictures and that those pictures are laid out as the models need.
 */
#include "lib/renderer/texturemanager.h"

#include "lib/lua/loader.h"
#include "lib/model/io/converter_engine.h"
#include "lib/model/io/serialization_util.h"
#include "lib/model/material.h"
#include "lib/util/filesystem.h"
#include "lib/util/modrep.h"
#include "texture_fixture.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <memory>
#include <set>

#include <unistd.h>

namespace {

using test_support::SolidTga;
using texture_test::CaptureOutput;

// Adds the fallback image and one ordinary texture to the fixture's folder. The base SetUp runs
// first because it saves the settings and enters the working directory. The description m_a is
// plain data and loads nothing by itself.
class TextureManagerTest : public texture_test::TextureTest {
 protected:
  void SetUp() override {
    TextureTest::SetUp();
    WriteFallback();
    WriteTexture("a.tga", SolidTga(4, 4, {10, 20, 30}));
  }
  // GL may give a deleted id to a texture created later, so an id should be checked before
  // anything else is loaded.
  static bool IsLive(GLuint id) { return glIsTexture(id) == GL_TRUE; }

  engine::TextureDesc m_a = engine::MakeTextureDesc("a.tga", false);
};

TEST_F(TextureManagerTest, ReferencedTexturesAreNeverIdle) {
  TextureManager manager;
  manager.AddRef(m_a);
  manager.AddRef(m_a);
  const GLuint id = manager.Get(m_a).id;
  manager.RemoveRef(m_a);
  // Five seconds pass in total, more than the three an idle texture gets, but one of the two
  // references is still held.
  for (int i = 0; i < 5; ++i) manager.Update(1000000);
  EXPECT_EQ(manager.Get(m_a).id, id);
  EXPECT_TRUE(IsLive(id));
  manager.RemoveRef(m_a);
}

TEST_F(TextureManagerTest, AnUnreferencedTextureGoesAfterThreeSecondsOfFrames) {
  TextureManager manager;
  manager.AddRef(m_a);
  const GLuint id = manager.Get(m_a).id;
  const std::int64_t memory = tex_util::GetTextureMemory();
  manager.RemoveRef(m_a);
  manager.Update(1000000);
  manager.Update(1000000);
  EXPECT_TRUE(IsLive(id));
  // The idle time now reaches 3000000 microseconds, and reaching the limit is enough; after two
  // seconds the texture was still there.
  manager.Update(1000000);
  EXPECT_FALSE(IsLive(id));
  // The product and the division come before the subtraction: 256 / 3 = 85 bytes are given back.
  EXPECT_EQ(tex_util::GetTextureMemory(), memory - 4 * 4 * 4 * 4 / 3);
  EXPECT_EQ(manager.GetTotalSize(), 0);
  // A new reference loads it again, as a new entry.
  manager.AddRef(m_a);
  EXPECT_NE(manager.Get(m_a).id, 0u);
  manager.RemoveRef(m_a);
  // One microsecond short of the limit. The texture survives, which also shows that the new entry
  // didn't inherit the three idle seconds of the old one. Get still works without a reference as
  // long as the entry exists.
  manager.Update(2999999);
  EXPECT_TRUE(IsLive(manager.Get(m_a).id));
  manager.Update(1);
}

// The idle time adds up over every unreferenced stretch.
TEST_F(TextureManagerTest, IdleTimeAccumulatesAcrossReferences) {
  TextureManager manager;
  manager.AddRef(m_a);
  const GLuint id = manager.Get(m_a).id;
  manager.RemoveRef(m_a);
  manager.Update(2000000);
  manager.AddRef(m_a);
  // These five seconds don't count because the texture is referenced. The idle time stays at two
  // seconds, and the one second further down completes the three.
  manager.Update(5000000);
  EXPECT_EQ(manager.Get(m_a).id, id);
  manager.RemoveRef(m_a);
  manager.Update(1000000);
  EXPECT_FALSE(IsLive(id));
}

TEST_F(TextureManagerTest, RemovingMoreThanWasAddedStaysAtZeroQuietly) {
  TextureManager manager;
  manager.AddRef(m_a);
  const std::string out = CaptureOutput([&] {
    manager.RemoveRef(m_a);
    // The count is already zero here, but the entry is still known, so the call passes without a
    // message.
    manager.RemoveRef(m_a);
  });
  EXPECT_EQ(out, "");
  // Had the count gone to -1, this pair would end at -1 again instead of 0, and the texture might
  // not count as unreferenced.
  manager.AddRef(m_a);
  manager.RemoveRef(m_a);
  manager.Update(3000000);
  EXPECT_EQ(manager.GetTotalSize(), 0);
}

TEST_F(TextureManagerTest, DescriptionsThatDifferInAFlagAreTwoTextures) {
  TextureManager manager;
  engine::TextureDesc redGreen = m_a;
  redGreen.redGreen = true;
  manager.AddRef(m_a);
  manager.AddRef(redGreen);
  EXPECT_NE(manager.Get(m_a).id, manager.Get(redGreen).id);
  // The internal format shows that the flag reaches the upload and doesn't merely separate the
  // keys.
  EXPECT_EQ(LevelParameter(manager.Get(redGreen), 0, GL_TEXTURE_INTERNAL_FORMAT), GL_RG8);
  manager.RemoveRef(m_a);
  manager.RemoveRef(redGreen);
}

TEST_F(TextureManagerTest, CustomTexturesHoldOneReferenceAndGoLikeAnyOther) {
  TextureManager manager;
  const engine::TextureDesc logo = MakeCustomTextureDesc("player-logo-array");
  WriteTexture("logo/a.tga", SolidTga(4, 4, {1, 2, 3, 4}));
  const Texture array =
      tex_util::Load2DArray(nullptr, {"res/textures/logo/a.tga"}, engine::MagFilterMode::LINEAR,
                            engine::MinFilterMode::LINEAR_MIPMAP_LINEAR, engine::WrapMode::CLAMP_TO_EDGE,
                            engine::WrapMode::CLAMP_TO_EDGE, true, false, false);
  // AddCustom counts as the one reference, so the texture outlives the five seconds below without
  // an AddRef. It also hands the texture over: the manager deletes it later, and the test doesn't
  // release it.
  manager.AddCustom(logo, array);
  manager.Update(5000000);
  EXPECT_EQ(manager.Get(logo).id, array.id);
  manager.RemoveRef(logo);
  manager.Update(3000000);
  EXPECT_FALSE(IsLive(array.id));
  // Its "?" name is now a file name like any other: the fallback image.
  manager.AddRef(logo);
  // The custom texture was an array. A 2D target therefore proves that this is a newly loaded
  // image and not the old entry.
  EXPECT_EQ(manager.Get(logo).target, static_cast<GLenum>(GL_TEXTURE_2D));
  EXPECT_EQ(manager.Get(logo).width, 4);
  manager.RemoveRef(logo);
}

// Sizes add up in 64 bits: a few large textures pass 2^31 bytes.
TEST_F(TextureManagerTest, TotalsDoNotOverflow) {
  TextureManager manager;
  Texture large;
  // Only the size is set, and no image of that size is created. One such texture stays below 2^31
  // = 2147483648 bytes, but two make 3000000000, which a signed 32-bit sum can't hold.
  large.byteSize = 1500000000;
  engine::TextureDesc b = m_a;
  b.fileName = "b.tga";
  manager.AddCustom(m_a, large);
  manager.AddCustom(b, large);
  EXPECT_EQ(manager.GetTotalSize(), 3000000000);
  manager.RemoveRef(m_a);
  manager.RemoveRef(b);
  manager.PurgeUnused();
}

TEST_F(TextureManagerTest, PurgeReleasesEveryUnreferencedTextureAtOnce) {
  TextureManager manager;
  engine::TextureDesc b = m_a;
  // The file is the same, but the other wrap mode makes b a separate entry with its own texture
  // and its own count.
  b.wrapS = engine::WrapMode::REPEAT;
  manager.AddRef(m_a);
  manager.AddRef(b);
  const GLuint aId = manager.Get(m_a).id;
  manager.RemoveRef(m_a);
  // No Update is called before this, so the purge doesn't depend on the idle time. The texture of
  // b stays because it is referenced.
  manager.PurgeUnused();
  EXPECT_FALSE(IsLive(aId));
  EXPECT_TRUE(IsLive(manager.Get(b).id));
  manager.RemoveRef(b);
}

TEST_F(TextureManagerTest, TheEndNamesWhatIsStillReferenced) {
  GLuint id = 0;
  const std::string out = CaptureOutput([&] {
    // The manager lives inside the captured function, so the output of its destructor is caught
    // too.
    TextureManager manager;
    manager.AddRef(m_a);
    engine::TextureDesc b = m_a;
    b.fileName = "b.tga";
    manager.AddRef(b);
    // With its reference given back, b must be missing from the output, although its entry still
    // exists when the manager ends.
    manager.RemoveRef(b);
    id = manager.Get(m_a).id;
  });
  EXPECT_EQ(out, "AAAARRRGGHH a.tga\n");
  // A texture that is still referenced is reported and then deleted all the same.
  EXPECT_FALSE(IsLive(id));
}

TEST_F(TextureManagerTest, StatisticsListTexturesAndFolders) {
  TextureManager manager;
  WriteTexture("v/big.tga", SolidTga(64, 64, {1, 2, 3, 4}));
  WriteTexture("ui/icon.tga", SolidTga(32, 32, {1, 2, 3, 4}));
  const engine::TextureDesc big = engine::MakeTextureDesc("v/big.tga", false);
  const engine::TextureDesc icon = engine::MakeTextureDesc("ui/icon.tga", false);
  manager.AddRef(big);
  manager.AddRef(icon);
  // Sizes are printed in whole units of 1024 bytes: 65536 / 3 = 21845 bytes give 21, and 16384 / 3
  // = 5461 bytes give 5. The small icon has no line of its own and shows up only in the total of
  // its folder. The folders come in alphabetical order.
  EXPECT_EQ(CaptureOutput([&] { manager.PrintStats(); }), "v/big.tga\t21\t0\t0\t0\n\nui\t5\nv\t21\n");
  EXPECT_EQ(manager.GetTotalSize(), 64 * 64 * 4 * 4 / 3 + 32 * 32 * 4 * 4 / 3);
  manager.RemoveRef(big);
  manager.RemoveRef(icon);
}

TEST_F(TextureManagerTest, UnknownDescriptionsAreAProgrammingError) {
  TextureManager manager;
  // A death test matches what the dying child process writes to standard error, so dup2 first
  // sends standard output there as well. It runs in the child and leaves the output of the test
  // program alone.
  EXPECT_DEATH((dup2(2, 1), manager.Get(m_a)), "it != m_textures.end\\(\\)");
  EXPECT_DEATH((dup2(2, 1), manager.RemoveRef(m_a)), "it != m_textures.end\\(\\)");
  // The first call succeeds and creates the entry; the second finds the description taken and must
  // stop the program.
  manager.AddCustom(m_a, Texture());
  EXPECT_DEATH((dup2(2, 1), manager.AddCustom(m_a, Texture())), "pr.second");
}

// The sample bus's materials and the light's environment maps name real
// textures: none of them is the fallback.
TEST_F(TextureManagerTest, TheSampleFolderHasEveryTextureItNames) {
  test_support::CopyFromGame(m_dir, {"res/models/material/vehicle/bus", "res/textures"});
  std::vector<engine::TextureDesc> descs;
  for (const char* name : {"city_bus_body", "city_bus_body_worn", "city_bus_far", "city_bus_glass", "city_bus_lights",
                           "city_bus_wheel", "driver"}) {
    const lua::Table table =
        lua::DeserializeFile(("res/models/material/vehicle/bus/" + std::string(name) + ".mtl").c_str());
    // The caller owns the material that ReadMaterial returns.
    std::unique_ptr<Material> material(serialization_util::ReadMaterial(table, "", ""));
    material->ForEachMap([&](const std::string&, engine::TextureDesc& td) {
      // A map without a file name has no texture to load and is left out.
      if (!td.fileName.empty()) descs.push_back(td);
    });
  }
  // Without a lower bound, the checks below would pass on an empty list if the materials lost
  // their maps.
  ASSERT_GE(descs.size(), 14u);
  for (const char* cube : {"env/shadow.hdr", "env/sun.hdr"}) {
    descs.push_back(engine::MakeTextureDesc(cube, true));
    descs.back().type = engine::TexType::CUBE_MAP;
  }
  GetAppConfig().debugMode = true;  // a missing file would say so
  TextureManager manager;
  std::set<GLuint> ids;
  const std::string out = CaptureOutput([&] {
    for (const engine::TextureDesc& desc : descs) {
      // The list may hold the same description more than once. Each occurrence takes a reference,
      // and the loop after the capture gives back exactly as many.
      manager.AddRef(desc);
      ids.insert(manager.Get(desc).id);
      // The fallback is 4 wide, so a greater width means that a real picture was found.
      EXPECT_GT(manager.Get(desc).width, 4) << desc.fileName;
    }
  });
  EXPECT_EQ(out.find("texture load error"), std::string::npos) << out;
  for (const engine::TextureDesc& desc : descs) manager.RemoveRef(desc);
  manager.PurgeUnused();
  EXPECT_EQ(manager.GetTotalSize(), 0);
  for (GLuint id : ids) EXPECT_FALSE(IsLive(id));
}

// Every material file of the sample folder (the game folder's, each mod's and its
// "_prefix/" folder's, the staging area's) names textures that load from real
// files, through the mods the editor makes active for a model of that folder: the
// vehicle-stage mod and the folder's own mod. In debug mode a fallback would say so.
TEST_F(TextureManagerTest, EverySampleMaterialFindsTheTexturesItNames) {
  test_support::CopyFromGame(m_dir, {"res/models/material", "res/textures", "mods", "userdata"});
  ModRep modRep("userdata/staging_area/");
  modRep.Refresh({});
  const FileSystem::Mod stage("zentravo_vandrelle_vehicle_stage", 1);
  GetAppConfig().debugMode = true;
  std::set<std::string> folders;  // the mod folders (or "") whose materials were read
  for (boost::filesystem::recursive_directory_iterator it(m_dir.Path()), end; it != end; ++it) {
    if (it->path().extension() != ".mtl") continue;
    // The path is made relative and gets forward slashes so that it can be compared with the mod
    // folders below.
    const std::string path = boost::filesystem::relative(it->path(), m_dir.Path()).generic_string();
    std::vector<FileSystem::Mod> mods = {stage};
    std::string folder, prefix;
    for (const FileSystem::Mod& mod : modRep.GetMods()) {
      const std::string dir = modRep.GetModDir(mod);
      // rfind with position 0 tests whether the path starts with the folder. A material outside
      // the mod folders keeps an empty folder and prefix and sees the stage mod alone.
      if (path.rfind(dir, 0) != 0) continue;
      // The stage mod is in the list from the start, so it isn't added a second time for its own
      // materials.
      if (mod != stage) mods.push_back(mod);
      folder = dir;
      if (path.rfind(dir + file_system::PREFIX_DIR, 0) == 0) {
        // The folder goes between two separators: mods/vandrelle_tram_pack_1/ becomes
        // !mods/vandrelle_tram_pack_1/!, the form that the names of prefixed textures begin with.
        prefix = file_system::SEP_CHAR + dir + file_system::SEP_CHAR;
        folder += file_system::PREFIX_DIR;
      }
    }
    folders.insert(folder);
    // Built anew for each material, because the active mods depend on the folder the material lies
    // in.
    const FileSystem fs(&modRep, mods, {}, {});
    const lua::Table table = lua::DeserializeFile(path.c_str());
    std::unique_ptr<Material> material(serialization_util::ReadMaterial(table, prefix, ""));
    material->ForEachMap([&](const std::string& map, engine::TextureDesc& td) {
      // Names that start with "?" belong to custom textures, which the program adds itself and
      // which have no file. The return skips this map, not the whole material.
      if (td.fileName.empty() || td.fileName[0] == '?') return;
      Texture t;
      EXPECT_EQ(CaptureOutput([&] { t = tex_util::Load(&fs, td); }), "") << path << " " << map;
      EXPECT_GT(t.id, 0u);
      t.Release();
    });
  }
  // Guards the walk itself: if a folder were not copied or its mod not recognised, its materials
  // would go unchecked or be counted under another folder. The empty name stands for materials
  // outside the mods.
  EXPECT_EQ(folders, (std::set<std::string>{"", "mods/vandrelle_tram_pack_1/_prefix/",
                                            "mods/zentravo_vandrelle_vehicle_stage_1/",
                                            "userdata/staging_area/work_in_progress_1/"}));
}

// What the techniques take from the sample pictures: the tree's atlas holds seven
// side views (the trunk at the bottom centre under the crown) and, in cell 7, the
// crown from above, transparent around them; the tram roads carry their rails at
// v = 0.5 +- 0.1025 along the whole road.
TEST_F(TextureManagerTest, TheTreeAtlasAndTheTramRailsLieWhereTheModelsExpect) {
  test_support::CopyFromGame(m_dir, {"res/textures", "mods/zentravo_vandrelle_vehicle_stage_1"});
  WriteFallback();
  struct Pixels {
    int width = 0;
    std::vector<unsigned char> rgba;
    // Row 0 is the bottom row, as ReadLevel delivers it. In an image 512 wide, texel (2, 10)
    // starts at byte (10 * 512 + 2) * 4 = 20488. The pointer is valid as long as the Pixels object
    // lives.
    const unsigned char* At(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
  };
  const auto read = [&](const std::string& name) {
    Pixels pixels;
    // Compression is not permitted here, so the exact colour comparisons below see the texels of
    // the file.
    const Texture t = tex_util::Load(nullptr, engine::MakeTextureDesc(name, false));
    pixels.width = t.width;
    pixels.rgba = ReadLevel(t, 0);
    t.Release();
    return pixels;
  };

  const Pixels atlas = read("trees/broadleaf_billboard_color_alpha.tga");
  ASSERT_EQ(atlas.rgba.size(), 512u * 256 * 4);
  for (int cell = 0; cell < 8; ++cell) {
    SCOPED_TRACE(cell);
    // The atlas has four columns and two rows of 128 by 128 cells, counted from the bottom left:
    // cell 5 starts at (128, 128) and cell 7 at (384, 128).
    const int x0 = (cell % 4) * 128, y0 = (cell / 4) * 128;
    for (const int corner : {0, 1, 2, 3}) {
      // The four points lie two texels inside the corners of the cell, at 2 and 125. Corner 1 is
      // bottom right and corner 2 top left.
      EXPECT_EQ(atlas.At(x0 + (corner % 2 != 0 ? 125 : 2), y0 + (corner / 2 != 0 ? 125 : 2))[3], 0);
    }
    // Seen from above, the crown fills the middle of its cell; in the side views it sits higher,
    // over the trunk. More green than red marks it as leaves.
    const unsigned char* crown = atlas.At(x0 + 64, y0 + (cell == 7 ? 64 : 79));
    EXPECT_EQ(crown[3], 255);
    EXPECT_GT(crown[1], crown[0]);
    const unsigned char* foot = atlas.At(x0 + 64, y0 + 10);
    if (cell == 7) {
      // The view from above has no trunk, so the same spot is empty.
      EXPECT_EQ(foot[3], 0);
    } else {
      EXPECT_EQ(foot[3], 255);
      EXPECT_GT(foot[0], foot[1]);  // brown, not leaves
    }
  }

  // The leading slash makes this a path from the working directory, where the mod was copied,
  // instead of a name below the texture folder.
  const std::string stage = "/mods/zentravo_vandrelle_vehicle_stage_1/res/textures/vehicle_stage/";
  for (const char* road : {"road_asphalt_tram_albedo.tga", "road_cobblestone_tram_albedo.tga"}) {
    SCOPED_TRACE(road);
    const Pixels pixels = read(stage + road);
    ASSERT_EQ(pixels.rgba.size(), 256u * 256 * 4);
    for (const float v : {0.5f - 0.1025f, 0.5f + 0.1025f}) {
      // The cast cuts off the fraction: 0.3975 * 256 = 101.76 gives row 101, and 0.6025 * 256 =
      // 154.24 gives row 154. The two rows mirror each other, since 101 + 154 = 255, so the check
      // holds whichever way up the picture is.
      const int row = static_cast<int>(v * 256);
      for (int x = 0; x < 256; ++x) {
        // Compares red, green and blue and leaves out the alpha. Going through all 256 columns
        // shows that the rail has no gap along the road.
        EXPECT_EQ(std::vector<unsigned char>(pixels.At(x, row), pixels.At(x, row) + 3),
                  (std::vector<unsigned char>{160, 160, 165}))
            << x;
      }
    }
  }
}

}  // namespace
