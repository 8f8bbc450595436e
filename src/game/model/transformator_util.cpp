/*
 * Computes where the nodes of a model instance end up and writes per-node overrides that move,
 * turn or hide them. CalcModelChildTransf walks an instance and returns the transform of one node.
 * Transform places groups on reference points or on other nodes and then rolls the wheels, while
 * TransformByAmount hides or shifts nodes according to amounts. Both write into an overrides
 * vector that the caller has already sized, one entry per node index. Transform assigns its
 * results and TransformByAmount composes onto what is there, so for nodes touched by both,
 * Transform has to run first.
 */
#include "game/model/transformator_util.h"

#include "lib/core/assert.h"
#include "lib/model/modelvisitor.h"

#include <cmath>

namespace transformator_util {
namespace {

// Stops the walk at node `target` and keeps its transform.
class ModelInstanceVisitor : public IModelInstanceVisitor {
 public:
  explicit ModelInstanceVisitor(int target_) : target(target_) {}

  bool VisitGroup(const Group*, int, const CMat4f& transf) override { return Count(transf); }
  bool VisitMesh(int, int, const CMat4f& transf) override { return Count(transf); }
  // A skinned mesh takes no number in the count, so it can never be the target.
  void VisitSkinnedMesh(int, int, const std::vector<CMat4f>&) override {}

  int count = 0;
  int target;
  // Stays the identity when the target is negative or the walk ends before reaching it.
  CMat4f result = CMat4f::Identity();

