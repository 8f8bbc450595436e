#pragma once
// The schema that drives the metadata and materials editors: which kind of value
// a key path holds, its label, its choices and its range.
//
// A schema is a Lua table mapping key patterns to entries (the "metadata" table of
// "res/config/meta_metadata.lua", the "params" table of
// "res/config/meta_material.lua"). A pattern is a key path written as text, its
// elements joined by "." with "*" for any element: "transportVehicle.seats.*.group"
// covers the group of every seat. Find looks a concrete key path up first as text
// with its list indices written "*", then tries the patterns; a pattern applies only
// to key paths of exactly its length. Patterns of a schema should not overlap: when
// several fit a key path that has no direct entry, the first in text order wins.
//
// Entries that cannot be read (not a table, no name or type, an unknown type, a
// value of the wrong kind) are reported on standard output as "key <k> not found!"
// and left out; the rest of the schema is used.
//
// Built over a model, the map also lists the nodes of each level of detail in walk
// order (lodsAndMeshes), so that values naming a node by its index can be checked.
// The model must have passed validation (its node tree has no cycle).

#include "lib/lua/value.h"
#include "lib/model/io/converter.h"

#include <cfloat>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct Group;
struct ModelData;

namespace metadata_util {

// The kind of a schema entry; the Lua text is the enumerator's name.
enum class MetaValueType : int {
  ARRAY = 0,  // a Lua list
  BOOLEAN = 1,
  COLOR = 2,  // {r, g, b}
  FLOAT = 3,
  INTEGER = 4,
  MAP = 5,     // a table with named keys that the user may add and rename
  MESH = 6,    // the file name of a mesh of the level of detail
  MESHID = 7,  // the walk index of a node of the level of detail (lodsAndMeshes)
  STRING = 8,
  TABLE = 9,  // a table with fixed keys
  TEXTURE = 10,
  TRANSF = 11,  // 16 numbers, column-major
  VECTOR2 = 12,
  VECTOR3 = 13,
};

class MetaMap {
 public:
  // One schema entry. A number gets a slider only when both bounds are given.
  struct Value {
    std::string name;  // the label shown for the key
    MetaValueType type = MetaValueType::TABLE;
    std::vector<std::string> values;  // the allowed choices of a STRING, when fixed
    double min = -DBL_MAX;
    double max = DBL_MAX;
    double step = -1.0;  // negative: none given
  };

  // A concrete key path: the table keys from the root down, strings for named keys
  // and numbers for list indices (Lua indices, from 1). Ordered element by element.
  struct Key {
    std::vector<lua::Value> values;

    // The number of elements minus one.
    int GetDepth() const;
    // The last element as text (a number as its truncated decimal); empty for an empty key.
    std::string GetName() const;
    // All elements but the last; the key must have at least two (assertion).
    Key GetParent() const;
    // The element at index, or the last one for an index out of range; the key must
    // not be empty (assertion).
    lua::Value GetValue(int index) const;
    // The elements joined by "."; numbers as their truncated decimal, or "*" with
    // wildcardIndices. Other elements give no text.
    std::string ToString(bool wildcardIndices) const;
    // The last element truncated when it is a number (the Lua index); else -1.
    int GetLastIndex() const;
    // Counting only the numbers from the last one backwards, the n-th of them (n from
    // 0) as a zero-based index; -1 when there are not that many. With n = 1 this is
    // the level of detail of a key inside a vehicle's per-level configs.
    int GetIndexFromBack(int n) const;

    bool operator<(const Key& rhs) const { return values < rhs.values; }
    bool operator==(const Key& rhs) const { return values == rhs.values; }
  };

  // Reads every string-keyed entry of schema; with modelId >= 0 also lists the
  // nodes of that model's levels.
  MetaMap(const ModelData* modelData, int modelId, const lua::Table& schema);

  // Stores one entry under a new pattern (assertion).
  void Add(const std::string& key, const Value& value);

