#pragma once
// The converter vocabulary: how typed records become Lua values and back.
//
// Converter<T> has a reader, T operator()(const lua::Value&) const, a writer,
// lua::Value operator()(const T&) const, and TypeName, the Lua type its reader
// expects. Converters are stateless and built on the spot; use them through
// Read<T> and Write<T>, and read the keys of a record's table with Get<T>
// (required), GetOptional<T> and GetOr<T>.
//
// Readers fail in three ways:
// - a value of the wrong Lua type: ConversionException
//   "Wrong data type (<TypeName> expected)", named by the innermost Read<T>;
// - a required key that is absent: ConversionException "Required key not found: <key>";
// - an enumeration text that is not listed: ConfigException "<prefix><text>".
// Every accessor appends its key to the key path of an Exception passing through
// it, so the path holds the innermost key first. Targets are assigned only after a
// whole conversion succeeded: a failed read leaves them as they were.
//
// The forms of numbers, strings, math types and containers are below; records
// follow one shape (see TableConverter) with the keys their owners give.

#include "lib/core/exception.h"
#include "lib/core/mat.h"
#include "lib/lua/value.h"

#include <boost/variant/get.hpp>

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

template <class T>
struct Converter;

// While true, every container writer writes an empty container as a container of
// one default-constructed element, so that writing a default record gives a
// complete example of its Lua form. Only the metadata template builder sets it,
// around one write; all saving happens with it false.
extern bool s_templateMode;

template <class T>
T Read(const lua::Value& value);

template <class T>
void Read(T& out, const lua::Value& value) {
  out = Read<T>(value);
}

template <class T>
lua::Value Write(const T& value) {
  return Converter<T>()(value);
}

// The value at the string key, a tagged value ({__metatag__ = n, val = x})
// unwrapped to its payload; null when the key is absent. A tagged value without
// "val" raises lua::LuaException "key not found: val".
const lua::Value* FindValue(const lua::Table& table, const std::string& key);
// FindValue, or ConversionException "Required key not found: <key>" when absent.
const lua::Value& GetValue(const lua::Table& table, const std::string& key);

// {__metatag__ = tag, val = value}: a value carrying a numeric tag, as FindValue
// unwraps it.
lua::Table MakeMetatagTable(lua::Value value, int tag);

template <class T>
T Get(const lua::Table& table, const std::string& key) {
  return ReadAtKey(key, [&] { return Read<T>(GetValue(table, key)); });
}

template <class T>
void Get(T& out, const lua::Table& table, const std::string& key) {
  out = Get<T>(table, key);
}

// Replaces out (as a whole) when the key is present; leaves it alone otherwise.
template <class T>
void GetOptional(T& out, const lua::Table& table, const std::string& key) {
  ReadAtKey(key, [&] {
    if (const lua::Value* value = FindValue(table, key)) {
      out = Read<T>(*value);
    }
  });
}

template <class T>
T GetOr(const lua::Table& table, const std::string& key, const T& fallback) {
  return ReadAtKey(key, [&] {
    const lua::Value* value = FindValue(table, key);
    return value != nullptr ? Read<T>(*value) : fallback;
  });
}

// The lazy form: makeFallback() is called only when the key is absent.
template <class T, class F, class = std::enable_if_t<std::is_invocable_r_v<T, F&>>>
T GetOr(const lua::Table& table, const std::string& key, F&& makeFallback) {
  return ReadAtKey(key, [&]() -> T {
    const lua::Value* value = FindValue(table, key);
    return value != nullptr ? Read<T>(*value) : T(makeFallback());
  });
}

// The exception of an enumeration text that is not listed, to be raised with
// BOOST_THROW_EXCEPTION.
ConfigException MakeConfigException(const std::string& message);

// The table alternative of value; any other alternative raises the variant's
// bad-get error, which Read<T> reports as "Wrong data type (table expected)".
inline const lua::Table& AsTable(const lua::Value& value) { return boost::get<lua::Table>(value); }

// The base of every converter whose Lua form is a table. A record converter reads
// AsTable(value), starts from a default-constructed record, reads required keys
// with Get<T> and optional ones with GetOptional<T> in field order, ignores other
// keys, and returns the record only at the end; its writer puts every field.
struct TableConverter {
  static constexpr const char* TypeName = "table";
};

// The converter of a record whose Lua form is exactly its list of keys, Fields<R>
// (see converter_record.h, which defines the members): the .cpp that lists the keys
// instantiates it.
template <class R>
struct RecordConverter : TableConverter {
  R operator()(const lua::Value& value) const;
  lua::Value operator()(const R& record) const;
};

// ---------------------------------------------------------------------------
// Enumerations: the enumerator names as strings, compared exactly. A converter is
//     inline constexpr EnumNames<E, 2> kENames = {"invalid e: ", {{E::A, "A"}, {E::B, "B"}}};
//     template <> struct Converter<E> : EnumConverter<E, kENames> {};

template <class E>
struct EnumName {
  E value;
  const char* name;
};

