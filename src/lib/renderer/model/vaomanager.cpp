/*
 * Builds and caches the vertex arrays that tie a technique's attributes to a mesh group's buffers.
 * Get looks in the cache, has CanDraw compare the technique's needs with the mesh, then records
 * the mesh buffers, the instance buffers if the technique is drawn instanced, and the shared
 * wireframe element buffer. Since vertex arrays remember buffer names, those buffers can be
 * refilled later without rebuilding the arrays. AdjustInstAttrPointers needs the instance buffers
 * that GetInstAttrVbos made earlier for the same technique.
 */
#include "lib/renderer/model/vaomanager.h"

#include "game/engine/glcontext.h"
#include "game/engine/programmanager.h"
#include "lib/core/assert.h"
#include "lib/model/model_util.h"
#include "lib/renderer/model/grow_util.h"
#include "lib/renderer/model/hashkey.h"
#include "lib/renderer/model/meshvbomanager.h"
#include "lib/renderer/model/technique/itechnique.h"

#include <cstdint>
#include <string>

namespace {

const int kInitialWireframeTriangles = 1024;

// Uploads the edges of t triangles into the bound element buffer.
void UploadWireframeIndices(int triangles) {
  std::vector<std::uint32_t> indices(static_cast<std::size_t>(triangles) * 6);
  for (std::uint32_t k = 0; k < static_cast<std::uint32_t>(triangles); ++k) {
    std::uint32_t* edge = &indices[k * 6];
    // Triangle k = 1 starts at vertex 3 and gets the edges 3-4, 4-5 and 5-3.
    const std::uint32_t v = 3 * k;
    edge[0] = v;
    edge[1] = v + 1;
    edge[2] = v + 1;
    edge[3] = v + 2;
    edge[4] = v + 2;
    edge[5] = v;
  }
  // New storage goes in under the same buffer name, so vertex arrays that captured the buffer see
  // the larger index list.
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
               GL_STATIC_DRAW);
}

// Points attribute a at instance `instance` of the bound buffer.
void PointInstAttr(const VertexAttr& a, int instance) {
  const int stride = a.size * a.arrSize * 4;
  for (int j = 0; j < a.arrSize; ++j) {
    // Offsets are in bytes, 4 per float. For size 4 and arrSize 3 the stride is 48; instance 2,
    // column 1 starts at 2 * 48 + 16 = 112.
    const std::intptr_t offset = static_cast<std::intptr_t>(stride) * instance + j * a.size * 4;
    glVertexAttribPointer(static_cast<GLuint>(a.location + j), a.size, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offset));
  }
}

std::string AttrName(int va) {
  // The name table is built on the first call only; an id outside it is shown as its number, such
  // as "#40".
  static const IdRep<std::string> names = model_util::MakeDefaultVertexAttrRep();
  return va >= 0 && va < names.Size() ? names.GetName(va) : "#" + std::to_string(va);
}

// The program of the technique's pass: the one current while the renderer draws.
std::string CurrentProgramName() {
  GLint id = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &id);
  const std::string name = engine::ProgramManager::GetInstance().FindProgramName(static_cast<GLuint>(id));
  return name.empty() ? "#" + std::to_string(id) : "\"" + name + "\"";
}

}  // namespace

std::size_t VaoKeyHash::operator()(const VaoKey& key) const {
  return render_util::HashFields(key.technique, key.group);
}

VaoManager::VaoManager(const IdRep<Mesh*>* meshes, MeshVBOManager* vbos)
    : m_meshes(meshes), m_vbos(vbos), m_reports(meshes) {
  glGenBuffers(1, &m_wireframeIndices);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_wireframeIndices);
  UploadWireframeIndices(kInitialWireframeTriangles);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  m_wireframeCapacity = kInitialWireframeTriangles;
}

VaoManager::~VaoManager() {
  Clear();
  glDeleteBuffers(1, &m_wireframeIndices);
}

