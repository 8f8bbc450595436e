/*
 * Builds a material by copying one default record for each property name in the type's row into a
 * map, which goes to the Material constructor. The type table supplies only the names; the kinds
 * and default values come from the table here, so a name used there needs an entry here too.
 * Presets are written last, because they change records the finished material already holds.
 */
#include "lib/model/mat_lib.h"

#include "lib/core/assert.h"
#include "lib/model/materialtypes.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace mat_lib {
namespace {

// Every property name with its kind, as the default-constructed record of that kind.
// A name has the same kind in every type that holds it.
const std::unordered_map<std::string, Material::Property>& DefaultProperties() {
  // Built on the first call and shared by later ones; CreateMaterial copies records out, so the
  // defaults themselves never change.
  static const std::unordered_map<std::string, Material::Property> properties = {
      {"props", prop::BasicProps()},
      {"two_sided", prop::TwoSidedNess()},
      {"light_scale", prop::LightScale()},
      {"alpha_scale", prop::AlphaScale()},
      {"alpha_scales", std::vector<prop::AlphaScale>()},
      {"normal_scale", prop::NormalScale()},
      {"alpha_test", prop::AlphaTest()},
      {"color_blend", prop::ColorBlend()},
      {"dirt_rust", prop::DirtRust()},
      {"fade_out_range", prop::FadeOutRange()},
      {"fade_out_ranges", std::vector<prop::FadeOutRange>()},
      {"operation", prop::Operation()},
      {"operation_1", prop::Operation()},
      {"operation_2", prop::Operation()},
      {"polygon_offset", prop::PolygonOffset()},
      {"billboard", prop::Billboard()},
      {"billboards", std::vector<prop::Billboard>()},
      {"map_albedo", prop::Map()},
      {"map_albedo_alpha", prop::Map()},
      {"map_albedo_gloss", prop::Map()},
      {"map_albedo_opacity", prop::Map()},
      {"map_ao", prop::Map()},
      {"map_cblend", prop::Map()},
      {"map_cblend_dirt_rust", prop::Map()},
      {"map_color", prop::Map()},
      {"map_color_alpha", prop::Map()},
      {"map_color_reflect", prop::Map()},
      {"map_detail", prop::Map()},
      {"map_dirt", prop::Map()},
      {"map_dirt_normal", prop::Map()},
      {"map_emissive", prop::Map()},
      {"map_env", prop::Map()},
      {"map_logo", prop::Map()},
      {"map_metal_gloss_ao", prop::Map()},
      {"map_normal", prop::Map()},
      {"map_op", prop::Map()},
      {"map_op_1", prop::Map()},
      {"map_op_2", prop::Map()},
      {"map_rust", prop::Map()},
      {"map_rust_normal", prop::Map()},
  };
  return properties;
}

// Changes only these three fields; the rest of the texture description keeps its values.
void PresetMap(prop::Map& map, const char* fileName) {
  map.td.fileName = fileName;
  map.td.minFilter = engine::MinFilterMode::LINEAR_MIPMAP_LINEAR;
  map.td.magFilter = engine::MagFilterMode::LINEAR;
}

}  // namespace

Material* CreateMaterial(MaterialType type, int order) {
  const int index = static_cast<int>(type);
  // Must come before MaterialTypeInfoOf, which indexes the type table without a check.
  if (index < 0 || index >= kNumMaterialTypes) VANDRELLE_ASSERT(false);
  // PHYSICAL_GLOSS_ONLY (13), for example, gives PHYSICAL_OP_GLOSS_ONLY (14), and the names below
  // are read from row 14 because row 13 lists none.
  const MaterialType made = MaterialTypeInfoOf(type).madeAs;

  const auto& defaults = DefaultProperties();
  Material::PropertyMap properties;
  for (const char* name : MaterialTypeInfoOf(made).properties) {
    // A row with fewer than 16 names is padded with nulls, so the first null ends the list.
    if (name == nullptr) break;
    auto it = defaults.find(name);
    VANDRELLE_ASSERT(it != defaults.end());
    properties.emplace(name, it->second);
  }
  Material* material = new Material(made, properties, order);
  // Compares with the requested type: asking for PHYSICAL_OP_GLOSS_ONLY directly leaves both
  // operations at NO_OP, while PHYSICAL_GLOSS_ONLY gets the presets.
  if (made != type) PresetOperations(*material);
  return material;
}

void PresetOperations(Material& material) {
  PresetMap(material.GetProperty<prop::Map>("map_op_1"), "buildings/dirtmap.tga");

  // A reference into the material's own map, so the assignments change the stored record.
  prop::Operation& burn = material.GetProperty<prop::Operation>("operation_1");
  burn.op = prop::Operation::Op::LINEAR_BURN;
  burn.mode = prop::Operation::Mode::NORMAL;
  burn.scale = CVec2f(0.025f, 0.025f);
  burn.opacity = 0.5f;

  PresetMap(material.GetProperty<prop::Map>("map_op_2"), "buildings/overlay.tga");

  prop::Operation& overlay = material.GetProperty<prop::Operation>("operation_2");
  overlay.op = prop::Operation::Op::OVERLAY;
  overlay.mode = prop::Operation::Mode::NORMAL;
  overlay.scale = CVec2f(1.0f / 217.0f, 1.0f / 217.0f);
  overlay.opacity = 1.0f;
}

}  // namespace mat_lib
