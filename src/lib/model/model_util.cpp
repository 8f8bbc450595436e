/*
 * Derives facts from loaded models and meshes: bounding boxes, index counts, tangents, colour
 * configurations and animation durations. Most of it works on groups and meshes found by id in the
 * repositories passed in, recursing from a level through its children. Durations are cached in the
 * groups and the model, so MakeAnimDurationCache has to run before the lookups that only read
 * those caches. Bad model data is reported by throwing through FailData, while broken
 * preconditions are asserted.
 */
#include "lib/model/model_util.h"

#include "lib/core/assert.h"
#include "lib/core/exception.h"
#include "lib/model/animation.h"
#include "lib/model/group.h"
#include "lib/model/materialtypes.h"
#include "lib/model/mesh.h"
#include "lib/model/metadatamap.h"
#include "lib/model/model.h"
#include "lib/model/model_metadata.h"
#include "lib/model/modeldata.h"
#include "lib/model/modelinstance.h"
#include "lib/model/modelvisitor.h"
#include "lib/model/vertexattr.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <set>
#include <unordered_map>

namespace {

// Being noreturn, it lets callers use an iterator or pointer right after the check, and lets
// CountIndices end without a return.
[[noreturn]] void FailData(const std::string& message) {
  BOOST_THROW_EXCEPTION(ConversionException() << error_infos::ErrorMessage(message));
}

// Merges the box of every mesh it is told about.
class BoundingInfoVisitor : public IModelInstanceVisitor {
 public:
  // The box starts inside out, so the first mesh replaces both corners. If no mesh is visited it
  // stays inverted, which CreateModelBoundingInfo tests for. The repository is not owned and must
  // outlive the visitor.
  explicit BoundingInfoVisitor(const IdRep<Mesh*>* meshes)
      : m_meshes(meshes),
        m_box(CVec3f(std::numeric_limits<float>::max()), CVec3f(-std::numeric_limits<float>::max())) {}

  bool VisitGroup(const Group*, int, const CMat4f&) override { return true; }

  bool VisitMesh(int meshId, int, const CMat4f& transf) override {
    const Box3 box = model_util::CalcBoundingBox(m_meshes->Get(meshId), transf);
    for (int i = 0; i < 3; ++i) {
      m_box.min[i] = std::min(m_box.min[i], box.min[i]);
      m_box.max[i] = std::max(m_box.max[i], box.max[i]);
    }
    return true;
  }

  void VisitSkinnedMesh(int meshId, int matConfig, const std::vector<CMat4f>& joints) override {
    // Only the first joint places the mesh; the other joints do not affect the box, and without
    // joints the mesh is taken in its own space.
    VisitMesh(meshId, matConfig, joints.empty() ? CMat4f::Identity() : joints.front());
  }

  const Box3& GetBox() const { return m_box; }

