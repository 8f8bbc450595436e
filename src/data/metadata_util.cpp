/*
 * Finds the description that belongs to a metadata key by dotted patterns in which "*" stands for
 * one element, and numbers the nodes of a model's levels of detail. The MetaMap constructor reads
 * the schema and passes each readable entry to Add, which stores it under its full text and files
 * a pointer to it in sorted lists by number of parts and first part. Find tries the stored text
 * first and then only the lists that can fit. Printing, matching and index reading share
 * TruncateToInt, so they agree on a number such as 2.7. Stored entries must keep their address,
 * because the lists point to them.
 */
#include "data/metadata_util.h"

#include "lib/core/assert.h"
#include "lib/model/group.h"
#include "lib/model/io/converter_record.h"
#include "lib/model/model.h"
#include "lib/model/modeldata.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <tuple>

namespace metadata_util {
namespace {

// A key's number element as an int, by truncation; numbers beyond the int range
// saturate and NaN gives 0, so that no file value leads to an undefined cast.
int TruncateToInt(double number) {
  // Has to come first: NaN fails both range comparisons and would reach the cast.
  if (std::isnan(number)) return 0;
  // Truncation goes towards zero: 2.7 gives 2 and -2.7 gives -2, while 1e12 ends at the largest
  // int.
  const double t = std::trunc(number);
  if (t <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  if (t >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(t);
}

// A string element unchanged, a number as its truncated decimal, anything else empty.
std::string ElementText(const lua::Value& element) {
  if (const std::string* s = boost::get<std::string>(&element)) return *s;
  // Converted to int first, so 3.0 reads "3" and not "3.000000".
  if (const double* d = boost::get<double>(&element)) return std::to_string(TruncateToInt(*d));
  return std::string();
}

// Whether the pattern part names the element: "*" any, else the same string, or a
// number that truncates to the same int.
bool PartMatches(const std::string& part, const lua::Value& element) {
  if (part == "*") return true;
  if (const std::string* s = boost::get<std::string>(&element)) return *s == part;
  if (const double* d = boost::get<double>(&element)) {
    // strtod would read an empty part as 0 and stop at its end, so without this test the empty
    // part would match the number 0.
    if (part.empty()) return false;
    char* end = nullptr;
    const double number = std::strtod(part.c_str(), &end);
    // Text left after the number, as in "2a", means that the part is no number.
    if (*end != '\0') return false;
    return TruncateToInt(number) == TruncateToInt(*d);
  }
  return false;
}

// The pattern split at runs of "."; no parts for the empty pattern.
std::vector<std::string> PatternParts(const std::string& pattern) {
  std::vector<std::string> parts;
  // Splitting an empty string would yield one empty part instead of none.
  if (!pattern.empty()) {
    boost::algorithm::split(parts, pattern, boost::algorithm::is_any_of("."), boost::algorithm::token_compress_on);
  }
  return parts;
}

// Whether the parts fit the key element by element, as many as it has elements.
bool PatternFits(const std::vector<std::string>& parts, const MetaMap::Key& key) {
  // The lengths must agree, so "*" never spans several elements: "seats.*" fits {"seats", 3} but
  // not {"seats", 3, "group"}.
  if (parts.empty() || parts.size() != key.values.size()) return false;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (!PartMatches(parts[i], key.values[i])) return false;
  }
  return true;
}

// The name under which group is stored in the repository, or "".
std::string GroupName(const ModelData* modelData, const Group* group) {
  // The group is known only by address, so its id has to be searched. A root that belongs to a
  // level of detail and not to the repository yields "".
  for (int id = 0; id < modelData->groups.Size(); ++id) {
    if (!modelData->groups.GetName(id).empty() && modelData->groups.Get(id) == group) {
      return modelData->groups.GetName(id);
    }
  }
  return std::string();
}

// Numbers the nodes in pre-order through the one counter shared by the recursion. A root with mesh
// A, group G holding mesh B, and mesh C gives root 0, A 1, G 2, B 3, C 4, at depths 0, 1, 1, 2, 1.
void VisitNode(const ModelData* modelData, const Group* group, int depth, int& counter,
               const std::function<void(const std::string&, int, int, bool)>& callback) {
  callback(GroupName(modelData, group), counter++, depth, true);
  for (const Child& child : group->children) {
    switch (child.type) {
      case Child::Type::GROUP:
        VisitNode(modelData, modelData->groups.Get(child.id), depth + 1, counter, callback);
        break;
      case Child::Type::MESH:
        callback(modelData->meshes.GetName(child.id), counter++, depth + 1, false);
        break;
      default:
        VANDRELLE_ASSERT(false);
    }
  }
}

}  // namespace

// A key of one element has depth 0, the empty key -1.
int MetaMap::Key::GetDepth() const { return static_cast<int>(values.size()) - 1; }

std::string MetaMap::Key::GetName() const { return values.empty() ? std::string() : ElementText(values.back()); }

MetaMap::Key MetaMap::Key::GetParent() const {
  VANDRELLE_ASSERT((int)values.size() > 1);
  return Key{std::vector<lua::Value>(values.begin(), values.end() - 1)};
}

lua::Value MetaMap::Key::GetValue(int index) const {
  VANDRELLE_ASSERT(!values.empty());
  // An index outside the key, negative ones included, means the last element.
  if (index < 0 || index >= static_cast<int>(values.size())) return values.back();
  return values[index];
}

// {"seats", 2, "group"} gives "seats.2.group", or "seats.*.group" with wildcardIndices.
std::string MetaMap::Key::ToString(bool wildcardIndices) const {
  std::string text;
  for (const lua::Value& element : values) {
    if (!text.empty()) text += ".";
    if (wildcardIndices && boost::get<double>(&element) != nullptr) {
      text += "*";
    } else {
      text += ElementText(element);
    }
  }
  return text;
}

// Returns the number as the key has it, without the subtraction GetIndexFromBack makes; -1 when
// the last element is no number.
int MetaMap::Key::GetLastIndex() const {
  if (values.empty()) return -1;
  const double* number = boost::get<double>(&values.back());
  return number != nullptr ? TruncateToInt(*number) : -1;
}

// n counts only the number elements, starting with 0 at the back, and the result is one less than
// the number. For {"a", 3, "b", 5}, n = 0 gives 4, n = 1 gives 2 and n = 2 gives -1.
int MetaMap::Key::GetIndexFromBack(int n) const {
  int seen = 0;
  for (auto it = values.rbegin(); it != values.rend(); ++it) {
    const double* number = boost::get<double>(&*it);
    if (number == nullptr) continue;
    if (seen++ == n) return TruncateToInt(*number) - 1;
  }
  return -1;
}

MetaMap::MetaMap(const ModelData* modelData, int modelId, const lua::Table& schema) {
  for (const auto& entry : schema.entries) {
    const std::string* key = boost::get<std::string>(&entry.first);
    if (key == nullptr) continue;
    Value value;
    try {
      // An entry that cannot be read is reported and left out, and the remaining ones still load.
      value = Get<Value>(schema, *key);
    } catch (const Exception&) {
      std::cout << "key " << *key << " not found!" << std::endl;
      continue;
    }
    Add(*key, value);
  }
  // Without a model only the schema is read; modelData is not touched in that case.
  if (modelId < 0) return;
  const Model* model = modelData->models.Get(modelId);
  lodsAndMeshes.resize(model->lods.size());
  for (std::size_t i = 0; i < model->lods.size(); ++i) {
    std::vector<std::string>& names = lodsAndMeshes[i];
    ForEachNode(modelData, &model->lods[i], [&names](const std::string& name, int id, int, bool) {
      // Ensures that a name's position in the list is the node's index from ForEachNode.
      VANDRELLE_ASSERT((int)names.size() == id);
      names.push_back(name);
    });
  }
}

void MetaMap::Add(const std::string& key, const Value& value) {
  // A key may be added only once; a second time is an assertion.
  const auto it = m_entries.emplace(key, Entry{value, PatternParts(key)});
  VANDRELLE_ASSERT(it.second);
  const std::vector<std::string>& parts = it.first->second.parts;
  // The number of parts is the index, so a pattern of 3 parts needs a size of 4.
  if (m_patternsByLength.size() <= parts.size()) m_patternsByLength.resize(parts.size() + 1);
  Patterns& patterns = m_patternsByLength[parts.size()];
  const auto insert = [&](std::vector<const Stored*>& entries) {
    // Keeps each list sorted by key, so that the first fit Find meets is also the smallest.
    const auto position = std::lower_bound(entries.begin(), entries.end(), key,
                                           [](const Stored* entry, const std::string& k) { return entry->first < k; });
    entries.insert(position, &*it.first);
  };
  insert(patterns.all);
  if (!parts.empty()) insert(patterns.byFirstPart[parts.front()]);
}

const MetaMap::Value* MetaMap::Find(const Key& key) const {
  // Numbers are written as "*" here, so {"seats", 2} finds "seats.*" at once, even if "seats.2" is
  // stored too.
  const auto it = m_entries.find(key.ToString(true));
  if (it != m_entries.end()) return &it->second.value;
  // A key longer than every pattern has no list, and the index below would be out of range.
  if (key.values.empty() || key.values.size() >= m_patternsByLength.size()) return nullptr;
  const Patterns& patterns = m_patternsByLength[key.values.size()];
  const auto firstFit = [&key](const std::vector<const Stored*>& entries) -> const Stored* {
    for (const Stored* entry : entries) {
      if (PatternFits(entry->second.parts, key)) return entry;
    }
    return nullptr;
  };
  const std::string* first = boost::get<std::string>(&key.values.front());
  // A number can fit parts of different spelling, such as "2" and "02", so the lookup by first
  // part cannot serve it and all patterns of this length are tried.
  if (first == nullptr) {
    const Stored* fit = firstFit(patterns.all);
    return fit != nullptr ? &fit->second.value : nullptr;
  }
  const Stored* best = nullptr;
  // A string fits only a part of the same text or "*", so these two lists cover every candidate.
  for (const char* part : {first->c_str(), "*"}) {
    const auto bucket = patterns.byFirstPart.find(part);
    if (bucket == patterns.byFirstPart.end()) continue;
    const Stored* fit = firstFit(bucket->second);
    // Takes the smaller of the two first fits, which is the pattern a walk through the full sorted
    // list would have met first.
    if (fit != nullptr && (best == nullptr || fit->first < best->first)) best = fit;
  }
  return best != nullptr ? &best->second.value : nullptr;
}

const MetaMap::Value* MetaMap::FindExact(const Key& key) const {
  // Numbers keep their value here: {"seats", 2} finds "seats.2" but not "seats.*".
  const auto it = m_entries.find(key.ToString(false));
  return it != m_entries.end() ? &it->second.value : nullptr;
}

void ForEachNode(const ModelData* modelData, const Group* root,
                 const std::function<void(const std::string& name, int index, int depth, bool isGroup)>& callback) {
  int counter = 0;
  VisitNode(modelData, root, 0, counter, callback);
}

std::string GetType(MetaValueType type) { return boost::get<std::string>(Write(type)); }

lua::Value GetDefaultValue(MetaValueType type) {
  switch (type) {
    case MetaValueType::BOOLEAN:
      return lua::Value(false);
    case MetaValueType::FLOAT:
    case MetaValueType::INTEGER:
    case MetaValueType::MESHID:
      // Numbers are held as double, integers and mesh ids included, whereas MESH is held as a
      // string.
      return lua::Value(0.0);
    case MetaValueType::MESH:
    case MetaValueType::STRING:
    case MetaValueType::TEXTURE:
      return lua::Value(std::string());
    default:
      VANDRELLE_ASSERT(false);
  }
}

}  // namespace metadata_util

template <>
struct Fields<metadata_util::MetaMap::Value> {
  typedef metadata_util::MetaMap::Value R;
  // An entry without name or type does not convert, and the MetaMap constructor then skips it.
  static constexpr auto kList =
      std::make_tuple(Required("name", &R::name), Required("type", &R::type), Optional("values", &R::values),
                      Optional("min", &R::min), Optional("max", &R::max), Optional("step", &R::step));
};

metadata_util::MetaMap::Value Converter<metadata_util::MetaMap::Value>::operator()(const lua::Value& value) const {
  return ReadRecord<metadata_util::MetaMap::Value>(value);
}
