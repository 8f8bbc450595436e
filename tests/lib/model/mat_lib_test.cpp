/*
 * Checks the materials that mat_lib::CreateMaterial builds for each material type. The table
 * kDefaultSets gives the type and the property names expected for every request, and the first
 * test walks it, using KindOf to check which kind of record each name holds and Split to compare
 * the names as sets. The later tests look at the values inside the records, at the two types that
 * are made as another type with preset operations, at the independence of materials from separate
 * calls, and at the assertion for a value outside the list.
 */
#include "lib/model/mat_lib.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

// Shortens the enumerators in the table rows and in the calls below.
typedef MaterialType T;

// A row must sit at the index equal to the numeric value of its requested type, so a new type
// needs its row at the matching place. Requested and result differ in two rows:
// PHYSICAL_NRML_MAP_UV1_AO and PHYSICAL_GLOSS_ONLY, which come back as the corresponding types
// with operations.
struct DefaultSet {
  MaterialType requested;
  MaterialType result;
  // The order of the names is free, as they are compared as a set.
  const char* names;  // separated by blanks
};

// The default set of every type, with the type it is made as.
// clang-format off
const DefaultSet kDefaultSets[] = {
      {T::REFLECTIVE, T::REFLECTIVE, "props two_sided fade_out_range map_color_reflect map_env polygon_offset"},
      {T::REFLECTIVE_NRML_MAP, T::REFLECTIVE_NRML_MAP, "props two_sided fade_out_range map_color_reflect map_env map_normal polygon_offset"},
      {T::REFLECTIVE_OP, T::REFLECTIVE_OP, "props two_sided fade_out_range map_color_reflect map_env map_op operation polygon_offset"},
      {T::REFLECTIVE_NRML_MAP_OP, T::REFLECTIVE_NRML_MAP_OP, "props two_sided fade_out_range map_color_reflect map_env map_normal map_op operation polygon_offset"},
      {T::PHYSICAL, T::PHYSICAL, "two_sided fade_out_range map_albedo map_metal_gloss_ao polygon_offset"},
      {T::PHYSICAL_OP, T::PHYSICAL_OP, "two_sided fade_out_range map_albedo map_metal_gloss_ao polygon_offset map_op_1 map_op_2 operation_1 operation_2"},
      {T::PHYSICAL_NRML_MAP, T::PHYSICAL_NRML_MAP, "two_sided fade_out_range map_albedo map_metal_gloss_ao map_normal polygon_offset normal_scale"},
      {T::PHYSICAL_NRML_MAP_CBLEND, T::PHYSICAL_NRML_MAP_CBLEND, "two_sided fade_out_range map_albedo map_metal_gloss_ao map_normal map_cblend polygon_offset color_blend normal_scale"},
      {T::PHYSICAL_NRML_MAP_CBLEND_DIRT, T::PHYSICAL_NRML_MAP_CBLEND_DIRT, "two_sided fade_out_range map_albedo map_metal_gloss_ao map_normal map_cblend_dirt_rust map_dirt map_dirt_normal map_rust map_rust_normal polygon_offset color_blend dirt_rust normal_scale"},
      {T::PHYSICAL_NRML_MAP_OP, T::PHYSICAL_NRML_MAP_OP, "two_sided fade_out_range map_albedo map_metal_gloss_ao map_normal map_op_1 map_op_2 polygon_offset operation_1 operation_2 normal_scale"},
      {T::PHYSICAL_NRML_MAP_CBLEND_OP, T::PHYSICAL_NRML_MAP_CBLEND_OP, "two_sided fade_out_range map_albedo map_metal_gloss_ao map_normal map_cblend map_op_1 map_op_2 polygon_offset color_blend operation_1 operation_2 normal_scale"},
      {T::PHYSICAL_NRML_MAP_UV1_AO, T::PHYSICAL_NRML_MAP_OP_UV1_AO, "two_sided fade_out_range map_albedo map_metal_gloss_ao map_normal map_op_1 map_op_2 map_ao polygon_offset operation_1 operation_2 normal_scale"},
      {T::PHYSICAL_NRML_MAP_OP_UV1_AO, T::PHYSICAL_NRML_MAP_OP_UV1_AO, "two_sided fade_out_range map_albedo map_metal_gloss_ao map_normal map_op_1 map_op_2 map_ao polygon_offset operation_1 operation_2 normal_scale"},
      {T::PHYSICAL_GLOSS_ONLY, T::PHYSICAL_OP_GLOSS_ONLY, "two_sided fade_out_range map_albedo_gloss map_op_1 map_op_2 polygon_offset operation_1 operation_2"},
      {T::PHYSICAL_OP_GLOSS_ONLY, T::PHYSICAL_OP_GLOSS_ONLY, "two_sided fade_out_range map_albedo_gloss map_op_1 map_op_2 polygon_offset operation_1 operation_2"},
      {T::SKINNING_TEXTURED, T::SKINNING_TEXTURED, "props two_sided map_color polygon_offset"},
      {T::SKINNING_PHYS_CBLEND4, T::SKINNING_PHYS_CBLEND4, "two_sided map_albedo map_metal_gloss_ao map_cblend polygon_offset color_blend"},
      {T::SKINNING_PHYS_NRML_MAP_CBLEND4, T::SKINNING_PHYS_NRML_MAP_CBLEND4, "two_sided map_albedo map_metal_gloss_ao map_normal map_cblend polygon_offset color_blend normal_scale"},
      {T::PHYSICAL_ALPHA_NRML_MAP, T::PHYSICAL_ALPHA_NRML_MAP, "two_sided alpha_scale alpha_test fade_out_range map_albedo_alpha map_metal_gloss_ao map_normal polygon_offset normal_scale"},
      {T::PHYSICAL_ALPHA_NRML_MAP_OP, T::PHYSICAL_ALPHA_NRML_MAP_OP, "two_sided alpha_scale alpha_test fade_out_range map_albedo_alpha map_metal_gloss_ao map_normal map_op_1 map_op_2 polygon_offset operation_1 operation_2 normal_scale"},
      {T::PHYS_TRANSPARENT, T::PHYS_TRANSPARENT, "two_sided alpha_scale alpha_test fade_out_range map_albedo_opacity map_metal_gloss_ao polygon_offset"},
      {T::PHYS_TRANSPARENT_NRML_MAP, T::PHYS_TRANSPARENT_NRML_MAP, "two_sided alpha_scale alpha_test fade_out_range map_albedo_opacity map_metal_gloss_ao map_normal polygon_offset normal_scale"},
      {T::PHYS_TRANSPARENT_NRML_MAP_CBLEND_DIRT, T::PHYS_TRANSPARENT_NRML_MAP_CBLEND_DIRT, "two_sided alpha_scale alpha_test fade_out_range map_albedo_opacity map_metal_gloss_ao map_normal map_cblend_dirt_rust map_dirt map_dirt_normal map_rust map_rust_normal polygon_offset color_blend dirt_rust normal_scale"},
      {T::PHYSICAL_NRML_MAP_CBLEND_DIRT_LOGO, T::PHYSICAL_NRML_MAP_CBLEND_DIRT_LOGO, "two_sided fade_out_range map_albedo map_metal_gloss_ao map_normal map_cblend_dirt_rust map_dirt map_dirt_normal map_rust map_rust_normal map_logo polygon_offset color_blend dirt_rust normal_scale"},
      {T::TRANSPARENT, T::TRANSPARENT, "props two_sided alpha_scale alpha_test fade_out_range map_color_alpha polygon_offset"},
      {T::TRANSPARENT_DETAIL, T::TRANSPARENT_DETAIL, "props two_sided alpha_scale alpha_test fade_out_range map_color_alpha map_detail polygon_offset"},
      {T::TRANSPARENT_NRML_MAP, T::TRANSPARENT_NRML_MAP, "props two_sided alpha_scale alpha_test fade_out_range map_color_alpha map_normal polygon_offset"},
      {T::TRANSPARENT_OP, T::TRANSPARENT_OP, "props two_sided alpha_scale alpha_test fade_out_range map_color_alpha map_op operation polygon_offset"},
      {T::TRANSPARENT_NRML_MAP_OP, T::TRANSPARENT_NRML_MAP_OP, "props two_sided alpha_scale alpha_test fade_out_range map_color_alpha map_normal map_op operation polygon_offset"},
      {T::EMISSIVE, T::EMISSIVE, "two_sided light_scale fade_out_range map_emissive polygon_offset"},
      {T::LEAF_CARD, T::LEAF_CARD, "props alpha_scale alpha_test fade_out_range map_color_alpha map_normal polygon_offset"},
      {T::BILLBOARD, T::BILLBOARD, "props alpha_scale alpha_test fade_out_range map_color_alpha map_normal billboard polygon_offset"},
      {T::BILLBOARD_MULTI, T::BILLBOARD_MULTI, "props alpha_scales alpha_test fade_out_ranges map_color_alpha map_normal billboards polygon_offset"},
};
// clang-format on

