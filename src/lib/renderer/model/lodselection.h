#pragma once
// Which levels of detail of a model instance are visible, from the distance
// between the camera and the instance's bounding box, and the walk over them.
//
// A level is visible when visibleFrom * s <= d < visibleTo * s, with d the
// distance from the eye to the closest point of the instance's box (0 inside it)
// and s = CalcLodDistanceScale of the viewport height (technique/lod_scale.h).
// Distances are compared squared. Several levels may be visible at once, or none;
// a level with visibleTo 0, and any level at a NaN distance, never is.

#include "lib/core/mat.h"

#include <cstdint>
#include <vector>

class Model;
class ModelVisitor;
struct ModelData;
struct ModelInstance;
struct UserTransf;

namespace render_util {

// What computes the per-node overrides of an instance's walk (the moving parts of
// a vehicle, say). ModelInstance::transformatorId is an index into the list of
// them that the walk is given.
class ITransformator {
 public:
  virtual ~ITransformator() = default;
  // Fills out (handed in empty) with the overrides of level lod of the instance;
  // context is the caller's value passed through. False: walk without overrides.
  virtual bool GetUserTransfs(const void* context, const ModelInstance& instance, int lod,
                              std::vector<UserTransf>& out) = 0;
};

// One entry per level of the model: its index when visible, else -1.
void GetVisibleLods(const Model& model, const CMat4f& transf, const engine::View& view, std::vector<int>& out);

// Walks every visible level of the instance's model (GetVisibleLods over the
// instance's matrix) in order with the model visitor, at time (milliseconds, -1
// for none; ModelVisitor::Visit) and without user transforms. lods is scratch.
void VisitModelInstance(std::int64_t time, const ModelData* modelData, const ModelInstance& instance,
                        const engine::View* view, ModelVisitor& visitor, std::vector<int>& lods);
// The same walk with the overrides of the instance's transformator, when its
// transformatorId is not -1 (an index into transformators; assertion): asked for
// every visible level, with context. userTransfs is scratch for its answers.
void VisitModelInstance(std::int64_t time, const ModelData* modelData, const engine::View* view, ModelVisitor& visitor,
                        const ModelInstance& instance, const std::vector<ITransformator*>& transformators,
                        const void* context, std::vector<int>& lods, std::vector<UserTransf>& userTransfs);

}  // namespace render_util