 private:
  const IdRep<Mesh*>* m_meshes;
  Box3 m_box;
};

// a + b for counts of 0 or more, at most the largest int: a group reached on many
// paths holds more indices than an int counts.
int AddCounts(int a, int b) {
  // Compares by subtracting, since a + b itself could overflow. With a two below the largest int
  // and b = 5, a exceeds the limit minus 5 and the result is the largest int.
  return a > std::numeric_limits<int>::max() - b ? std::numeric_limits<int>::max() : a + b;
}

// Recurses through CountIndices for each child, so a group referenced twice is counted twice. The
// groups must not form a cycle.
int CountGroupIndices(const IdRep<Group*>& groups, const IdRep<Mesh*>& meshes, const Group& group) {
  int count = 0;
  for (const Child& child : group.children) count = AddCounts(count, CountIndices(groups, meshes, child));
  return count;
}

int CountMeshIndices(const Mesh& mesh) {
  int count = 0;
  for (const MeshGroup& group : mesh.groups) count = AddCounts(count, CountIndices(group));
  return count;
}

// The duration of event e at group g, computed once and cached in g.
std::int64_t MakeGroupAnimDurationCache(const IdRep<Group*>& groups, const IdRep<Mesh*>& meshes,
                                        const IdRep<AnimationFile*>& files, Group* group, const std::string& event) {
  auto cacheIt = group->event2duration.find(event);
  // A group shared by several parents or levels is evaluated once per event; later calls end here.
  if (cacheIt != group->event2duration.end()) return cacheIt->second;

  auto it = group->events.find(event);
  if (it == group->events.end()) FailData("event not found: " + event);
  std::int64_t duration = 0;
  ReadAtKey("events", [&] {
    ReadAtKey(event, [&] {
      const std::vector<EventConfigEntry>& entries = it->second;
      // Entry 0 names the group's own animation and entry i + 1 belongs to child i. An empty name
      // means nothing is played there.
      if (!entries.empty() && !entries[0].name.empty()) {
        auto it2 = group->animations.find(entries[0].name);
        if (it2 == group->animations.end()) FailData("animation not found: " + entries[0].name);
        duration = model_util::GetAnimDuration(files, it2->second);
      }
      // Children past the end of the list add nothing: entries {"", "a"} with three children
      // consult child 0 alone.
      for (std::size_t i = 0; i < group->children.size() && i + 1 < entries.size(); ++i) {
        const std::string& name = entries[i + 1].name;
        if (name.empty()) continue;
        const Child& child = group->children[i];
        // The name means an animation for a mesh child, but an event of the child itself for a
        // group child, hence the recursion.
        if (child.type == Child::Type::MESH) {
          duration = std::max(duration, model_util::GetAnimDuration(files, meshes.Get(child.id), name));
        } else if (child.type == Child::Type::GROUP) {
          duration = std::max(duration, MakeGroupAnimDurationCache(groups, meshes, files, groups.Get(child.id), name));
        }
      }
    });
  });
  auto pr = group->event2duration.emplace(event, duration);
  // Holds because the lookup above missed and the recursion does not come back to this group with
  // the same event.
  VANDRELLE_ASSERT(pr.second);
  return duration;
}

// Identifies corners that share one tangent. Handedness is part of the key so that triangles with
// mirrored texture coordinates get tangents of their own instead of being summed with unmirrored
// ones.
struct TangentKey {
  int pos;
  int uv;
  int normal;
  float handedness;
  bool operator==(const TangentKey& o) const {
    return pos == o.pos && uv == o.uv && normal == o.normal && handedness == o.handedness;
  }
};

struct TangentKeyHash {
  std::size_t operator()(const TangentKey& k) const {
    std::size_t h = std::hash<int>()(k.pos);
    h = h * 31 + std::hash<int>()(k.uv);
    h = h * 31 + std::hash<int>()(k.normal);
    return h * 2 + (k.handedness > 0.0f ? 1 : 0);
  }
};

CVec3f Vec3At(const FloatBuffer::Buffer& buffer, int index) {
  VANDRELLE_ASSERT(index >= 0 && index < buffer.GetSize());
  // Steps by numComp, so the buffer needs at least three components per vertex;
  // CreateTangentVertexAttr asserts this before calling.
  const float* p = &buffer.data[static_cast<std::size_t>(index) * buffer.numComp];
  return CVec3f(p[0], p[1], p[2]);
}

CVec2f Vec2At(const FloatBuffer::Buffer& buffer, int index) {
  VANDRELLE_ASSERT(index >= 0 && index < buffer.GetSize());
  const float* p = &buffer.data[static_cast<std::size_t>(index) * buffer.numComp];
  return CVec2f(p[0], p[1]);
}

CVec2f Normalized(const CVec2f& v) {
  const float inv = 1.0f / std::sqrt(v.x * v.x + v.y * v.y);
  return CVec2f(v.x * inv, v.y * inv);
}

// The estimate of a corner's tangent from one of its edges e with texture
// direction d, at the corner's normal n.
CVec3f EstimateTangent(const CVec3f& e, const CVec2f& d, const CVec3f& n, float k) {
  const CVec3f eHat = e * (1.0f / e.Length());
  const CVec3f v = eHat - n * Dot(eHat, n);
  const CVec3f vHat = v * (1.0f / v.Length());
  return vHat * d.x - Cross(n, vHat) * (k * d.y);
}

}  // namespace