// The variant index of the kind that every property name holds.
int KindOf(const std::string& name) {
  // Compares only the start of the name, so map_albedo and map_op_1 both give 9.
  if (name.rfind("map_", 0) == 0) return 9;
  // Covers the plain "operation" as well as "operation_1" and "operation_2".
  if (name.rfind("operation", 0) == 0) return 10;
  // These names must match in full, since some differ only in a final s: alpha_scale is 3 but the
  // list alpha_scales is 13, and billboard is 12 but billboards is 15. The numbers are zero-based
  // positions among the alternatives of the property variant, so reordering those alternatives
  // means changing them here and in the two returns above.
  static const std::pair<const char*, int> kinds[] = {
      {"props", 0},      {"two_sided", 1},     {"light_scale", 2},      {"alpha_scale", 3},    {"normal_scale", 4},
      {"alpha_test", 5}, {"color_blend", 6},   {"dirt_rust", 7},        {"fade_out_range", 8}, {"polygon_offset", 11},
      {"billboard", 12}, {"alpha_scales", 13}, {"fade_out_ranges", 14}, {"billboards", 15}};
  for (const auto& kind : kinds) {
    if (name == kind.first) return kind.second;
  }
  // No variant reports -1 as its index, so a property name unknown to this function fails the
  // comparison in the test.
  return -1;
}

