#pragma once
// The 52 members of the physically based family made by pass and variant at run
// time, rows of them as the technique table gives them, and materials of every
// variant's type, for the technique tests and benchmarks (header-only).

#include "lib/model/mat_lib.h"
#include "lib/renderer/model/technique/physicaltechnique.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace physical_test {

// One member with the constants of its instantiation.
struct Member {
  RenderPass pass;
  int variant;
  std::unique_ptr<ITechnique> technique;  // null: the variant has no member for the pass
  const char* program = nullptr;
  const std::vector<const char*>* vertexAttrNames = nullptr;
  // Positions of "instAttrCblendColor", "instAttrAge", "instAttrLogoLayer", "instAttrColor".
  std::array<int, 4> indices = {-1, -1, -1, -1};
};

namespace detail {

template <RenderPass P, std::size_t... V>
void MakeInPass(Member& member, TextureManager* textures, std::index_sequence<V...>) {
  const auto make = [&](auto v) {
    constexpr int kV = decltype(v)::value;
    if constexpr (HasPhysicalMember(P, kV)) {
      auto technique = std::make_unique<PhysicalTechnique<P, kV>>(textures);
      member.program = PhysicalTechnique<P, kV>::GetProgramName();
      member.vertexAttrNames = &PhysicalTechnique<P, kV>::GetVertexAttrNames();
      member.indices = {technique->GetCblendColorIdx(), technique->GetAgeIdx(), technique->GetLogoLayerIdx(),
                        technique->GetColorIdx()};
      member.technique = std::move(technique);
    }
  };
  ((member.variant == static_cast<int>(V) ? make(std::integral_constant<int, static_cast<int>(V)>()) : void()), ...);
}

}  // namespace detail

// The member of the pass and variant (built: its program is compiled).
inline Member MakeMember(RenderPass pass, int variant, TextureManager* textures) {
  Member member{pass, variant, nullptr};
  const auto variants = std::make_index_sequence<kNumPhysicalVariants>();
  switch (pass) {
    case RenderPass::MAIN:
      detail::MakeInPass<RenderPass::MAIN>(member, textures, variants);
      break;
    case RenderPass::DEPTH:
      detail::MakeInPass<RenderPass::DEPTH>(member, textures, variants);
      break;
    case RenderPass::SSAO:
      detail::MakeInPass<RenderPass::SSAO>(member, textures, variants);
      break;
    case RenderPass::COLOR:
      detail::MakeInPass<RenderPass::COLOR>(member, textures, variants);
      break;
    case RenderPass::CBLEND:
      detail::MakeInPass<RenderPass::CBLEND>(member, textures, variants);
      break;
  }
  return member;
}

// All 52 members, pass after pass.
inline std::vector<Member> MakeAllMembers(TextureManager* textures) {
  std::vector<Member> members;
  for (RenderPass pass :
       {RenderPass::MAIN, RenderPass::DEPTH, RenderPass::SSAO, RenderPass::COLOR, RenderPass::CBLEND}) {
    for (int v = 0; v < kNumPhysicalVariants; ++v) {
      Member member = MakeMember(pass, v, textures);
      if (member.technique != nullptr) members.push_back(std::move(member));
    }
  }
  return members;
}

// Every member of one pass in a row indexed by material type, as the technique
// table hands it to the renderer.
class PassRow {
 public:
  PassRow(RenderPass pass, TextureManager* textures) : m_row(kNumMaterialTypes, nullptr) {
    for (int v = 0; v < kNumPhysicalVariants; ++v) {
      std::unique_ptr<ITechnique> member = MakeMember(pass, v, textures).technique;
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
