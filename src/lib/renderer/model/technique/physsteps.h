#pragma once
// The binding steps of the physically based main passes, opaque and transparent:
// one table of what each step binds, a property with mat_bind's function of its
// kind or a map on its sampler and unit, in the order in which every variant of
// both families runs the steps it has (a mask of them). The rows are checked,
// when compiled, to be in step order. The two families put each map on the same
// unit but the maps of the operations.

#include "lib/model/materialtypes.h"

#include <cstdint>
#include <initializer_list>
#include <iterator>

class TextureManager;

namespace engine {
class Program;
class RenderHelper;
}  // namespace engine

enum class PhysStep : int {
  FADE_OUT_RANGE,
  MAP_LOGO,
  MAP_DIRT,
  MAP_DIRT_NORMAL,
  MAP_RUST,
  MAP_RUST_NORMAL,
  MAP_OP_1,
  MAP_OP_2,
  OPERATION_1,
  OPERATION_2,
  MAP_CBLEND_DIRT_RUST,
  MAP_CBLEND,
  MAP_AO,
  COLOR_BLEND,
  DIRT_RUST,
  MAP_NORMAL,
  NORMAL_SCALE,
  MAP_METAL_GLOSS_AO,
  MAP_ALBEDO,
  MAP_ALBEDO_GLOSS,
  TWO_SIDED,
  POLYGON_OFFSET,
};

struct PhysStepBinding {
  PhysStep step;
  const char* key;
  // Null: the step binds a property, not a map, and has no units.
  const char* sampler;
  int opaqueUnit;
  int transparentUnit;
};

namespace phys_steps {

using S = PhysStep;

// step, key, sampler, unit of the opaque family, unit of the transparent family
inline constexpr PhysStepBinding kRows[] = {
    {S::FADE_OUT_RANGE, "fade_out_range", nullptr, -1, -1},
    {S::MAP_LOGO, "map_logo", "logoTex", 12, 12},
    {S::MAP_DIRT, "map_dirt", "dirtTex", 11, 11},
    {S::MAP_DIRT_NORMAL, "map_dirt_normal", "dirtNormalTex", 10, 10},
    {S::MAP_RUST, "map_rust", "rustTex", 5, 5},
    {S::MAP_RUST_NORMAL, "map_rust_normal", "rustNormalTex", 4, 4},
    {S::MAP_OP_1, "map_op_1", "opTex1", 5, 4},
    {S::MAP_OP_2, "map_op_2", "opTex2", 4, 3},
    {S::OPERATION_1, "operation_1", nullptr, -1, -1},
    {S::OPERATION_2, "operation_2", nullptr, -1, -1},
    {S::MAP_CBLEND_DIRT_RUST, "map_cblend_dirt_rust", "cblendDirtRustTex", 3, 3},
    {S::MAP_CBLEND, "map_cblend", "cblendTex", 3, 3},
    {S::MAP_AO, "map_ao", "aoTex", 3, 3},
    {S::COLOR_BLEND, "color_blend", nullptr, -1, -1},
    {S::DIRT_RUST, "dirt_rust", nullptr, -1, -1},
    {S::MAP_NORMAL, "map_normal", "normalTex", 2, 2},
    {S::NORMAL_SCALE, "normal_scale", nullptr, -1, -1},
    {S::MAP_METAL_GLOSS_AO, "map_metal_gloss_ao", "metalGlossAoTex", 1, 1},
    {S::MAP_ALBEDO, "map_albedo", "albedoTex", 0, 0},
    {S::MAP_ALBEDO_GLOSS, "map_albedo_gloss", "albedoGlossTex", 0, 0},
    {S::TWO_SIDED, "two_sided", nullptr, -1, -1},
    {S::POLYGON_OFFSET, "polygon_offset", nullptr, -1, -1},
};

constexpr bool IsWellFormed() {
  int i = 0;
  for (const PhysStepBinding& row : kRows) {
    if (static_cast<int>(row.step) != i++) return false;
    if ((row.sampler != nullptr) != (row.opaqueUnit >= 0 && row.transparentUnit >= 0)) return false;
  }
  return kRows[i - 1].step == S::POLYGON_OFFSET && i < 32;
}
static_assert(IsWellFormed(), "one row per step in step order, a map with a unit in each family, fitting a mask");

}  // namespace phys_steps

constexpr int kNumPhysSteps = static_cast<int>(std::size(phys_steps::kRows));

constexpr std::uint32_t PhysSteps(std::initializer_list<PhysStep> steps) {
  std::uint32_t mask = 0;
  for (PhysStep step : steps) mask |= 1u << static_cast<int>(step);
  return mask;
}

constexpr bool HasPhysStep(std::uint32_t steps, PhysStep step) { return (steps & (1u << static_cast<int>(step))) != 0; }

// Every step but the fade-out range, two-sidedness and polygon offset: the maps
// of the surface and their parameters.
inline constexpr std::uint32_t kPhysSurfaceSteps =
    ~PhysSteps({PhysStep::FADE_OUT_RANGE, PhysStep::TWO_SIDED, PhysStep::POLYGON_OFFSET}) & ((1u << kNumPhysSteps) - 1);

// The steps of the mask whose property a material of the type holds.
constexpr std::uint32_t PhysStepsHeldBy(MaterialType type, std::uint32_t steps) {
  std::uint32_t held = 0;
  for (const PhysStepBinding& row : phys_steps::kRows) {
    if (HasPhysStep(steps, row.step) && HasProperty(type, row.key)) held |= PhysSteps({row.step});
  }
  return held;
}

// Where a family puts the maps: PhysStepBinding::opaqueUnit or transparentUnit.
using PhysUnitColumn = int PhysStepBinding::*;

// Binds the steps of the mask in step order, the maps on the units of the column.
void BindPhysSteps(std::uint32_t steps, PhysUnitColumn units, engine::Program& program, const engine::RenderHelper& rh,
                   const Material* material, const TextureManager* textures);
