#pragma once
// Registration of the typed metadata kinds with the metadata registry
// (lib/model/io/serialization_util_metadata).

#include "lib/model/io/converter.h"
#include "lib/model/io/serialization_util_metadata.h"

#include <boost/any.hpp>

#include <string>
#include <utility>

// Registers the 24 metadata kinds, each under its key with the reader and writer of
// its record. Called once at start-up, before any model is read; a second call is
// the registry's duplicate-key assertion.
void RegisterMetadata();

// Registers record type T under key: the reader boxes Read<T> of the key's value,
// the writer is Write<T> of the boxed record (boost::bad_any_cast when the box holds
// another type).
template <class T>
void RegisterMetadataType(std::string key) {
  serialization_util::RegisterModelMetadata(
      std::move(key), [](const lua::Value& value) { return boost::any(Read<T>(value)); },
      [](const boost::any& record) { return Write<T>(boost::any_cast<const T&>(record)); });
}
