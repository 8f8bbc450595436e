#pragma once
// A loaded model: its levels of detail, metadata, bounding box, collider and the
// longest duration of each of its animation events.

#include "lib/model/collider.h"
#include "lib/model/group.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct MetadataMap;

// The model's axis-aligned bounding box in model space.
struct BoundingInfo {
  CVec3f bbMin;
  CVec3f bbMax;
};

// A level of detail: a group with the camera distances it is shown at.
struct ModelLod : Group {
  float visibleFrom = 0.0f;
  float visibleTo = 100000.0f;
  // Drawn as a static (non-animated) object. (The file key is "static".)
  bool isStatic = false;
};

// Owns its metadata and bounding box. Level i is lods[i]; the levels are sorted by
// visibleTo, largest first, and for each vehicle record of the metadata
// ("roadVehicle", "railVehicle", "airVehicle", "waterVehicle") entry i of its
// `configs` belongs to level i.
class Model {
 public:
  // Takes ownership of metadata (never null) and boundingInfo. Sorts the levels by
  // visibleTo, largest first, ties in their passed-in order, and brings every
  // vehicle record's `configs` to one entry per level in the same order (missing
  // entries default-constructed, surplus ones dropped).
  Model(const std::vector<ModelLod>& lods, MetadataMap* metadata, BoundingInfo* boundingInfo, const Collider& collider);
  ~Model();
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  const ModelLod& GetLod(int i) const;

  // For each event name used by a level, its longest duration over the levels, in
  // microseconds; filled once by model_util::MakeAnimDurationCache.
  std::unordered_map<std::string, std::int64_t> event2duration;
  std::vector<ModelLod> lods;
  MetadataMap* metadata;
  BoundingInfo* boundingInfo;
  Collider collider;
};
