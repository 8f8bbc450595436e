#pragma once
// Building lua::Table values in tests from a list of key-value pairs.

#include "lib/lua/value.h"

#include <initializer_list>
#include <utility>

namespace lua_test {

inline lua::Table MakeTable(std::initializer_list<std::pair<lua::Value, lua::Value>> entries) {
  lua::Table t;
  for (const auto& e : entries) t.Put(e.first, e.second);
  return t;
}

}  // namespace lua_test
