#pragma once
// What the metadata table's value editors check: the characters a number field
// takes, mesh indices and mesh names against the model's levels of detail, values
// that do not fit their schema entry, the marker that shows the verdict, and the
// per-row reset buttons with the values they restore.

#include "data/metadata_util.h"
#include "lib/core/assert.h"
#include "lib/lua/value.h"
#include "lib/ui/component.h"

#include <boost/variant/get.hpp>

#include <map>
#include <string>
#include <vector>

namespace UI {

class Button;
class ImageView;
class MetadataTable;

using MetaKey = metadata_util::MetaMap::Key;
using LodsAndMeshes = std::vector<std::vector<std::string>>;

// The input filter of number fields: one typed character at a time, a digit, "."
// with allowDecimalPoint, "-" without forbidMinus.
struct NumberFilter {
  bool allowDecimalPoint = false;  // the key is a FLOAT
  bool forbidMinus = false;        // the key is a MESHID
  bool operator()(const std::string& typed) const;
};
// The filter of a key's number field.
NumberFilter MakeNumberFilter(const metadata_util::MetaMap& metaMap, const MetaKey& key);

// The valid or invalid marker beside a field: the invalid icon with m_error as
// tooltip while there is an error, else (with alwaysShow) the valid icon with
// m_info; an empty space of the icon's size when no icon is shown.
class ErrorComp : public CComponent {
 public:
  explicit ErrorComp(bool alwaysShow);
  ~ErrorComp() override;
  void DoStep(std::int64_t time, std::int64_t dt) override;

  ImageView* m_icon;
  CComponent* m_space;
  bool m_alwaysShow;
  std::string m_error;
  std::string m_info;
};

// Checks a number against the node lists of its level of detail; the caller
// empties the marker's texts first.
struct MeshIdValidator {
  bool isInteger;
  bool isMeshId;
  int lodIndex;
  LodsAndMeshes lodsAndMeshes;
  ErrorComp* errorComp;
  void operator()(double value) const;
};

// Checks a mesh name against the node list of its level of detail.
struct MeshValidator {
  int lodIndex;
  LodsAndMeshes lodsAndMeshes;
  ErrorComp* errorComp;
  void operator()(const std::string& name) const;
};

// Empty when value fits the schema entry (or there is none); else what the schema
// expects, for the invalid marker.
std::string DescribeMismatch(const metadata_util::MetaMap::Value* meta, const lua::Value& value);

// The image button that restores the value at the address to its reset value and
// refreshes the row one frame later, then fires `changed`.
Button* CreateResetButton(MetadataTable* table, const MetaKey& key, double* value);
Button* CreateResetButton(MetadataTable* table, const MetaKey& key, std::string* value);
Button* CreateResetButton(MetadataTable* table, const MetaKey& key, bool* value);
Button* CreateResetButton(MetadataTable* table, const MetaKey& key, lua::Table* value);

// The stored reset value of key (it must have one) as T: double, std::string, bool
// or lua::Table.
template <class T>
T GetResetValue(const MetaKey& key, const std::map<MetaKey, lua::Value>& key2resetValue) {
  auto it = key2resetValue.find(key);
  VANDRELLE_ASSERT(it != key2resetValue.end());
  return boost::get<T>(it->second);
}

}  // namespace UI
