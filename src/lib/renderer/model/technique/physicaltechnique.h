#pragma once
// PhysicalTechnique<P, V>: the physically based opaque materials, a member for
// each render pass P and variant V (a row of kPhysicalVariants, one per
// material type) that PhysicalFamily::Has.
//
// MAIN binds a step for every property of its type, its maps and parameters, in
// the order of the step table (physsteps.h), but the operations of the two types
// made as their operation types; DEPTH, SSAO and COLOR bind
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
  // The main pass's steps (PhysicalMainSteps).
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

inline constexpr std::uint32_t kPhysOperationSteps =
    PhysSteps({PhysStep::MAP_OP_1, PhysStep::MAP_OP_2, PhysStep::OPERATION_1, PhysStep::OPERATION_2});

// The main pass's steps: a step for each property that a material of the type
// holds. The exceptions are the types made as their operation types (11 and 13),
// whose materials hold the operations and which draw without them.
constexpr std::uint32_t PhysicalMainSteps(MaterialType type) {
  const std::uint32_t held = PhysStepsHeldBy(type, kAllPhysSteps);
  return MaterialTypeInfoOf(type).madeAs == type ? held : held & ~kPhysOperationSteps;
}

constexpr PhysicalVariant PhysicalRow(MaterialType type, const char* mainProgram, bool blends = false) {
  return {type,
          mainProgram,
          PhysicalMainSteps(type),
          blends,
          HasProperty(type, "color_blend"),
          HasProperty(type, "dirt_rust"),
          HasProperty(type, "map_logo"),
          HasProperty(type, "map_cblend")             ? "map_cblend"
          : HasProperty(type, "map_cblend_dirt_rust") ? "map_cblend_dirt_rust"
                                                      : nullptr};
}

// The variants, in variant order.
// clang-format off
inline constexpr PhysicalVariant kPhysicalVariants[] = {
    PhysicalRow(MaterialType::PHYSICAL, "phys"),
    PhysicalRow(MaterialType::PHYSICAL_OP, "physOp"),
    PhysicalRow(MaterialType::PHYSICAL_NRML_MAP, "physNrmlMap"),
    PhysicalRow(MaterialType::PHYSICAL_NRML_MAP_CBLEND, "physNrmlMapCblend"),
    PhysicalRow(MaterialType::PHYSICAL_NRML_MAP_CBLEND_DIRT, "physNrmlMapCblendDirt"),
    PhysicalRow(MaterialType::PHYSICAL_NRML_MAP_CBLEND_DIRT_LOGO, "physNrmlMapCblendDirtLogo", true),
    PhysicalRow(MaterialType::PHYSICAL_NRML_MAP_OP, "physNrmlMapOp"),
    PhysicalRow(MaterialType::PHYSICAL_NRML_MAP_CBLEND_OP, "physNrmlMapCblendOp"),
    PhysicalRow(MaterialType::PHYSICAL_NRML_MAP_UV1_AO, "physNrmlMapUv1Ao"),
    PhysicalRow(MaterialType::PHYSICAL_NRML_MAP_OP_UV1_AO, "physNrmlMapOpUv1Ao"),
    PhysicalRow(MaterialType::PHYSICAL_GLOSS_ONLY, "physGlossOnly"),
    PhysicalRow(MaterialType::PHYSICAL_OP_GLOSS_ONLY, "physOpGlossOnly"),
};
// clang-format on

// Every property of a variant's type has its step, two-sidedness and the
// polygon offset among them (UnbindMaterial undoes them), and a type made as
// another is made as its operation type: the other holds the operations that the
// type leaves out.
constexpr bool StepsBindTheTypesProperties() {
  for (const PhysicalVariant& v : kPhysicalVariants) {
    if (!PhysStepsBindEveryPropertyOf(v.type)) return false;
    if (!HasPhysStep(v.mainSteps, PhysStep::TWO_SIDED) || !HasPhysStep(v.mainSteps, PhysStep::POLYGON_OFFSET)) {
      return false;
    }
    const MaterialType madeAs = MaterialTypeInfoOf(v.type).madeAs;
    if (madeAs != v.type && PhysStepsHeldBy(madeAs, kAllPhysSteps) != (v.mainSteps | kPhysOperationSteps)) {
      return false;
    }
  }
  return true;
}
static_assert(StepsBindTheTypesProperties(),
              "a step for every property of each type, but the made-as types' operations");

// Whether the variant has a member for the pass.
constexpr bool HasPhysicalMember(RenderPass pass, int variant) {
  return pass != RenderPass::CBLEND || kPhysicalVariants[variant].cblendMask != nullptr;
}

struct PhysicalFamily : VariantTableTraits<kPhysicalVariants> {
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
  static constexpr InstAttrColumns kInstAttrs{true, (P == RenderPass::MAIN) && kPhysicalVariants[V].cblendColor,
                                              (P == RenderPass::MAIN) && kPhysicalVariants[V].age,
                                              (P == RenderPass::MAIN) && kPhysicalVariants[V].logoLayer, false};
  template <RenderPass P, int V>
  static constexpr Blend kBlend = (P == RenderPass::MAIN) && kPhysicalVariants[V].blends ? Blend::STANDING
                                                                                         : Blend::NONE;
};

constexpr int kNumPhysicalVariants = PhysicalFamily::kNumVariants;

template <RenderPass P, int V>
using PhysicalTechnique = FamilyTechnique<PhysicalFamily, P, V>;
