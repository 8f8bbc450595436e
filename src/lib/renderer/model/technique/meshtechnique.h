#pragma once
// MeshTechnique: what the mesh families built on it share (physically based,
// reflective, transparent, emissive, skinning), so that each family writes only
// its passes' uniforms and its material binding.
//
// A member is described by its MemberSpec, a static table of its instantiation:
// the program's name and the program's vertex attributes, each with the mesh
// attribute it reads and its floats per vertex (array size 1). The technique
// keeps no program: it asks the program manager by name whenever it needs it
// (construction, Begin, BindMaterial, GetVertexAttrLocation); the first request
// compiles it. Attribute names are the table's string literals, whose addresses
// the program's location caches are keyed by. Instance attributes are looked up
// at construction and vertex attributes at the first vertex array, both as
// required: a program lacking one is the program's assertion. Every member draws
// triangles, and End makes no program current.
//
// InstancedMeshTechnique adds the instance attributes of the families that are
// drawn instanced and have no instance defaults: the model matrix
// "instAttrModel" (4 x 4) first and, in the COLOR pass, the flat colour
// "instAttrColor" (4 floats of instance slot 0, which every instance of that
// pass must carry). FamilyTechnique<F, P, V> is the whole member (P, V) of such
// a family F, whose traits give its tables and bindings (reflective,
// transparent, emissive).

#include "lib/model/material.h"
#include "lib/renderer/model/technique/itechnique.h"
#include "lib/renderer/model/technique/technique_util.h"

#include <cstddef>
#include <vector>

class TextureManager;

namespace engine {
class Program;
}  // namespace engine

// The constants of one member: its program and the first numAttrs of attrs.
struct MemberSpec {
  const char* program;
  const MeshAttr* attrs;
  int numAttrs;
};

template <std::size_t N>
constexpr MemberSpec MakeMemberSpec(const char* program, const MeshAttr (&attrs)[N], int numAttrs = N) {
  return MemberSpec{program, attrs, numAttrs};
}

// The shared programs of the DEPTH, SSAO and COLOR passes of the opaque mesh
// families: "reflDepth" (position), "reflSsao" (position, normal) and
// "reflColor" (position).
inline constexpr MeshAttr kSharedPositionAttrs[] = {{"attrPosition", vertex_attr::POSITION, 3},
                                                    {"attrNormal", vertex_attr::NORMAL, 3}};
constexpr MemberSpec SharedPassSpec(RenderPass pass) {
  return pass == RenderPass::DEPTH  ? MakeMemberSpec("reflDepth", kSharedPositionAttrs, 1)
         : pass == RenderPass::SSAO ? MakeMemberSpec("reflSsao", kSharedPositionAttrs, 2)
                                    : MakeMemberSpec("reflColor", kSharedPositionAttrs, 1);
}

// The shared programs of the DEPTH and SSAO passes of the transparent families,
// which cut out by the alpha of the map on unit 0: "transpDepth" (position,
// texture coordinates) and "transpSsao" (position, normal, texture
// coordinates). Their COLOR pass is the opaque families' "reflColor".
inline constexpr MeshAttr kPositionUvAttrs[] = {{"attrPosition", vertex_attr::POSITION, 3},
                                                {"attrTexCoord", vertex_attr::UV0, 2}};
inline constexpr MeshAttr kPositionNormalUvAttrs[] = {{"attrPosition", vertex_attr::POSITION, 3},
                                                      {"attrNormal", vertex_attr::NORMAL, 3},
                                                      {"attrTexCoord", vertex_attr::UV0, 2}};
constexpr MemberSpec CutOutPassSpec(RenderPass pass) {
  return pass == RenderPass::DEPTH  ? MakeMemberSpec("transpDepth", kPositionUvAttrs)
         : pass == RenderPass::SSAO ? MakeMemberSpec("transpSsao", kPositionNormalUvAttrs)
                                    : SharedPassSpec(pass);
}

// The shared program of the CBLEND pass, the colour-blend mask: "cblend"
// (position, texture coordinates).
inline constexpr MemberSpec kMaskPassSpec = MakeMemberSpec("cblend", kPositionUvAttrs);

// The names of the member's vertex attributes, in order; of the first count of attrs.
std::vector<const char*> VertexAttrNamesOf(const MemberSpec& member);
std::vector<const char*> VertexAttrNamesOf(const MeshAttr* attrs, int count);

// The mesh attributes the member reads.
constexpr vertex_attr::Set VertexAttrsOf(const MemberSpec& member) {
  vertex_attr::Set set = 0;
  for (int i = 0; i < member.numAttrs; ++i) set |= vertex_attr::Set(1) << member.attrs[i].id;
  return set;
}

