#pragma once
// Pieces shared by the model file readers and writers (serialization_util*.cpp);
// not for other callers.

#include "lib/core/exception.h"
#include "lib/lua/value.h"
#include "lib/model/io/converter.h"
#include "lib/model/io/converter_model.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace serialization_util {
namespace detail {

// ConversionException carrying message.
[[noreturn]] void Fail(const std::string& message);

// The repository name of a file that a table names as written: the mod prefix in
// front of it, and the name converted from Windows-1252 when it is not valid UTF-8,
// as the file system converts it to find the file. So a save writes the file the
// name was read from.
std::string ReferenceName(const std::string& modPrefix, const std::string& written);

// The value of a key looked up directly: lua::LuaException "key not found: <key>"
// when absent; the key joins the key path of any error.
template <class T>
T GetTableKey(const lua::Table& table, const std::string& key) {
  return ReadAtKey(key, [&] { return Read<T>(table.Get(lua::Value(key))); });
}

// value as a table, or ConversionException "Wrong data type (table expected)".
const lua::Table& ToTable(const lua::Value& value);
// The table under a key looked up directly (absent: "key not found: <key>").
const lua::Table& GetTableKeyTable(const lua::Table& table, const std::string& key);
// The table under a key looked up directly, or null when the key is absent.
const lua::Table* FindTableKeyTable(const lua::Table& table, const std::string& key);

// Calls read(element) for the elements 1, 2, ... of array up to the first missing
// index, each position on the key path of an error.
template <class F>
void ForEachElement(const lua::Table& array, F&& read) {
  for (int i = 1;; ++i) {
    const lua::Value* element = array.Find(lua::Value(i));
    if (element == nullptr) break;
    ReadAtKey(std::to_string(i), [&] { read(*element); });
  }
}

// ForEachElement over the array under a key looked up directly; the key joins the
// key path of any error.
template <class F>
void ForEachElementAt(const lua::Table& table, const std::string& key, F&& read) {
  const lua::Table& array = GetTableKeyTable(table, key);
  ReadAtKey(key, [&] { ForEachElement(array, read); });
}

// Brings material configurations into shape: at least one row, each row one entry
// per node, entry i clamped into 0 .. sizes[i] - 1 (sizes[i] >= 1).
void FixMatConfigs(std::vector<std::vector<int>>& matConfigs, const std::vector<int>& sizes);

// The optional "animations" of a level, group or mesh table, read after
// s_currentAnimations was pointed at the animation files. A prefixed model's
// animation files are loaded under prefixed names: "FILE_REF" names are looked up
// with modPrefix in front.
std::unordered_map<std::string, Animation> ReadAnimations(const lua::Table& table, const std::string& modPrefix);

}  // namespace detail
}  // namespace serialization_util
