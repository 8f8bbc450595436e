#pragma once
// The material type table: what the system knows of each of the 33 material
// types, one row per MaterialType in enum order (checked below):
// - its name, the text by which material files and the editor name it;
// - the type mat_lib::CreateMaterial makes for it, which is the type itself
//   except for the two types made as their operation types; such a type lists
//   no properties of its own;
// - the mesh vertex attributes that its techniques read in any pass, which a
//   mesh drawn with it must carry (tangents are made for the types that read
//   them);
// - whether "_normal" textures of its materials get the red-green flag;
// - whether the materials editor offers it as a template;
// - its default property set: the names in the order they are created (the kind
//   of each name is mat_lib's, the same in every type).
//
// The names table of the material files, the default sets, the tangent and
// red-green rules and the editor's templates are read from here. The renderer
// keeps its own columns (programs, passes, binding steps) keyed by type and
// takes from this table which optional properties and vertex attributes a type
// has; it checks its steps against the properties when it is compiled. A new
// type is an enumerator of MaterialType and a row here, a row of its technique
// family and its programs in the program table.

#include "lib/model/material.h"
#include "lib/model/vertexattr.h"

#include <string_view>

// The most properties a default set holds.
constexpr int kMaxTypeProperties = 16;

struct MaterialTypeInfo {
  MaterialType type;
  const char* name;
  MaterialType madeAs;
  vertex_attr::Set vertexAttrs;
  bool redGreenNormals;
  bool editorTemplate;
  // Null after the last.
  const char* properties[kMaxTypeProperties];
};

