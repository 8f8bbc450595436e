#pragma once
// Lua values that live without an interpreter.
//
// lua::Value is a copy of a Lua value that owns its data: nil, a boolean, a number
// (always a double; Lua 5.2 has no integers), a byte string or a lua::Table. It is a
// Boost variant with the alternatives in this order (which() gives the index):
//     0 lua::Nil, 1 bool, 2 double, 3 std::string, 4 lua::Table
// Values order first by that index, then within an alternative: false before true,
// numbers numerically, strings byte-wise, tables lexicographically over their
// (key, value) pairs. A table's entries therefore walk as boolean keys, numeric keys
// in increasing order (arrays are keyed 1.0, 2.0, ...), string keys in byte order,
// then table keys.
//
// lua::Table is the ordered map of its `entries`. Each key is put once: Put asserts
// that the key is new. Get fails for a missing key with lua::LuaException
// ("key not found: " + the key for a string key, "key not found" for any other),
// reported on standard output first; Find never fails. The typed getters
// (GetTable, GetString, GetNumber) raise boost::bad_get for a value of another
// alternative.
//
// An array of numbers read from Lua (the keys 1 to n, every value a number) is held
// as its n numbers alone (lua::Entries::Numbers), a fraction of what the map's
// nodes take. Every use of the map behaves as if the nodes were there; the uses
// that need them (walking, finding a present key, inserting, erasing, comparing
// with a table held as nodes) make them first, and within a lua::OperationBudget
// they take what they hold from its budget, failing with "not enough memory" as
// reading the table as nodes would have.
//
// A string literal converts to a string value, an int to a number (unlike a bare
// boost::variant, which would turn "x" into the boolean true).

#include <boost/variant/recursive_wrapper.hpp>
#include <boost/variant/variant.hpp>

#include <cstddef>
#include <iosfwd>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace lua {

struct Nil {};
inline bool operator==(Nil, Nil) { return true; }
inline bool operator<(Nil, Nil) { return false; }

struct Table;

using ValueVariant = boost::variant<Nil, bool, double, std::string, boost::recursive_wrapper<Table>>;

class Value : public ValueVariant {
 public:
  Value() = default;
  Value(Nil) {}
  Value(bool b) : ValueVariant(b) {}
  Value(double d) : ValueVariant(d) {}
  Value(int i) : ValueVariant(static_cast<double>(i)) {}
  Value(const char* s) : ValueVariant(std::string(s)) {}
  Value(const std::string& s) : ValueVariant(s) {}
  Value(std::string&& s) : ValueVariant(std::move(s)) {}
  Value(const Table& t);
  Value(Table&& t);
  // Any other pointer would silently become a boolean.
  Value(const void*) = delete;

  bool operator==(const Value& rhs) const { return Base() == rhs.Base(); }
  bool operator!=(const Value& rhs) const { return !(*this == rhs); }
  bool operator<(const Value& rhs) const { return Base() < rhs.Base(); }

 private:
  const ValueVariant& Base() const { return *this; }
};

// The entries of a table: the ordered map from keys to values with the part of
// std::map's interface that tables are used through, held either as the map's
// nodes or as the numbers of an array (keys 1 to n). end() and the lookups of keys
// that are absent never make the nodes; size, empty, copies and comparisons of two
// arrays of numbers do not either.
class Entries {
 public:
  using Map = std::map<Value, Value>;
  using key_type = Map::key_type;
  using mapped_type = Map::mapped_type;
  using value_type = Map::value_type;
  using size_type = Map::size_type;
  using iterator = Map::iterator;
  using const_iterator = Map::const_iterator;

  // What one node of the map takes on the heap: its links, its colour and its
  // pair, with the allocator's bookkeeping of the block.
  static constexpr std::size_t kNodeBytes = sizeof(value_type) + 6 * sizeof(void*);

  Entries() = default;
  // The entries 1 -> numbers[0], ..., n -> numbers[n - 1], held as the numbers.
  explicit Entries(std::vector<double> numbers);

