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
// A string literal converts to a string value, an int to a number (unlike a bare
// boost::variant, which would turn "x" into the boolean true).

#include <boost/variant/recursive_wrapper.hpp>
#include <boost/variant/variant.hpp>

#include <iosfwd>
#include <map>
#include <string>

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

struct Table {
  std::map<Value, Value> entries;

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
