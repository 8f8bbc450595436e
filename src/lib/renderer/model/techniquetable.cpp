/*
 * Builds the technique table by walking material types, families, variants and passes, all
 * expanded at compile time. For each type, the variants of that type are picked from each listed
 * family, and each pass they have yields one technique, which the table takes over. The nesting of
 * the walks fixes the order of construction, and with it the order in which programs are first
 * requested.
 */
#include "lib/renderer/model/techniquetable.h"

#include "lib/renderer/model/technique/billboardtechnique.h"
#include "lib/renderer/model/technique/emissivetechnique.h"
#include "lib/renderer/model/technique/leafcardtechnique.h"
#include "lib/renderer/model/technique/physicaltechnique.h"
#include "lib/renderer/model/technique/phystransparenttechnique.h"
#include "lib/renderer/model/technique/reflectivetechnique.h"
#include "lib/renderer/model/technique/skinningtechnique.h"
#include "lib/renderer/model/technique/transparenttechnique.h"

#include <type_traits>
#include <utility>

namespace render_util {

namespace {

// An empty tag: passing one lets AddInTypeOrder deduce the families from an argument.
template <class... Families>
struct FamilyList {};

// Member (P, V) of family F for every pass P it has, in ascending pass order.
template <class F, int V, int... P>
void AddVariant(TechniqueProvider& table, TextureManager* textureManager, std::integer_sequence<int, P...>) {
  // The pass number travels in the argument's type, so the lambda can use it as a constant
  // expression.
  const auto add = [&](auto pass) {
    constexpr RenderPass kPass = static_cast<RenderPass>(decltype(pass)::value);
    // This must be if constexpr: a plain if would still instantiate the members that the family
    // does not have.
    if constexpr (F::Has(kPass, V)) {
      table.Add(F::TypeOf(V), kPass, std::make_unique<FamilyTechnique<F, kPass, V>>(textureManager));
    }
  };
  (add(std::integral_constant<int, P>()), ...);
}

// The variants of family F that the table registers for material type T.
template <int T, class F, int... V>
void AddTypeOfFamily(TechniqueProvider& table, TextureManager* textureManager, std::integer_sequence<int, V...>) {
  const auto add = [&](auto variant) {
    constexpr int kV = decltype(variant)::value;
    // SkinningFamily puts only row 0 in the table, so rows 1 and 2 are skipped even when T is
    // their type. Two rows that passed for the same type and pass would trip the assertion in Add.
    if constexpr (F::InTable(kV) && F::TypeOf(kV) == static_cast<MaterialType>(T)) {
      AddVariant<F, kV>(table, textureManager, std::make_integer_sequence<int, kNumRenderPasses>());
    }
  };
  (add(std::integral_constant<int, V>()), ...);
}

// The members of the families, material type after material type.
template <class... F, int... T>
void AddInTypeOrder(TechniqueProvider& table, TextureManager* textureManager, FamilyList<F...>,
                    std::integer_sequence<int, T...>) {
  // The lambda keeps the two pack expansions apart: the inner fold runs over the families for one
  // type, the outer one over the types.
  const auto addType = [&](auto type) {
    (AddTypeOfFamily<decltype(type)::value, F>(table, textureManager, typename F::Variants()), ...);
  };
  (addType(std::integral_constant<int, T>()), ...);
}

}  // namespace

std::unique_ptr<TechniqueProvider> CreateTechniqueProvider(TextureManager* textureManager) {
  // The table is owned from the start, so an exception from a technique's constructor deletes
  // those already added.
  auto table = std::make_unique<TechniqueProvider>(kNumMaterialTypes, kNumRenderPasses);
  const auto types = std::make_integer_sequence<int, kNumMaterialTypes>();
  AddInTypeOrder(*table, textureManager,
                 FamilyList<ReflectiveFamily, PhysicalFamily, PhysTransparentFamily, TransparentFamily, EmissiveFamily,
                            LeafCardFamily, BillboardFamily>(),
                 types);
  // The skinned types last.
  AddInTypeOrder(*table, textureManager, FamilyList<SkinningFamily>(), types);
  return table;
}

}  // namespace render_util