// Extraction skips any run of blanks, and a name listed twice is kept once. Text without names
// gives an empty set.
std::set<std::string> Split(const char* names) {
  std::istringstream in(names);
  std::set<std::string> result;
  for (std::string name; in >> name;) result.insert(name);
  return result;
}

// Goes through all types by number and compares the resulting type, the order, the names, the kind
// of each record and the texture descriptions of the maps.
TEST(CreateMaterialTest, BuildsTheDefaultSetOfEveryType) {
  // Must hold before the loop, which indexes the table by type value and would read past its end
  // if a row were missing.
  ASSERT_EQ(sizeof(kDefaultSets) / sizeof(kDefaultSets[0]), static_cast<std::size_t>(kNumMaterialTypes));
  for (int value = 0; value < kNumMaterialTypes; ++value) {
    const DefaultSet& expected = kDefaultSets[value];
    // Catches a row in the wrong place. It ends the test, because from there on expectations would
    // be compared with the wrong types.
    ASSERT_EQ(static_cast<int>(expected.requested), value);
    // Adds the type number to each failure reported in this round of the loop, including those
    // from the callback below.
    SCOPED_TRACE("type " + std::to_string(value));

    // The caller owns the returned material. The order 7 is not zero, so an order that got lost on
    // the way would be noticed.
    std::unique_ptr<Material> material(mat_lib::CreateMaterial(expected.requested, 7));
    EXPECT_EQ(material->GetType(), expected.result);
    EXPECT_EQ(material->GetOrder(), 7);

    std::set<std::string> names;
    for (const auto& entry : material->GetProperties()) {
      names.insert(entry.first);
      // The right name with the wrong record would pass the comparison of names, so the kind is
      // checked for each entry.
      EXPECT_EQ(entry.second.which(), KindOf(entry.first)) << entry.first;
    }
    // Comparing whole sets reports missing properties as well as extra ones.
    EXPECT_EQ(names, Split(expected.names));

    // Only the two types made as their operation types get preset maps.
    const bool preset = expected.requested != expected.result;
    // For the two types with presets, map_op_1 and map_op_2 are passed over here and their
    // contents are left to ExpectPresetOperations. The return leaves only the callback, so the
    // remaining maps, such as map_ao, must still equal a default description.
    material->ForEachMap([&](const std::string& name, engine::TextureDesc& td) {
      if (preset && (name == "map_op_1" || name == "map_op_2")) return;
      EXPECT_EQ(td, engine::TextureDesc()) << name;
    });
  }
}

