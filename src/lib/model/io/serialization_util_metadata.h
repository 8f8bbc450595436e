#pragma once
// The metadata registry: the process-wide table of typed metadata kinds, each a
// reader from the key's Lua value to its model_metadata:: record (boxed) and a
// writer back. Kinds are registered once at start-up, before any model is read;
// keys that are not registered keep their raw Lua value in a model's metadata.
//
// The table only grows; entries are never replaced or removed, so a pointer from
// GetModelMetadataInfo stays valid until exit. Single-threaded.

#include "lib/lua/value.h"

#include <boost/any.hpp>

#include <functional>
#include <string>
#include <utility>

namespace serialization_util {

// Called with the key's value from the metadata section unchanged (a tagged value
// is not unwrapped); a bad value raises the kind's ConversionException or
// ConfigException.
typedef std::function<boost::any(const lua::Value&)> ModelMetadataReader;
// Called with what the reader produced (possibly edited since); returns the table
// stored under the key.
typedef std::function<lua::Value(const boost::any&)> ModelMetadataWriter;

// A registry entry: the reader first, the writer second.
typedef std::pair<ModelMetadataReader, ModelMetadataWriter> ModelMetadataInfo;

// Stores the pair under key; a key registered twice is an assertion.
void RegisterModelMetadata(std::string key, ModelMetadataReader reader, ModelMetadataWriter writer);

// The entry of key (exact, case-sensitive), or null when key is not registered.
const ModelMetadataInfo* GetModelMetadataInfo(const std::string& key);

}  // namespace serialization_util
