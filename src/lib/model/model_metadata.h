#pragma once
// The typed metadata records, as far as the model code itself relies on them: the
// four vehicle records, whose `configs` hold one configuration per level of detail
// (entry i belongs to level i of the model's order; Model keeps them in step with
// its levels), and the colour configurations that model_util applies to instances.
// The records are read and written by the metadata registry's converters.

#include "lib/core/mat.h"

#include <string>
#include <vector>

namespace model_metadata {

struct FakeBogie {
  int group = 0;
  float position = 0.0f;
  float offset = 0.0f;
};

struct MovablePart {
  std::vector<int> ids;
  float maxAngle = 0.0f;
};

struct PendulumPart {
  int rodId = -1;
  int bobId = -1;
  float rodLength = 0.0f;
  float bobMass = 0.0f;
  float maxAngle = 0.0f;
};

// Metadata key "roadVehicle".
struct RoadVehicle {
  struct Config {
    std::vector<std::string> axles;
    std::vector<std::string> wheels;
    std::vector<FakeBogie> fakeBogies;
  };
  std::vector<Config> configs;
};

// Metadata key "railVehicle".
struct RailVehicle {
  struct Config {
    std::vector<std::string> axles;
    std::vector<FakeBogie> fakeBogies;
    std::vector<int> forwardLights;
    std::vector<int> backwardLights;
    std::vector<int> forwardEndLights;
    std::vector<int> backwardEndLights;
  };
  std::vector<Config> configs;
};

// Metadata key "airVehicle".
struct AirVehicle {
  struct Config {
    std::vector<std::string> axles;
    std::vector<std::string> wheels;
    std::vector<FakeBogie> fakeBogies;
    std::vector<int> steeringParts;
    MovablePart elevator;
    MovablePart aileronLeft;
    MovablePart aileronRight;
    MovablePart flaps;
    MovablePart props;
    MovablePart rudder;
  };
  std::vector<Config> configs;
};

// Metadata key "waterVehicle".
struct WaterVehicle {
  struct Config {
    MovablePart paddles;
    MovablePart rudder;
    MovablePart flags;
    std::vector<PendulumPart> pendulumParts;
  };
  std::vector<Config> configs;
};

// Metadata key "colorConfig": per configuration its colours, colour 1 first.
struct ColorConfig {
  std::vector<std::vector<CVec3f>> configs;
};

}  // namespace model_metadata
