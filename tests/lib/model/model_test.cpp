/*
 * Checks what the Model constructor does to the levels and metadata passed to it, along with the
 * default values of a level and a collider. Levels come out ordered by falling visibleTo, and the
 * configs of the vehicle records follow the same permutation, ending up with one entry per level.
 * The order is read back through visibleFrom, into which MakeLod writes the original position, and
 * the configs through an axle name.
 */
#include "lib/model/model.h"

#include "lib/model/metadatamap.h"
#include "lib/model/model_metadata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

ModelLod MakeLod(float visibleTo, int tag) {
  ModelLod lod;
  lod.visibleTo = visibleTo;
  lod.visibleFrom = static_cast<float>(tag);  // tells the levels apart
  return lod;
}

model_metadata::RoadVehicle::Config MakeConfig(const std::string& axle) {
  model_metadata::RoadVehicle::Config config;
  config.axles.push_back(axle);
  return config;
}

// The axle of each config, "" for a default one.
std::vector<std::string> Axles(const model_metadata::RoadVehicle& vehicle) {
  std::vector<std::string> result;
  for (const auto& config : vehicle.configs) result.push_back(config.axles.empty() ? "" : config.axles[0]);
  return result;
}

// configs may be shorter or longer than visibleTo; expectedConfigs has one name per level in
// either case.
struct OrderCase {
  std::vector<float> visibleTo;
  std::vector<std::string> configs;
  std::vector<int> expectedTags;  // passed-in positions, in the resulting order
  std::vector<std::string> expectedConfigs;
};

TEST(ModelTest, SortsLevelsFarthestFirstAndPermutesVehicleConfigs) {
  // In the second row visibleTo 500, 4000, 1500 sorts to positions 1, 2, 0. There are just two
  // configs, so position 2 gets a default one and the result is Q, "", P. In the last row the
  // single level keeps P and the surplus Q is dropped.
  const OrderCase cases[] = {
      {{500, 4000, 1500}, {"P", "Q", "R"}, {1, 2, 0}, {"Q", "R", "P"}},
      {{500, 4000, 1500}, {"P", "Q"}, {1, 2, 0}, {"Q", "", "P"}},
      {{700, 700, 100}, {"P", "Q", "R"}, {0, 1, 2}, {"P", "Q", "R"}},  // ties keep their order
      {{100, 700, 700}, {"P", "Q", "R"}, {1, 2, 0}, {"Q", "R", "P"}},
      {{100000, 50}, {"P", "Q"}, {0, 1}, {"P", "Q"}},
      {{300}, {}, {0}, {""}},
      {{300}, {"P", "Q"}, {0}, {"P"}},
  };
  for (const OrderCase& c : cases) {
    std::vector<ModelLod> lods;
    for (std::size_t i = 0; i < c.visibleTo.size(); ++i) lods.push_back(MakeLod(c.visibleTo[i], static_cast<int>(i)));
    model_metadata::RoadVehicle vehicle;
    for (const std::string& axle : c.configs) vehicle.configs.push_back(MakeConfig(axle));
    auto* metadata = new MetadataMap;
    metadata->m_key2value["roadVehicle"] = vehicle;

    const Model model(lods, metadata, new BoundingInfo(), Collider());
    std::vector<int> tags;
    for (const ModelLod& lod : model.lods) tags.push_back(static_cast<int>(lod.visibleFrom));
    EXPECT_EQ(tags, c.expectedTags);
    EXPECT_EQ(Axles(model.metadata->Get<model_metadata::RoadVehicle>("roadVehicle")), c.expectedConfigs);
  }
}

TEST(ModelTest, PermutesEveryVehicleKindAndLeavesOtherMetadataAlone) {
  auto* metadata = new MetadataMap;
  model_metadata::RailVehicle rail;
  rail.configs.resize(2);
  // The light numbers mark which config is which: the levels with 10 and 20 swap places, so the
  // configs with 1 and 2 must swap too.
  rail.configs[0].forwardLights = {1};
  rail.configs[1].forwardLights = {2};
  metadata->m_key2value["railVehicle"] = rail;
  model_metadata::AirVehicle air;
  air.configs.resize(1);
  metadata->m_key2value["airVehicle"] = air;
  metadata->m_key2value["waterVehicle"] = model_metadata::WaterVehicle();
  // A record of another type under a vehicle key is not touched.
  metadata->m_key2value["roadVehicle"] = std::string("not a vehicle");
  metadata->m_key2rawValue["other"] = lua::Value(5.0);

  const Model model({MakeLod(10, 0), MakeLod(20, 1)}, metadata, new BoundingInfo(), Collider());
  const auto& rail2 = model.metadata->Get<model_metadata::RailVehicle>("railVehicle");
  ASSERT_EQ(rail2.configs.size(), 2u);
  EXPECT_EQ(rail2.configs[0].forwardLights, std::vector<int>{2});
  EXPECT_EQ(rail2.configs[1].forwardLights, std::vector<int>{1});
  // One air config and no water config are both brought up to two, the number of levels.
  EXPECT_EQ(model.metadata->Get<model_metadata::AirVehicle>("airVehicle").configs.size(), 2u);
  EXPECT_EQ(model.metadata->Get<model_metadata::WaterVehicle>("waterVehicle").configs.size(), 2u);
  EXPECT_EQ(model.metadata->Get<std::string>("roadVehicle"), "not a vehicle");
  // The entry went into m_key2rawValue, and Has does not report it.
  EXPECT_FALSE(model.metadata->Has("other"));
  EXPECT_TRUE(model.event2duration.empty());
}

TEST(ModelTest, DefaultLevelIsAnEmptyGroupShownToTheFarDistance) {
  const ModelLod lod;
  EXPECT_TRUE(lod.children.empty());
  EXPECT_EQ(lod.visibleFrom, 0.0f);
  EXPECT_EQ(lod.visibleTo, 100000.0f);
  EXPECT_FALSE(lod.isStatic);

  const Collider collider;
  EXPECT_EQ(collider.mode, Collider::Mode::DEFAULT);
  EXPECT_EQ(collider.type, Collider::Type::MESH);
  EXPECT_EQ(collider.transf, CMat4f::Identity());
  EXPECT_TRUE(collider.pointCloud.points.empty());
}

}  // namespace