template <class E, std::size_t N>
struct EnumNames {
  const char* messagePrefix;
  EnumName<E> names[N];
};

template <class E, const auto& Names>
struct EnumConverter {
  static constexpr const char* TypeName = "string";

  E operator()(const lua::Value& value) const {
    const std::string& text = boost::get<std::string>(value);
    for (const EnumName<E>& n : Names.names) {
      if (text == n.name) return n.value;
    }
    BOOST_THROW_EXCEPTION(MakeConfigException(Names.messagePrefix + text));
  }

  lua::Value operator()(E value) const {
    for (const EnumName<E>& n : Names.names) {
      if (n.value == value) return lua::Value(std::string(n.name));
    }
    VANDRELLE_ASSERT(false);
  }
};

// ---------------------------------------------------------------------------
// Scalars. Every Lua number is a double: an int is read by truncation toward zero,
// a float by rounding to the nearest float. Strings are never read as numbers.

template <>
struct Converter<double> {
  static constexpr const char* TypeName = "number";
  double operator()(const lua::Value& value) const { return boost::get<double>(value); }
  lua::Value operator()(double value) const { return lua::Value(value); }
};

// A number whose truncation does not fit 32 bits, and NaN, raise ConversionException
// "Number out of range (int expected): <number>".
template <>
struct Converter<int> {
  static constexpr const char* TypeName = "number";
  int operator()(const lua::Value& value) const;
  lua::Value operator()(int value) const { return lua::Value(static_cast<double>(value)); }
};

// Finite numbers beyond the float range become infinities of their sign.
template <>
struct Converter<float> {
  static constexpr const char* TypeName = "number";
  float operator()(const lua::Value& value) const;
  lua::Value operator()(float value) const { return lua::Value(static_cast<double>(value)); }
};

template <>
struct Converter<bool> {
  static constexpr const char* TypeName = "boolean";
  bool operator()(const lua::Value& value) const { return boost::get<bool>(value); }
  lua::Value operator()(bool value) const { return lua::Value(value); }
};

template <>
struct Converter<std::string> {
  static constexpr const char* TypeName = "string";
  std::string operator()(const lua::Value& value) const { return boost::get<std::string>(value); }
  lua::Value operator()(const std::string& value) const { return lua::Value(value); }
};

// ---------------------------------------------------------------------------
// Fixed-size forms: an array {e1, ..., eN}; keys 1 to N are required (a missing one
// raises lua::LuaException "key not found"), later keys are ignored. The readers of
// arrays read an array of numbers held as its numbers (lua::Entries::Numbers) from
// them, each as the number value it stands for, without making the table's nodes.

namespace converter_detail {

// Read<Elem> of the value at the key index + 1.
template <class Elem>
Elem ReadElement(const lua::Table& table, std::size_t index) {
  const std::vector<double>* numbers = table.entries.Numbers();
  if (numbers != nullptr && index < numbers->size()) return Read<Elem>(lua::Value((*numbers)[index]));
  return Read<Elem>(table.Get(lua::Value(static_cast<double>(index + 1))));
}

template <class Elem, std::size_t N>
std::array<Elem, N> ReadElements(const lua::Value& value) {
  const lua::Table& table = AsTable(value);
  std::array<Elem, N> result;
  for (std::size_t i = 0; i < N; ++i) result[i] = ReadElement<Elem>(table, i);
  return result;
}

template <class Elem, std::size_t N>
lua::Value WriteElements(const Elem (&elements)[N]) {
  lua::Table table;
  for (std::size_t i = 0; i < N; ++i) table.Put(lua::Value(static_cast<double>(i + 1)), Write<Elem>(elements[i]));
  return lua::Value(std::move(table));
}

// std::pair, std::tuple and std::array: element i read and written as its own type.
template <class TupleLike, std::size_t... I>
TupleLike ReadTupleLike(const lua::Value& value, std::index_sequence<I...>) {
  const lua::Table& table = AsTable(value);
  // A braced list evaluates its elements in order.
  return TupleLike{ReadElement<std::tuple_element_t<I, TupleLike>>(table, I)...};
}

template <class TupleLike, std::size_t... I>
lua::Value WriteTupleLike(const TupleLike& value, std::index_sequence<I...>) {
  lua::Table table;
  (table.Put(lua::Value(static_cast<double>(I + 1)), Write<std::tuple_element_t<I, TupleLike>>(std::get<I>(value))),
   ...);
  return lua::Value(std::move(table));
}

template <class TupleLike>
struct TupleLikeConverter : TableConverter {
  using Indices = std::make_index_sequence<std::tuple_size<TupleLike>::value>;
  TupleLike operator()(const lua::Value& value) const { return ReadTupleLike<TupleLike>(value, Indices()); }
  lua::Value operator()(const TupleLike& value) const { return WriteTupleLike(value, Indices()); }
};

// A math vector as the array of the given members, in order.
template <class V, class Elem, Elem V::*... Members>
struct MemberArrayConverter : TableConverter {
  V operator()(const lua::Value& value) const {
    const auto elements = ReadElements<Elem, sizeof...(Members)>(value);
    V result;
    std::size_t i = 0;
    ((result.*Members = elements[i++]), ...);
    return result;
  }
  lua::Value operator()(const V& v) const { return WriteElements<Elem, sizeof...(Members)>({(v.*Members)...}); }
};

}  // namespace converter_detail

