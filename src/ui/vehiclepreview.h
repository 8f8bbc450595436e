#pragma once
// VehiclePreview: the state of the drive preview of the "Vehicle" window. A
// value-initialised record (VehiclePreview{}) is the stopped preview: assigning
// it releases the sound sources, which silences them.

#include <memory>
#include <vector>

namespace audio {
class Source;
}

struct VehiclePreview {
  bool active = false;
  float mass = 0.0f;
  float power = 0.0f;
  float maxTractiveEffort = 0.0f;
  float maxSpeed = 0.0f;
  float distance = 0.0f;
  float speed = 0.0f;
  float acceleration = 0.0f;
  float tractiveEffort = 0.0f;
  std::shared_ptr<audio::Source> idleSound;
  std::shared_ptr<audio::Source> fastSound;
  std::vector<std::shared_ptr<audio::Source>> effectSounds;
};
