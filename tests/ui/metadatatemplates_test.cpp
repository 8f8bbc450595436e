// The editors' defaults: metadata records with their element templates, the named
// templates, and the default material of each type.

#include "ui/metadatatemplates.h"

#include "../data/document_fixture.h"
#include "lib/model/io/converter.h"
#include "lib/model/io/serialization_util.h"
#include "lib/model/material.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using UI::MetadataKey2Value;

// Throws boost::bad_get when the value holds something other than a table, which fails the test.
// The reference points into the value, so the map it came from must stay alive.
const lua::Table& TableOf(const lua::Value& value) { return boost::get<lua::Table>(value); }

// Keeps the map's own order, so comparing the result with a list checks the order and finds
// missing and extra keys alike.
template <class M>
std::vector<std::string> Keys(const M& map) {
  std::vector<std::string> keys;
  for (const auto& entry : map) keys.push_back(entry.first);
  return keys;
}

class MetadataTemplatesTest : public testing::Test {
 protected:
  // googletest builds a new fixture object for each test, so the registration comes before any
  // test body asks for defaults.
  MetadataTemplatesTest() { document_test::EnsureMetadataRegistered(); }
};

// Each map value is a pair: first the plain default, second the same record with a default element
// put into its empty containers. A record without such containers gives two equal tables, so
// differs is false for it.
TEST_F(MetadataTemplatesTest, EachKeyHasItsDefaultAndATemplateThatDiffersOnlyWhereItHoldsContainers) {
  struct Case {
    const char* key;
    bool differs;
  };
  const Case cases[] = {
      {"airVehicle", true},
      {"autoGroundTex", true},
      {"availability", false},
      {"car", false},
      {"colorConfig", true},
      {"cost", false},
      {"description", false},
      {"maintenance", false},
      {"particleSystem", true},
      {"person", true},
      {"railVehicle", true},
      {"roadVehicle", true},
      {"rock", false},
      {"signal", false},
      {"soundConfig", true},
      {"streetTerminal", false},
      {"transportNetworkProvider", true},
      {"transportVehicle", true},
      {"tree", false},
      {"vehicleDepot", true},
      {"waterVehicle", true},
  };
  const MetadataKey2Value map = UI::MakeMetadataKey2Value();
  // Gathered in the order of the cases and then compared with the map's whole key list, so the
  // cases must stay sorted by bytes: "roadVehicle" comes before "rock" because 'a' is less than
  // 'c'. A new record type fails the comparison until it gets a line above.
  std::vector<std::string> expectedKeys;
  for (const Case& c : cases) {
    expectedKeys.push_back(c.key);
    auto it = map.find(c.key);
    // Ends the test before the next line would read through end().
    ASSERT_NE(it, map.end()) << c.key;
    EXPECT_EQ(it->second.first != it->second.second, c.differs) << c.key;
  }
  // Byte order, and neither "terrainAlignmentProvider", "category" nor "cameraConfig".
  EXPECT_EQ(Keys(map), expectedKeys);
  // Building the map must leave the mode flag off for code that runs later.
  EXPECT_FALSE(s_templateMode);

  EXPECT_EQ(TableOf(map.at("rock").first).entries.size(), 0u);
  EXPECT_EQ(TableOf(map.at("car").second).entries.size(), 0u);
}

TEST_F(MetadataTemplatesTest, TemplateValuesHoldOneDefaultElementPerEmptyContainer) {
  const MetadataKey2Value map = UI::MakeMetadataKey2Value();
  // One configuration of one black colour.
  const lua::Table& configs = TableOf(TableOf(map.at("colorConfig").second).Get("configs"));
  // The filling goes down through nested containers: configs[1] is itself an array, and
  // configs[1][1] is the colour. Each size is asserted before the element is fetched.
  ASSERT_EQ(configs.entries.size(), 1u);
  const lua::Table& colors = TableOf(configs.Get(1));
  ASSERT_EQ(colors.entries.size(), 1u);
  lua::Table black;
  for (int i = 1; i <= 3; ++i) black.Put(i, 0.0);
  EXPECT_EQ(colors.Get(1), lua::Value(black));
  // The plain default keeps the list empty; the element is in the template alone.
  EXPECT_EQ(TableOf(TableOf(map.at("colorConfig").first).Get("configs")).entries.size(), 0u);

  const lua::Table& categories = TableOf(TableOf(map.at("autoGroundTex").second).Get("categories"));
  ASSERT_EQ(categories.entries.size(), 1u);
  EXPECT_EQ(categories.Get(1), lua::Value(std::string()));

  const lua::Table& effects = TableOf(TableOf(map.at("soundConfig").second).Get("effects"));
  ASSERT_EQ(effects.entries.size(), 1u);
  // effects is keyed by strings, so its single element lies under a default-constructed string,
  // not under 1 as in categories.
  EXPECT_NE(effects.Find(std::string()), nullptr);
}