// Picks records whose starting values matter to a caller: scales and sizes that are not zero, and
// lists that start out empty.
TEST(CreateMaterialTest, RecordsStartWithTheirDefaults) {
  std::unique_ptr<Material> emissive(mat_lib::CreateMaterial(T::EMISSIVE, 0));
  EXPECT_EQ(emissive->GetProperty<prop::LightScale>("light_scale").lightScale, 1.0f);

  std::unique_ptr<Material> billboard(mat_lib::CreateMaterial(T::BILLBOARD, 0));
  EXPECT_EQ(billboard->GetProperty<prop::Billboard>("billboard").dimension, CVec2f(50.0f, 100.0f));

  std::unique_ptr<Material> multi(mat_lib::CreateMaterial(T::BILLBOARD_MULTI, 0));
  // Reading through a const reference selects the const overload of GetProperty; the calls on the
  // other materials in this test use the non-const one.
  const Material& constMulti = *multi;
  // The plural properties hold vectors instead of single records, and a new material has no
  // elements in them.
  EXPECT_TRUE(constMulti.GetProperty<std::vector<prop::AlphaScale>>("alpha_scales").empty());
  EXPECT_TRUE(constMulti.GetProperty<std::vector<prop::FadeOutRange>>("fade_out_ranges").empty());
  EXPECT_TRUE(constMulti.GetProperty<std::vector<prop::Billboard>>("billboards").empty());

  std::unique_ptr<Material> dirt(mat_lib::CreateMaterial(T::PHYSICAL_NRML_MAP_CBLEND_DIRT_LOGO, 0));
  EXPECT_EQ(dirt->GetProperty<prop::DirtRust>("dirt_rust").age, 0.0f);
  EXPECT_TRUE(dirt->GetProperty<prop::ColorBlend>("color_blend").colors.empty());
}

// Expects a material that has both operation maps and both operation records; with a record of
// another kind GetProperty would throw boost::bad_get. The first layer pairs dirtmap.tga with
// LINEAR_BURN at half opacity, the second overlay.tga with OVERLAY at full opacity.
void ExpectPresetOperations(const Material& material) {
  const auto& map1 = material.GetProperty<prop::Map>("map_op_1").td;
  EXPECT_EQ(map1.fileName, "buildings/dirtmap.tga");
  EXPECT_EQ(map1.minFilter, engine::MinFilterMode::LINEAR_MIPMAP_LINEAR);
  EXPECT_EQ(map1.magFilter, engine::MagFilterMode::LINEAR);
  EXPECT_EQ(map1.wrapS, engine::WrapMode::REPEAT);
  // The two flags differ on purpose in this check: the texture may be compressed but not scaled
  // down.
  EXPECT_TRUE(map1.compressionAllowed);
  EXPECT_FALSE(map1.scaleDownAllowed);

  const auto& op1 = material.GetProperty<prop::Operation>("operation_1");
  EXPECT_EQ(op1.op, prop::Operation::Op::LINEAR_BURN);
  EXPECT_EQ(op1.mode, prop::Operation::Mode::NORMAL);
  EXPECT_EQ(op1.scale, CVec2f(0.025f, 0.025f));
  EXPECT_EQ(op1.opacity, 0.5f);

  const auto& map2 = material.GetProperty<prop::Map>("map_op_2").td;
  EXPECT_EQ(map2.fileName, "buildings/overlay.tga");
  EXPECT_EQ(map2.minFilter, engine::MinFilterMode::LINEAR_MIPMAP_LINEAR);
  EXPECT_EQ(map2.magFilter, engine::MagFilterMode::LINEAR);

  const auto& op2 = material.GetProperty<prop::Operation>("operation_2");
  EXPECT_EQ(op2.op, prop::Operation::Op::OVERLAY);
  EXPECT_EQ(op2.mode, prop::Operation::Mode::NORMAL);
  // The comparison is exact, so a scale computed in another way that differs in the last bit would
  // fail.
  EXPECT_EQ(op2.scale.x, 0.0046082949f);
  EXPECT_EQ(op2.scale.y, 0.0046082949f);
  EXPECT_EQ(op2.opacity, 1.0f);
}

