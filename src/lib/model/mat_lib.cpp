#include "lib/model/mat_lib.h"

#include "lib/core/assert.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace mat_lib {
namespace {

// Every property name with its kind, as the default-constructed record of that kind.
// A name has the same kind in every type that holds it.
const std::unordered_map<std::string, Material::Property>& DefaultProperties() {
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

struct TypeRow {
  MaterialType type;
  // The type that is made; a type made as another one takes that one's set and the
  // preset operations, and lists no names of its own.
  MaterialType result;
  std::vector<std::string> names;
};

// One row per type, in type order.
const std::vector<TypeRow>& TypeRows() {
  typedef MaterialType T;
  static const std::vector<TypeRow> rows = {
      {T::REFLECTIVE, T::REFLECTIVE,
       {"props", "two_sided", "fade_out_range", "map_color_reflect", "map_env", "polygon_offset"}},
      {T::REFLECTIVE_NRML_MAP, T::REFLECTIVE_NRML_MAP,
       {"props", "two_sided", "fade_out_range", "map_color_reflect", "map_env", "map_normal", "polygon_offset"}},
      {T::REFLECTIVE_OP, T::REFLECTIVE_OP,
       {"props", "two_sided", "fade_out_range", "map_color_reflect", "map_env", "map_op", "operation",
        "polygon_offset"}},
      {T::REFLECTIVE_NRML_MAP_OP, T::REFLECTIVE_NRML_MAP_OP,
       {"props", "two_sided", "fade_out_range", "map_color_reflect", "map_env", "map_normal", "map_op", "operation",
        "polygon_offset"}},
      {T::PHYSICAL, T::PHYSICAL,
       {"two_sided", "fade_out_range", "map_albedo", "map_metal_gloss_ao", "polygon_offset"}},
      {T::PHYSICAL_OP, T::PHYSICAL_OP,
       {"two_sided", "fade_out_range", "map_albedo", "map_metal_gloss_ao", "polygon_offset", "map_op_1", "map_op_2",
        "operation_1", "operation_2"}},
      {T::PHYSICAL_NRML_MAP, T::PHYSICAL_NRML_MAP,
       {"two_sided", "fade_out_range", "map_albedo", "map_metal_gloss_ao", "map_normal", "polygon_offset",
        "normal_scale"}},
      {T::PHYSICAL_NRML_MAP_CBLEND, T::PHYSICAL_NRML_MAP_CBLEND,
       {"two_sided", "fade_out_range", "map_albedo", "map_metal_gloss_ao", "map_normal", "map_cblend",
        "polygon_offset", "color_blend", "normal_scale"}},
      {T::PHYSICAL_NRML_MAP_CBLEND_DIRT, T::PHYSICAL_NRML_MAP_CBLEND_DIRT,
       {"two_sided", "fade_out_range", "map_albedo", "map_metal_gloss_ao", "map_normal", "map_cblend_dirt_rust",
        "map_dirt", "map_dirt_normal", "map_rust", "map_rust_normal", "polygon_offset", "color_blend", "dirt_rust",
        "normal_scale"}},
      {T::PHYSICAL_NRML_MAP_OP, T::PHYSICAL_NRML_MAP_OP,
       {"two_sided", "fade_out_range", "map_albedo", "map_metal_gloss_ao", "map_normal", "map_op_1", "map_op_2",
        "polygon_offset", "operation_1", "operation_2", "normal_scale"}},
      {T::PHYSICAL_NRML_MAP_CBLEND_OP, T::PHYSICAL_NRML_MAP_CBLEND_OP,
       {"two_sided", "fade_out_range", "map_albedo", "map_metal_gloss_ao", "map_normal", "map_cblend", "map_op_1",
        "map_op_2", "polygon_offset", "color_blend", "operation_1", "operation_2", "normal_scale"}},
      {T::PHYSICAL_NRML_MAP_UV1_AO, T::PHYSICAL_NRML_MAP_OP_UV1_AO, {}},
      {T::PHYSICAL_NRML_MAP_OP_UV1_AO, T::PHYSICAL_NRML_MAP_OP_UV1_AO,
       {"two_sided", "fade_out_range", "map_albedo", "map_metal_gloss_ao", "map_normal", "map_op_1", "map_op_2",
        "map_ao", "polygon_offset", "operation_1", "operation_2", "normal_scale"}},
      {T::PHYSICAL_GLOSS_ONLY, T::PHYSICAL_OP_GLOSS_ONLY, {}},
      {T::PHYSICAL_OP_GLOSS_ONLY, T::PHYSICAL_OP_GLOSS_ONLY,
       {"two_sided", "fade_out_range", "map_albedo_gloss", "map_op_1", "map_op_2", "polygon_offset", "operation_1",
        "operation_2"}},
      {T::SKINNING_TEXTURED, T::SKINNING_TEXTURED, {"props", "two_sided", "map_color", "polygon_offset"}},
      {T::SKINNING_PHYS_CBLEND4, T::SKINNING_PHYS_CBLEND4,
       {"two_sided", "map_albedo", "map_metal_gloss_ao", "map_cblend", "polygon_offset", "color_blend"}},
      {T::SKINNING_PHYS_NRML_MAP_CBLEND4, T::SKINNING_PHYS_NRML_MAP_CBLEND4,
       {"two_sided", "map_albedo", "map_metal_gloss_ao", "map_normal", "map_cblend", "polygon_offset", "color_blend",
        "normal_scale"}},
      {T::PHYSICAL_ALPHA_NRML_MAP, T::PHYSICAL_ALPHA_NRML_MAP,
       {"two_sided", "alpha_scale", "alpha_test", "fade_out_range", "map_albedo_alpha", "map_metal_gloss_ao",
        "map_normal", "polygon_offset", "normal_scale"}},
      {T::PHYSICAL_ALPHA_NRML_MAP_OP, T::PHYSICAL_ALPHA_NRML_MAP_OP,
       {"two_sided", "alpha_scale", "alpha_test", "fade_out_range", "map_albedo_alpha", "map_metal_gloss_ao",
        "map_normal", "map_op_1", "map_op_2", "polygon_offset", "operation_1", "operation_2", "normal_scale"}},
      {T::PHYS_TRANSPARENT, T::PHYS_TRANSPARENT,
       {"two_sided", "alpha_scale", "alpha_test", "fade_out_range", "map_albedo_opacity", "map_metal_gloss_ao",
        "polygon_offset"}},
      {T::PHYS_TRANSPARENT_NRML_MAP, T::PHYS_TRANSPARENT_NRML_MAP,
       {"two_sided", "alpha_scale", "alpha_test", "fade_out_range", "map_albedo_opacity", "map_metal_gloss_ao",
        "map_normal", "polygon_offset", "normal_scale"}},
      {T::PHYS_TRANSPARENT_NRML_MAP_CBLEND_DIRT, T::PHYS_TRANSPARENT_NRML_MAP_CBLEND_DIRT,
       {"two_sided", "alpha_scale", "alpha_test", "fade_out_range", "map_albedo_opacity", "map_metal_gloss_ao",
        "map_normal", "map_cblend_dirt_rust", "map_dirt", "map_dirt_normal", "map_rust", "map_rust_normal",
        "polygon_offset", "color_blend", "dirt_rust", "normal_scale"}},
      {T::PHYSICAL_NRML_MAP_CBLEND_DIRT_LOGO, T::PHYSICAL_NRML_MAP_CBLEND_DIRT_LOGO,
       {"two_sided", "fade_out_range", "map_albedo", "map_metal_gloss_ao", "map_normal", "map_cblend_dirt_rust",
        "map_dirt", "map_dirt_normal", "map_rust", "map_rust_normal", "map_logo", "polygon_offset", "color_blend",
        "dirt_rust", "normal_scale"}},
      {T::TRANSPARENT, T::TRANSPARENT,
       {"props", "two_sided", "alpha_scale", "alpha_test", "fade_out_range", "map_color_alpha", "polygon_offset"}},
      {T::TRANSPARENT_DETAIL, T::TRANSPARENT_DETAIL,
       {"props", "two_sided", "alpha_scale", "alpha_test", "fade_out_range", "map_color_alpha", "map_detail",
        "polygon_offset"}},
      {T::TRANSPARENT_NRML_MAP, T::TRANSPARENT_NRML_MAP,
       {"props", "two_sided", "alpha_scale", "alpha_test", "fade_out_range", "map_color_alpha", "map_normal",
        "polygon_offset"}},
      {T::TRANSPARENT_OP, T::TRANSPARENT_OP,
       {"props", "two_sided", "alpha_scale", "alpha_test", "fade_out_range", "map_color_alpha", "map_op",
        "operation", "polygon_offset"}},
      {T::TRANSPARENT_NRML_MAP_OP, T::TRANSPARENT_NRML_MAP_OP,
       {"props", "two_sided", "alpha_scale", "alpha_test", "fade_out_range", "map_color_alpha", "map_normal",
        "map_op", "operation", "polygon_offset"}},
      {T::EMISSIVE, T::EMISSIVE, {"two_sided", "light_scale", "fade_out_range", "map_emissive", "polygon_offset"}},
      {T::LEAF_CARD, T::LEAF_CARD,
       {"props", "alpha_scale", "alpha_test", "fade_out_range", "map_color_alpha", "map_normal", "polygon_offset"}},
      {T::BILLBOARD, T::BILLBOARD,
       {"props", "alpha_scale", "alpha_test", "fade_out_range", "map_color_alpha", "map_normal", "billboard",
        "polygon_offset"}},
      {T::BILLBOARD_MULTI, T::BILLBOARD_MULTI,
       {"props", "alpha_scales", "alpha_test", "fade_out_ranges", "map_color_alpha", "map_normal", "billboards",
        "polygon_offset"}},
  };
  return rows;
}

void PresetMap(prop::Map& map, const char* fileName) {
  map.td.fileName = fileName;
  map.td.minFilter = engine::MinFilterMode::LINEAR_MIPMAP_LINEAR;
  map.td.magFilter = engine::MagFilterMode::LINEAR;
}

}  // namespace

Material* CreateMaterial(MaterialType type, int order) {
  const int index = static_cast<int>(type);
  if (index < 0 || index >= kNumMaterialTypes) VANDRELLE_ASSERT(false);
  const std::vector<TypeRow>& rows = TypeRows();
  const TypeRow& row = rows[index];
  VANDRELLE_ASSERT(row.type == type);
  const TypeRow& setRow = rows[static_cast<int>(row.result)];

  const auto& defaults = DefaultProperties();
  Material::PropertyMap properties;
  for (const std::string& name : setRow.names) {
    auto it = defaults.find(name);
    VANDRELLE_ASSERT(it != defaults.end());
    properties.emplace(name, it->second);
  }
  Material* material = new Material(row.result, properties, order);
  if (row.result != row.type) PresetOperations(*material);
  return material;
}

void PresetOperations(Material& material) {
  PresetMap(material.GetProperty<prop::Map>("map_op_1"), "buildings/dirtmap.tga");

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
