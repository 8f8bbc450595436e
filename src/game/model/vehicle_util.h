#pragma once
// The vehicle descriptions from which transformator_util computes per-node
// overrides: reference points, moved parts, wheels, and parts that move or hide
// with an amount (a door opening, a load filling up).

#include "lib/core/mat.h"

#include <vector>

namespace vehicle_util {

// A reference point; its position and direction come separately with each call.
struct PointInfo {
  float offset = 0.0f;  // along the point's direction
};

// A moved part placed between its children.
struct GroupInfo {
  int node = -1;  // index into the override list
  // Node indices >= 0, or reference points written as -1 - point index.
  std::vector<int> children;
  CMat4f transf = CMat4f::Identity();  // applied last
};

struct WheelInfo {
  int node = -1;
  float radius = 1.0f;
};

struct ModelInfo {
  std::vector<PointInfo> pointInfos;
  std::vector<GroupInfo> groupInfos;
  std::vector<WheelInfo> wheels;
};

// What one configuration moves for an amount: a node pushed along z by up to
// `extent`, or (node < 0) one of `nodeLists` shown by amount; `hiddenNodes` are
// always hidden.
struct AmountConfig {
  int node = -1;
  float extent = 0.0f;
  std::vector<std::vector<int>> nodeLists;
  std::vector<int> hiddenNodes;
};

// An amount range [start, start + range] with one entry per configuration.
struct AmountRecord {
  int range = 0;
  int start = 0;
  std::vector<AmountConfig> configs;
};

}  // namespace vehicle_util
