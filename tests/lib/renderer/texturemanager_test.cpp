#include "lib/renderer/texturemanager.h"

#include "lib/lua/loader.h"
#include "lib/model/io/converter_engine.h"
#include "lib/model/io/serialization_util.h"
#include "lib/model/material.h"
#include "texture_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include <unistd.h>

namespace {

using test_support::SolidTga;
using texture_test::CaptureOutput;

class TextureManagerTest : public texture_test::TextureTest {
 protected:
  void SetUp() override {
    TextureTest::SetUp();
    WriteFallback();
    WriteTexture("a.tga", SolidTga(4, 4, {10, 20, 30}));
  }
  static bool IsLive(GLuint id) { return glIsTexture(id) == GL_TRUE; }

  engine::TextureDesc m_a = engine::MakeTextureDesc("a.tga", false);
};

TEST_F(TextureManagerTest, ReferencedTexturesAreNeverIdle) {
  TextureManager manager;
  manager.AddRef(m_a);
  manager.AddRef(m_a);
  const GLuint id = manager.Get(m_a).id;
  manager.RemoveRef(m_a);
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
  manager.Update(1000000);
  EXPECT_FALSE(IsLive(id));
  EXPECT_EQ(tex_util::GetTextureMemory(), memory - 4 * 4 * 4 * 4 / 3);
  EXPECT_EQ(manager.GetTotalSize(), 0);
  // A new reference loads it again, as a new entry.
  manager.AddRef(m_a);
  EXPECT_NE(manager.Get(m_a).id, 0u);
  manager.RemoveRef(m_a);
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
    manager.RemoveRef(m_a);
  });
  EXPECT_EQ(out, "");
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
  EXPECT_EQ(LevelParameter(manager.Get(redGreen), 0, GL_TEXTURE_INTERNAL_FORMAT), GL_RG8);
  manager.RemoveRef(m_a);
  manager.RemoveRef(redGreen);
}

TEST_F(TextureManagerTest, CustomTexturesHoldOneReferenceAndGoLikeAnyOther) {
  TextureManager manager;
  const engine::TextureDesc logo = MakeCustomTextureDesc("player-logo-array");
  WriteTexture("logo/a.tga", SolidTga(4, 4, {1, 2, 3, 4}));
  const Texture array = tex_util::Load2DArray(nullptr, {"res/textures/logo/a.tga"}, engine::MagFilterMode::LINEAR,
                                              engine::MinFilterMode::LINEAR_MIPMAP_LINEAR,
                                              engine::WrapMode::CLAMP_TO_EDGE, engine::WrapMode::CLAMP_TO_EDGE, true,
                                              false, false);
  manager.AddCustom(logo, array);
  manager.Update(5000000);
  EXPECT_EQ(manager.Get(logo).id, array.id);
  manager.RemoveRef(logo);
  manager.Update(3000000);
  EXPECT_FALSE(IsLive(array.id));
  // Its "?" name is now a file name like any other: the fallback image.
  manager.AddRef(logo);
  EXPECT_EQ(manager.Get(logo).target, static_cast<GLenum>(GL_TEXTURE_2D));
  EXPECT_EQ(manager.Get(logo).width, 4);
  manager.RemoveRef(logo);
}

// Sizes add up in 64 bits: a few large textures pass 2^31 bytes.
TEST_F(TextureManagerTest, TotalsDoNotOverflow) {
  TextureManager manager;
  Texture large;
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
  b.wrapS = engine::WrapMode::REPEAT;
  manager.AddRef(m_a);
  manager.AddRef(b);
  const GLuint aId = manager.Get(m_a).id;
  manager.RemoveRef(m_a);
  manager.PurgeUnused();
  EXPECT_FALSE(IsLive(aId));
  EXPECT_TRUE(IsLive(manager.Get(b).id));
  manager.RemoveRef(b);
}

TEST_F(TextureManagerTest, TheEndNamesWhatIsStillReferenced) {
  GLuint id = 0;
  const std::string out = CaptureOutput([&] {
    TextureManager manager;
    manager.AddRef(m_a);
    engine::TextureDesc b = m_a;
    b.fileName = "b.tga";
    manager.AddRef(b);
    manager.RemoveRef(b);
    id = manager.Get(m_a).id;
  });
  EXPECT_EQ(out, "AAAARRRGGHH a.tga\n");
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
  EXPECT_EQ(CaptureOutput([&] { manager.PrintStats(); }), "v/big.tga\t21\t0\t0\t0\n\nui\t5\nv\t21\n");
  EXPECT_EQ(manager.GetTotalSize(), 64 * 64 * 4 * 4 / 3 + 32 * 32 * 4 * 4 / 3);
  manager.RemoveRef(big);
  manager.RemoveRef(icon);
}

TEST_F(TextureManagerTest, UnknownDescriptionsAreAProgrammingError) {
  TextureManager manager;
  EXPECT_DEATH((dup2(2, 1), manager.Get(m_a)), "it != m_textures.end\\(\\)");
  EXPECT_DEATH((dup2(2, 1), manager.RemoveRef(m_a)), "it != m_textures.end\\(\\)");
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
    const lua::Table table = lua::DeserializeFile(("res/models/material/vehicle/bus/" + std::string(name) + ".mtl").c_str());
    std::unique_ptr<Material> material(serialization_util::ReadMaterial(table, "", ""));
    material->ForEachMap([&](const std::string&, engine::TextureDesc& td) {
      if (!td.fileName.empty()) descs.push_back(td);
    });
  }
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
      manager.AddRef(desc);
      ids.insert(manager.Get(desc).id);
      EXPECT_GT(manager.Get(desc).width, 4) << desc.fileName;
    }
  });
  EXPECT_EQ(out.find("texture load error"), std::string::npos) << out;
  for (const engine::TextureDesc& desc : descs) manager.RemoveRef(desc);
  manager.PurgeUnused();
  EXPECT_EQ(manager.GetTotalSize(), 0);
  for (GLuint id : ids) EXPECT_FALSE(IsLive(id));
}

}  // namespace
