/*
 * Supplies the material binding of the opaque physically based family and instantiates its
 * members. The pass and variant select the body of Bind at compile time: the main pass hands the
 * variant's step mask to BindPhysSteps, while the others bind sides and offset, after the mask map
 * in CBLEND. Unbinding is left to DefaultBindings.
 */
#include "lib/renderer/model/technique/physicaltechnique.h"

#include "lib/renderer/model/technique/familymembers.h"

template <>
struct FamilyBindings<PhysicalFamily> : DefaultBindings {
  template <RenderPass P, int V>
  static void Bind(engine::Program& program, const engine::RenderHelper& rh, const Material* material,
                   const TextureManager* textures) {
    if constexpr (P == RenderPass::MAIN) {
      // The mask already includes TWO_SIDED and POLYGON_OFFSET, which the header's static_assert
      // enforces, so this branch does without BindSidesAndOffset.
      BindPhysSteps(kPhysicalVariants[V].mainSteps, &PhysStepBinding::opaqueUnit, program, rh, material, textures);
    } else {
      if constexpr (P == RenderPass::CBLEND) {
        // The key is null for a variant without a colour-blend map, but Has admits no CBLEND
        // member there.
        BindMaterialMap(program, material, kPhysicalVariants[V].cblendMask, "cblendTex", 0, textures);
      }
      BindSidesAndOffset(program, material);
    }
  }
};

// The members: every variant but the mask pass, and the mask pass of the
// colour-blend variants.
VANDRELLE_FAMILY_MEMBERS_BUT_MASK(PhysicalFamily, 0)
VANDRELLE_FAMILY_MEMBERS_BUT_MASK(PhysicalFamily, 1)
VANDRELLE_FAMILY_MEMBERS_BUT_MASK(PhysicalFamily, 2)
VANDRELLE_FAMILY_MEMBERS_BUT_MASK(PhysicalFamily, 3)
VANDRELLE_FAMILY_MEMBERS_BUT_MASK(PhysicalFamily, 4)
VANDRELLE_FAMILY_MEMBERS_BUT_MASK(PhysicalFamily, 5)
VANDRELLE_FAMILY_MEMBERS_BUT_MASK(PhysicalFamily, 6)
VANDRELLE_FAMILY_MEMBERS_BUT_MASK(PhysicalFamily, 7)
VANDRELLE_FAMILY_MEMBERS_BUT_MASK(PhysicalFamily, 8)
VANDRELLE_FAMILY_MEMBERS_BUT_MASK(PhysicalFamily, 9)
VANDRELLE_FAMILY_MEMBERS_BUT_MASK(PhysicalFamily, 10)
VANDRELLE_FAMILY_MEMBERS_BUT_MASK(PhysicalFamily, 11)
VANDRELLE_FAMILY_MEMBER(PhysicalFamily, CBLEND, 3)
VANDRELLE_FAMILY_MEMBER(PhysicalFamily, CBLEND, 4)
VANDRELLE_FAMILY_MEMBER(PhysicalFamily, CBLEND, 5)
VANDRELLE_FAMILY_MEMBER(PhysicalFamily, CBLEND, 7)
VANDRELLE_FAMILY_MEMBERS_CHECKED(PhysicalFamily)
