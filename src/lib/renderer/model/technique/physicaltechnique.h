#pragma once
// PhysicalTechnique<P, V>: the physically based opaque materials, one member per
// render pass P and variant V (one variant per material type, kPhysicalVariants).
//
// Every variant has a member for MAIN, DEPTH, SSAO and COLOR; the four
// colour-blend variants (3, 4, 5, 7) one for CBLEND too: 52 members, each one
// entry of the technique table, all built from this one template. MAIN draws
// with the variant's own program and binds every map and parameter of the type;
// DEPTH ("reflDepth"), SSAO ("reflSsao") and COLOR ("reflColor") bind only
// two-sidedness and polygon offset, and leave out materials drawn with an offset
// but without depth writes; CBLEND ("cblend") binds the colour-blend mask as
// "cblendTex" on unit 0 besides those two. Only the MAIN member of variant 5
// (the logo type) blends, from Begin to End.
//
// Main-pass texture units: 0 "albedoTex" / "albedoGlossTex", 1
// "metalGlossAoTex", 2 "normalTex", 3 "cblendDirtRustTex" / "cblendTex" /
// "aoTex", 4 "rustNormalTex" / "opTex2", 5 "rustTex" / "opTex1", 10
// "dirtNormalTex", 11 "dirtTex", 12 "logoTex"; the maps go in descending unit
// order, so unit 0 is active after BindMaterial.
//
// Instance attributes: "instAttrModel" (the 4 x 4 matrix) first in every
// member; MAIN of the colour-blend variants then "instAttrCblendColor" (slot 0,
// 3 floats), "instAttrAge" (slot 1) and "instAttrLogoLayer" (slot 2) as the
// variant has them, falling back to the defaults the material gives
// (SetDefaultInstAttrs: its first colour, its age, layer 1); COLOR
// "instAttrColor" (slot 0, 4 floats), which every instance must carry.
//
// A technique keeps no program: it asks the program manager by name whenever it
// needs it. Construction looks up the instance attributes and the first vertex
// array the vertex attributes, both as required (a program lacking one is an
// assertion). Materials are read by key at every binding; a missing key is the
// material's assertion.

#include "lib/model/material.h"
#include "lib/model/modelinstance.h"
#include "lib/renderer/model/technique/meshtechnique.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

class TextureManager;

// The binding steps of a main-pass material binding, in the order in which every
// variant runs those it has.
enum class PhysStep : int {
  FADE_OUT_RANGE,        // "fade_out_range" (BindFadeOutRange)
  MAP_LOGO,              // "map_logo" on "logoTex", unit 12
  MAP_DIRT,              // "map_dirt" on "dirtTex", unit 11
  MAP_DIRT_NORMAL,       // "map_dirt_normal" on "dirtNormalTex", unit 10
  MAP_RUST,              // "map_rust" on "rustTex", unit 5
  MAP_RUST_NORMAL,       // "map_rust_normal" on "rustNormalTex", unit 4
  MAP_OP_1,              // "map_op_1" on "opTex1", unit 5
  MAP_OP_2,              // "map_op_2" on "opTex2", unit 4
  OPERATION_1,           // "operation_1" (BindOperation1)
  OPERATION_2,           // "operation_2" (BindOperation2)
  MAP_CBLEND_DIRT_RUST,  // "map_cblend_dirt_rust" on "cblendDirtRustTex", unit 3
  MAP_CBLEND,            // "map_cblend" on "cblendTex", unit 3
  MAP_AO,                // "map_ao" on "aoTex", unit 3
  COLOR_BLEND,           // "color_blend" (BindColorBlend)
  DIRT_RUST,             // "dirt_rust" (BindDirtRust)
  MAP_NORMAL,            // "map_normal" on "normalTex", unit 2
  NORMAL_SCALE,          // "normal_scale" (BindNormalScale)
  MAP_METAL_GLOSS_AO,    // "map_metal_gloss_ao" on "metalGlossAoTex", unit 1
  MAP_ALBEDO,            // "map_albedo" on "albedoTex", unit 0
  MAP_ALBEDO_GLOSS,      // "map_albedo_gloss" on "albedoGlossTex", unit 0
  TWO_SIDED,             // "two_sided" (BindTwoSidedness)
  POLYGON_OFFSET,        // "polygon_offset" (BindPolygonOffset)
};

constexpr std::uint32_t PhysSteps(std::initializer_list<PhysStep> steps) {
  std::uint32_t mask = 0;
  for (PhysStep step : steps) mask |= 1u << static_cast<int>(step);
  return mask;
}

constexpr bool HasPhysStep(std::uint32_t steps, PhysStep step) { return (steps & (1u << static_cast<int>(step))) != 0; }

// One row per variant.
struct PhysicalVariant {
  MaterialType type;
  const char* mainProgram;
  // How many of the main pass's vertex attributes the program reads, in order:
  // "attrPosAmbient" (position), "attrNormal", "attrTexCoord" (uv0),
  // "attrTangent", "attrTexCoord1" (uv1).
  int numMainVertexAttrs;
  // The main pass's optional instance attributes.
  bool cblendColor;
  bool age;
  bool logoLayer;
  // The map that the CBLEND member binds as the mask; null: no CBLEND member.
  const char* cblendMask;
  std::uint32_t mainSteps;
};

