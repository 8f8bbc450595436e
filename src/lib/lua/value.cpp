/*
 * Keeps table entries in one of two forms, a vector of numbers or a map, and switches from the
 * first to the second on demand. Table's lookups and Put overloads go through Entries, where Nodes
 * makes the switch, even on const objects. Outside that switch at most one form holds data.
 * Printing a table walks the map, so it triggers the switch too.
 */
#include "lib/lua/value.h"

#include "lib/core/assert.h"
#include "lib/lua/error_handling.h"
#include "lib/lua/state.h"

#include <boost/variant/get.hpp>
#include <boost/variant/static_visitor.hpp>

#include <cmath>
#include <ostream>
#include <utility>

namespace lua {
namespace {

// emplace leaves an existing entry untouched, so a duplicate key trips the assert instead of
// overwriting. The reference points into a map node and survives later insertions.
Value& Insert(Entries& entries, const Value& key, Value&& value) {
  auto pr = entries.emplace(key, std::move(value));
  VANDRELLE_ASSERT(pr.second);
  return pr.first->second;
}

template <class T>
T& Insert(Entries& entries, const Value& key, Value&& value) {
  return boost::get<T>(Insert(entries, key, std::move(value)));
}

class Printer : public boost::static_visitor<> {
 public:
  explicit Printer(std::ostream& os) : m_os(os) {}
  void operator()(Nil) const { m_os << "(nil)"; }
  void operator()(bool b) const { m_os << b; }
  void operator()(double d) const { m_os << d; }
  void operator()(const std::string& s) const { m_os << s; }
  void operator()(const Table& t) const { m_os << t; }

 private:
  std::ostream& m_os;
};

}  // namespace

Entries::Entries(std::vector<double> numbers) : m_numbers(std::move(numbers)) {}

void Entries::clear() {
  m_map.clear();
  // Assigning a fresh vector releases the buffer; clearing it would keep the capacity.
  m_numbers = std::vector<double>();
}

// With three numbers held, 2.0 passes, while 2.5, 4.0 and the string "2" are rejected without
// building a node.
bool Entries::Holds(const key_type& key) const {
  if (m_numbers.empty()) return true;
  const double* number = boost::get<double>(&key);
  if (number == nullptr) return false;
  // NaN finds whatever the map's order makes of it.
  return std::isnan(*number) ||
         (*number >= 1 && *number <= static_cast<double>(m_numbers.size()) && *number == std::floor(*number));
}

Entries::Map& Entries::Nodes() const {
  if (m_numbers.empty()) return m_map;
  // The budget is asked before any node is allocated, so a refusal leaves the numbers in place.
  if (!OperationBudget::Take(m_numbers.size() * kNodeBytes)) Fail("not enough memory");
  try {
    double key = 1;
    // The keys rise from 1, so the hint at the end makes each insertion constant time on average.
    for (double number : m_numbers) m_map.emplace_hint(m_map.end(), key++, number);
  } catch (...) {
    // A half-built map is dropped so that the numbers, still intact, remain the only holder of the
    // entries.
    m_map.clear();
    throw;
  }
  m_numbers = std::vector<double>();
  return m_map;
}

bool operator==(const Entries& a, const Entries& b) {
  // Comparing sizes needs no nodes; an array against a map of equal size must build them and can
  // fail on the budget.
  if (a.size() != b.size()) return false;
  if (a.Numbers() != nullptr && b.Numbers() != nullptr) return a.m_numbers == b.m_numbers;
  return a.Nodes() == b.Nodes();
}

// Two arrays of numbers pair their keys one to one: they order by their numbers.
bool operator<(const Entries& a, const Entries& b) {
  if (a.Numbers() != nullptr && b.Numbers() != nullptr) return a.m_numbers < b.m_numbers;
  return a.Nodes() < b.Nodes();
}

const Value& Table::Get(const Value& key) const {
  const Value* value = Find(key);
  if (value == nullptr) {
    const std::string* name = boost::get<std::string>(&key);
    // Fail must not return, because value is dereferenced below.
    Fail(name != nullptr ? "key not found: " + *name : std::string("key not found"));
  }
  return *value;
}

// The non-const getters hand out the value of this (non-const) table.
Table& Table::GetTable(const Value& key) { return boost::get<Table>(const_cast<Value&>(Get(key))); }
const Table& Table::GetTable(const Value& key) const { return boost::get<Table>(Get(key)); }
std::string& Table::GetString(const Value& key) { return boost::get<std::string>(const_cast<Value&>(Get(key))); }
const std::string& Table::GetString(const Value& key) const { return boost::get<std::string>(Get(key)); }
double& Table::GetNumber(const Value& key) { return boost::get<double>(const_cast<Value&>(Get(key))); }
double Table::GetNumber(const Value& key) const { return boost::get<double>(Get(key)); }

const Value* Table::Find(const Value& key) const {
  // Making the nodes does not change the map's end iterator, so it compares correctly whether or
  // not find made them.
  auto it = entries.find(key);
  return it == entries.end() ? nullptr : &it->second;
}

Value& Table::Put(const Value& key, const Value& value) { return Insert(entries, key, Value(value)); }
Value& Table::Put(const Value& key, Value&& value) { return Insert(entries, key, std::move(value)); }
bool& Table::Put(const Value& key, bool value) { return Insert<bool>(entries, key, value); }
double& Table::Put(const Value& key, double value) { return Insert<double>(entries, key, value); }
// Value(int) stores a double, hence the double alternative.
double& Table::Put(const Value& key, int value) { return Insert<double>(entries, key, value); }
std::string& Table::Put(const Value& key, const char* value) { return Insert<std::string>(entries, key, value); }
std::string& Table::Put(const Value& key, const std::string& value) { return Insert<std::string>(entries, key, value); }
std::string& Table::Put(const Value& key, std::string&& value) {
  return Insert<std::string>(entries, key, std::move(value));
}
Table& Table::Put(const Value& key, const Table& value) { return Insert<Table>(entries, key, value); }
Table& Table::Put(const Value& key, Table&& value) { return Insert<Table>(entries, key, std::move(value)); }

std::ostream& operator<<(std::ostream& os, const Value& value) {
  boost::apply_visitor(Printer(os), value);
  return os;
}

std::ostream& operator<<(std::ostream& os, const Table& table) {
  if (table.entries.empty()) return os << "{ }";
  os << "{\n";
  // A nested table is written by this same operator without extra indent, so its entry lines start
  // with the same two spaces as the outer ones.
  for (const auto& entry : table.entries) os << "  " << entry.first << " = " << entry.second << "\n";
  return os << "}";
}

}  // namespace lua
