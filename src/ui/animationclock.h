#pragma once
// The editor's animation clock: how the model instances of the scene play their
// animation events from frame to frame while no vehicle preview runs.
//
// An instance plays the event named by its `event`; the event lasts as long as
// its longest level of detail that has it. Times are microseconds.

#include "lib/core/mat.h"

#include <cstdint>
#include <string>
#include <vector>

class Model;
struct ModelData;
struct ModelInstance;
struct Scene;

// The longest duration of the event over the model's levels of detail that list
// it in their event table; 0 when none does.
std::int64_t GetEventDuration(const ModelData& modelData, const Model& model, const std::string& event);

// Every event name of any level of detail of the model, each once, in ascending
// byte order.
std::vector<std::string> GetAnimationNames(const Model& model);

// Advances the instance's time by scaled. Nothing for an instance without a model
// or whose event lasts 0 (none played, or no level has it). Past the end a
// looping instance goes round by the duration, any other stops at the end.
void StepInstanceAnimation(std::int64_t scaled, ModelInstance& instance, const ModelData& modelData);

// One frame of the clock: every instance of the scene advances by dt times the
// speed scale (truncated toward zero), then the open model takes the turn the
// user gives it in the viewport (modelRotation) as its transform, and the people
// on its seats (the scene's seatedPeople) keep their places on it: each becomes
// the model's transform times its seat. Every extra instance must have a model
// (assertion "instance.modelId >= 0").
void StepAnimationClock(Scene& scene, const ModelData& modelData, float speedScale, std::int64_t dt,
                        const CMat4f& modelRotation);