template <class A, class B>
struct Converter<std::pair<A, B>> : converter_detail::TupleLikeConverter<std::pair<A, B>> {};

template <class... Ts>
struct Converter<std::tuple<Ts...>> : converter_detail::TupleLikeConverter<std::tuple<Ts...>> {};

template <class T, std::size_t N>
struct Converter<std::array<T, N>> : converter_detail::TupleLikeConverter<std::array<T, N>> {};

template <>
struct Converter<CVec2i> : converter_detail::MemberArrayConverter<CVec2i, int, &CVec2i::x, &CVec2i::y> {};
template <>
struct Converter<CVec2f> : converter_detail::MemberArrayConverter<CVec2f, float, &CVec2f::x, &CVec2f::y> {};
template <>
struct Converter<CVec3f> : converter_detail::MemberArrayConverter<CVec3f, float, &CVec3f::x, &CVec3f::y, &CVec3f::z> {};
template <>
struct Converter<CVec4f>
    : converter_detail::MemberArrayConverter<CVec4f, float, &CVec4f::x, &CVec4f::y, &CVec4f::z, &CVec4f::w> {};
template <>
struct Converter<CVec5f> : converter_detail::MemberArrayConverter<CVec5f, float, &CVec5f::x, &CVec5f::y, &CVec5f::z,
                                                                  &CVec5f::w, &CVec5f::v> {};

// Key k holds m[k - 1]: keys 1 to 4 are the first column, 13 to 15 the translation.
template <>
struct Converter<CMat4f> : TableConverter {
  CMat4f operator()(const lua::Value& value) const {
    const auto e = converter_detail::ReadElements<float, 16>(value);
    CMat4f result;
    for (std::size_t i = 0; i < 16; ++i) result.m[i] = e[i];
    return result;
  }
  lua::Value operator()(const CMat4f& matrix) const { return converter_detail::WriteElements(matrix.m); }
};

// ---------------------------------------------------------------------------
// Containers. A vector is an array read from key 1 up to the first absent key
// (other keys ignored); a map is every entry of the table, its key read as the
// map's key type (the first of two table keys that give the same map key wins).
// Elements add nothing to the key path. Empty containers follow s_templateMode.

template <class T>
struct Converter<std::vector<T>> : TableConverter {
  std::vector<T> operator()(const lua::Value& value) const {
    const lua::Table& table = AsTable(value);
    std::vector<T> result;
    if (const std::vector<double>* numbers = table.entries.Numbers()) {
      result.reserve(numbers->size());
      for (double number : *numbers) result.push_back(Read<T>(lua::Value(number)));
      return result;
    }
    for (double key = 1;; ++key) {
      const lua::Value* element = table.Find(lua::Value(key));
      if (element == nullptr) break;
      result.push_back(Read<T>(*element));
    }
    return result;
  }

  lua::Value operator()(const std::vector<T>& values) const {
    lua::Table table;
    double key = 1;
    for (const T& element : values) table.Put(lua::Value(key++), Write<T>(element));
    if (values.empty() && s_templateMode) table.Put(lua::Value(1.0), Write<T>(T()));
    return lua::Value(std::move(table));
  }
};

namespace converter_detail {

template <class Map>
struct MapConverter : TableConverter {
  using Key = typename Map::key_type;
  using Mapped = typename Map::mapped_type;

  Map operator()(const lua::Value& value) const {
    Map result;
    for (const auto& entry : AsTable(value).entries) {
      Key key = Read<Key>(entry.first);  // the key first, so a bad key is the error reported
      result.emplace(std::move(key), Read<Mapped>(entry.second));
    }
    return result;
  }

  lua::Value operator()(const Map& values) const {
    lua::Table table;
    for (const auto& entry : values) table.Put(Write<Key>(entry.first), Write<Mapped>(entry.second));
    if (values.empty() && s_templateMode) table.Put(Write<Key>(Key()), Write<Mapped>(Mapped()));
    return lua::Value(std::move(table));
  }
};

}  // namespace converter_detail

template <class K, class T>
struct Converter<std::map<K, T>> : converter_detail::MapConverter<std::map<K, T>> {};

template <class K, class T>
struct Converter<std::unordered_map<K, T>> : converter_detail::MapConverter<std::unordered_map<K, T>> {};

// ---------------------------------------------------------------------------

template <class T>
T Read(const lua::Value& value) {
  try {
    return Converter<T>()(value);
  } catch (const boost::bad_get&) {
    BOOST_THROW_EXCEPTION(ConversionException() << error_infos::ErrorMessage(std::string("Wrong data type (") +
                                                                             Converter<T>::TypeName + " expected)"));
  }
}