bool VaoManager::CanDraw(const ITechnique* technique, int meshId, int group) {
  const Mesh* mesh = m_meshes->Get(meshId);
  const std::vector<std::vector<int>>& va2indices = mesh->groups[group].va2indices;
  // An id outside the group's lists counts as having no indices.
  const auto indexCount = [&](int va) -> std::size_t {
    return va >= 0 && va < static_cast<int>(va2indices.size()) ? va2indices[va].size() : 0;
  };
  const int numAttrs = technique->GetNumVertexAttrs();
  std::string problem;
  // Setting a problem here also keeps the loop below from running, so attribute 0 is not asked for
  // when there is none.
  if (numAttrs < 1) problem = "the technique reads no vertex attribute";
  const std::size_t vertexCount = numAttrs < 1 ? 0 : indexCount(technique->GetVertexAttrId(0));
  for (int i = 0; i < numAttrs && problem.empty(); ++i) {
    const int va = technique->GetVertexAttrId(i);
    const int numComp = technique->GetVertexAttrSize(i) * technique->GetVertexAttrArrSize(i);
    const bool present = va >= 0 && va < static_cast<int>(mesh->va2vertexAttr.size());
    // An attribute the mesh lacks counts as 0 components and so fails the comparison below.
    const int meshComp = present ? mesh->va2vertexAttr[va].numComp : 0;
    if (meshComp != numComp) {
      problem = "vertex attribute " + AttrName(va) + " has " + std::to_string(meshComp) + " components, " +
                std::to_string(numComp) + " expected";
    } else if (indexCount(va) == 0) {
      // Emptiness is tested before the lengths are compared: if the first attribute had no
      // indices, vertexCount would be 0 and an empty list would match it.
      problem = "vertex attribute " + AttrName(va) + " has no indices";
    } else if (indexCount(va) != vertexCount) {
      problem = "vertex attribute " + AttrName(va) + " has " + std::to_string(indexCount(va)) + " indices, " +
                AttrName(technique->GetVertexAttrId(0)) + " " + std::to_string(vertexCount);
    }
  }
  if (problem.empty()) return true;
  // The message names the program current at this moment, so the technique's program should be in
  // use when Get is called.
  m_reports.Report(meshId, MeshReports::Problem::VERTEX_ARRAY, technique, [&] {
    return "group " + std::to_string(group) + " cannot be drawn with program " + CurrentProgramName() + ": " + problem;
  });
  return false;
}

GLuint VaoManager::Get(const ITechnique* technique, int meshId, int group) {
  // The lookup inserts a 0 entry for a new key, and the reference lets glGenVertexArrays fill it
  // in place. After a failed check the entry stays 0, so the next call checks the mesh again.
  GLuint& vao = GrowAt(m_vaos, meshId)[VaoKey{technique, group}];
  if (vao != 0) return vao;
  // Checking before anything is created means a refusal leaves the vertex array binding as it was.
  if (!CanDraw(technique, meshId, group)) return 0;

  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  for (int i = 0; i < technique->GetNumVertexAttrs(); ++i) {
    const int va = technique->GetVertexAttrId(i);
    const int size = technique->GetVertexAttrSize(i);
    const int arrSize = technique->GetVertexAttrArrSize(i);
    const int location = technique->GetVertexAttrLocation(i);
    // glVertexAttribPointer records whichever buffer is bound to GL_ARRAY_BUFFER when it is
    // called, so this bind has to come first.
    glBindBuffer(GL_ARRAY_BUFFER, m_vbos->Get(meshId, group, va));
    const int stride = size * arrSize * 4;
    // An array attribute takes arrSize consecutive locations, each needing its own pointer and
    // enable.
    for (int j = 0; j < arrSize; ++j) {
      const std::intptr_t offset = j * size * 4;
      glVertexAttribPointer(static_cast<GLuint>(location + j), size, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offset));
      glEnableVertexAttribArray(static_cast<GLuint>(location + j));
    }
  }
  // Otherwise the array holds mesh attributes only, and the instance values have to be supplied
  // outside it.
  if (technique->GetNumInstAttrs() > 0 && engine::GLContext::GetInstance().HasArbInstancedArrays() &&
      !technique->IsSingleInstanceBindNeeded()) {
    const std::vector<GLuint>& vbos = GetInstAttrVbos(technique);
    for (int i = 0; i < technique->GetNumInstAttrs(); ++i) {
      const VertexAttr a = technique->GetInstAttr(i);
      glBindBuffer(GL_ARRAY_BUFFER, vbos[i]);
      PointInstAttr(a, 0);
      for (int j = 0; j < a.arrSize; ++j) {
        // The divisor makes the attribute advance per instance instead of per vertex.
        glVertexAttribDivisorARB(static_cast<GLuint>(a.location + j), static_cast<GLuint>(a.divisor));
        glEnableVertexAttribArray(static_cast<GLuint>(a.location + j));
      }
    }
  }
  // The element buffer binding is part of the vertex array's state, so it must be made while vao
  // is bound. The GL_ARRAY_BUFFER binding is not, so resetting it on the next line loses nothing.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_wireframeIndices);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return vao;
}