// The request for a type without operations yields the type with operations plus filled-in layers.
// The order given by the caller must survive the change of type, which the 3 shows.
TEST(CreateMaterialTest, TypesWithoutOperationsAreMadeAsOperationTypesWithPresets) {
  std::unique_ptr<Material> ao(mat_lib::CreateMaterial(T::PHYSICAL_NRML_MAP_UV1_AO, 3));
  EXPECT_EQ(ao->GetType(), T::PHYSICAL_NRML_MAP_OP_UV1_AO);
  EXPECT_EQ(ao->GetOrder(), 3);
  ExpectPresetOperations(*ao);

  std::unique_ptr<Material> gloss(mat_lib::CreateMaterial(T::PHYSICAL_GLOSS_ONLY, 0));
  EXPECT_EQ(gloss->GetType(), T::PHYSICAL_OP_GLOSS_ONLY);
  ExpectPresetOperations(*gloss);

  // Asked for as themselves, the operation types keep every default.
  std::unique_ptr<Material> plain(mat_lib::CreateMaterial(T::PHYSICAL_NRML_MAP_OP_UV1_AO, 0));
  // Same resulting type as `ao` above but with NO_OP in both records, so the presets depend on the
  // type requested and cannot be told from GetType.
  EXPECT_EQ(plain->GetProperty<prop::Operation>("operation_1").op, prop::Operation::Op::NO_OP);
  EXPECT_EQ(plain->GetProperty<prop::Operation>("operation_2").op, prop::Operation::Op::NO_OP);
}

// Uses a type with presets, where records shared between calls would show: a change made through
// one material would then appear in the other.
TEST(CreateMaterialTest, EveryCallMakesAnIndependentMaterial) {
  std::unique_ptr<Material> a(mat_lib::CreateMaterial(T::PHYSICAL_GLOSS_ONLY, 1));
  std::unique_ptr<Material> b(mat_lib::CreateMaterial(T::PHYSICAL_GLOSS_ONLY, 1));
  ASSERT_NE(a.get(), b.get());
  // The non-const GetProperty returns a reference into the material, so these assignments change
  // `a` itself.
  a->GetProperty<prop::Map>("map_op_1").td.fileName = "changed.tga";
  a->GetProperty<prop::Operation>("operation_2").opacity = 0.25f;
  EXPECT_EQ(b->GetProperty<prop::Map>("map_op_1").td.fileName, "buildings/dirtmap.tga");
  EXPECT_EQ(b->GetProperty<prop::Operation>("operation_2").opacity, 1.0f);
}

// The listed types have the values 0 to 32, so 33 is the first one outside and has to move when a
// type is added. The statement runs in a child process, where dup2(2, 1) sends standard output to
// standard error, the stream the pattern is matched against. The redirection ends with that
// process. The test needs a build with assertions enabled.
TEST(CreateMaterialDeathTest, TypeOutsideTheListIsAnAssertion) {
  EXPECT_DEATH(
      {
        dup2(2, 1);
        mat_lib::CreateMaterial(static_cast<MaterialType>(33), 0);
      },
      "mat_lib.cpp:[0-9]+: .*Assertion `false' failed.");
}

}  // namespace
