/*
 * Gathers mesh instances into buckets and draws them, instanced where GL and the technique allow
 * it. Add appends an instance to the bucket of its mesh, material configuration and handedness,
 * and the first one in a bucket also makes a draw call per mesh group. Sort brings draw calls of
 * one type and material together; Render then filters them, uploads the instance attributes per
 * type and draws. Upload and draws walk the filtered list in the same order, which is what lets a
 * running count locate each draw call's instances. Clear empties the buckets for the next round
 * but mostly keeps their memory.
 */
#include "lib/renderer/model/dynamicmodelrenderer.h"

#include "game/engine/glcontext.h"
#include "lib/core/assert.h"
#include "lib/model/material.h"
#include "lib/model/materialtypes.h"
#include "lib/model/mesh.h"
#include "lib/model/modeldata.h"
#include "lib/renderer/model/hashkey.h"
#include "lib/renderer/model/instattrbuffer.h"
#include "lib/renderer/model/vaomanager.h"

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <unordered_map>

namespace {

// Buckets are dropped when more than this many exist, most of them stale.
const std::size_t kPruneAbove = 64;
// The first type of the non-opaque group of RenderMode.
const int kFirstOtherType = 18;

int TypeOf(const DynamicModelRenderer::DrawCall& drawCall) { return static_cast<int>(drawCall.material->GetType()); }

// The two groups split the types without overlap: type 17 passes as opaque, type 18 as other. A
// mode that is neither admits both.
bool ModeAdmits(DynamicModelRenderer::RenderMode mode, int type) {
  switch (mode) {
    case DynamicModelRenderer::RenderMode::OPAQUE_TYPES:
      return type < kFirstOtherType;
    case DynamicModelRenderer::RenderMode::OTHER_TYPES:
      return type >= kFirstOtherType;
    default:
      return true;
  }
}

// The determinant of the upper-left 3x3 part of m (column-major): the scalar
// triple product of its first three columns.
float LinearDeterminant(const CMat4f& m) {
  const CVec3f c0(m.m[0], m.m[1], m.m[2]);
  const CVec3f c1(m.m[4], m.m[5], m.m[6]);
  const CVec3f c2(m.m[8], m.m[9], m.m[10]);
  return Dot(c0, Cross(c1, c2));
}

// Calls fn(transfs, count, attr, attrPos, attrCount) for every instance of the
// list, in order. attr and attrPos are null for an instance without slots.
template <class Fn>
void ForEachInstance(const DynamicModelRenderer::TransfList& list, Fn fn) {
  VANDRELLE_ASSERT(list.counts.size() == list.attrCounts.size());
  std::size_t m = 0;
  std::size_t a = 0;
  for (std::size_t j = 0; j < list.counts.size(); ++j) {
    const int attrCount = list.attrCounts[j];
    // The instance gets the start of the list's whole attribute array, not of its own part,
    // because Add has already shifted the positions to count from there. With counts {1, 3} and
    // attrCounts {0, 2}, the second instance starts at transfs[1] and attrPos[0].
    const float* attr = attrCount != 0 ? list.attr.data() : nullptr;
    const int* attrPos = attrCount != 0 ? &list.attrPos[a] : nullptr;
    fn(&list.transfs[m], list.counts[j], attr, attrPos, attrCount);
    m += static_cast<std::size_t>(list.counts[j]);
    a += static_cast<std::size_t>(attrCount);
  }
}

}  // namespace

struct DynamicModelRenderer::Impl {
  // A run of draw calls of one material type in the filtered list, [begin, end).
  struct DrawGroup {
    int matType;
    int begin;
    int end;
  };
  // Per material type: its instances over all its draw calls, and its groups.
  struct MatTypeData {
    // Counted once per draw call, not per bucket: 5 instances of a mesh with 3 groups of this type
    // make 15.
    int numInstances = 0;
    std::vector<int> drawGroups;
  };

