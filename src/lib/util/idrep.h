#pragma once
// IdRep<T>: names to small dense ids and back, with one value per id.
//
// The loaded model data lives here (repositories of pointers), and so does the list
// of vertex attribute names. Ids run from 0 to Size() - 1; a slot is live exactly
// when its name is non-empty. A free slot holds a default T (or a value its owner
// has already disposed of). Walk a repository by id and skip the slots with an empty
// name: that visits the entries in id order.
//
// Add takes a freed id first (oldest freed first) and otherwise grows by one slot;
// placing at a given id grows the repository up to it, and the slots so added stay
// free without ever being handed out by Add. The repository never deletes its
// values: an owner of pointers deletes them before Remove or Clear.
//
// Preconditions are assertions: names are non-empty and unique, the by-name
// lookups GetId, Get and Remove need a live name (ask Has or FindId first when the
// name may be missing), and the by-id Get and GetName do not test the id.

#include "lib/core/assert.h"

#include <algorithm>
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

template <class T>
class IdRep {
 public:
  // Stores value under a new name and returns its id.
  int Add(const std::string& name, const T& value) {
    VANDRELLE_ASSERT(!name.empty());
    VANDRELLE_ASSERT(m_name2id.find(name) == m_name2id.end());
    VANDRELLE_ASSERT(m_values.size() == m_names.size());
    int id;
    if (!m_freeIds.empty()) {
      id = m_freeIds.front();
      m_freeIds.pop_front();
    } else {
      id = static_cast<int>(m_values.size());
      m_values.emplace_back();
      m_names.emplace_back();
    }
    Put(name, id, value);
    return id;
  }

  // Stores value under a new name at the given id, which no name may use (the
  // importer reloads a model under the id it had before).
  void Add(const std::string& name, int id, const T& value) {
    VANDRELLE_ASSERT(!name.empty());
    VANDRELLE_ASSERT(id >= 0);
    VANDRELLE_ASSERT(m_name2id.find(name) == m_name2id.end());
    VANDRELLE_ASSERT(m_values.size() == m_names.size());
    // The message of this assertion is the expression as it stands here.
    // clang-format off
    VANDRELLE_ASSERT(std::find_if(m_name2id.begin(), m_name2id.end(), [id] (const std::pair<const std::string, int> &pr) { return pr.second == id; }) == m_name2id.end());
    // clang-format on
    const size_t slots = static_cast<size_t>(id) + 1;
    if (slots > m_values.size()) {
      m_values.resize(slots);
      m_names.resize(slots);
    }
    Put(name, id, value);
    m_freeIds.erase(std::remove(m_freeIds.begin(), m_freeIds.end(), id), m_freeIds.end());
  }

  // Frees the slot of a live name: the name is dropped, the value reset to a
  // default T, and the id waits to be handed out again. Returns the value it held.
  // name may be the repository's own (GetName(id)): the map entry goes first,
  // while the name it refers to is still there.
  T Remove(const std::string& name) {
    const int id = GetId(name);
    m_name2id.erase(name);
    m_names[id].clear();
    T value = std::move(m_values[id]);
    m_values[id] = T();
    m_freeIds.push_back(id);
    return value;
  }

  int GetId(const std::string& name) const {
    const auto it = m_name2id.find(name);
    VANDRELLE_ASSERT(it != m_name2id.end());
    return it->second;
  }

  bool Has(const std::string& name) const { return m_name2id.find(name) != m_name2id.end(); }

  // The id of a live name, or -1.
  int FindId(const std::string& name) const {
    const auto it = m_name2id.find(name);
    return it != m_name2id.end() ? it->second : -1;
  }

  T& Get(int id) { return m_values[id]; }
  const T& Get(int id) const { return m_values[id]; }
  T& Get(const std::string& name) { return m_values[GetId(name)]; }
  const T& Get(const std::string& name) const { return m_values[GetId(name)]; }

  // Empty for a free slot.
  const std::string& GetName(int id) const { return m_names[id]; }

  // The number of slots, live and free.
  int Size() const { return static_cast<int>(m_values.size()); }

  void Clear() {
    m_name2id.clear();
    m_values.clear();
    m_names.clear();
    m_freeIds.clear();
  }

 private:
  void Put(const std::string& name, int id, const T& value) {
    m_name2id[name] = id;
    m_values[id] = value;
    m_names[id] = name;
  }

  std::unordered_map<std::string, int> m_name2id;
  std::vector<T> m_values;
  std::vector<std::string> m_names;
  std::deque<int> m_freeIds;
};
