/*
 * Builds a model from its levels of detail and owns the metadata and bounding box handed to it.
 * The constructor sorts level numbers instead of the levels themselves, so that one permutation
 * can rearrange both the levels and the per-level configs of the vehicle records.
 */
#include "lib/model/model.h"

#include "lib/core/assert.h"
#include "lib/model/metadatamap.h"
#include "lib/model/model_metadata.h"
#include "lib/util/vector.h"

#include <algorithm>

namespace {

// Brings the configs of the vehicle record under key, when the metadata holds one of
// type Vehicle, to one entry per level, permuted like the levels.
template <class Vehicle>
void PermuteVehicleConfigs(MetadataMap& metadata, const char* key, const std::vector<int>& order) {
  auto it = metadata.m_key2value.find(key);
  if (it == metadata.m_key2value.end()) return;
  Vehicle* vehicle = boost::any_cast<Vehicle>(&it->second);
  if (vehicle == nullptr) return;
  // Must precede the copy: order[i] may be any level number, so the copy needs an entry for each.
  vehicle->configs.resize(order.size());
  // Reading from a copy keeps a later step from picking up an entry that was already overwritten.
  const auto copy = vehicle->configs;
  for (std::size_t i = 0; i < order.size(); ++i) vehicle->configs[i] = copy[order[i]];
}

}  // namespace

Model::Model(const std::vector<ModelLod>& lods_, MetadataMap* metadata_, BoundingInfo* boundingInfo_,
             const Collider& collider_)
    : lods(lods_.size()), metadata(metadata_), boundingInfo(boundingInfo_), collider(collider_) {
  VANDRELLE_ASSERT(metadata != nullptr);
  std::vector<int> order = MakeSeq(0, static_cast<int>(lods_.size()));
  // With visibleTo 100, 500, 500 the order becomes 1, 2, 0.
  std::stable_sort(order.begin(), order.end(),
                   [&lods_](int a, int b) { return lods_[a].visibleTo > lods_[b].visibleTo; });
  for (std::size_t i = 0; i < order.size(); ++i) lods[i] = lods_[order[i]];

  PermuteVehicleConfigs<model_metadata::RoadVehicle>(*metadata, "roadVehicle", order);
  PermuteVehicleConfigs<model_metadata::RailVehicle>(*metadata, "railVehicle", order);
  PermuteVehicleConfigs<model_metadata::AirVehicle>(*metadata, "airVehicle", order);
  PermuteVehicleConfigs<model_metadata::WaterVehicle>(*metadata, "waterVehicle", order);
}

Model::~Model() {
  delete boundingInfo;
  delete metadata;
}

const ModelLod& Model::GetLod(int i) const {
  VANDRELLE_ASSERT(i >= 0 && i < static_cast<int>(lods.size()));
  return lods[i];
}