  // Node-based: a bucket never moves, so the draw calls can point at it.
  std::unordered_map<DrawKey, TransfList, DrawKeyHash> buckets;
  // These point into the buckets, so they must not outlive them; Clear empties both together.
  std::vector<DrawCall> drawCalls;

  // Render's own lists, kept for their capacity.
  std::vector<DrawCall> filtered;
  std::vector<DrawGroup> groups;
  std::vector<MatTypeData> matTypeDatas = std::vector<MatTypeData>(kNumMaterialTypes);
  std::vector<int> baseInstances;
  InstAttrBuffer staging;
};

std::size_t DynamicModelRenderer::DrawKeyHash::operator()(const DrawKey& key) const {
  // The mesh field may hold the complement of the id, so mirrored and plain instances of a mesh
  // hash from different values.
  return render_util::HashFields(key.mesh, key.matConfig);
}

DynamicModelRenderer::DynamicModelRenderer(const ModelData* modelData, VaoManager* vaoManager)
    : m_modelData(modelData), m_vaoManager(vaoManager), m_impl(new Impl) {}

// Defaulted here, below the definition of Impl, since destroying an Impl needs the complete type.
DynamicModelRenderer::~DynamicModelRenderer() = default;

// Adds one instance, made of count matrices. The first matrix alone decides whether it is
// mirrored. A mirrored mesh is stored as its complement, which is negative even for mesh 0: 0
// becomes -1 and 5 becomes -6.
void DynamicModelRenderer::Add(int mesh, int matConfig, const CMat4f* transfs, int count,
                               const std::vector<int>* attrPos, const std::vector<float>* attr) {
  VANDRELLE_ASSERT(count > 0);
  VANDRELLE_ASSERT((attrPos == nullptr) == (attr == nullptr));
  // Not ">= 0 or mirrored": a NaN determinant mirrors too.
  const int key = LinearDeterminant(transfs[0]) >= 0.0f ? mesh : ~mesh;
  TransfList& list = m_impl->buckets[DrawKey{key, matConfig}];
  // An empty list means a new bucket or one emptied by Clear. As count is above 0, the list is not
  // empty after this call, so later instances are appended without making the draw calls again.
  if (list.transfs.empty()) {
    const Mesh* source = m_modelData->meshes.Get(mesh);
    VANDRELLE_ASSERT(matConfig >= 0 && matConfig < static_cast<int>(source->matConfigs.size()));
    // The row holds one index per mesh group into that group's own material list: with {1, 0},
    // group 0 takes its second material and group 1 its first.
    const std::vector<int>& row = source->matConfigs[matConfig];
    VANDRELLE_ASSERT(row.size() == source->groups.size());
    for (std::size_t g = 0; g < source->groups.size(); ++g) {
      const std::vector<int>& materials = source->groups[g].materials;
      VANDRELLE_ASSERT(row[g] >= 0 && row[g] < static_cast<int>(materials.size()));
      m_impl->drawCalls.push_back(
          DrawCall{m_modelData->materials.Get(materials[row[g]]), key, static_cast<int>(g), &list});
    }
  }
  list.transfs.insert(list.transfs.end(), transfs, transfs + count);
  list.counts.push_back(count);
  if (attrPos == nullptr) {
    // The zero keeps attrCounts as long as counts, which ForEachInstance requires.
    list.attrCounts.push_back(0);
    return;
  }
  list.attrCounts.push_back(static_cast<int>(attrPos->size()));
  const int base = static_cast<int>(list.attr.size());
  // Moves the positions from this instance's attributes to the bucket's array, so base must be
  // read before the append below. With 12 floats already stored, {0, -1, 4} becomes {12, -1, 16};
  // shifting the -1 too would make it a valid-looking 11.
  for (int p : *attrPos) list.attrPos.push_back(p < 0 ? -1 : p + base);
  list.attr.insert(list.attr.end(), attr->begin(), attr->end());
}