namespace model_util {

IdRep<std::string> MakeDefaultVertexAttrRep() {
  IdRep<std::string> rep;
  // Registration order matters, because code here addresses attributes by fixed ids, such as 0 to
  // 3 in CreateTangentVertexAttr.
  for (const char* name : vertex_attr::kNames) rep.Add(name, "dummy");
  return rep;
}

Box3 CalcBoundingBox(const Mesh* mesh, const CMat4f& m) {
  const FloatBuffer::Buffer* buffer = nullptr;
  // The first of these attributes that is present supplies the positions. The size check is needed
  // because the vector may be shorter than the id.
  for (int va : {0, 4, 10}) {
    if (va < static_cast<int>(mesh->va2vertexAttr.size()) && mesh->va2vertexAttr[va].numComp > 0) {
      buffer = &mesh->va2vertexAttr[va];
      break;
    }
  }
  if (buffer == nullptr) FailData("mesh without a position attribute");
  if (buffer->numComp < 3) FailData("position attribute with fewer than 3 components");
  const int size = buffer->GetSize();
  if (size <= 0) FailData("mesh without vertices");

  Box3 box(CVec3f(std::numeric_limits<float>::max()), CVec3f(-std::numeric_limits<float>::max()));
  for (int i = 0; i < size; ++i) {
    const float* p = &buffer->data[static_cast<std::size_t>(i) * buffer->numComp];
    // Column-major matrix with the translation in elements 12 to 14; the bottom row is ignored.
    // Transforming every vertex, not just the corners of an untransformed box, keeps the result
    // tight under rotation.
    const CVec3f q(m.m[0] * p[0] + m.m[4] * p[1] + m.m[8] * p[2] + m.m[12],
                   m.m[1] * p[0] + m.m[5] * p[1] + m.m[9] * p[2] + m.m[13],
                   m.m[2] * p[0] + m.m[6] * p[1] + m.m[10] * p[2] + m.m[14]);
    for (int a = 0; a < 3; ++a) {
      box.min[a] = std::min(box.min[a], q[a]);
      box.max[a] = std::max(box.max[a], q[a]);
    }
  }
  return box;
}

BoundingInfo* CreateModelBoundingInfo(const std::vector<ModelLod>& lods, const IdRep<Group*>& groups,
                                      const IdRep<Mesh*>& meshes) {
  if (lods.empty()) {
    ReadAtKey("lods", [] { FailData("model without levels of detail"); });
  }
  // Only the level with the smallest visibleTo is measured, the first one on a tie. The levels may
  // come in any order: for 1000, 200, 500 it is index 1.
  std::size_t nearest = 0;
  for (std::size_t i = 1; i < lods.size(); ++i) {
    if (lods[i].visibleTo < lods[nearest].visibleTo) nearest = i;
  }

  ModelData modelData;
  modelData.groups = groups;
  modelData.meshes = meshes;
  BoundingInfoVisitor visitor(&modelData.meshes);
  ModelVisitor walker(&modelData, &visitor);
  walker.Visit(&lods[nearest], 0, CMat4f::Identity());

  Box3 box = visitor.GetBox();
  // Still inverted means the walk met no mesh; a default box replaces it so that the extreme start
  // values do not leak out.
  if (box.max.x < box.min.x) box = Box3();
  // The caller owns the result; Model takes it over when it is passed to the constructor.
  return new BoundingInfo{box.min, box.max};
}

float CalcSizeMeasure(const BoundingInfo& box) {
  const CVec3f size = box.bbMax - box.bbMin;
  const float side = std::max({size.x, size.y, size.z});
  const float diagonal = size.Length();
  // Equals 160 * side + 50 * diagonal. A 3 x 4 x 0 box has side 4 and diagonal 5, which gives 390
  // + 500 = 890.
  return ((320.0f * side - 100.0f * diagonal) * 0.5f) + 100.0f * diagonal;
}

// Removes the part of v along normal, which must have unit length, and rescales the rest: (3,0,4)
// with normal (0,0,1) becomes (1,0,0). v must not be parallel to normal.
CVec3f ProjectOntoPlane(const CVec3f& v, const CVec3f& normal) { return (v - Dot(v, normal) * normal).Normalized(); }

bool IsStaticByDefault(const IdRep<Group*>& groups, const IdRep<Mesh*>& meshes, const Group& level) {
  // A level with events is decided without counting. The capped count matters here, as a wrapped
  // negative one would pass for a small level.
  return level.events.empty() && CountGroupIndices(groups, meshes, level) < 1024;
}

void CreateTangentVertexAttr(Mesh& mesh, MeshGroup& group) {
  std::vector<FloatBuffer::Buffer>& vertexAttr = mesh.va2vertexAttr;
  VANDRELLE_ASSERT(vertexAttr.size() >= 3);
  // Resized before the references below are taken, since growing the vector would invalidate them.
  // The same holds for va2indices further down.
  if (vertexAttr.size() < 4) vertexAttr.resize(4);
  const FloatBuffer::Buffer& vaPos = vertexAttr[0];
  const FloatBuffer::Buffer& vaUv = vertexAttr[1];
  const FloatBuffer::Buffer& vaNrml = vertexAttr[2];
  FloatBuffer::Buffer& vaTangent = vertexAttr[3];
  VANDRELLE_ASSERT(vaPos.numComp == 3);
  VANDRELLE_ASSERT(vaUv.numComp == 2);
  VANDRELLE_ASSERT(vaNrml.numComp == 3);
  VANDRELLE_ASSERT(vaPos.GetSize() > 0);
  VANDRELLE_ASSERT(vaUv.GetSize() > 0);
  VANDRELLE_ASSERT(vaNrml.GetSize() > 0);
  VANDRELLE_ASSERT(vaTangent.numComp == 0 || vaTangent.numComp == 4);
  // Set before the loop because GetSize divides by numComp and would report 0 for every new
  // tangent.
  vaTangent.numComp = 4;

  if (group.va2indices.size() < 4) group.va2indices.resize(4);
  const std::vector<int>& indPos = group.va2indices[0];
  const std::vector<int>& indUv = group.va2indices[1];
  const std::vector<int>& indNrml = group.va2indices[2];
  std::vector<int>& indTangent = group.va2indices[3];
  VANDRELLE_ASSERT(!indPos.empty() && !indUv.empty());
  // Tangents are created once per group, though other groups of the mesh may already have added
  // theirs to the shared buffer.
  VANDRELLE_ASSERT(indTangent.empty());
  VANDRELLE_ASSERT(indPos.size() % 3 == 0 && indUv.size() >= indPos.size() && indNrml.size() >= indPos.size());
  indTangent.resize(indPos.size());

  // Local to this call, so corners are merged within the group only; new tangents are appended
  // behind those of earlier groups.
  std::unordered_map<TangentKey, int, TangentKeyHash> key2tangent;
  for (std::size_t i = 0; i + 2 < indPos.size(); i += 3) {
    CVec3f p[3];
    CVec2f u[3];
    CVec3f n[3];
    for (int c = 0; c < 3; ++c) {
      p[c] = Vec3At(vaPos, indPos[i + c]);
      u[c] = Vec2At(vaUv, indUv[i + c]);
      n[c] = Vec3At(vaNrml, indNrml[i + c]);
    }
    const CVec3f e01 = p[1] - p[0], e12 = p[2] - p[1], e20 = p[0] - p[2];
    const CVec2f d01 = Normalized(u[1] - u[0]), d12 = Normalized(u[2] - u[1]), d20 = Normalized(u[0] - u[2]);
    // The sign tells which way the triangle winds in texture space. For (0,0), (1,0), (0,1), d01
    // is (1,0) and d20 is (0,-1), so the product is -1 and k is 1; the mirrored triangle gets -1.
    const float k = d01.x * d20.y - d01.y * d20.x < 0.0f ? 1.0f : -1.0f;
    // Each corner adds the estimates of the two edges meeting there. It does not matter that one
    // edge points towards the corner, since its texture direction is reversed with it.
    const CVec3f value[3] = {
        EstimateTangent(e01, d01, n[0], k) + EstimateTangent(e20, d20, n[0], k),
        EstimateTangent(e12, d12, n[1], k) + EstimateTangent(e01, d01, n[1], k),
        EstimateTangent(e20, d20, n[2], k) + EstimateTangent(e12, d12, n[2], k),
    };
    for (int c = 0; c < 3; ++c) {
      const TangentKey key{indPos[i + c], indUv[i + c], indNrml[i + c], k};
      // The size before insertion is the index the new tangent will get; for a known key it is
      // discarded and the stored index is used.
      auto pr = key2tangent.emplace(key, vaTangent.GetSize());
      if (pr.second) {
        vaTangent.data.insert(vaTangent.data.end(), {value[c].x, value[c].y, value[c].z, k});
      } else {
        float* t = &vaTangent.data[static_cast<std::size_t>(pr.first->second) * 4];
        t[0] += value[c].x;
        t[1] += value[c].y;
        t[2] += value[c].z;
      }
      indTangent[i + c] = pr.first->second;
    }
  }
  // Turns the sums into unit directions and leaves the fourth component, the handedness, alone.
  // Tangents of earlier groups pass through again, but they already have unit length.
  for (std::size_t j = 0; j < vaTangent.data.size(); j += 4) {
    const CVec3f t = CVec3f(vaTangent.data[j], vaTangent.data[j + 1], vaTangent.data[j + 2]).Normalized();
    vaTangent.data[j] = t.x;
    vaTangent.data[j + 1] = t.y;
    vaTangent.data[j + 2] = t.z;
  }
  vaTangent.data.shrink_to_fit();
}

bool NeedsTangentVertexAttr(MaterialType type) {
  const int value = static_cast<int>(type);
  VANDRELLE_ASSERT(value >= 0 && value < kNumMaterialTypes);
  return ReadsVertexAttr(type, vertex_attr::TANGENT);
}

bool NeedsTangentVertexAttr(const ModelData& modelData, const std::vector<int>& materialIds) {
  // One material that reads tangents is enough; an empty list gives false.
  return std::any_of(materialIds.begin(), materialIds.end(),
                     [&](int id) { return NeedsTangentVertexAttr(modelData.materials.Get(id)->GetType()); });
}

bool NeedsAutoRedGreenForNormalMaps(MaterialType type) {
  const int value = static_cast<int>(type);
  VANDRELLE_ASSERT(value >= 0 && value < kNumMaterialTypes);
  return MaterialTypeInfoOf(type).redGreenNormals;
}

namespace {

// Returns null when the key is missing or holds another type. The pointer refers into the model's
// metadata and is valid only as long as that entry exists.
const model_metadata::ColorConfig* FindColorConfig(const IdRep<Model*>& models, int modelId) {
  const MetadataMap& metadata = *models.Get(modelId)->metadata;
  auto it = metadata.m_key2value.find("colorConfig");
  if (it == metadata.m_key2value.end()) return nullptr;
  return boost::any_cast<model_metadata::ColorConfig>(&it->second);
}

}  // namespace

std::int64_t GetNumColorConfigs(const IdRep<Model*>& models, int modelId) {
  const model_metadata::ColorConfig* colorConfig = FindColorConfig(models, modelId);
  return colorConfig == nullptr ? 0 : static_cast<std::int64_t>(colorConfig->configs.size());
}

void ApplyColorConfig(const IdRep<Model*>& models, ModelInstance& instance, int index) {
  const model_metadata::ColorConfig* colorConfig = FindColorConfig(models, instance.modelId);
  // An index out of range leaves the instance as it was instead of failing.
  if (colorConfig == nullptr || index < 0 || index >= static_cast<int>(colorConfig->configs.size())) return;
  const std::vector<CVec3f>& colors = colorConfig->configs[index];
  const int slots[4] = {0, 3, 4, 5};
  // Colours past the fourth are ignored, and slots without a colour keep their value: two colours
  // set slots 0 and 3 but not 4 and 5. Call ClearColorConfig first if old colours must not remain.
  for (std::size_t i = 0; i < colors.size() && i < 4; ++i) instance.SetInstAttr(slots[i], colors[i]);
}

void ClearColorConfig(ModelInstance& instance) {
  // Has to list the same slots as ApplyColorConfig.
  for (int slot : {0, 3, 4, 5}) instance.ResetInstAttr(slot);
}

bool HasEvent(const IdRep<Model*>& models, int modelId, const std::string& event) {
  const Model* model = models.Get(modelId);
  // Looks at the levels' own events only, not at those of child groups.
  return std::any_of(model->lods.begin(), model->lods.end(),
                     [&](const ModelLod& lod) { return lod.events.count(event) != 0; });
}

std::int64_t GetAnimDuration(const IdRep<AnimationFile*>& files, const Animation& animation) {
  switch (animation.type) {
    case Animation::Type::KEYFRAME: {
      const auto& keys = animation.keyframeParams.keyframes;
      // The last key's time counts as the duration, so keys have to be in ascending time order; no
      // keys means 0.
      return keys.empty() ? 0 : keys.back().time;
    }
    case Animation::Type::KEYFRAME_MATRIX: {
      const auto& keys = animation.keyframeMatrixParams.keyframes;
      return keys.empty() ? 0 : keys.back().time;
    }
    case Animation::Type::FILE_REF: {
      const AnimationFile* file = files.Get(animation.fileRefParams.id);
      return file->times.empty() ? 0 : file->times.back();
    }
  }
  VANDRELLE_ASSERT(false);
  return 0;
}

std::int64_t GetAnimDuration(const IdRep<AnimationFile*>& files, const Mesh* mesh, const std::string& name) {
  auto it = mesh->animations.find(name);
  if (it == mesh->animations.end()) FailData("animation not found: " + name);
  return GetAnimDuration(files, it->second);
}

std::int64_t GetAnimDuration(const Group* group, const std::string& event) {
  auto cacheIt = group->event2duration.find(event);
  // Reads the cache without filling it, so MakeAnimDurationCache must already have reached this
  // group with this event.
  VANDRELLE_ASSERT(cacheIt != group->event2duration.end());
  return cacheIt->second;
}

void MakeAnimDurationCache(const IdRep<Group*>& groups, const IdRep<Mesh*>& meshes, const IdRep<AnimationFile*>& files,
                           Model* model) {
  // Collecting the names first gives each event one pass over all levels, so it enters the model's
  // map once.
  std::set<std::string> events;
  for (const ModelLod& lod : model->lods) {
    for (const auto& entry : lod.events) events.insert(entry.first);
  }
  for (const std::string& event : events) {
    std::int64_t duration = 0;
    for (ModelLod& lod : model->lods) {
      // Levels may lack the event, and MakeGroupAnimDurationCache throws for an event it cannot
      // find.
      if (lod.events.count(event) == 0) continue;
      duration = std::max(duration, MakeGroupAnimDurationCache(groups, meshes, files, &lod, event));
    }
    auto pr = model->event2duration.emplace(event, duration);
    // Fails on a second run for the same model, as the event is then already in the map.
    VANDRELLE_ASSERT(pr.second);
  }
}

std::int64_t GetModelAnimDuration(const IdRep<Model*>& models, int modelId, const std::string& event) {
  const Model* model = models.Get(modelId);
  auto it = model->event2duration.find(event);
  // An event no level uses gives 0, where the group lookup would assert.
  return it == model->event2duration.end() ? 0 : it->second;
}

}  // namespace model_util

int CountIndices(const MeshGroup& group) {
  for (const std::vector<int>& indices : group.va2indices) {
    // The first non-empty list stands for the sub-mesh, which assumes that its non-empty lists are
    // equally long.
    if (!indices.empty()) return static_cast<int>(indices.size());
  }
  FailData("sub-mesh without indices");
}

int CountIndices(const IdRep<Group*>& groups, const IdRep<Mesh*>& meshes, const Child& child) {
  switch (child.type) {
    case Child::Type::MESH:
      return CountMeshIndices(*meshes.Get(child.id));
    case Child::Type::GROUP:
      return CountGroupIndices(groups, meshes, *groups.Get(child.id));
  }
  VANDRELLE_ASSERT(false);
  return 0;
}
