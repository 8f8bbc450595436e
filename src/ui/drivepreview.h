#pragma once
// The drive preview of the "Vehicle" window: a simple train-like vehicle of fixed
// figures accelerates from standstill. The open model's "drive" animation follows
// the distance (one second per metre), a steam engine's idle and fast loops are
// mixed by speed, a chuff sounds at every fixed stretch of distance and the horn
// once on passing 10 m.
//
// Arithmetic is in single precision. Sounds come from the buffer cache (its root
// "res/audio/effects/"); without a current OpenAL context the preview runs silent.

#include <string>
#include <vector>

struct ModelInstance;
struct VehiclePreview;

namespace audio {
class BufferCache;
}

// The figures Play sets.
const float kPreviewMass = 40.0f;
const float kPreviewPower = 100.0f;
const float kPreviewMaxTractiveEffort = 20.0f;
const float kPreviewMaxSpeed = 100.0f / 3.6f;  // 27.7777786 m/s

// Play: the vehicle plays "drive" looping from 0; the preview starts again from
// standstill with the figures above (old sources released) and both loops
// playing, the fast one at gain 0.
void StartVehiclePreview(VehiclePreview& preview, ModelInstance& vehicle, audio::BufferCache& sounds);

// Advances the preview by dt seconds and sets the vehicle's animation time from
// the distance. Returns the effect files played in this step, in order (chuffs
// numbered from the stretch index, the horn), also when silent.
std::vector<std::string> StepVehiclePreview(VehiclePreview& preview, ModelInstance& vehicle, audio::BufferCache& sounds,
                                            float dt);
