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

// The passes a family's variant has a member for, and the material type it draws.
constexpr bool AllButMask(RenderPass pass, int) { return pass != RenderPass::CBLEND; }
constexpr bool LeafCardPasses(RenderPass pass, int) { return pass == RenderPass::MAIN || pass == RenderPass::DEPTH; }
constexpr bool BillboardPasses(RenderPass pass, int) {
  return pass == RenderPass::MAIN || pass == RenderPass::DEPTH || pass == RenderPass::COLOR;
}

constexpr MaterialType ReflectiveType(int v) { return kReflectiveVariants[v].type; }
constexpr MaterialType PhysicalType(int v) { return kPhysicalVariants[v].type; }
constexpr MaterialType PhysTransparentType(int v) { return kPhysTransparentVariants[v].type; }
constexpr MaterialType TransparentType(int v) { return kTransparentVariants[v].type; }
constexpr MaterialType EmissiveType(int) { return MaterialType::EMISSIVE; }
constexpr MaterialType LeafCardType(int) { return MaterialType::LEAF_CARD; }
constexpr MaterialType SkinningType(int v) { return kSkinningVariants[v].type; }
constexpr MaterialType VariantIsType(int v) { return static_cast<MaterialType>(v); }

template <RenderPass P, int>
using LeafCard = LeafCardTechnique<P>;

// Family<P, V> for every pass P it has a member for, in ascending pass order.
template <template <RenderPass, int> class Family, bool (*Has)(RenderPass, int), MaterialType (*TypeOf)(int), int V,
          int... P>
void AddVariant(TechniqueProvider& table, TextureManager* textureManager, std::integer_sequence<int, P...>) {
  const auto add = [&](auto pass) {
    constexpr RenderPass kPass = static_cast<RenderPass>(decltype(pass)::value);
    if constexpr (Has(kPass, V)) table.Add(TypeOf(V), kPass, std::make_unique<Family<kPass, V>>(textureManager));
  };
  (add(std::integral_constant<int, P>()), ...);
}

// The variants V of the family, in the order given.
template <template <RenderPass, int> class Family, bool (*Has)(RenderPass, int), MaterialType (*TypeOf)(int), int... V>
void AddVariants(TechniqueProvider& table, TextureManager* textureManager) {
  (AddVariant<Family, Has, TypeOf, V>(table, textureManager, std::make_integer_sequence<int, kNumRenderPasses>()),
   ...);
}

}  // namespace

std::unique_ptr<TechniqueProvider> CreateTechniqueProvider(TextureManager* textureManager) {
  auto table = std::make_unique<TechniqueProvider>(kNumMaterialTypes, kNumRenderPasses);
  TechniqueProvider& t = *table;
  TextureManager* tm = textureManager;
  // Types 0 to 3.
  AddVariants<ReflectiveTechnique, AllButMask, ReflectiveType, 0, 1, 2, 3>(t, tm);
  // Types 4 to 14: variant 5 is type 23's.
  AddVariants<PhysicalTechnique, HasPhysicalMember, PhysicalType, 0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11>(t, tm);
  // Types 18 to 22.
  AddVariants<PhysTransparentTechnique, HasPhysTransparentMember, PhysTransparentType, 3, 4, 0, 1, 2>(t, tm);
  AddVariants<PhysicalTechnique, HasPhysicalMember, PhysicalType, 5>(t, tm);
  // Types 24 to 32.
  AddVariants<TransparentTechnique, AllButMask, TransparentType, 0, 1, 2, 3, 4>(t, tm);
  AddVariants<EmissiveTechnique, AllButMask, EmissiveType, 0>(t, tm);
  AddVariants<LeafCard, LeafCardPasses, LeafCardType, 0>(t, tm);
  AddVariants<BillboardTechnique, BillboardPasses, VariantIsType, 31, 32>(t, tm);
  // Type 15 last; the skinning variants 1 and 2 (types 16 and 17) are not drawn.
  AddVariants<SkinningTechnique, AllButMask, SkinningType, 0>(t, tm);
  return table;
}

}  // namespace render_util