void DynamicModelRenderer::Clear() {
  std::size_t stale = 0;
  for (auto& entry : m_impl->buckets) {
    TransfList& list = entry.second;
    // Already empty before this call, so nothing was added to it since the last Clear.
    if (list.counts.empty()) {
      ++stale;
      continue;
    }
    list.counts.clear();
    list.transfs.clear();
    list.attrCounts.clear();
    list.attrPos.clear();
    list.attr.clear();
  }
  // Drops all buckets, not just the stale ones: of 100 buckets, 51 stale ones trigger it and 50 do
  // not. Those in use are built again by the next Add.
  if (m_impl->buckets.size() > kPruneAbove && stale > m_impl->buckets.size() / 2) m_impl->buckets.clear();
  m_impl->drawCalls.clear();
}

void DynamicModelRenderer::Sort() {
  const auto rank = [](const DrawCall& d) {
    // Type comes first so that each type forms one run in Render, then the material's order. The
    // address only serves to put equal materials side by side, so that each is bound once; which
    // of two materials with the same order goes first is arbitrary.
    return std::make_tuple(TypeOf(d), d.material->GetOrder(), reinterpret_cast<std::uintptr_t>(d.material), d.mesh,
                           d.group);
  };
  std::sort(m_impl->drawCalls.begin(), m_impl->drawCalls.end(),
            [&rank](const DrawCall& a, const DrawCall& b) { return rank(a) < rank(b); });
}

