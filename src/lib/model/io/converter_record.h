#pragma once
// Records whose Lua form is a plain list of keys, one per field. Include this in the
// .cpp that lists a record's keys, not in headers.
//
// A record R lists its keys once, in Fields<R>::kList: a tuple of fields in reading
// order, each a key, a member and the rule by which the key is read and written.
//     template <>
//     struct Fields<Cost> {
//       static constexpr auto kList = std::make_tuple(Optional("price", &Cost::price));
//     };
// ReadRecord<R> reads the table's keys in list order over a default-constructed
// record, so the first key that fails is the one reported (with the key appended to
// the key path); other keys are ignored. WriteRecord puts every key that its rule
// writes, in list order.
//
// RecordConverter<R> (converter.h) is the converter made of the two; the .cpp that
// lists Fields<R> instantiates it (template struct RecordConverter<R>;). A file that
// includes this header and uses the converter of a record listed elsewhere needs
// that record's header to declare the instantiation
// (extern template struct RecordConverter<R>;). RecordReader<R> is the reader
// alone, for a record that is only read, where its keys are listed.

#include "lib/model/io/converter.h"

#include <tuple>
#include <utility>

// Fields<R>::kList: the keys of record R in reading order, each with its rule.
template <class R>
struct Fields;

namespace converter_detail {

enum class FieldRule {
  OPTIONAL,   // read with GetOptional, written with Write
  REQUIRED,   // read with Get, written with Write
  TAGGED,     // read with GetOptional, written as a tagged value with tag 0
  READ_ONLY,  // read with GetOptional, never written
};

template <class R, class T>
struct Field {
  const char* key;
  T R::*member;
  FieldRule rule;
  bool (*writtenIf)(const T&) = nullptr;  // when set, the key is written only while it holds
};

template <class R, class T>
void ReadField(R& record, const lua::Table& table, const Field<R, T>& field) {
  if (field.rule == FieldRule::REQUIRED) {
    Get(record.*field.member, table, field.key);
  } else {
    GetOptional(record.*field.member, table, field.key);
  }
}

template <class R, class T>
void WriteField(lua::Table& table, const R& record, const Field<R, T>& field) {
  const T& member = record.*field.member;
  if (field.rule == FieldRule::READ_ONLY) return;
  if (field.writtenIf != nullptr && !field.writtenIf(member)) return;
  lua::Value value = Write(member);
  if (field.rule == FieldRule::TAGGED) value = MakeMetatagTable(std::move(value), 0);
  table.Put(field.key, std::move(value));
}

}  // namespace converter_detail

template <class R, class T>
constexpr converter_detail::Field<R, T> Optional(const char* key, T R::*member) {
  return {key, member, converter_detail::FieldRule::OPTIONAL};
}
template <class R, class T>
constexpr converter_detail::Field<R, T> Required(const char* key, T R::*member) {
  return {key, member, converter_detail::FieldRule::REQUIRED};
}
template <class R, class T>
constexpr converter_detail::Field<R, T> Tagged(const char* key, T R::*member) {
  return {key, member, converter_detail::FieldRule::TAGGED};
}
template <class R, class T>
constexpr converter_detail::Field<R, T> ReadOnly(const char* key, T R::*member) {
  return {key, member, converter_detail::FieldRule::READ_ONLY};
}
// An optional key that is written only while writtenIf(value) holds.
template <class R, class T>
constexpr converter_detail::Field<R, T> WrittenIf(const char* key, T R::*member, bool (*writtenIf)(const T&)) {
  return {key, member, converter_detail::FieldRule::OPTIONAL, writtenIf};
}

template <class R>
R ReadRecord(const lua::Value& value) {
  const lua::Table& table = AsTable(value);
  R record;
  std::apply([&](const auto&... field) { (converter_detail::ReadField(record, table, field), ...); }, Fields<R>::kList);
  return record;
}

template <class R>
lua::Value WriteRecord(const R& record) {
  lua::Table table;
  std::apply([&](const auto&... field) { (converter_detail::WriteField(table, record, field), ...); },
             Fields<R>::kList);
  return lua::Value(std::move(table));
}

template <class R>
R RecordConverter<R>::operator()(const lua::Value& value) const {
  return ReadRecord<R>(value);
}

template <class R>
lua::Value RecordConverter<R>::operator()(const R& record) const {
  return WriteRecord(record);
}

template <class R>
struct RecordReader : TableConverter {
  R operator()(const lua::Value& value) const { return ReadRecord<R>(value); }
};