const std::vector<GLuint>& VaoManager::GetInstAttrVbos(const ITechnique* technique) {
  VANDRELLE_ASSERT(engine::GLContext::GetInstance().HasArbInstancedArrays());
  VANDRELLE_ASSERT(!technique->IsSingleInstanceBindNeeded());
  const int numInstAttrs = technique->GetNumInstAttrs();
  VANDRELLE_ASSERT(numInstAttrs > 0);
  // An empty vector means the buffers are not made yet. References into an unordered_map survive
  // rehashing, so the returned one holds until Clear.
  std::vector<GLuint>& vbos = m_technique2vbos[technique];
  if (!vbos.empty()) {
    VANDRELLE_ASSERT(vbos.empty() || (int)vbos.size() == numInstAttrs);
    return vbos;
  }
  vbos.resize(static_cast<std::size_t>(numInstAttrs));
  // Only names are made here; storage and contents have to be supplied before a draw reads them.
  glGenBuffers(numInstAttrs, vbos.data());
  return vbos;
}

void VaoManager::AdjustInstAttrPointers(const ITechnique* technique, int baseInstance) {
  const int numInstAttrs = technique->GetNumInstAttrs();
  if (numInstAttrs == 0) return;
  auto it = m_technique2vbos.find(technique);
  // The buffers must exist already, as they do once Get has built an instanced vertex array for
  // this technique.
  VANDRELLE_ASSERT(it != m_technique2vbos.end());
  for (int i = 0; i < numInstAttrs; ++i) {
    glBindBuffer(GL_ARRAY_BUFFER, it->second[i]);
    // Only the pointers move; divisors and enabled locations stay as Get set them.
    PointInstAttr(technique->GetInstAttr(i), baseInstance);
  }
}

void VaoManager::EnsureWireframeIndices(int triangles) {
  // The buffer never shrinks, and a request within its capacity touches no GL state.
  if (m_wireframeCapacity >= triangles) return;
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_wireframeIndices);
  UploadWireframeIndices(triangles);
  m_wireframeCapacity = triangles;
  // With a cached vertex array bound, this would detach the element buffer from it, hence the
  // default one is required.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void VaoManager::Clear() {
  for (auto& vaos : m_vaos) {
    for (auto& entry : vaos) {
      if (entry.second != 0) glDeleteVertexArrays(1, &entry.second);
    }
  }
  // The wireframe buffer is kept, so the manager can go on being used after a Clear.
  m_vaos.clear();
  for (auto& entry : m_technique2vbos) {
    glDeleteBuffers(static_cast<GLsizei>(entry.second.size()), entry.second.data());
  }
  m_technique2vbos.clear();
  m_reports.Clear();
}

// Instance buffers and reports stay, as they are not held per mesh here.
void VaoManager::Remove(int mesh) {
  if (mesh >= static_cast<int>(m_vaos.size())) return;
  for (auto& entry : m_vaos[mesh]) {
    if (entry.second != 0) glDeleteVertexArrays(1, &entry.second);
  }
  // The slot is emptied, not erased, because the other meshes are found by their index.
  m_vaos[mesh].clear();
}