// Whether the members of a type's passes read together exactly the mesh
// attributes that the type table gives the type.
template <class... Members>
constexpr bool ReadExactlyTheTypesAttrs(MaterialType type, const Members&... members) {
  return (VertexAttrsOf(members) | ...) == MaterialTypeInfoOf(type).vertexAttrs;
}

// The polygon-offset rule of the passes: MAIN draws every material, DEPTH, SSAO
// and COLOR only those without an offset or forcing depth writes.
bool IsDrawnInPass(RenderPass pass, const Material* material);

class MeshTechnique : public ITechnique {
 public:
  ~MeshTechnique() override;

  int GetNumVertexAttrs() const override;
  // Attribute i of the member (asserted to be one of its numAttrs).
  int GetVertexAttrId(int i) const override;
  int GetVertexAttrSize(int i) const override;
  int GetVertexAttrArrSize(int i) const override;
  int GetVertexAttrLocation(int i) const override;
  int GetNumInstAttrs() const override;
  VertexAttr GetInstAttr(int i) const override;
  GLenum GetPrimitiveMode() override;
  void End(const engine::RenderHelper& rh) override;

 protected:
  // Fetches the program (which compiles it on the first request). member must
  // outlive the technique (a static table); the texture manager is kept, not owned.
  MeshTechnique(const MemberSpec& member, TextureManager* textureManager);

  engine::Program& GetProgram() const;
  // glUseProgram with the program; the program.
  engine::Program& UseProgram() const;
  // Appends the program's required instance attribute name of size floats at
  // arrSize consecutive locations, divisor 1; its index in the list.
  int AppendInstAttr(const char* name, int size, int arrSize);

  TextureManager* m_textureManager;
  std::vector<VertexAttr> m_vertexAttrs;

 private:
  const MemberSpec& m_spec;
};

class InstancedMeshTechnique : public MeshTechnique {
 public:
  // Asserts one matrix per instance and one cursor per instance attribute; writes
  // the 16 floats of the matrix at cursor 0 and, in the COLOR pass, the four of
  // slot 0 (GetAttr: no default) at the colour's cursor.
  void InstAttrGetAttrs(const CMat4f* transfs, int count, const float* attr, const int* attrPos, int attrCount,
                        const std::vector<float*>& dstBufs) override;

  // Position of "instAttrColor" in GetInstAttr order: 1 in COLOR, -1 otherwise.
  int GetColorIdx() const { return m_colorIdx; }

 protected:
  InstancedMeshTechnique(const MemberSpec& member, TextureManager* textureManager, RenderPass pass);

  int m_colorIdx = -1;
};

// Member (P, V) of the instanced family F. F is a traits class of the family's
// .cpp file, which includes familytechnique.h and instantiates every member; it
// gives, as static members:
//   template <RenderPass P, int V> constexpr MemberSpec kSpec: the constants;
//   template <RenderPass P, int V> void Bind(engine::Program&,
//     const engine::RenderHelper&, const Material*, const TextureManager*): the
//     material binding of BindMaterial;
//   template <RenderPass P, int V> void Unbind(const engine::RenderHelper&,
//     const Material*): what UnbindMaterial undoes;
//   template <RenderPass P> void SetUniforms(engine::Program&,
//     const engine::RenderHelper&): the pass's uniforms after Begin's
//     glUseProgram (FamilyTraits: the render helper's setter of the pass).
// IsMaterialRendered is the polygon-offset rule of the passes (IsDrawnInPass).
template <class F, RenderPass P, int V>
class FamilyTechnique : public InstancedMeshTechnique {
 public:
  explicit FamilyTechnique(TextureManager* textureManager);

  static const char* GetProgramName();
  static const std::vector<const char*>& GetVertexAttrNames();

  void BindMaterial(const engine::RenderHelper& rh, const Material* material) override;
  void Begin(const engine::RenderHelper& rh) override;
  bool IsMaterialRendered(const Material* material) override;
  void UnbindMaterial(const engine::RenderHelper& rh, const Material* material) override;
};

// BindMap of the material's map under key on the sampler and unit.
void BindMaterialMap(engine::Program& program, const Material* material, const char* key, const char* sampler, int unit,
                     const TextureManager* textureManager);

// The two-sidedness and the polygon offset of the material, as most passes bind
// and unbind them last.
void BindSidesAndOffset(engine::Program& program, const Material* material);
void UnbindSidesAndOffset(const Material* material);
