#pragma once
// A model's metadata by key. Entries whose key is a registered metadata kind
// (serialization_util::GetModelMetadataInfo) hold the kind's typed model_metadata::
// record; every other entry keeps its Lua value exactly as read, so that it is
// written back unchanged. A key is in at most one of the two maps.

#include "lib/core/assert.h"
#include "lib/lua/value.h"

#include <boost/any.hpp>

#include <string>
#include <unordered_map>

struct MetadataMap {
  std::unordered_map<std::string, boost::any> m_key2value;
  std::unordered_map<std::string, lua::Value> m_key2rawValue;

  // Whether a typed record is held under key.
  bool Has(const std::string& key) const { return m_key2value.count(key) != 0; }

  // The typed record under key; the key must be held (assertion) and hold a T
  // (else boost::bad_any_cast).
  template <class T>
  T& Get(const std::string& key) {
    auto it = m_key2value.find(key);
    VANDRELLE_ASSERT(it != m_key2value.end());
    return boost::any_cast<T&>(it->second);
  }
  template <class T>
  const T& Get(const std::string& key) const {
    auto it = m_key2value.find(key);
    VANDRELLE_ASSERT(it != m_key2value.end());
    return boost::any_cast<const T&>(it->second);
  }
};
