/*
 * Walks imported sample models with the texture reference visitor, first to take references and
 * then to give them back, and checks that the two balance. An import fills m_data, Walk runs a
 * fresh visitor over that model against m_textures, and the visited descriptions come back through
 * an optional list. The manager's total size is the measure: it is read after PurgeUnused, because
 * a texture without references is only let go there.
 */
#include "lib/renderer/model/texturerefvisitor.h"

#include "model_draw_support.h"

#include "lib/renderer/texturemanager.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using test_support::SampleModels;

class TextureRefTest : public test_support::GLTest {
 protected:
  TextureRefTest() : m_samples(&m_data) {}

  // The non-empty file names of the descriptions.
  static std::set<std::string> Named(const std::vector<engine::TextureDesc>& list) {
    // A set folds repeats, so a map shared by several materials or levels appears once; the raw
    // list keeps each visit.
    std::set<std::string> names;
    for (const engine::TextureDesc& td : list) {
      if (!td.fileName.empty()) names.insert(td.fileName);
    }
    return names;
  }

  // With addRef true the walk takes references, with false it gives them back. Pass null for list
  // when only the effect on the counts matters.
  void Walk(int model, bool addRef, std::vector<engine::TextureDesc>* list) {
    render_util::CreateTextureRefVisitor(&m_data, &m_textures, addRef, list).VisitModel(model);
  }

  // Keep this ahead of m_samples, whose constructor takes its address: members are built in
  // declaration order.
  test_support::OwnedModelData m_data;
  SampleModels m_samples;
  TextureManager m_textures;
};

TEST_F(TextureRefTest, OpeningReferencesEveryMapOfTheModelAndClosingReleasesThem) {
  const int bus = m_samples.Import(SampleModels::kBus);
  std::vector<engine::TextureDesc> opened;
  // Unset normal maps ("map_dirt_normal") and normal maps without a mip chain
  // load as red-green textures like the others.
  testing::internal::CaptureStdout();
  Walk(bus, true, &opened);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // Every level, every configuration (the worn paint is configuration 1), and
  // the two operation maps that every gloss-only material (the wheels) gets.
  const std::set<std::string> expected = {"buildings/dirtmap.tga",
                                          "buildings/overlay.tga",
                                          "vehicle/bus/city_bus_body_albedo.tga",
                                          "vehicle/bus/city_bus_body_cblend_dirt_rust.tga",
                                          "vehicle/bus/city_bus_body_metal_gloss_ao.tga",
                                          "vehicle/bus/city_bus_body_normal.tga",
                                          "vehicle/bus/city_bus_body_worn_albedo.tga",
                                          "vehicle/bus/city_bus_far_albedo.tga",
                                          "vehicle/bus/city_bus_glass_albedo_opacity.tga",
                                          "vehicle/bus/city_bus_lights_emissive.tga",
                                          "vehicle/bus/city_bus_wheel_albedo_gloss.tga",
                                          "vehicle/bus/driver_color.tga",
                                          "vehicle/dirt_albedo.tga",
                                          "vehicle/rust_albedo.tga"};
  EXPECT_EQ(Named(opened), expected);
  for (const engine::TextureDesc& td : opened) EXPECT_NE(m_textures.Get(td).id, 0u) << td.fileName;
  const std::int64_t loaded = m_textures.GetTotalSize();
  EXPECT_GT(loaded, 0);

  // A second instance opens and goes: the first one's references remain.
  Walk(bus, true, nullptr);
  std::vector<engine::TextureDesc> closed;
  Walk(bus, false, &closed);
  // Compares the raw lists, not the sets from Named, so repeated and unnamed descriptions count as
  // well.
  EXPECT_EQ(closed.size(), opened.size());
  // Two opening walks and one closing walk leave 2 - 1 = 1 reference per visit, so the purge must
  // free nothing.
  m_textures.PurgeUnused();
  EXPECT_EQ(m_textures.GetTotalSize(), loaded);
  // The second closing walk brings 1 - 1 = 0, and now the purge must empty the manager.
  Walk(bus, false, nullptr);
  m_textures.PurgeUnused();
  EXPECT_EQ(m_textures.GetTotalSize(), 0);
}

TEST_F(TextureRefTest, ThePrefixedTramReferencesItsMapsInsideItsMod) {
  const int tram = m_samples.Import(SampleModels::kTram);
  std::vector<engine::TextureDesc> opened;
  testing::internal::CaptureStdout();
  Walk(tram, true, &opened);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  const std::string prefix = "!mods/vandrelle_tram_pack_1/!vehicle/tram/";
  // The prefix goes before the three image files, while the entry that starts with a question mark
  // is expected without it.
  EXPECT_EQ(Named(opened),
            (std::set<std::string>{"?player-logo-array", prefix + "tram_1925_body_albedo.tga",
                                   prefix + "tram_1925_body_normal.tga", prefix + "tram_1925_pantograph_albedo.tga"}));
  Walk(tram, false, nullptr);
  m_textures.PurgeUnused();
  EXPECT_EQ(m_textures.GetTotalSize(), 0);
}

}  // namespace
