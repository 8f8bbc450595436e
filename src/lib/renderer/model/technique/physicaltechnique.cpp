#include "lib/renderer/model/technique/physicaltechnique.h"

#include "lib/renderer/model/technique/familymembers.h"
#include "lib/renderer/model/technique/technique_util.h"

namespace {

// One step of a main-pass binding.
void BindStep(PhysStep step, engine::Program& program, const engine::RenderHelper& rh, const Material* material,
              const TextureManager* textures) {
  const PhysStepBinding& binding = kPhysStepBindings[static_cast<int>(step)];
  if (binding.sampler != nullptr) {
    BindMap(program, MapOf(material, binding.key), binding.sampler, binding.unit, textures);
    return;
  }
  switch (step) {
    case PhysStep::FADE_OUT_RANGE:
      BindFadeOutRange(program, material->GetProperty<prop::FadeOutRange>(binding.key), rh);
      break;
    case PhysStep::OPERATION_1:
      BindOperation1(program, material->GetProperty<prop::Operation>(binding.key));
      break;
    case PhysStep::OPERATION_2:
      BindOperation2(program, material->GetProperty<prop::Operation>(binding.key));
      break;
    case PhysStep::COLOR_BLEND:
      BindColorBlend(program, material->GetProperty<prop::ColorBlend>(binding.key));
      break;
    case PhysStep::DIRT_RUST:
      BindDirtRust(program, material->GetProperty<prop::DirtRust>(binding.key));
      break;
    case PhysStep::NORMAL_SCALE:
      BindNormalScale(program, material->GetProperty<prop::NormalScale>(binding.key));
      break;
    case PhysStep::TWO_SIDED:
      BindTwoSidedness(program, material->GetProperty<prop::TwoSidedNess>(binding.key));
      break;
    case PhysStep::POLYGON_OFFSET:
      BindPolygonOffset(material->GetProperty<prop::PolygonOffset>(binding.key));
      break;
    default:
      VANDRELLE_ASSERT(false);
  }
}

}  // namespace

template <>
struct FamilyBindings<PhysicalFamily> : DefaultBindings {
  template <RenderPass P, int V>
  static void Bind(engine::Program& program, const engine::RenderHelper& rh, const Material* material,
                   const TextureManager* textures) {
    if constexpr (P == RenderPass::MAIN) {
      for (int s = 0; s < kNumPhysSteps; ++s) {
        const auto step = static_cast<PhysStep>(s);
        if (HasPhysStep(kPhysicalVariants[V].mainSteps, step)) BindStep(step, program, rh, material, textures);
      }
    } else {
      if constexpr (P == RenderPass::CBLEND) {
        BindMap(program, MapOf(material, kPhysicalVariants[V].cblendMask), "cblendTex", 0, textures);
      }
      BindSidesAndOffset(program, material);
    }
  }
};

// The 52 members: every variant but the mask pass, and the mask pass of the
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
