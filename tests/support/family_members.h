#pragma once
// The members of the technique families written as a class template over the
// render pass and a variant (Family<P, V>), made by pass and variant at run time,
// and rows of them with the physically based family's as the technique table
// will give them, for the technique tests and benchmarks (header-only).
//
// MakeFamilyMember serves any such family; a family of the tool joins the
// others by a value of Family and a case in TypesOf and MakeMember.

#include "physical_members.h"

#include "lib/renderer/model/technique/emissivetechnique.h"
#include "lib/renderer/model/technique/reflectivetechnique.h"
#include "lib/renderer/model/technique/skinningtechnique.h"
#include "lib/renderer/model/technique/transparenttechnique.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace technique_test {

// One member of a family with the constants of its instantiation; no technique
// where the family has no member for the pass and variant.
struct FamilyMember {
  std::unique_ptr<ITechnique> technique;
  const char* program = nullptr;
  const std::vector<const char*>* vertexAttrNames = nullptr;
};

// The passes most families have: all but the colour-blend mask.
constexpr bool AllButMask(RenderPass pass, int) { return pass != RenderPass::CBLEND; }

namespace detail {

template <template <RenderPass, int> class Family, bool (*Has)(RenderPass, int), RenderPass P, int... V>
FamilyMember MakeInPass(int variant, TextureManager* textures, std::integer_sequence<int, V...>) {
  FamilyMember member;
  const auto make = [&](auto v) {
    constexpr int kV = decltype(v)::value;
    if constexpr (Has(P, kV)) {
      member.technique = std::make_unique<Family<P, kV>>(textures);
      member.program = Family<P, kV>::GetProgramName();
      member.vertexAttrNames = &Family<P, kV>::GetVertexAttrNames();
    }
  };
  ((variant == V ? make(std::integral_constant<int, V>()) : void()), ...);
  return member;
}

}  // namespace detail

// Family<pass, variant> for variants 0 to NumVariants - 1, built (its program is
// compiled); empty where Has(pass, variant) is false.
template <template <RenderPass, int> class Family, int NumVariants, bool (*Has)(RenderPass, int) = AllButMask>
FamilyMember MakeFamilyMember(RenderPass pass, int variant, TextureManager* textures) {
  const auto variants = std::make_integer_sequence<int, NumVariants>();
  switch (pass) {
    case RenderPass::MAIN:
      return detail::MakeInPass<Family, Has, RenderPass::MAIN>(variant, textures, variants);
    case RenderPass::DEPTH:
      return detail::MakeInPass<Family, Has, RenderPass::DEPTH>(variant, textures, variants);
    case RenderPass::SSAO:
      return detail::MakeInPass<Family, Has, RenderPass::SSAO>(variant, textures, variants);
    case RenderPass::COLOR:
      return detail::MakeInPass<Family, Has, RenderPass::COLOR>(variant, textures, variants);
    case RenderPass::CBLEND:
      return detail::MakeInPass<Family, Has, RenderPass::CBLEND>(variant, textures, variants);
  }
  return {};
}

enum class Family { REFLECTIVE, TRANSPARENT, EMISSIVE, SKINNING };

constexpr Family kFamilies[] = {Family::REFLECTIVE, Family::TRANSPARENT, Family::EMISSIVE, Family::SKINNING};
constexpr RenderPass kPasses[] = {RenderPass::MAIN, RenderPass::DEPTH, RenderPass::SSAO, RenderPass::COLOR};

// The family's variants and the material type of each.
inline std::vector<MaterialType> TypesOf(Family family) {
  std::vector<MaterialType> types;
  switch (family) {
    case Family::REFLECTIVE:
      for (const FamilyVariant& v : kReflectiveVariants) types.push_back(v.type);
      break;
    case Family::TRANSPARENT:
      for (const FamilyVariant& v : kTransparentVariants) types.push_back(v.type);
      break;
    case Family::EMISSIVE:
      types.push_back(MaterialType::EMISSIVE);
      break;
    case Family::SKINNING:
      for (const FamilyVariant& v : kSkinningVariants) types.push_back(v.type);
      break;
  }
  return types;
}