// Although const, this rewrites the working lists in Impl, so calls on one renderer must not
// overlap. The techniques array is indexed by material type, and a null entry leaves that type out
// of the pass.
void DynamicModelRenderer::Render(const engine::RenderHelper& rh, ITechnique* const* techniques, bool wireframe,
                                  bool disableCulling, RenderMode mode) const {
  const engine::GLContextImpl& context = engine::GLContext::GetInstance();
  const bool instancedArrays = context.HasArbInstancedArrays();
  const bool baseInstanceDraws = context.HasArbBaseInstance();
  Impl& impl = *m_impl;

  // The draw calls this pass draws.
  std::vector<DrawCall>& filtered = impl.filtered;
  filtered.clear();
  for (const DrawCall& drawCall : impl.drawCalls) {
    const int type = TypeOf(drawCall);
    ITechnique* technique = techniques[type];
    if (technique == nullptr || !ModeAdmits(mode, type) || !technique->IsMaterialRendered(drawCall.material)) continue;
    // Each instance has at least one matrix, so more matrices than instances means that some
    // instance has several: counts {1, 4} give 5 matrices for 2 instances. The whole draw call is
    // then left out, its single-matrix instances included.
    if (!technique->IsSingleInstanceBindNeeded() &&
        drawCall.transfList->transfs.size() > drawCall.transfList->counts.size()) {
      const int mesh = drawCall.mesh < 0 ? ~drawCall.mesh : drawCall.mesh;
      GetMeshReports().Report(mesh, MeshReports::Problem::SKINNED_INSTANCE, technique, [type] {
        return std::string("skinned instances cannot be drawn with material type ") + kMaterialTypes[type].name +
               ", which takes one matrix per instance";
      });
      continue;
    }
    filtered.push_back(drawCall);
  }

  // Runs of one material type.
  std::vector<Impl::DrawGroup>& groups = impl.groups;
  groups.clear();
  std::vector<Impl::MatTypeData>& datas = impl.matTypeDatas;
  for (Impl::MatTypeData& data : datas) {
    data.numInstances = 0;
    data.drawGroups.clear();
  }
  for (int k = 0; k < static_cast<int>(filtered.size()); ++k) {
    const int type = TypeOf(filtered[k]);
    // Types 2, 2, 5 give the groups [0, 2) and [2, 3). The test for k == 0 comes first so that
    // filtered[-1] is not read.
    if (k == 0 || type != TypeOf(filtered[k - 1])) groups.push_back(Impl::DrawGroup{type, k, k});
    groups.back().end = k + 1;
    datas[type].numInstances += static_cast<int>(filtered[k].transfList->counts.size());
  }
  for (int g = 0; g < static_cast<int>(groups.size()); ++g) datas[groups[g].matType].drawGroups.push_back(g);

  // Every instance attribute of a type goes up in one buffer upload.
  InstAttrBuffer& staging = impl.staging;
  for (int matType = 0; matType < static_cast<int>(datas.size()); ++matType) {
    const Impl::MatTypeData& data = datas[matType];
    VANDRELLE_ASSERT((data.numInstances == 0) == data.drawGroups.empty());
    if (data.numInstances == 0) continue;
    ITechnique* technique = techniques[matType];
    VANDRELLE_ASSERT(technique != nullptr);
    // Techniques skipped here for lack of instancing get their attributes one instance at a time
    // in the draw loop.
    if (technique->GetNumInstAttrs() == 0 || !instancedArrays || technique->IsSingleInstanceBindNeeded()) continue;
    staging.Reset(technique, data.numInstances);
    int instance = 0;
    for (int groupIndex : data.drawGroups) {
      const Impl::DrawGroup& grp = groups[groupIndex];
      VANDRELLE_ASSERT((int)grp.matType == matType);
      for (int k = grp.begin; k < grp.end; ++k) {
        const DrawCall& drawCall = filtered[k];
        VANDRELLE_ASSERT(TypeOf(drawCall) == grp.matType);
        if (k == grp.begin || drawCall.material != filtered[k - 1].material) {
          technique->SetDefaultInstAttrs(drawCall.material);
        }
        ForEachInstance(*drawCall.transfList,
                        [&](const CMat4f* transfs, int count, const float* attr, const int* attrPos, int attrCount) {
                          technique->InstAttrGetAttrs(transfs, count, attr, attrPos, attrCount, staging.GetDstBufs());
                          // One step per instance, in list order, so an instance's place in the
                          // buffers is the number of instances of its type before it.
                          staging.Next();
                          ++instance;
                        });
      }
    }
    VANDRELLE_ASSERT(instance == data.numInstances);
    staging.Upload(m_vaoManager->GetInstAttrVbos(technique));
  }

  // The draws.
  std::vector<int>& baseInstances = impl.baseInstances;
  // Per type, the place of the next draw call's first instance: draw calls of 3, 2 and 4 instances
  // start at 0, 3 and 5.
  baseInstances.assign(datas.size(), 0);
  int wireframeTriangles = 0;
  for (const Impl::DrawGroup& grp : groups) {
    ITechnique* technique = techniques[grp.matType];
    VANDRELLE_ASSERT(technique != nullptr);
    const bool instanced = instancedArrays && !technique->IsSingleInstanceBindNeeded();
    // Room for a single instance, which each instance below overwrites in turn.
    if (!instanced) staging.Reset(technique, 1);
    technique->Begin(rh);
    for (int k = grp.begin; k < grp.end; ++k) {
      const DrawCall& drawCall = filtered[k];
      VANDRELLE_ASSERT(TypeOf(drawCall) == grp.matType);
      const bool runStarts = k == grp.begin || drawCall.material != filtered[k - 1].material;
      const bool runEnds = k == grp.end - 1 || filtered[k + 1].material != drawCall.material;
      if (runStarts) {
        technique->BindMaterial(rh, drawCall.material);
        if (!instanced) technique->SetDefaultInstAttrs(drawCall.material);
        // Comes after BindMaterial so that culling is off whatever state the binding leaves.
        if (disableCulling) glDisable(GL_CULL_FACE);
      }
      const bool mirrored = drawCall.mesh < 0;
      const int meshId = mirrored ? ~drawCall.mesh : drawCall.mesh;
      // Mirroring reverses the winding of the triangles on screen, so the faces to cull are the
      // ones GL takes for front. Back-face culling is restored after the draw call, as the next
      // one may not be mirrored.
      if (mirrored) glCullFace(GL_FRONT);

      const TransfList& list = *drawCall.transfList;
      const int n = static_cast<int>(list.counts.size());
      const int base = baseInstances[grp.matType];
      // A mesh group without what the technique reads has no vertex array: it is
      // not drawn, but its instances keep their places in the instance buffers.
      const GLuint vao = m_vaoManager->Get(technique, meshId, drawCall.group);
      if (vao != 0) {
        glBindVertexArray(vao);
        const GLenum primitive = technique->GetPrimitiveMode();
        const std::vector<int>& indices =
            m_modelData->meshes.Get(meshId)->groups[drawCall.group].va2indices[technique->GetVertexAttrId(0)];
        const int vertexCount = static_cast<int>(indices.size());
        // The edges of the first triangles, as many as the wireframe buffer holds.
        int edgeIndices = 0;
        if (wireframe && primitive == GL_TRIANGLES) {
          const int triangles = vertexCount / 3;
          // Records the full need before the limit is applied, for the request at the end of
          // Render. A triangle takes 3 edges of 2 indices: with 500 triangles and a capacity of
          // 200, this pass draws 1200 indices.
          wireframeTriangles = std::max(wireframeTriangles, triangles);
          edgeIndices = std::min(triangles, m_vaoManager->GetWireframeCapacity()) * 6;
        }
        const bool draws = !wireframe || primitive == GL_TRIANGLES;
        if (instanced && draws) {
          // Without base-instance draws the attribute pointers themselves are moved to this draw
          // call's first instance.
          if (!baseInstanceDraws) m_vaoManager->AdjustInstAttrPointers(technique, base);
          if (!wireframe && baseInstanceDraws) {
            glDrawArraysInstancedBaseInstance(primitive, 0, vertexCount, n, static_cast<GLuint>(base));
          } else if (!wireframe) {
            glDrawArraysInstanced(primitive, 0, vertexCount, n);
          } else if (baseInstanceDraws) {
            glDrawElementsInstancedBaseInstance(GL_LINES, edgeIndices, GL_UNSIGNED_INT, nullptr, n,
                                                static_cast<GLuint>(base));
          } else {
            glDrawElementsInstanced(GL_LINES, edgeIndices, GL_UNSIGNED_INT, nullptr, n);
          }
        } else if (!instanced) {
          ForEachInstance(list,
                          [&](const CMat4f* transfs, int count, const float* attr, const int* attrPos, int attrCount) {
                            technique->InstAttrGetAttrs(transfs, count, attr, attrPos, attrCount, staging.GetDstBufs());
                            staging.SetConstant();
                            // Such a technique receives all matrices of the instance, which is why
                            // the filter above lets skinned instances through for it.
                            if (technique->IsSingleInstanceBindNeeded())
                              technique->BindInstance(transfs, count, attr, attrPos, attrCount);
                            if (!wireframe) {
                              glDrawArrays(primitive, 0, vertexCount);
                            } else if (draws) {
                              glDrawElements(GL_LINES, edgeIndices, GL_UNSIGNED_INT, nullptr);
                            }
                          });
        }
      }
      baseInstances[grp.matType] += n;
      if (mirrored) glCullFace(GL_BACK);
      if (runEnds) technique->UnbindMaterial(rh, drawCall.material);
    }
    technique->End(rh);
  }
  // The draws must have stepped over exactly as many instances as were counted for the upload.
  for (std::size_t i = 0; i < datas.size(); ++i) VANDRELLE_ASSERT(baseInstances[i] == datas[i].numInstances);

  // Turns culling on rather than back to what it was before the call.
  if (disableCulling) glEnable(GL_CULL_FACE);
  glBindVertexArray(g_defaultVao);
  if (context.FlushAfterDraw()) glFlush();
  // Asked for after the draws, so the capacity they used stayed the same throughout the pass.
  m_vaoManager->EnsureWireframeIndices(wireframeTriangles);
}

const std::vector<DynamicModelRenderer::DrawCall>& DynamicModelRenderer::GetDrawCalls() const {
  return m_impl->drawCalls;
}

// Includes buckets that Clear has emptied but kept.
std::size_t DynamicModelRenderer::GetNumBuckets() const { return m_impl->buckets.size(); }

MeshReports& DynamicModelRenderer::GetMeshReports() const { return m_vaoManager->GetReports(); }