  // The entry that applies to key: its direct entry, else the first pattern that
  // fits it; null when none does.
  const Value* Find(const Key& key) const;
  // The entry stored under key written with its indices ("seats.2.group"), or null.
  const Value* FindExact(const Key& key) const;

  // Whether the entry that applies to key has type T; without an entry, !strict.
  template <MetaValueType T>
  bool IsType(const Key& key, bool strict = false) const {
    const Value* value = Find(key);
    return value != nullptr ? value->type == T : !strict;
  }

  // Per level of detail of the model, the names of its nodes by walk index: the
  // level itself (empty name) is 0, then groups and meshes depth first. Empty
  // without a model.
  std::vector<std::vector<std::string>> lodsAndMeshes;

 private:
  // An entry with its pattern split once at runs of ".", as every Find that misses
  // the direct entry compares it.
  struct Entry {
    Value value;
    std::vector<std::string> parts;  // none for the empty pattern
  };
  using Stored = std::pair<const std::string, Entry>;
  // The patterns of one number of parts, in text order: a pattern fits only key
  // paths of its length. A key path that starts with a string can only fit those
  // whose first part is that string or "*", so a Find compares only these two
  // lists (each in text order) and takes the first fit in text order of the two.
  struct Patterns {
    std::vector<const Stored*> all;
    std::map<std::string, std::vector<const Stored*>, std::less<>> byFirstPart;
  };
  std::map<std::string, Entry> m_entries;
  std::vector<Patterns> m_patternsByLength;
};

// Walks the node tree below root depth first, root first: callback(name, index,
// depth, isGroup) for every node, index counting groups and meshes together from 0
// at root. A group's name is its name in the group repository (empty when it is
// not stored there, as for a level); a mesh's its name in the mesh repository.
void ForEachNode(const ModelData* modelData, const Group* root,
                 const std::function<void(const std::string& name, int index, int depth, bool isGroup)>& callback);

// The enumerator's name of type ("BOOLEAN"); any other value is an assertion.
std::string GetType(MetaValueType type);
// The value a new entry of type starts with: false for BOOLEAN, 0 for FLOAT,
// INTEGER and MESHID, "" for MESH, STRING and TEXTURE. The list, table, colour,
// transform and vector kinds have none: asking for one is an assertion.
lua::Value GetDefaultValue(MetaValueType type);

}  // namespace metadata_util

inline constexpr EnumNames<metadata_util::MetaValueType, 14> kMetaValueTypeNames = {
    "invalid schema type: ",
    {{metadata_util::MetaValueType::ARRAY, "ARRAY"},
     {metadata_util::MetaValueType::BOOLEAN, "BOOLEAN"},
     {metadata_util::MetaValueType::COLOR, "COLOR"},
     {metadata_util::MetaValueType::FLOAT, "FLOAT"},
     {metadata_util::MetaValueType::INTEGER, "INTEGER"},
     {metadata_util::MetaValueType::MAP, "MAP"},
     {metadata_util::MetaValueType::MESH, "MESH"},
     {metadata_util::MetaValueType::MESHID, "MESHID"},
     {metadata_util::MetaValueType::STRING, "STRING"},
     {metadata_util::MetaValueType::TABLE, "TABLE"},
     {metadata_util::MetaValueType::TEXTURE, "TEXTURE"},
     {metadata_util::MetaValueType::TRANSF, "TRANSF"},
     {metadata_util::MetaValueType::VECTOR2, "VECTOR2"},
     {metadata_util::MetaValueType::VECTOR3, "VECTOR3"}}};

template <>
struct Converter<metadata_util::MetaValueType> : EnumConverter<metadata_util::MetaValueType, kMetaValueTypeNames> {};

// A schema entry table: "name" and "type" required, "values", "min", "max" and
// "step" optional. Reader only.
template <>
struct Converter<metadata_util::MetaMap::Value> : TableConverter {
  metadata_util::MetaMap::Value operator()(const lua::Value& value) const;
};
