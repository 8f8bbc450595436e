#pragma once
// The 52 members of the physically based family made by pass and variant at run
// time, and materials of every variant's type, for the technique tests.

#include "lib/model/mat_lib.h"
#include "lib/renderer/model/technique/physicaltechnique.h"

#include <memory>
#include <utility>
#include <vector>

namespace physical_test {

namespace detail {

template <RenderPass P, std::size_t... V>
std::unique_ptr<ITechnique> MakeInPass(int variant, TextureManager* textures, std::index_sequence<V...>) {
  std::unique_ptr<ITechnique> member;
  const auto make = [&](auto v) {
    constexpr int kV = decltype(v)::value;
    if constexpr (HasPhysicalMember(P, kV)) member = std::make_unique<PhysicalTechnique<P, kV>>(textures);
  };
  ((variant == static_cast<int>(V) ? make(std::integral_constant<int, static_cast<int>(V)>()) : void()), ...);
  return member;
}

}  // namespace detail

// The member of the pass and variant; null for a CBLEND member the variant lacks.
inline std::unique_ptr<ITechnique> MakeMember(RenderPass pass, int variant, TextureManager* textures) {
  const auto variants = std::make_index_sequence<kNumPhysicalVariants>();
  switch (pass) {
    case RenderPass::MAIN:
      return detail::MakeInPass<RenderPass::MAIN>(variant, textures, variants);
    case RenderPass::DEPTH:
      return detail::MakeInPass<RenderPass::DEPTH>(variant, textures, variants);
    case RenderPass::SSAO:
      return detail::MakeInPass<RenderPass::SSAO>(variant, textures, variants);
    case RenderPass::COLOR:
      return detail::MakeInPass<RenderPass::COLOR>(variant, textures, variants);
    case RenderPass::CBLEND:
      return detail::MakeInPass<RenderPass::CBLEND>(variant, textures, variants);
  }
  return nullptr;
}

// Every member of one pass in a row indexed by material type, as the technique
// table hands it to the renderer.
class PassRow {
 public:
  PassRow(RenderPass pass, TextureManager* textures) : m_row(kNumMaterialTypes, nullptr) {
    for (int v = 0; v < kNumPhysicalVariants; ++v) {
      std::unique_ptr<ITechnique> member = MakeMember(pass, v, textures);
      if (member == nullptr) continue;
      m_row[static_cast<int>(kPhysicalVariants[v].type)] = member.get();
      m_members.push_back(std::move(member));
    }
  }
  ITechnique* const* Get() const { return m_row.data(); }
  ITechnique* operator[](MaterialType type) const { return m_row[static_cast<int>(type)]; }

 private:
  std::vector<std::unique_ptr<ITechnique>> m_members;
  std::vector<ITechnique*> m_row;
};

// A material of the type with its default properties. The factory makes types
// 11 and 13 as 12 and 14; for them this keeps the type and takes the property
// set of the type they are made as, which holds every key they bind.
inline Material* MakeMaterial(MaterialType type) {
  std::unique_ptr<Material> made(mat_lib::CreateMaterial(type, 0));
  if (made->GetType() == type) return made.release();
  return new Material(type, made->GetProperties(), 0);
}

}  // namespace physical_test
