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

namespace render_util {

// One entry per level of the model: its index when visible, else -1.
void GetVisibleLods(const Model& model, const CMat4f& transf, const engine::View& view, std::vector<int>& out);

// Walks every visible level of the instance's model (GetVisibleLods over the
// instance's matrix) in order with the model visitor, at time (milliseconds, -1
// for none; ModelVisitor::Visit) and without user transforms. lods is scratch.
void VisitModelInstance(std::int64_t time, const ModelData* modelData, const ModelInstance& instance,
                        const engine::View* view, ModelVisitor& visitor, std::vector<int>& lods);

}  // namespace render_util
