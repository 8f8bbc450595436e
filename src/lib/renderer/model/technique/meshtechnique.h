#pragma once
// What every technique family shares below its member template
// (familytechnique.h): the constants of a member, the shared pass programs, and
// MeshTechnique, the non-template part of every member.
//
// A member is described by its MemberSpec, a static table of its instantiation:
// the program's name and the program's vertex attributes, each with the mesh
// attribute it reads and its floats per vertex (array size 1). The technique
// keeps no program: it asks the program manager by name whenever it needs it
// (construction, Begin, BindMaterial, GetVertexAttrLocation); the first request
// compiles it. Attribute names are the table's string literals, whose addresses
// the program's location caches are keyed by. Instance attributes are looked up
// at construction and vertex attributes at the first vertex array, both as
// required: a program lacking one is the program's assertion.

#include "lib/model/material.h"
#include "lib/renderer/model/technique/itechnique.h"
#include "lib/renderer/model/technique/technique_util.h"

#include <cstddef>
#include <vector>

class TextureManager;

namespace engine {
class Program;
}  // namespace engine

// The constants of one member: its program and the first numAttrs of attrs,
// whose first numNames entries name the member's list of attribute names
// (GetVertexAttrNames; usually the attributes it reads).
struct MemberSpec {
  const char* program;
  const MeshAttr* attrs;
  int numAttrs;
  int numNames;
};

template <std::size_t N>
constexpr MemberSpec MakeMemberSpec(const char* program, const MeshAttr (&attrs)[N], int numAttrs = N) {
  return MemberSpec{program, attrs, numAttrs, numAttrs};
}

// The main-pass attributes of the surface families (physically based,
// reflective, transparent): the position (as "attrPosAmbient"), normal, texture
// coordinates, tangent and second texture coordinates; a member reads the first
// NumReadBy of them, those its type reads.
inline constexpr MeshAttr kSurfaceAttrs[] = {{"attrPosAmbient", vertex_attr::POSITION, 3},
                                             {"attrNormal", vertex_attr::NORMAL, 3},
                                             {"attrTexCoord", vertex_attr::UV0, 2},
                                             {"attrTangent", vertex_attr::TANGENT, 4},
                                             {"attrTexCoord1", vertex_attr::UV1, 2}};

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

// The member's list of attribute names, in order.
std::vector<const char*> VertexAttrNamesOf(const MemberSpec& member);

// The mesh attributes the member reads.
constexpr vertex_attr::Set VertexAttrsOf(const MemberSpec& member) {
  vertex_attr::Set set = 0;
  for (int i = 0; i < member.numAttrs; ++i) set |= vertex_attr::Set(1) << member.attrs[i].id;
  return set;
}

// The polygon-offset rule of the passes: MAIN and CBLEND draw every material,
// DEPTH, SSAO and COLOR only those without an offset or forcing depth writes.
bool IsDrawnInPass(RenderPass pass, const Material* material);

// The vertex-attribute queries of a member from its MemberSpec, its instance
// attributes, and its program by name.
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

// BindMap of the material's map under key on the sampler and unit.
void BindMaterialMap(engine::Program& program, const Material* material, const char* key, const char* sampler, int unit,
                     const TextureManager* textureManager);

// The two-sidedness and the polygon offset of the material, as most passes bind
// and unbind them last.
void BindSidesAndOffset(engine::Program& program, const Material* material);
void UnbindSidesAndOffset(const Material* material);
