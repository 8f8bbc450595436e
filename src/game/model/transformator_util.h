#pragma once
// Where a node of a model instance is at a given moment, and per-node override
// lists (UserTransf) for the moving parts of vehicles.
//
// Node numbers count the level as 0, then every group and mesh in walk order (a
// group before its children, the groups under a skinned group included): the
// numbering of the override list.

#include "game/model/vehicle_util.h"
#include "lib/core/mat.h"
#include "lib/model/modelinstance.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class ModelVisitor;
struct ModelData;

namespace transformator_util {

// The world transform of node `child` of the walk of level lod at time (the walk's
// clock in milliseconds, ModelVisitor), with the instance placement, the overrides
// and the animation; the identity when the walk has no such node. The walker keeps
// the visitor it had.
CMat4f CalcModelChildTransf(ModelVisitor& visitor, const ModelInstance& instance, int lod,
                            const std::vector<UserTransf>* overrides, std::int64_t time, int child);
// The same over a walker of its own.
CMat4f CalcModelChildTransf(int child, const ModelInstance& instance, int lod, const std::vector<UserTransf>* overrides,
                            std::int64_t time, const ModelData* modelData);

// Places every moved part of info between its children (nodes, or reference points
// given as (position, direction) pairs), then applies its fixed transform, and turns
// every wheel by distance / radius about Y. The override list must cover every
// node that info names (assertion).
void Transform(const vehicle_util::ModelInfo& info, const std::vector<std::pair<CVec3f, CVec3f>>& points,
               float distance, std::vector<UserTransf>& overrides);

// For every record j of every list, with the record's entry for config: hides its
// hidden nodes, then shows the node list that amountOf(j) selects or pushes its node
// along z by the amount's share of the range. amountOf must be set.
void TransformByAmount(const std::function<int(int)>& amountOf, int config,
                       const std::vector<std::vector<vehicle_util::AmountRecord>>& lists,
                       std::vector<UserTransf>& overrides);

// The override builders.
UserTransf MakeReplace(const CMat4f& m);
UserTransf MakeMultiply(const CMat4f& m);
// u followed by m: keep -> multiply by m; multiply by T -> multiply by T * m;
// replace by T -> replace by T * m.
UserTransf Compose(const UserTransf& u, const CMat4f& m);
// X axis = direction (as given), Y = normalise(Z x direction), Z = X x Y, at position.
CMat4f MakeFrame(const CVec3f& position, const CVec3f& direction);
CMat4f MakeRotationY(float angle, const CVec3f& translation = CVec3f());
CMat4f MakeScale(const CVec3f& scale);
CMat4f MakeMatrix(const CVec3f& x, const CVec3f& y, const CVec3f& z, const CVec3f& translation);

}  // namespace transformator_util
