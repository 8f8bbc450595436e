/*
 * Moves the scene's instances along their animation events, once per frame. StepAnimationClock
 * scales the frame time once and gives the same step to the open model and the extra instances,
 * then places the open model and, from its new transform, the seated people.
 */
#include "ui/animationclock.h"

#include "renderer/scene.h"
#include "lib/model/model.h"
#include "lib/model/model_util.h"
#include "lib/model/modeldata.h"
#include "lib/model/modelinstance.h"
#include "lib/core/assert.h"

#include <algorithm>
#include <set>

std::int64_t GetEventDuration(const ModelData& modelData, const Model& model, const std::string& event) {
  (void)modelData;
  std::int64_t duration = 0;
  for (const ModelLod& lod : model.lods) {
    // Levels without the event are skipped before their duration is asked for.
    if (lod.events.count(event) != 0) duration = std::max(duration, model_util::GetAnimDuration(&lod, event));
  }
  return duration;
}

std::vector<std::string> GetAnimationNames(const Model& model) {
  std::set<std::string> names;
  for (const ModelLod& lod : model.lods) {
    for (const auto& event : lod.events) names.insert(event.first);
  }
  // The set has already dropped duplicates and sorted the names.
  return std::vector<std::string>(names.begin(), names.end());
}

void StepInstanceAnimation(std::int64_t scaled, ModelInstance& instance, const ModelData& modelData) {
  if (instance.modelId < 0) return;
  const std::int64_t duration = GetEventDuration(modelData, *modelData.models.Get(instance.modelId), instance.event);
  if (duration == 0) return;
  instance.time += scaled;
  // With a duration of 1000, a time of 900 and a step of 300, a looping instance goes on at 200
  // and any other stays at 1000. A time equal to the duration is left as it is.
  if (instance.time > duration) instance.time = instance.loop ? instance.time - duration : duration;
}

void StepAnimationClock(Scene& scene, const ModelData& modelData, float speedScale, std::int64_t dt,
                        const CMat4f& modelRotation) {
  const auto scaled = static_cast<std::int64_t>(static_cast<double>(speedScale) * static_cast<double>(dt));
  StepInstanceAnimation(scaled, scene.mainInstance, modelData);
  for (ModelInstance& instance : scene.extraInstances) {
    if (instance.modelId >= 0) StepInstanceAnimation(scaled, instance, modelData);
  }
  if (scene.mainInstance.modelId >= 0) {
    scene.mainInstance.transf = modelRotation;
    // Indices in seatedPeople must follow any change to the order of extraInstances.
    for (const SeatedPerson& person : scene.seatedPeople) {
      VANDRELLE_ASSERT(person.instance < scene.extraInstances.size());
      scene.extraInstances[person.instance].transf = modelRotation * person.seat;
    }
  }
  for (const ModelInstance& instance : scene.extraInstances) VANDRELLE_ASSERT(instance.modelId >= 0);
}
