/*
 * Looks up record keys, builds the errors of failed lookups, and narrows Lua's doubles to int and
 * float. Required keys go through GetValue, which calls FindValue, so tagged values are unwrapped
 * the same way for required and optional keys.
 */
#include "lib/model/io/converter.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

bool s_templateMode = false;

const lua::Value* FindValue(const lua::Table& table, const std::string& key) {
  const lua::Value* found = table.Find(lua::Value(key));
  if (found == nullptr) return nullptr;
  // The pointer form of get gives null for a value that is not a table, so plain values fall
  // through unchanged.
  const lua::Table* tagged = boost::get<lua::Table>(found);
  if (tagged != nullptr && tagged->Find("__metatag__") != nullptr) {
    return &tagged->Get("val");
  }
  return found;
}

lua::Table MakeMetatagTable(lua::Value value, int tag) {
  lua::Table table;
  table.Put("__metatag__", tag);
  table.Put("val", std::move(value));
  return table;
}

const lua::Value& GetValue(const lua::Table& table, const std::string& key) {
  const lua::Value* found = FindValue(table, key);
  if (found == nullptr) {
    BOOST_THROW_EXCEPTION(ConversionException() << error_infos::ErrorMessage("Required key not found: " + key));
  }
  return *found;
}

ConfigException MakeConfigException(const std::string& message) {
  ConfigException e;
  e << error_infos::ErrorMessage(message);
  return e;
}

int Converter<int>::operator()(const lua::Value& value) const {
  const double number = boost::get<double>(value);
  // Truncation toward zero must land in [INT_MIN, INT_MAX]; NaN fails both tests.
  if (number > -2147483649.0 && number < 2147483648.0) {
    // 2147483647.9 passes the test and truncates to 2147483647; 2147483648 does not.
    return static_cast<int>(number);
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", number);
  BOOST_THROW_EXCEPTION(ConversionException()
                        << error_infos::ErrorMessage(std::string("Number out of range (int expected): ") + text));
}

float Converter<float>::operator()(const lua::Value& value) const {
  const double number = boost::get<double>(value);
  // Casting a finite double beyond the float range is undefined in C++, so 1e39 is turned into
  // infinity here; NaN and infinities go to the plain cast.
  if (std::isfinite(number) && std::fabs(number) > std::numeric_limits<float>::max()) {
    return static_cast<float>(std::copysign(std::numeric_limits<float>::infinity(), number));
  }
  return static_cast<float>(number);
}
