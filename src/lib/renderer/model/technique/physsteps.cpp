#include "lib/renderer/model/technique/physsteps.h"

#include "lib/core/assert.h"
#include "lib/renderer/model/technique/mat_bind.h"
#include "lib/renderer/model/technique/meshtechnique.h"

namespace {

void BindStep(const PhysStepBinding& binding, int unit, engine::Program& program, const engine::RenderHelper& rh,
              const Material* material, const TextureManager* textures) {
  if (binding.sampler != nullptr) {
    BindMaterialMap(program, material, binding.key, binding.sampler, unit, textures);
    return;
  }
  switch (binding.step) {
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

void BindPhysSteps(std::uint32_t steps, PhysUnitColumn units, engine::Program& program, const engine::RenderHelper& rh,
                   const Material* material, const TextureManager* textures) {
  for (const PhysStepBinding& binding : phys_steps::kRows) {
    if (HasPhysStep(steps, binding.step)) BindStep(binding, binding.*units, program, rh, material, textures);
  }
}