// How many variants of the family the technique table holds: the skinning
// family's physically based ones (1 and 2) draw with test programs only.
inline int TableVariantsOf(Family family) {
  return family == Family::SKINNING ? 1 : static_cast<int>(TypesOf(family).size());
}

// A member of a family with where it stands.
struct Member : FamilyMember {
  Family family = Family::REFLECTIVE;
  RenderPass pass = RenderPass::MAIN;
  int variant = 0;
  MaterialType type = MaterialType::REFLECTIVE;

  // "Reflective<0, 2>": the family, the pass and the variant.
  std::string Name() const { return Name(family, pass, variant); }
  static std::string Name(Family family, RenderPass pass, int variant) {
    static const char* const families[] = {"Reflective", "Transparent", "Emissive", "Skinning"};
    return std::string(families[static_cast<int>(family)]) + "<" + std::to_string(static_cast<int>(pass)) + ", " +
           std::to_string(variant) + ">";
  }
};

// The member of the family, pass and variant, built (its program is compiled).
inline Member MakeMember(Family family, RenderPass pass, int variant, TextureManager* textures) {
  Member member;
  switch (family) {
    case Family::REFLECTIVE:
      static_cast<FamilyMember&>(member) =
          MakeFamilyMember<ReflectiveTechnique, kNumReflectiveVariants>(pass, variant, textures);
      break;
    case Family::TRANSPARENT:
      static_cast<FamilyMember&>(member) =
          MakeFamilyMember<TransparentTechnique, kNumTransparentVariants>(pass, variant, textures);
      break;
    case Family::EMISSIVE:
      static_cast<FamilyMember&>(member) = MakeFamilyMember<EmissiveTechnique, 1>(pass, variant, textures);
      break;
    case Family::SKINNING:
      static_cast<FamilyMember&>(member) =
          MakeFamilyMember<SkinningTechnique, kNumSkinningVariants>(pass, variant, textures);
      break;
  }
  member.family = family;
  member.pass = pass;
  member.variant = variant;
  member.type = TypesOf(family)[static_cast<std::size_t>(variant)];
  return member;
}

// The members of the families that the technique table holds, family by
// family, pass by pass.
inline std::vector<Member> MakeTableMembers(TextureManager* textures) {
  std::vector<Member> members;
  for (Family family : kFamilies) {
    for (RenderPass pass : kPasses) {
      for (int v = 0; v < TableVariantsOf(family); ++v) members.push_back(MakeMember(family, pass, v, textures));
    }
  }
  return members;
}

// One pass's row of the families' table members and the physically based
// family's, indexed by material type, as the technique table hands it to the
// renderer.
class PassRow {
 public:
  PassRow(RenderPass pass, TextureManager* textures) : m_physical(pass, textures), m_row(kNumMaterialTypes, nullptr) {
    for (int type = 0; type < kNumMaterialTypes; ++type) m_row[type] = m_physical[static_cast<MaterialType>(type)];
    for (Family family : kFamilies) {
      for (int v = 0; v < TableVariantsOf(family); ++v) {
        Member member = MakeMember(family, pass, v, textures);
        if (member.technique == nullptr) continue;
        m_row[static_cast<int>(member.type)] = member.technique.get();
        m_members.push_back(std::move(member.technique));
      }
    }
  }
  ITechnique* const* Get() const { return m_row.data(); }
  ITechnique* operator[](MaterialType type) const { return m_row[static_cast<int>(type)]; }

 private:
  physical_test::PassRow m_physical;
  std::vector<std::unique_ptr<ITechnique>> m_members;
  std::vector<ITechnique*> m_row;
};

}  // namespace technique_test
