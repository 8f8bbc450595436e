#pragma once
// PhysicalTechnique<P, V>: the physically based opaque materials, a member for
// each render pass P and variant V (a row of kPhysicalVariants, one per
// material type) that PhysicalFamily::Has.
//
// MAIN binds the maps and parameters of its type, the steps of its row in the
// order of the step table (physsteps.h); DEPTH, SSAO and COLOR bind
// two-sidedness and the polygon offset only, and leave out materials drawn with
// an offset but without depth writes; CBLEND binds the type's colour-blend map
// as the mask. Instance attributes that an instance does not carry are the
// material's (SetDefaultInstAttrs), but for COLOR's flat colour, which every
// instance must carry.
//
// GL state: MAIN and CBLEND leave texture unit 0 active after BindMaterial;
// UnbindMaterial turns culling on again after a two-sided material and ends a
// polygon offset with its depth writes; the variants that blend do so from
// Begin to End with the standing function; End leaves no program current.

#include "lib/model/material.h"
#include "lib/model/materialtypes.h"
#include "lib/renderer/model/technique/familytechnique.h"
#include "lib/renderer/model/technique/physsteps.h"

#include <cstdint>
#include <iterator>
#include <utility>

// One row per variant: the family's own columns and what the type table gives
// the type.
struct PhysicalVariant {
  MaterialType type;
  const char* mainProgram;
  std::uint32_t mainSteps;
  // The main pass blends from Begin to End (the logo type).
  bool blends;
  // The main pass's optional instance attributes: those of the types with a
  // colour blend, dirt and rust, a logo.
  bool cblendColor;
  bool age;
  bool logoLayer;
  // The map that the CBLEND member binds as the mask (the colour-blend map);
  // null: the type has none, and no CBLEND member.
  const char* cblendMask;
};

constexpr PhysicalVariant PhysicalRow(MaterialType type, const char* mainProgram, std::uint32_t mainSteps,
                                      bool blends = false) {
  return {type,
          mainProgram,
          mainSteps,
          blends,
          HasProperty(type, "color_blend"),
          HasProperty(type, "dirt_rust"),
          HasProperty(type, "map_logo"),
          HasProperty(type, "map_cblend")             ? "map_cblend"
          : HasProperty(type, "map_cblend_dirt_rust") ? "map_cblend_dirt_rust"
                                                      : nullptr};
}

// The variants, in variant order. Their steps are the family's: the types 11 and
// 13, made as their operation types, draw without the operations.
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

inline constexpr PhysicalVariant kTable[] = {
    PhysicalRow(T::PHYSICAL, "phys", kBase),
    PhysicalRow(T::PHYSICAL_OP, "physOp", kBase | kOp),
    PhysicalRow(T::PHYSICAL_NRML_MAP, "physNrmlMap", kBase | kNormal),
    PhysicalRow(T::PHYSICAL_NRML_MAP_CBLEND, "physNrmlMapCblend", kBase | kNormal | kCblend),
    PhysicalRow(T::PHYSICAL_NRML_MAP_CBLEND_DIRT, "physNrmlMapCblendDirt", kBase | kNormal | kDirt),
    PhysicalRow(T::PHYSICAL_NRML_MAP_CBLEND_DIRT_LOGO, "physNrmlMapCblendDirtLogo", kBase | kNormal | kDirt | kLogo,
                true),
    PhysicalRow(T::PHYSICAL_NRML_MAP_OP, "physNrmlMapOp", kBase | kNormal | kOp),
    PhysicalRow(T::PHYSICAL_NRML_MAP_CBLEND_OP, "physNrmlMapCblendOp", kBase | kNormal | kCblend | kOp),
    PhysicalRow(T::PHYSICAL_NRML_MAP_UV1_AO, "physNrmlMapUv1Ao", kBase | kNormal | kAo),
    PhysicalRow(T::PHYSICAL_NRML_MAP_OP_UV1_AO, "physNrmlMapOpUv1Ao", kBase | kNormal | kOp | kAo),
    PhysicalRow(T::PHYSICAL_GLOSS_ONLY, "physGlossOnly", kGlossOnly),
    PhysicalRow(T::PHYSICAL_OP_GLOSS_ONLY, "physOpGlossOnly", kGlossOnly | kOp),
};

// Every step of a variant binds a property that its type's materials hold, and
// every binding ends with two-sidedness and polygon offset.
constexpr bool StepsReadTheTypesProperties() {
  for (const PhysicalVariant& v : kTable) {
    if (!HasPhysStep(v.mainSteps, S::TWO_SIDED) || !HasPhysStep(v.mainSteps, S::POLYGON_OFFSET)) return false;
    if (PhysStepsHeldBy(v.type, v.mainSteps) != v.mainSteps) return false;
  }
  return true;
}
static_assert(StepsReadTheTypesProperties(), "the steps agree with the type table");
}  // namespace physical_variants

inline constexpr const auto& kPhysicalVariants = physical_variants::kTable;

// Whether the variant has a member for the pass.
constexpr bool HasPhysicalMember(RenderPass pass, int variant) {
  return pass != RenderPass::CBLEND || kPhysicalVariants[variant].cblendMask != nullptr;
}

struct PhysicalFamily : VariantTableTraits<physical_variants::kTable> {
  static constexpr bool Has(RenderPass pass, int v) { return IsRow(v) && HasPhysicalMember(pass, v); }

  // MAIN reads the surface attributes that the type reads; its list of names
  // holds all five.
  static constexpr MemberSpec MainSpec(const PhysicalVariant& v) {
    MemberSpec member = MakeMemberSpec(v.mainProgram, kSurfaceAttrs, NumReadBy(v.type, kSurfaceAttrs));
    member.numNames = static_cast<int>(std::size(kSurfaceAttrs));
    return member;
  }
  template <RenderPass P, int V>
  static constexpr MemberSpec kSpec = P == RenderPass::MAIN     ? MainSpec(kPhysicalVariants[V])
                                      : P == RenderPass::CBLEND ? kMaskPassSpec
                                                                : SharedPassSpec(P);

  template <RenderPass P, int V>
  static constexpr InstAttrColumns kInstAttrs{true, P == RenderPass::MAIN && kPhysicalVariants[V].cblendColor,
                                              P == RenderPass::MAIN && kPhysicalVariants[V].age,
                                              P == RenderPass::MAIN && kPhysicalVariants[V].logoLayer, false};
  template <RenderPass P, int V>
  static constexpr Blend kBlend =
      P == RenderPass::MAIN && kPhysicalVariants[V].blends ? Blend::STANDING : Blend::NONE;
};

constexpr int kNumPhysicalVariants = PhysicalFamily::kNumVariants;

template <RenderPass P, int V>
using PhysicalTechnique = FamilyTechnique<PhysicalFamily, P, V>;