namespace material_types {

using T = MaterialType;
namespace va = vertex_attr;

// Position, normal and texture coordinates, and what else types read beside them.
constexpr va::Set kSurface = va::MakeSet({va::POSITION, va::UV0, va::NORMAL});
constexpr va::Set kTangent = kSurface | va::MakeSet({va::TANGENT});
constexpr va::Set kTangentUv1 = kTangent | va::MakeSet({va::UV1});
constexpr va::Set kUv1 = kSurface | va::MakeSet({va::UV1});
constexpr va::Set kSkinned = kSurface | va::MakeSet({va::JOINT_WEIGHTS});
constexpr va::Set kSkinnedTangent = kSkinned | va::MakeSet({va::TANGENT});
constexpr va::Set kLeafCard = va::MakeSet({va::POSITION_AMBIENT, va::OFFSET, va::UV0, va::NORMAL, va::TANGENT});
constexpr va::Set kBillboard = va::MakeSet({va::POSITION_IDX, va::NORMAL});

// type, name, made as, vertex attributes, red-green normal maps, editor template, properties
// clang-format off
inline constexpr MaterialTypeInfo kRows[] = {
    {T::REFLECTIVE, "REFLECTIVE", T::REFLECTIVE, kSurface, false, true,
     {"props", "two_sided", "fade_out_range", "map_color_reflect", "map_env", "polygon_offset"}},
    {T::REFLECTIVE_NRML_MAP, "REFLECTIVE_NRML_MAP", T::REFLECTIVE_NRML_MAP, kTangent, false, true,
     {"props", "two_sided", "fade_out_range", "map_color_reflect", "map_env", "map_normal", "polygon_offset"}},
    {T::REFLECTIVE_OP, "REFLECTIVE_OP", T::REFLECTIVE_OP, kSurface, false, true,
     {"props", "two_sided", "fade_out_range", "map_color_reflect", "map_env", "map_op", "operation",
      "polygon_offset"}},
    {T::REFLECTIVE_NRML_MAP_OP, "REFLECTIVE_NRML_MAP_OP", T::REFLECTIVE_NRML_MAP_OP, kTangent, false, true,
     {"props", "two_sided", "fade_out_range", "map_color_reflect", "map_env", "map_normal", "map_op", "operation",
      "polygon_offset"}},
    {T::PHYSICAL, "PHYSICAL", T::PHYSICAL, kSurface, true, true,
     {"two_sided", "fade_out_range", "map_albedo", "map_metal_gloss_ao", "polygon_offset"}},
    {T::PHYSICAL_OP, "PHYSICAL_OP", T::PHYSICAL_OP, kSurface, true, true,
     {"two_sided", "fade_out_range", "map_albedo", "map_metal_gloss_ao", "polygon_offset", "map_op_1", "map_op_2",
      "operation_1", "operation_2"}},
    {T::PHYSICAL_NRML_MAP, "PHYSICAL_NRML_MAP", T::PHYSICAL_NRML_MAP, kTangent, true, true,
     {"two_sided", "fade_out_range", "map_albedo", "map_metal_gloss_ao", "map_normal", "polygon_offset",
      "normal_scale"}},
    {T::PHYSICAL_NRML_MAP_CBLEND, "PHYSICAL_NRML_MAP_CBLEND", T::PHYSICAL_NRML_MAP_CBLEND, kTangent, true, true,
     {"two_sided", "fade_out_range", "map_albedo", "map_metal_gloss_ao", "map_normal", "map_cblend", "polygon_offset",
      "color_blend", "normal_scale"}},
    {T::PHYSICAL_NRML_MAP_CBLEND_DIRT, "PHYSICAL_NRML_MAP_CBLEND_DIRT", T::PHYSICAL_NRML_MAP_CBLEND_DIRT, kTangent,
     true, true,
     {"two_sided", "fade_out_range", "map_albedo", "map_metal_gloss_ao", "map_normal", "map_cblend_dirt_rust",
      "map_dirt", "map_dirt_normal", "map_rust", "map_rust_normal", "polygon_offset", "color_blend", "dirt_rust",
      "normal_scale"}},
    {T::PHYSICAL_NRML_MAP_OP, "PHYSICAL_NRML_MAP_OP", T::PHYSICAL_NRML_MAP_OP, kTangent, true, true,
     {"two_sided", "fade_out_range", "map_albedo", "map_metal_gloss_ao", "map_normal", "map_op_1", "map_op_2",
      "polygon_offset", "operation_1", "operation_2", "normal_scale"}},
    {T::PHYSICAL_NRML_MAP_CBLEND_OP, "PHYSICAL_NRML_MAP_CBLEND_OP", T::PHYSICAL_NRML_MAP_CBLEND_OP, kTangent, true,
     true,
     {"two_sided", "fade_out_range", "map_albedo", "map_metal_gloss_ao", "map_normal", "map_cblend", "map_op_1",
      "map_op_2", "polygon_offset", "color_blend", "operation_1", "operation_2", "normal_scale"}},
    {T::PHYSICAL_NRML_MAP_UV1_AO, "PHYSICAL_NRML_MAP_UV1_AO", T::PHYSICAL_NRML_MAP_OP_UV1_AO, kTangentUv1, true, false,
     {}},
    {T::PHYSICAL_NRML_MAP_OP_UV1_AO, "PHYSICAL_NRML_MAP_OP_UV1_AO", T::PHYSICAL_NRML_MAP_OP_UV1_AO, kTangentUv1, true,
     true,
     {"two_sided", "fade_out_range", "map_albedo", "map_metal_gloss_ao", "map_normal", "map_op_1", "map_op_2",
      "map_ao", "polygon_offset", "operation_1", "operation_2", "normal_scale"}},
    {T::PHYSICAL_GLOSS_ONLY, "PHYSICAL_GLOSS_ONLY", T::PHYSICAL_OP_GLOSS_ONLY, kSurface, true, false, {}},
    {T::PHYSICAL_OP_GLOSS_ONLY, "PHYSICAL_OP_GLOSS_ONLY", T::PHYSICAL_OP_GLOSS_ONLY, kSurface, true, true,
     {"two_sided", "fade_out_range", "map_albedo_gloss", "map_op_1", "map_op_2", "polygon_offset", "operation_1",
      "operation_2"}},
    {T::SKINNING_TEXTURED, "SKINNING_TEXTURED", T::SKINNING_TEXTURED, kSkinned, false, true,
     {"props", "two_sided", "map_color", "polygon_offset"}},
    {T::SKINNING_PHYS_CBLEND4, "SKINNING_PHYS_CBLEND4", T::SKINNING_PHYS_CBLEND4, kSkinned, true, true,
     {"two_sided", "map_albedo", "map_metal_gloss_ao", "map_cblend", "polygon_offset", "color_blend"}},
    {T::SKINNING_PHYS_NRML_MAP_CBLEND4, "SKINNING_PHYS_NRML_MAP_CBLEND4", T::SKINNING_PHYS_NRML_MAP_CBLEND4,
     kSkinnedTangent, true, true,
     {"two_sided", "map_albedo", "map_metal_gloss_ao", "map_normal", "map_cblend", "polygon_offset", "color_blend",
      "normal_scale"}},
    {T::PHYSICAL_ALPHA_NRML_MAP, "PHYSICAL_ALPHA_NRML_MAP", T::PHYSICAL_ALPHA_NRML_MAP, kTangent, true, true,
     {"two_sided", "alpha_scale", "alpha_test", "fade_out_range", "map_albedo_alpha", "map_metal_gloss_ao",
      "map_normal", "polygon_offset", "normal_scale"}},
    {T::PHYSICAL_ALPHA_NRML_MAP_OP, "PHYSICAL_ALPHA_NRML_MAP_OP", T::PHYSICAL_ALPHA_NRML_MAP_OP, kTangent, true, true,
     {"two_sided", "alpha_scale", "alpha_test", "fade_out_range", "map_albedo_alpha", "map_metal_gloss_ao",
      "map_normal", "map_op_1", "map_op_2", "polygon_offset", "operation_1", "operation_2", "normal_scale"}},
    {T::PHYS_TRANSPARENT, "PHYS_TRANSPARENT", T::PHYS_TRANSPARENT, kSurface, true, true,
     {"two_sided", "alpha_scale", "alpha_test", "fade_out_range", "map_albedo_opacity", "map_metal_gloss_ao",
      "polygon_offset"}},
    {T::PHYS_TRANSPARENT_NRML_MAP, "PHYS_TRANSPARENT_NRML_MAP", T::PHYS_TRANSPARENT_NRML_MAP, kTangent, true, true,
     {"two_sided", "alpha_scale", "alpha_test", "fade_out_range", "map_albedo_opacity", "map_metal_gloss_ao",
      "map_normal", "polygon_offset", "normal_scale"}},
    {T::PHYS_TRANSPARENT_NRML_MAP_CBLEND_DIRT, "PHYS_TRANSPARENT_NRML_MAP_CBLEND_DIRT",
     T::PHYS_TRANSPARENT_NRML_MAP_CBLEND_DIRT, kTangent, true, true,
     {"two_sided", "alpha_scale", "alpha_test", "fade_out_range", "map_albedo_opacity", "map_metal_gloss_ao",
      "map_normal", "map_cblend_dirt_rust", "map_dirt", "map_dirt_normal", "map_rust", "map_rust_normal",
      "polygon_offset", "color_blend", "dirt_rust", "normal_scale"}},
    {T::PHYSICAL_NRML_MAP_CBLEND_DIRT_LOGO, "PHYSICAL_NRML_MAP_CBLEND_DIRT_LOGO", T::PHYSICAL_NRML_MAP_CBLEND_DIRT_LOGO,
     kTangentUv1, true, true,
     {"two_sided", "fade_out_range", "map_albedo", "map_metal_gloss_ao", "map_normal", "map_cblend_dirt_rust",
      "map_dirt", "map_dirt_normal", "map_rust", "map_rust_normal", "map_logo", "polygon_offset", "color_blend",
      "dirt_rust", "normal_scale"}},
    {T::TRANSPARENT, "TRANSPARENT", T::TRANSPARENT, kSurface, false, true,
     {"props", "two_sided", "alpha_scale", "alpha_test", "fade_out_range", "map_color_alpha", "polygon_offset"}},
    {T::TRANSPARENT_DETAIL, "TRANSPARENT_DETAIL", T::TRANSPARENT_DETAIL, kUv1, false, true,
     {"props", "two_sided", "alpha_scale", "alpha_test", "fade_out_range", "map_color_alpha", "map_detail",
      "polygon_offset"}},
    {T::TRANSPARENT_NRML_MAP, "TRANSPARENT_NRML_MAP", T::TRANSPARENT_NRML_MAP, kTangent, false, true,
     {"props", "two_sided", "alpha_scale", "alpha_test", "fade_out_range", "map_color_alpha", "map_normal",
      "polygon_offset"}},
    {T::TRANSPARENT_OP, "TRANSPARENT_OP", T::TRANSPARENT_OP, kSurface, false, true,
     {"props", "two_sided", "alpha_scale", "alpha_test", "fade_out_range", "map_color_alpha", "map_op", "operation",
      "polygon_offset"}},
    {T::TRANSPARENT_NRML_MAP_OP, "TRANSPARENT_NRML_MAP_OP", T::TRANSPARENT_NRML_MAP_OP, kTangent, false, true,
     {"props", "two_sided", "alpha_scale", "alpha_test", "fade_out_range", "map_color_alpha", "map_normal", "map_op",
      "operation", "polygon_offset"}},
    {T::EMISSIVE, "EMISSIVE", T::EMISSIVE, kSurface, false, true,
     {"two_sided", "light_scale", "fade_out_range", "map_emissive", "polygon_offset"}},
    {T::LEAF_CARD, "LEAF_CARD", T::LEAF_CARD, kLeafCard, false, true,
     {"props", "alpha_scale", "alpha_test", "fade_out_range", "map_color_alpha", "map_normal", "polygon_offset"}},
    {T::BILLBOARD, "BILLBOARD", T::BILLBOARD, kBillboard, false, true,
     {"props", "alpha_scale", "alpha_test", "fade_out_range", "map_color_alpha", "map_normal", "billboard",
      "polygon_offset"}},
    {T::BILLBOARD_MULTI, "BILLBOARD_MULTI", T::BILLBOARD_MULTI, kBillboard, false, false,
     {"props", "alpha_scales", "alpha_test", "fade_out_ranges", "map_color_alpha", "map_normal", "billboards",
      "polygon_offset"}},
};
// clang-format on

constexpr bool IsWellFormed() {
  int i = 0;
  for (const MaterialTypeInfo& row : kRows) {
    if (static_cast<int>(row.type) != i++) return false;
    const MaterialTypeInfo& made = kRows[static_cast<int>(row.madeAs)];
    // A type is made as itself, or as a type made as itself; only the first lists properties.
    if (made.madeAs != made.type || (row.madeAs == row.type) == (row.properties[0] == nullptr)) return false;
  }
  return i == kNumMaterialTypes;
}
static_assert(IsWellFormed(), "one row per type in enum order, each made as a type of its own properties");

}  // namespace material_types

inline constexpr const MaterialTypeInfo (&kMaterialTypes)[kNumMaterialTypes] = material_types::kRows;

// The row of the type, which must be one of the 33 (checked by the callers that
// take a type from outside).
constexpr const MaterialTypeInfo& MaterialTypeInfoOf(MaterialType type) {
  return kMaterialTypes[static_cast<int>(type)];
}

// Whether a material made for the type holds the property: the default set of
// the type it is made as has the name.
constexpr bool HasProperty(MaterialType type, std::string_view name) {
  for (const char* property : MaterialTypeInfoOf(MaterialTypeInfoOf(type).madeAs).properties) {
    if (property != nullptr && name == property) return true;
  }
  return false;
}

// Whether the type's techniques read the mesh vertex attribute.
constexpr bool ReadsVertexAttr(MaterialType type, vertex_attr::Id id) {
  return vertex_attr::Contains(MaterialTypeInfoOf(type).vertexAttrs, id);
}