TEST_F(MetadataTemplatesTest, TemplatesGroupTheRecordsOfTypicalVehicles) {
  const UI::MetadataTemplates templates = UI::MakeMetadataTemplates();
  EXPECT_EQ(Keys(templates), (std::vector<std::string>{"Aircraft", "Rail vehicle", "Road vehicle", "Test"}));
  EXPECT_EQ(Keys(templates.at("Aircraft")),
            (std::vector<std::string>{"airVehicle", "availability", "cost", "description", "maintenance", "soundConfig",
                                      "transportVehicle"}));
  EXPECT_EQ(Keys(templates.at("Rail vehicle")),
            (std::vector<std::string>{"availability", "cost", "description", "maintenance", "railVehicle",
                                      "transportVehicle"}));
  EXPECT_EQ(Keys(templates.at("Road vehicle")),
            (std::vector<std::string>{"availability", "cost", "description", "maintenance", "roadVehicle",
                                      "transportVehicle"}));
  EXPECT_EQ(Keys(templates.at("Test")),
            (std::vector<std::string>{"availability", "description", "person", "transportVehicle"}));
  // Both halves of each pair are compared, so a group must hold the same default and the same
  // template as the full map.
  const MetadataKey2Value all = UI::MakeMetadataKey2Value();
  for (const auto& t : templates) {
    for (const auto& entry : t.second) EXPECT_EQ(entry.second, all.at(entry.first)) << t.first << " " << entry.first;
  }
}

TEST_F(MetadataTemplatesTest, MaterialTablesAreTheDefaultsOfThirtyTypesWithPlaceholderTextures) {
  const UI::MaterialTemplates templates = UI::MakeMaterialTemplates();
  ASSERT_EQ(templates.size(), 30u);
  for (const char* absent : {"PHYSICAL_NRML_MAP_UV1_AO", "PHYSICAL_GLOSS_ONLY", "BILLBOARD_MULTI"}) {
    EXPECT_EQ(templates.count(absent), 0u) << absent;
  }
  EXPECT_EQ(templates.begin()->first, "BILLBOARD");
  EXPECT_EQ(templates.rbegin()->first, "TRANSPARENT_OP");

  int normals = 0;
  int metalGlossAo = 0;
  for (const auto& entry : templates) {
    const lua::Table& table = TableOf(entry.second);
    EXPECT_EQ(table.Get("type"), lua::Value(entry.first));
    EXPECT_EQ(table.Get("order"), lua::Value(-1.0)) << entry.first;
    // The table is turned back into a material so that ForEachMap can visit its textures, which
    // also shows that the default table can be read.
    const std::unique_ptr<Material> material(serialization_util::ReadMaterial(table, "", ""));
    material->ForEachMap([&](const std::string& name, engine::TextureDesc& td) {
      // The length test comes first: size() is unsigned, so for a name shorter than the suffix the
      // subtraction would wrap round and compare would throw. A name of 10 characters is compared
      // from position 3 for the 7 of "_normal".
      const bool normal = name.size() >= 7 && name.compare(name.size() - 7, 7, "_normal") == 0;
      const bool mga = name.size() >= 15 && name.compare(name.size() - 15, 15, "_metal_gloss_ao") == 0;
      normals += normal;
      metalGlossAo += mga;
      EXPECT_EQ(td.fileName, normal ? "unknown_normal.tga"
                             : mga  ? "unknown_metal_gloss_ao.tga"
                                    : "unknown_texture.tga")
          << entry.first << " " << name;
      EXPECT_EQ(td.magFilter, engine::MagFilterMode::LINEAR) << entry.first << " " << name;
      EXPECT_EQ(td.minFilter, engine::MinFilterMode::LINEAR_MIPMAP_LINEAR) << entry.first << " " << name;
      EXPECT_EQ(td.wrapS, engine::WrapMode::CLAMP_TO_EDGE) << entry.first << " " << name;
      EXPECT_EQ(td.wrapT, engine::WrapMode::CLAMP_TO_EDGE) << entry.first << " " << name;
    });
  }
  // Without these counts the test would pass even if no name had either suffix and the two special
  // file names went unchecked.
  EXPECT_GT(normals, 0);
  EXPECT_GT(metalGlossAo, 0);
}

}  // namespace
