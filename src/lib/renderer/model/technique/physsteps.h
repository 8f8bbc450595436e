#pragma once
// The binding steps of the physically based main passes, opaque and transparent:
// one table of what each step binds, a property with its binder (mat_bind's
// function of its kind) or a map on its sampler and unit, in the order in which
// every variant of both families runs the steps it has (a mask of them). The rows
// are checked, when compiled, to be in step order and each map to have its units.
// The two families put each map on the same unit but the maps of the operations.

#include "lib/model/materialtypes.h"
#include "lib/renderer/model/technique/mat_bind.h"

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <type_traits>

class TextureManager;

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

// Binds the property under key of the material.
using PhysPropertyBinder = void (*)(engine::Program& program, const engine::RenderHelper& rh, const Material& material,
                                    const char* key);

// A row of the step table: a map on its sampler and a unit of each family, or a
// property with its binder (a row of a property cannot be written without one).
struct PhysStepBinding {
  constexpr PhysStepBinding(PhysStep step, const char* key, const char* sampler, int opaqueUnit, int transparentUnit)
      : step(step), key(key), sampler(sampler), opaqueUnit(opaqueUnit), transparentUnit(transparentUnit) {}
  constexpr PhysStepBinding(PhysStep step, const char* key, PhysPropertyBinder bind)
      : step(step), key(key), bind(bind) {}

  PhysStep step;
  const char* key;
  // Null: the step binds a property, not a map, and has no units.
  const char* sampler = nullptr;
  int opaqueUnit = -1;
  int transparentUnit = -1;
  // The binder of a property; null for a map.
  PhysPropertyBinder bind = nullptr;
};

namespace phys_steps {

// The binder of a property of kind R by Bind, mat_bind's function of the kind,
// which takes the program and the record, and the render helper after them (the
// fade-out range), or the record alone (the polygon offset).
template <class R, auto Bind>
void BindRecord(engine::Program& program, const engine::RenderHelper& rh, const Material& material, const char* key) {
  const R& record = material.GetProperty<R>(key);
  if constexpr (std::is_invocable_v<decltype(Bind), engine::Program&, const R&, const engine::RenderHelper&>) {
    Bind(program, record, rh);
  } else if constexpr (std::is_invocable_v<decltype(Bind), engine::Program&, const R&>) {
    Bind(program, record);
  } else {
    Bind(record);
  }
}

using S = PhysStep;

// step, key, and for a map its sampler, the unit of the opaque family and that of
// the transparent family, for a property its binder
// clang-format off
inline constexpr PhysStepBinding kRows[] = {
    {S::FADE_OUT_RANGE, "fade_out_range", BindRecord<prop::FadeOutRange, BindFadeOutRange>},
    {S::MAP_LOGO, "map_logo", "logoTex", 12, 12},
    {S::MAP_DIRT, "map_dirt", "dirtTex", 11, 11},
    {S::MAP_DIRT_NORMAL, "map_dirt_normal", "dirtNormalTex", 10, 10},
    {S::MAP_RUST, "map_rust", "rustTex", 5, 5},
    {S::MAP_RUST_NORMAL, "map_rust_normal", "rustNormalTex", 4, 4},
    {S::MAP_OP_1, "map_op_1", "opTex1", 5, 4},
    {S::MAP_OP_2, "map_op_2", "opTex2", 4, 3},
    {S::OPERATION_1, "operation_1", BindRecord<prop::Operation, BindOperation1>},
    {S::OPERATION_2, "operation_2", BindRecord<prop::Operation, BindOperation2>},
    {S::MAP_CBLEND_DIRT_RUST, "map_cblend_dirt_rust", "cblendDirtRustTex", 3, 3},
    {S::MAP_CBLEND, "map_cblend", "cblendTex", 3, 3},
    {S::MAP_AO, "map_ao", "aoTex", 3, 3},
    {S::COLOR_BLEND, "color_blend", BindRecord<prop::ColorBlend, BindColorBlend>},
    {S::DIRT_RUST, "dirt_rust", BindRecord<prop::DirtRust, BindDirtRust>},
    {S::MAP_NORMAL, "map_normal", "normalTex", 2, 2},
    {S::NORMAL_SCALE, "normal_scale", BindRecord<prop::NormalScale, BindNormalScale>},
    {S::MAP_METAL_GLOSS_AO, "map_metal_gloss_ao", "metalGlossAoTex", 1, 1},
    {S::MAP_ALBEDO, "map_albedo", "albedoTex", 0, 0},
    {S::MAP_ALBEDO_GLOSS, "map_albedo_gloss", "albedoGlossTex", 0, 0},
    {S::TWO_SIDED, "two_sided", BindRecord<prop::TwoSidedNess, BindTwoSidedness>},
    {S::POLYGON_OFFSET, "polygon_offset", BindRecord<prop::PolygonOffset, BindPolygonOffset>},
};
// clang-format on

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

inline constexpr std::uint32_t kAllPhysSteps = (1u << kNumPhysSteps) - 1;

// Every step but the fade-out range, two-sidedness and polygon offset: the maps
// of the surface and their parameters.
inline constexpr std::uint32_t kPhysSurfaceSteps =
    ~PhysSteps({PhysStep::FADE_OUT_RANGE, PhysStep::TWO_SIDED, PhysStep::POLYGON_OFFSET}) & kAllPhysSteps;

// The steps of the mask whose property a material of the type holds.
constexpr std::uint32_t PhysStepsHeldBy(MaterialType type, std::uint32_t steps) {
  std::uint32_t held = 0;
  for (const PhysStepBinding& row : phys_steps::kRows) {
    if (HasPhysStep(steps, row.step) && HasProperty(type, row.key)) held |= PhysSteps({row.step});
  }
  return held;
}

// Whether every property that a material of the type holds is the key of a step.
constexpr bool PhysStepsBindEveryPropertyOf(MaterialType type) {
  for (const char* property : MaterialTypeInfoOf(MaterialTypeInfoOf(type).madeAs).properties) {
    bool bound = property == nullptr;
    for (const PhysStepBinding& row : phys_steps::kRows) bound = bound || std::string_view(row.key) == property;
    if (!bound) return false;
  }
  return true;
}

// Where a family puts the maps: PhysStepBinding::opaqueUnit or transparentUnit.
using PhysUnitColumn = int PhysStepBinding::*;

// Binds the steps of the mask in step order, the maps on the units of the column.
void BindPhysSteps(std::uint32_t steps, PhysUnitColumn units, engine::Program& program, const engine::RenderHelper& rh,
                   const Material* material, const TextureManager* textures);
