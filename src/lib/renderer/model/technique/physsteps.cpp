/*
 * Binds a material's properties and maps by walking the step table in row order and skipping each
 * row whose bit is clear in the mask.
 */
#include "lib/renderer/model/technique/physsteps.h"

#include "lib/renderer/model/technique/meshtechnique.h"

void BindPhysSteps(std::uint32_t steps, PhysUnitColumn units, engine::Program& program, const engine::RenderHelper& rh,
                   const Material* material, const TextureManager* textures) {
  for (const PhysStepBinding& binding : phys_steps::kRows) {
    if (!HasPhysStep(steps, binding.step)) continue;
    if (binding.sampler != nullptr) {
      // The column decides the unit: MAP_OP_1 goes to 5 through opaqueUnit, to 4 through
      // transparentUnit.
      BindMaterialMap(program, material, binding.key, binding.sampler, binding.*units, textures);
    } else {
      binding.bind(program, rh, *material, binding.key);
    }
  }
}
