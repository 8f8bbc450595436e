/*
 * Selects levels of detail by distance and walks the selected ones. Both VisitModelInstance forms
 * run the same template and differ only in the callable that supplies overrides. The level list is
 * filled before the first Visit and read throughout the walk, so nothing called from it may change
 * that list.
 */
#include "lib/renderer/model/lodselection.h"

#include "lib/core/assert.h"
#include "lib/model/model.h"
#include "lib/model/modeldata.h"
#include "lib/model/modelinstance.h"
#include "lib/model/modelvisitor.h"
#include "lib/renderer/model/technique/lod_scale.h"

namespace render_util {

void GetVisibleLods(const Model& model, const CMat4f& transf, const engine::View& view, std::vector<int>& out) {
  const Box3 box = transf * Box3(model.boundingInfo->bbMin, model.boundingInfo->bbMax);
  float dist2 = 0.0f;
  for (int i = 0; i < 3; ++i) {
    // The minimum first, then the maximum (which wins for an inverted box).
    float closest = view.eye[i] < box.min[i] ? box.min[i] : view.eye[i];
    // Clamping the eye to the box gives the closest point per axis: eye 12 against 2 to 10 gives
    // 10 and adds 4 to dist2, while an eye between the bounds adds 0.
    closest = closest > box.max[i] ? box.max[i] : closest;
    const float d = view.eye[i] - closest;
    dist2 += d * d;
  }
  out.resize(model.lods.size());
  for (std::size_t i = 0; i < model.lods.size(); ++i) {
    const float s = CalcLodDistanceScale(view.width, view.height);
    const float from = model.lods[i].visibleFrom * s;
    const float to = model.lods[i].visibleTo * s;
    // The half-open range lets adjoining levels meet without overlap: at scale 1 and distance 50,
    // a level from 0 to 50 is out and one from 50 to 100 is in.
    out[i] = from * from <= dist2 && dist2 < to * to ? static_cast<int>(i) : -1;
  }
}

namespace {

// Walks every visible level with the overrides overridesOf(lod) gives (or null).
template <class OverridesOf>
void VisitVisibleLods(std::int64_t time, const ModelData* modelData, const ModelInstance& instance,
                      const engine::View* view, ModelVisitor& visitor, std::vector<int>& lods,
                      OverridesOf overridesOf) {
  const Model* model = modelData->models.Get(instance.modelId);
  GetVisibleLods(*model, instance.transf, *view, lods);
  for (int lod : lods) {
    if (lod >= 0) visitor.Visit(time, instance, lod, overridesOf(lod));
  }
}

}  // namespace

void VisitModelInstance(std::int64_t time, const ModelData* modelData, const ModelInstance& instance,
                        const engine::View* view, ModelVisitor& visitor, std::vector<int>& lods) {
  VisitVisibleLods(time, modelData, instance, view, visitor, lods,
                   [](int) -> const std::vector<UserTransf>* { return nullptr; });
}

void VisitModelInstance(std::int64_t time, const ModelData* modelData, const engine::View* view, ModelVisitor& visitor,
                        const ModelInstance& instance, const std::vector<ITransformator*>& transformators,
                        const void* context, std::vector<int>& lods, std::vector<UserTransf>& userTransfs) {
  const int id = instance.transformatorId;
  // An id of -1 passes this check, so the lambda has to test for it before indexing.
  VANDRELLE_ASSERT(id < static_cast<int>(transformators.size()));
  VisitVisibleLods(time, modelData, instance, view, visitor, lods, [&](int lod) -> const std::vector<UserTransf>* {
    if (id < 0) return nullptr;
    // One list serves all levels, so the previous level's overrides must go first, and the
    // returned pointer is good only for the Visit it is passed to.
    userTransfs.clear();
    return transformators[static_cast<std::size_t>(id)]->GetUserTransfs(context, instance, lod, userTransfs)
               ? &userTransfs
               : nullptr;
  });
}

}  // namespace render_util
