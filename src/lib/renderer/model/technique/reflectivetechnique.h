#pragma once
// ReflectiveTechnique<P, V>: the reflective materials, one member per render
// pass P (MAIN, DEPTH, SSAO, COLOR) and material type V (REFLECTIVE 0,
// REFLECTIVE_NRML_MAP 1, REFLECTIVE_OP 2, REFLECTIVE_NRML_MAP_OP 3): 16 members
// from this one template over the variant table, each the table entry (V, P).
// Reflective materials have no CBLEND member.
//
// MAIN draws with the variant's program and binds, in this order: "props"
// ("matCoeff"), "fade_out_range", the operation and "map_op" ("opTex", unit 2,
// or 3 beside a normal map), "map_normal" ("normalTex", unit 2), "map_env"
// ("envTex", a cube map, unit 1), "map_color_reflect" ("colorReflectTex", unit
// 0, left active; its alpha is how much of the environment the surface
// reflects), "two_sided", "polygon_offset". DEPTH ("reflDepth"), SSAO
// ("reflSsao") and COLOR ("reflColor") bind two-sidedness and polygon offset
// only, and leave out materials drawn with an offset but without depth writes;
// their four members differ only in the type they are registered under.
//
// Vertex attributes: "attrPosAmbient" (MAIN; the mesh's plain position) or
// "attrPosition", "attrNormal" (MAIN, SSAO), "attrTexCoord" and, beside a
// normal map, "attrTangent" (MAIN). Instance attributes: "instAttrModel", and
// "instAttrColor" in COLOR (InstancedMeshTechnique).

#include "lib/model/materialtypes.h"
#include "lib/renderer/model/technique/meshtechnique.h"

// One row per variant: the program, and what the type table gives the type.
struct ReflectiveVariant {
  MaterialType type;
  const char* mainProgram;
  bool normalMap;  // "map_normal"
  bool operation;  // "operation" and "map_op"
};

constexpr ReflectiveVariant ReflectiveRow(MaterialType type, const char* mainProgram) {
  return {type, mainProgram, HasProperty(type, "map_normal"), HasProperty(type, "operation")};
}

inline constexpr ReflectiveVariant kReflectiveVariants[] = {
    ReflectiveRow(MaterialType::REFLECTIVE, "refl"),
    ReflectiveRow(MaterialType::REFLECTIVE_NRML_MAP, "reflNrmlMap"),
    ReflectiveRow(MaterialType::REFLECTIVE_OP, "reflOp"),
    ReflectiveRow(MaterialType::REFLECTIVE_NRML_MAP_OP, "reflNrmlMapOp"),
};
constexpr int kNumReflectiveVariants = 4;

// The family's traits (reflectivetechnique.cpp).
struct ReflectiveFamily;

template <RenderPass P, int V>
using ReflectiveTechnique = FamilyTechnique<ReflectiveFamily, P, V>;