// The variants, in variant order.
namespace physical_variants {
using S = PhysStep;
using T = MaterialType;
constexpr std::uint32_t kBase =
    PhysSteps({S::FADE_OUT_RANGE, S::MAP_METAL_GLOSS_AO, S::MAP_ALBEDO, S::TWO_SIDED, S::POLYGON_OFFSET});
constexpr std::uint32_t kGlossOnly = PhysSteps({S::FADE_OUT_RANGE, S::MAP_ALBEDO_GLOSS, S::TWO_SIDED, S::POLYGON_OFFSET});
constexpr std::uint32_t kOp = PhysSteps({S::MAP_OP_1, S::MAP_OP_2, S::OPERATION_1, S::OPERATION_2});
constexpr std::uint32_t kNormal = PhysSteps({S::MAP_NORMAL, S::NORMAL_SCALE});
constexpr std::uint32_t kCblend = PhysSteps({S::MAP_CBLEND, S::COLOR_BLEND});
constexpr std::uint32_t kDirt = PhysSteps({S::MAP_DIRT, S::MAP_DIRT_NORMAL, S::MAP_RUST, S::MAP_RUST_NORMAL,
                                           S::MAP_CBLEND_DIRT_RUST, S::COLOR_BLEND, S::DIRT_RUST});
constexpr std::uint32_t kLogo = PhysSteps({S::MAP_LOGO});
constexpr std::uint32_t kAo = PhysSteps({S::MAP_AO});

// type, main program, vertex attributes, cblend colour, age, logo layer, CBLEND mask, main steps
inline constexpr PhysicalVariant kTable[] = {
    {T::PHYSICAL, "phys", 3, false, false, false, nullptr, kBase},
    {T::PHYSICAL_OP, "physOp", 3, false, false, false, nullptr, kBase | kOp},
    {T::PHYSICAL_NRML_MAP, "physNrmlMap", 4, false, false, false, nullptr, kBase | kNormal},
    {T::PHYSICAL_NRML_MAP_CBLEND, "physNrmlMapCblend", 4, true, false, false, "map_cblend", kBase | kNormal | kCblend},
    {T::PHYSICAL_NRML_MAP_CBLEND_DIRT, "physNrmlMapCblendDirt", 4, true, true, false, "map_cblend_dirt_rust",
     kBase | kNormal | kDirt},
    {T::PHYSICAL_NRML_MAP_CBLEND_DIRT_LOGO, "physNrmlMapCblendDirtLogo", 5, true, true, true, "map_cblend_dirt_rust",
     kBase | kNormal | kDirt | kLogo},
    {T::PHYSICAL_NRML_MAP_OP, "physNrmlMapOp", 4, false, false, false, nullptr, kBase | kNormal | kOp},
    {T::PHYSICAL_NRML_MAP_CBLEND_OP, "physNrmlMapCblendOp", 4, true, false, false, "map_cblend",
     kBase | kNormal | kCblend | kOp},
    {T::PHYSICAL_NRML_MAP_UV1_AO, "physNrmlMapUv1Ao", 5, false, false, false, nullptr, kBase | kNormal | kAo},
    {T::PHYSICAL_NRML_MAP_OP_UV1_AO, "physNrmlMapOpUv1Ao", 5, false, false, false, nullptr,
     kBase | kNormal | kOp | kAo},
    {T::PHYSICAL_GLOSS_ONLY, "physGlossOnly", 3, false, false, false, nullptr, kGlossOnly},
    {T::PHYSICAL_OP_GLOSS_ONLY, "physOpGlossOnly", 3, false, false, false, nullptr, kGlossOnly | kOp},
};
}  // namespace physical_variants

constexpr int kNumPhysicalVariants = 12;
inline constexpr const PhysicalVariant (&kPhysicalVariants)[kNumPhysicalVariants] = physical_variants::kTable;

// Whether the variant has a member for the pass.
constexpr bool HasPhysicalMember(RenderPass pass, int variant) {
  return pass != RenderPass::CBLEND || kPhysicalVariants[variant].cblendMask != nullptr;
}

template <RenderPass P, int V>
class PhysicalTechnique : public MeshTechnique {
  static_assert(V >= 0 && V < kNumPhysicalVariants, "a variant of the table");
  static_assert(HasPhysicalMember(P, V), "CBLEND members exist for the colour-blend variants only");

 public:
  // Fetches the program (the first request compiles it) and looks up its
  // instance attributes. The texture manager is kept, not owned.
  explicit PhysicalTechnique(TextureManager* textureManager);
  ~PhysicalTechnique() override;

  static const char* GetProgramName();
  // The program attribute names of the vertex attributes (for MAIN all five of
  // the main pass, of which the variant reads the first GetNumVertexAttrs).
  static const std::vector<const char*>& GetVertexAttrNames();

  void BindMaterial(const engine::RenderHelper& rh, const Material* material) override;
  void Begin(const engine::RenderHelper& rh) override;
  bool IsMaterialRendered(const Material* material) override;
  void End(const engine::RenderHelper& rh) override;
  void UnbindMaterial(const engine::RenderHelper& rh, const Material* material) override;
  void SetDefaultInstAttrs(const Material* material) override;
  void InstAttrGetAttrs(const CMat4f* transfs, int count, const float* attr, const int* attrPos, int attrCount,
                        const std::vector<float*>& dstBufs) override;

  // Positions of the optional instance attributes in GetInstAttr order; -1 when
  // the member has none.
  int GetCblendColorIdx() const { return m_cblendColorIdx; }
  int GetAgeIdx() const { return m_ageIdx; }
  int GetLogoLayerIdx() const { return m_logoLayerIdx; }
  int GetColorIdx() const { return m_colorIdx; }

 private:
  int m_cblendColorIdx = -1;
  int m_ageIdx = -1;
  int m_logoLayerIdx = -1;
  int m_colorIdx = -1;
  // The defaults of the material last given to SetDefaultInstAttrs.
  ModelInstance m_defaultInstance;
};