  // The numbers of the keys 1 to n while the entries are held so, else null; valid
  // until the nodes are made.
  const std::vector<double>* Numbers() const { return m_numbers.empty() ? nullptr : &m_numbers; }

  size_type size() const { return m_numbers.empty() ? m_map.size() : m_numbers.size(); }
  bool empty() const { return m_numbers.empty() && m_map.empty(); }

  iterator begin() { return Nodes().begin(); }
  const_iterator begin() const { return Nodes().begin(); }
  iterator end() { return m_map.end(); }
  const_iterator end() const { return m_map.end(); }

  iterator find(const key_type& key) { return Holds(key) ? Nodes().find(key) : m_map.end(); }
  const_iterator find(const key_type& key) const { return Holds(key) ? Nodes().find(key) : m_map.end(); }
  mapped_type& at(const key_type& key) { return Nodes().at(key); }
  const mapped_type& at(const key_type& key) const { return Nodes().at(key); }

  template <class... Args>
  std::pair<iterator, bool> emplace(Args&&... args) {
    return Nodes().emplace(std::forward<Args>(args)...);
  }
  template <class... Args>
  iterator emplace_hint(const_iterator hint, Args&&... args) {
    return Nodes().emplace_hint(hint, std::forward<Args>(args)...);
  }
  iterator erase(iterator position) { return m_map.erase(position); }
  iterator erase(const_iterator position) { return m_map.erase(position); }
  size_type erase(const key_type& key) { return Holds(key) ? Nodes().erase(key) : 0; }
  void clear();

  friend bool operator==(const Entries& a, const Entries& b);
  friend bool operator<(const Entries& a, const Entries& b);

 private:
  // Whether the key may be present: while the entries are numbers, only the keys 1
  // to n are.
  bool Holds(const key_type& key) const;
  // The map, its nodes made from the numbers first when they hold the entries.
  Map& Nodes() const;

  // While m_numbers holds the entries, m_map is empty.
  mutable Map m_map;
  mutable std::vector<double> m_numbers;
};

inline bool operator!=(const Entries& a, const Entries& b) { return !(a == b); }

struct Table {
  Entries entries;

  // The value stored under key; a missing key fails through lua::Fail.
  const Value& Get(const Value& key) const;
  // Get, then the alternative; another alternative raises boost::bad_get.
  Table& GetTable(const Value& key);
  const Table& GetTable(const Value& key) const;
  std::string& GetString(const Value& key);
  const std::string& GetString(const Value& key) const;
  double& GetNumber(const Value& key);
  double GetNumber(const Value& key) const;
  // The value stored under key, or null.
  const Value* Find(const Value& key) const;

  // Inserts (key, value) and returns the stored value (or its alternative). The key
  // must not be present yet. References stay valid while the entry exists.
  Value& Put(const Value& key, const Value& value);
  Value& Put(const Value& key, Value&& value);
  bool& Put(const Value& key, bool value);
  double& Put(const Value& key, double value);
  double& Put(const Value& key, int value);
  std::string& Put(const Value& key, const char* value);
  std::string& Put(const Value& key, const std::string& value);
  std::string& Put(const Value& key, std::string&& value);
  Table& Put(const Value& key, const Table& value);
  Table& Put(const Value& key, Table&& value);
};

inline bool operator==(const Table& a, const Table& b) { return a.entries == b.entries; }
inline bool operator!=(const Table& a, const Table& b) { return !(a == b); }
inline bool operator<(const Table& a, const Table& b) { return a.entries < b.entries; }

inline Value::Value(const Table& t) : ValueVariant(t) {}
inline Value::Value(Table&& t) : ValueVariant(std::move(t)) {}

// nil prints "(nil)", booleans and numbers through the stream's own output (so
// under the stream's flags), strings unquoted; a table prints "{ }" when empty,
// otherwise "{\n", a line "  key = value" per entry in key order, then "}".
std::ostream& operator<<(std::ostream& os, const Value& value);
std::ostream& operator<<(std::ostream& os, const Table& table);

}  // namespace lua
