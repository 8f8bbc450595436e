/*
 * Answers the ITechnique questions about attributes and programs from a MemberSpec table, and
 * offers the helpers that bind a material's maps, sides and offset. The program is not stored:
 * each use asks the ProgramManager for it by the name in the spec. Mesh attributes are fixed by
 * the spec, while instance attributes are added one by one through AppendInstAttr, which has to
 * happen during construction because vertex arrays are cached per technique.
 */
#include "lib/renderer/model/technique/meshtechnique.h"

#include "game/engine/programmanager.h"
#include "lib/core/assert.h"
#include "lib/renderer/model/technique/mat_bind.h"

#include <string>

std::vector<const char*> VertexAttrNamesOf(const MemberSpec& member) {
  // Counts with numNames, not with the numAttrs that GetNumVertexAttrs reports. The pointers are
  // borrowed from the spec's table and stay valid only as long as its names.
  std::vector<const char*> names;
  for (int i = 0; i < member.numNames; ++i) names.push_back(member.attrs[i].name);
  return names;
}

bool IsDrawnInPass(RenderPass pass, const Material* material) {
  // Short-circuiting means the offset is looked up only for DEPTH, SSAO and COLOR. A material with
  // factor -1 and no forced depth writes is drawn in MAIN but dropped from DEPTH.
  return pass == RenderPass::MAIN || pass == RenderPass::CBLEND ||
         IsDrawnInDepthPasses(material->GetProperty<prop::PolygonOffset>("polygon_offset"));
}

MeshTechnique::MeshTechnique(const MemberSpec& member, TextureManager* textureManager)
    : m_textureManager(textureManager), m_spec(member) {
  // The result is dropped; the call requests the program at construction, so the ProgramManager
  // must be usable before a technique is created.
  GetProgram();
}

MeshTechnique::~MeshTechnique() = default;

int MeshTechnique::GetNumVertexAttrs() const { return m_spec.numAttrs; }

int MeshTechnique::GetVertexAttrId(int i) const {
  VANDRELLE_ASSERT((i >= 0 && i < m_spec.numAttrs));
  return m_spec.attrs[i].id;
}

int MeshTechnique::GetVertexAttrSize(int i) const {
  VANDRELLE_ASSERT((i >= 0 && i < m_spec.numAttrs));
  return m_spec.attrs[i].size;
}

// Every mesh attribute takes a single location; only instance attributes can span several, as a
// matrix does.
int MeshTechnique::GetVertexAttrArrSize(int) const { return 1; }

int MeshTechnique::GetVertexAttrLocation(int i) const {
  VANDRELLE_ASSERT((i >= 0 && i < m_spec.numAttrs));
  return GetProgram().GetAttribLocation(m_spec.attrs[i].name);
}

int MeshTechnique::GetNumInstAttrs() const { return static_cast<int>(m_vertexAttrs.size()); }

VertexAttr MeshTechnique::GetInstAttr(int i) const {
  VANDRELLE_ASSERT(i < (int)m_vertexAttrs.size());
  return m_vertexAttrs[i];
}

engine::Program& MeshTechnique::GetProgram() const {
  return *engine::ProgramManager::GetInstance().GetProgram(std::string(m_spec.program));
}

engine::Program& MeshTechnique::UseProgram() const {
  engine::Program& program = GetProgram();
  glUseProgram(program.GetId());
  return program;
}

// The returned index is also the attribute's place in the dstBufs of InstAttrGetAttrs, so the
// order of the calls matters: the first returns 0, the second 1. Divisor 1 advances the attribute
// once per instance.
int MeshTechnique::AppendInstAttr(const char* name, int size, int arrSize) {
  m_vertexAttrs.emplace_back(size, arrSize, GetProgram().GetAttribLocation(name), 1);
  return static_cast<int>(m_vertexAttrs.size()) - 1;
}

void BindMaterialMap(engine::Program& program, const Material* material, const char* key, const char* sampler, int unit,
                     const TextureManager* textureManager) {
  BindMap(program, material->GetProperty<prop::Map>(key).td, sampler, unit, textureManager);
}

void BindSidesAndOffset(engine::Program& program, const Material* material) {
  BindTwoSidedness(program, material->GetProperty<prop::TwoSidedNess>("two_sided"));
  BindPolygonOffset(material->GetProperty<prop::PolygonOffset>("polygon_offset"));
}

// Needs the same material as BindSidesAndOffset: passing a one-sided material after a two-sided
// one would leave culling disabled.
void UnbindSidesAndOffset(const Material* material) {
  UnbindTwoSidedness(material->GetProperty<prop::TwoSidedNess>("two_sided"));
  UnbindPolygonOffset(material->GetProperty<prop::PolygonOffset>("polygon_offset"));
}