 private:
  bool Count(const CMat4f& transf) {
    // Nodes are numbered from 0 in visiting order: with target 2, the first two calls return true
    // and the third keeps its transform and returns false.
    if (count++ != target) return true;
    result = transf;
    return false;
  }
};

UserTransf& OverrideAt(std::vector<UserTransf>& overrides, int node) {
  VANDRELLE_ASSERT(node >= 0 && node < static_cast<int>(overrides.size()));
  return overrides[node];
}

// Reference point k moved along its direction by its offset.
CVec3f OffsetPoint(const vehicle_util::ModelInfo& info, const std::vector<std::pair<CVec3f, CVec3f>>& points, int k) {
  VANDRELLE_ASSERT(k >= 0 && k < static_cast<int>(points.size()) && k < static_cast<int>(info.pointInfos.size()));
  // The offset counts in lengths of the direction vector, so it is a distance only if that vector
  // has unit length.
  return points[k].first + points[k].second * info.pointInfos[k].offset;
}

CVec3f ChildPosition(const vehicle_util::ModelInfo& info, const std::vector<std::pair<CVec3f, CVec3f>>& points,
                     std::vector<UserTransf>& overrides, int child) {
  // A child of 0 or more is a node index; a negative one encodes a reference point as -1 - child,
  // so -1 is point 0 and -3 is point 2.
  if (child >= 0) {
    const CMat4f& m = OverrideAt(overrides, child).transf;
    // Elements 12 to 14 hold the translation of the column-major matrix. The override's mode is
    // not looked at, so the child must already have been placed.
    return CVec3f(m.m[12], m.m[13], m.m[14]);
  }
  return OffsetPoint(info, points, -1 - child);
}

void Shrink(std::vector<UserTransf>& overrides, int node) {
  UserTransf& u = OverrideAt(overrides, node);
  // The node is hidden by making it tiny; a factor above zero keeps an invertible matrix
  // invertible. Composing on the right leaves its position unchanged.
  u = Compose(u, MakeScale(CVec3f(0.0001f)));
}

}  // namespace

CMat4f CalcModelChildTransf(ModelVisitor& visitor, const ModelInstance& instance, int lod,
                            const std::vector<UserTransf>* overrides, std::int64_t time, int child) {
  ModelInstanceVisitor nodeVisitor(child);
  IModelInstanceVisitor* previous = visitor.GetVisitor();
  visitor.SetVisitor(&nodeVisitor);
  try {
    visitor.Visit(time, instance, lod, overrides);
  } catch (...) {
    // nodeVisitor is a local object, so the previous visitor must be restored on this path too, or
    // the caller's ModelVisitor would keep a dangling pointer.
    visitor.SetVisitor(previous);
    throw;
  }
  visitor.SetVisitor(previous);
  return nodeVisitor.result;
}

CMat4f CalcModelChildTransf(int child, const ModelInstance& instance, int lod, const std::vector<UserTransf>* overrides,
                            std::int64_t time, const ModelData* modelData) {
  ModelVisitor visitor(modelData, nullptr);
  return CalcModelChildTransf(visitor, instance, lod, overrides, time, child);
}

void Transform(const vehicle_util::ModelInfo& info, const std::vector<std::pair<CVec3f, CVec3f>>& points,
               float distance, std::vector<UserTransf>& overrides) {
  // First pass: place each group from its children. A group that is itself a child of another must
  // come earlier in groupInfos, because its override is read here.
  for (const vehicle_util::GroupInfo& groupInfo : info.groupInfos) {
    VANDRELLE_ASSERT(!groupInfo.children.empty());
    UserTransf placed;
    if (groupInfo.children.size() == 1) {
      const int e = groupInfo.children[0];
      if (e >= 0) {
        placed = OverrideAt(overrides, e);
      } else {
        const int k = -1 - e;
        placed = MakeReplace(MakeFrame(OffsetPoint(info, points, k), points[k].second));
      }
    } else {
      // Only the first and last child count. With points (0,0,0) and (4,0,0) the group sits at
      // (2,0,0) with its x axis along (1,0,0); the two points must differ for the direction to
      // exist.
      const CVec3f a = ChildPosition(info, points, overrides, groupInfo.children.front());
      const CVec3f b = ChildPosition(info, points, overrides, groupInfo.children.back());
      placed = MakeReplace(MakeFrame((a + b) * 0.5f, (b - a).Normalized()));
    }
    OverrideAt(overrides, groupInfo.node) = placed;
  }
  // Second pass, kept apart so that the groups' own transforms do not leak into the positions that
  // other groups derive from them above.
  for (const vehicle_util::GroupInfo& groupInfo : info.groupInfos) {
    UserTransf& u = OverrideAt(overrides, groupInfo.node);
    u = Compose(u, groupInfo.transf);
  }
  for (const vehicle_util::WheelInfo& wheel : info.wheels) {
    // The angle is in radians: a distance of 1 with radius 0.5 turns the wheel by 2. The override
    // is assigned, not accumulated, so distance must be the running total, and the radius must not
    // be zero.
    OverrideAt(overrides, wheel.node) = MakeMultiply(MakeRotationY(distance / wheel.radius));
  }
}

void TransformByAmount(const std::function<int(int)>& amountOf, int config,
                       const std::vector<std::vector<vehicle_util::AmountRecord>>& lists,
                       std::vector<UserTransf>& overrides) {
  for (const std::vector<vehicle_util::AmountRecord>& records : lists) {
    for (std::size_t j = 0; j < records.size(); ++j) {
      const vehicle_util::AmountRecord& record = records[j];
      VANDRELLE_ASSERT(config >= 0 && config < static_cast<int>(record.configs.size()));
      const vehicle_util::AmountConfig& entry = record.configs[config];
      // These nodes are hidden whatever the amount is, even for a record whose range is 0.
      for (int node : entry.hiddenNodes) Shrink(overrides, node);
      // Both branches below divide by the range.
      if (record.range == 0) continue;
      // j is the position within the current list and starts again at 0 for each list.
      const int amount = amountOf(static_cast<int>(j)) - record.start;
      if (entry.node < 0 && !entry.nodeLists.empty()) {
        // Clamping to the range keeps k inside nodeLists.
        const int a = amount < 0 ? 0 : (amount > record.range ? record.range : amount);
        const float share =
            static_cast<float>(entry.nodeLists.size() - 1) * static_cast<float>(a) / static_cast<float>(record.range);
        // Rounds to the nearest list: with 4 lists and range 10, an amount of 4 gives 1.2 and list
        // 1, an amount of 5 gives 1.5 and list 2. The chosen list names the nodes to hide.
        const int k = static_cast<int>(std::floor(share + 0.5f));
        for (int node : entry.nodeLists[k]) Shrink(overrides, node);
      } else if (entry.node >= 0) {
        float p = static_cast<float>(amount) / static_cast<float>(record.range);
        p = p < 0.0f ? 0.0f : (p > 1.0f ? 1.0f : p);
        CMat4f push = CMat4f::Identity();
        // Shifts along the node's own z axis: amount 10 of range 40 with extent 2 moves it by 0.5.
        push.m[14] = p * entry.extent;
        UserTransf& u = OverrideAt(overrides, entry.node);
        u = Compose(u, push);
      }
    }
  }
}

UserTransf MakeReplace(const CMat4f& m) { return UserTransf(UserTransf::REPLACE, m); }

UserTransf MakeMultiply(const CMat4f& m) { return UserTransf(UserTransf::MULTIPLY, m); }

// m is multiplied on the right, so it acts in the node's local space before the existing
// transform. KEEP turns into MULTIPLY; the other modes are preserved.
UserTransf Compose(const UserTransf& u, const CMat4f& m) {
  if (u.mode == UserTransf::KEEP) return MakeMultiply(m);
  if (u.mode == UserTransf::MULTIPLY) return MakeMultiply(u.transf * m);
  return MakeReplace(u.transf * m);
}

CMat4f MakeFrame(const CVec3f& position, const CVec3f& direction) {
  const CVec3f x = direction;
  // y is horizontal and perpendicular to the direction, so the frame has no roll. The direction
  // must have unit length and must not be vertical, since y would then have zero length.
  const CVec3f y = CVec3f(-direction.y, direction.x, 0.0f).Normalized();
  return MakeMatrix(x, y, Cross(x, y), position);
}

CMat4f MakeRotationY(float angle, const CVec3f& translation) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  return MakeMatrix(CVec3f(c, 0.0f, -s), CVec3f(0.0f, 1.0f, 0.0f), CVec3f(s, 0.0f, c), translation);
}

CMat4f MakeScale(const CVec3f& scale) {
  return MakeMatrix(CVec3f(scale.x, 0.0f, 0.0f), CVec3f(0.0f, scale.y, 0.0f), CVec3f(0.0f, 0.0f, scale.z), CVec3f());
}

CMat4f MakeMatrix(const CVec3f& x, const CVec3f& y, const CVec3f& z, const CVec3f& translation) {
  CMat4f m;
  const CVec3f* columns[4] = {&x, &y, &z, &translation};
  for (int j = 0; j < 4; ++j) {
    // Fills the upper three rows, column by column; m[3], m[7] and m[11] keep what the default
    // constructor gives them.
    for (int i = 0; i < 3; ++i) m.m[j * 4 + i] = (*columns[j])[i];
  }
  m.m[15] = 1.0f;
  return m;
}

}  // namespace transformator_util
