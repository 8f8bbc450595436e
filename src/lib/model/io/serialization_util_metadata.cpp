/*
 * Keeps the registry in a file-local hash map that RegisterModelMetadata fills and
 * GetModelMetadataInfo searches.
 */
#include "lib/model/io/serialization_util_metadata.h"

#include "lib/core/assert.h"

#include <unordered_map>

namespace serialization_util {
namespace {

std::unordered_map<std::string, ModelMetadataInfo> s_modelMetadataInfos;

}  // namespace

void RegisterModelMetadata(std::string key, ModelMetadataReader reader, ModelMetadataWriter writer) {
  auto pr = s_modelMetadataInfos.emplace(std::move(key), ModelMetadataInfo(std::move(reader), std::move(writer)));
  // emplace leaves an existing entry as it was and reports false, which is how a duplicate key
  // shows.
  VANDRELLE_ASSERT(pr.second);
}

const ModelMetadataInfo* GetModelMetadataInfo(const std::string& key) {
  auto it = s_modelMetadataInfos.find(key);
  // Rehashing does not move unordered_map elements, so the pointer survives later registrations.
  return it == s_modelMetadataInfos.end() ? nullptr : &it->second;
}

}  // namespace serialization_util
