#include "lib/lua/state.h"

#include "lib/lua/error_handling.h"
#include "lib/util/message_box.h"
#include "lib/util/utf8_util.h"
#include "lib/core/assert.h"
#include "lib/core/exception.h"

#include <boost/variant/apply_visitor.hpp>
#include <boost/variant/get.hpp>
#include <boost/variant/static_visitor.hpp>

// Lua is built as C++ here: its headers are included without extern "C".
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>
#include <utility>

namespace lua {
namespace {

// Its address is the registry key under which an interpreter finds its State.
const char s_registryKey = 0;

// How deep ToTable descends; deeper data is refused instead of exhausting the
// native stack.
const int kMaxTableDepth = 1000;

// The global print: tostring of each argument, tab-separated, then a flushing
// line end, on std::cout.
int Print(lua_State* L) {
  const int n = lua_gettop(L);
  lua_getglobal(L, "tostring");
  for (int i = 1; i <= n; ++i) {
    lua_pushvalue(L, -1);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    size_t length = 0;
    const char* s = lua_tolstring(L, -1, &length);
    if (s == nullptr) return luaL_error(L, "'tostring' must return a string to 'print'");
    if (i > 1) std::cout << '\t';
    std::cout.write(s, static_cast<std::streamsize>(length));
    lua_pop(L, 1);
  }
  std::cout << std::endl;
  return 0;
}

// The message handler of State::Call: "error: " + the error as text + "\n" + the
// stack trace where the error happened.
int MessageHandler(lua_State* L) {
  const char* message = lua_tostring(L, 1);
  std::ostringstream os;
  os << "error: " << (message != nullptr ? message : "") << "\n";
  PrintStacktrace(L, os);
  const std::string text = os.str();
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

// Runs push(); when it fails, drops what it had pushed.
template <class F>
void DroppingOnFailure(State& state, F&& push) {
  const int top = state.GetTop();
  try {
    push();
  } catch (...) {
    state.SetTop(top);
    throw;
  }
}

}  // namespace

State::State() : m_L(luaL_newstate()) {
  VANDRELLE_ASSERT(m_L != nullptr);
  luaL_openlibs(m_L);
  Register();
  lua_pushcfunction(m_L, Print);
  lua_setglobal(m_L, "print");
}

State::State(State&& other) noexcept : m_L(other.m_L), m_nativeFunctions(std::move(other.m_nativeFunctions)) {
  other.m_L = nullptr;
  if (m_L != nullptr) Register();
}

State::~State() {
  if (m_L != nullptr) lua_close(m_L);
}

void State::Register() {
  lua_pushlightuserdata(m_L, this);
  lua_rawsetp(m_L, LUA_REGISTRYINDEX, &s_registryKey);
}

State* State::FromLua(lua_State* L) {
  lua_rawgetp(L, LUA_REGISTRYINDEX, &s_registryKey);
  State* state = static_cast<State*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return state;
}

void State::FailWithTrace(const std::string& message) const { Fail("error: " + message + "\n" + GetStacktrace()); }

void State::CheckTable(int index) const {
  if (!IsTable(index)) FailWithTrace("value is not a table");
}

std::string State::TopText() const {
  size_t length = 0;
  const char* s = lua_tolstring(m_L, -1, &length);
  return s != nullptr ? std::string(s, length) : std::string();
}

void State::GetGlobal(const char* name) { lua_getglobal(m_L, name); }
void State::SetGlobal(const char* name) { lua_setglobal(m_L, name); }

void State::GetField(int index, const char* name) {
  CheckTable(index);
  lua_getfield(m_L, index, name);
}

void State::SetField(int index, const char* name) {
  CheckTable(index);
  lua_setfield(m_L, index, name);
}

void State::GetTable(int index) {
  CheckTable(index);
  lua_gettable(m_L, index);
}

void State::GetIndex(int index, int i) {
  const int table = lua_absindex(m_L, index);
  lua_pushnumber(m_L, i);
  GetTable(table);
}

void State::CreateTable(int arrayHint, int recordHint) { lua_createtable(m_L, arrayHint, recordHint); }

bool State::Next(int index) {
  CheckTable(index);
  return lua_next(m_L, index) != 0;
}

int State::GetTop() const { return lua_gettop(m_L); }
void State::SetTop(int top) { lua_settop(m_L, top); }
void State::Pop(int n) { lua_settop(m_L, -n - 1); }
int State::GetMemoryUsage() const { return lua_gc(m_L, LUA_GCCOUNT, 0); }

void State::PushNil() { lua_pushnil(m_L); }
void State::PushBool(bool b) { lua_pushboolean(m_L, b ? 1 : 0); }
void State::PushNumber(double d) { lua_pushnumber(m_L, d); }
void State::PushString(const std::string& s) { lua_pushlstring(m_L, s.data(), s.size()); }
void State::PushString(const char* s) { lua_pushstring(m_L, s); }

void State::Push(const Value& value) { DroppingOnFailure(*this, [&] { PushValue(value); }); }
void State::Push(const Table& table) { DroppingOnFailure(*this, [&] { PushTable(table); }); }

void State::PushValue(const Value& value) {
  struct Pusher : boost::static_visitor<> {
    State* state;
    explicit Pusher(State* s) : state(s) {}
    void operator()(Nil) const { state->PushNil(); }
    void operator()(bool b) const { state->PushBool(b); }
    void operator()(double d) const { state->PushNumber(d); }
    void operator()(const std::string& s) const { state->PushString(s); }
    void operator()(const Table& t) const { state->PushTable(t); }
  };
  boost::apply_visitor(Pusher(this), value);
}

void State::PushTable(const Table& table) {
  VANDRELLE_ASSERT(lua_checkstack(m_L, 3) != 0);
  lua_createtable(m_L, 0, 0);
  for (const auto& entry : table.entries) {
    const Value& key = entry.first;
    if (key.which() == 0) FailWithTrace("table key is nil");
    if (key.which() == 2 && std::isnan(boost::get<double>(key))) FailWithTrace("table key is NaN");
    PushValue(key);
    PushValue(entry.second);
    lua_settable(m_L, -3);
  }
}

void State::PushFn(Fn fn) {
  const size_t index = m_nativeFunctions.size();
  m_nativeFunctions.push_back(std::move(fn));
  lua_pushnumber(m_L, static_cast<lua_Number>(index));
  lua_pushcclosure(m_L, &State::CallNative, 1);
}

int State::CallNative(lua_State* L) {
  State* state = FromLua(L);
  const size_t index = static_cast<size_t>(lua_tonumber(L, lua_upvalueindex(1)));
  std::string description;
  try {
    return state->m_nativeFunctions[index](*state);
  } catch (void*) {
    // Lua's own errors (luaL_error and friends) are thrown as pointers when Lua is
    // built as C++: they belong to the interpreter and unwind on into it.
    throw;
  } catch (const boost::exception& e) {
    description = DescribeBoostException(e);
  } catch (const std::exception& e) {
    description = DescribeException(e);
  } catch (...) {
    description = DescribeUnknownException();
  }
  const std::string trace = state->GetStacktrace();
  std::cout << "Lua error: unhandled exception\n" << description << std::endl;
  std::cout << trace;
  if (GetAssertOnError()) VANDRELLE_ASSERT(false);
  message_box::Request request;
  request.kind = message_box::KIND_ERROR;
  request.title = "Lua error: unhandled exception";
  request.text = description + trace;
  message_box::Show(request);
  return 0;
}

bool State::IsNil(int index) const { return lua_type(m_L, index) == LUA_TNIL; }
bool State::IsBoolean(int index) const { return lua_type(m_L, index) == LUA_TBOOLEAN; }
bool State::IsString(int index) const { return lua_type(m_L, index) == LUA_TSTRING; }
bool State::IsTable(int index) const { return lua_type(m_L, index) == LUA_TTABLE; }
bool State::IsFunction(int index) const { return lua_type(m_L, index) == LUA_TFUNCTION; }
bool State::IsNumber(int index) const { return lua_isnumber(m_L, index) != 0; }

bool State::ToBool(int index) {
  if (!IsBoolean(index)) FailWithTrace("value is not a boolean");
  return lua_toboolean(m_L, index) != 0;
}

double State::ToNumber(int index) {
  if (!IsNumber(index)) FailWithTrace("value is not a number");
  return lua_tonumber(m_L, index);
}

std::string State::ToString(int index) {
  if (!IsString(index)) FailWithTrace("value is not a string");
  size_t length = 0;
  const char* s = lua_tolstring(m_L, index, &length);
  return std::string(s, length);
}

Table State::ToTable(int index) {
  CheckTable(index);
  std::vector<const void*> openTables;
  return ReadTable(lua_absindex(m_L, index), openTables);
}

Value State::Get(int index) {
  std::vector<const void*> openTables;
  return ReadValue(lua_absindex(m_L, index), openTables);
}

Value State::ReadValue(int index, std::vector<const void*>& openTables) {
  switch (lua_type(m_L, index)) {
    case LUA_TNIL:
      return Nil();
    case LUA_TBOOLEAN:
      return lua_toboolean(m_L, index) != 0;
    case LUA_TNUMBER:
      return lua_tonumber(m_L, index);
    case LUA_TSTRING: {
      size_t length = 0;
      const char* s = lua_tolstring(m_L, index, &length);
      return std::string(s, length);
    }
    case LUA_TTABLE:
      return ReadTable(index, openTables);
    default:
      FailWithTrace("value must be of type nil, boolean, number, string or table");
  }
}

// index is absolute. openTables holds the tables being read further out, so a
// table that contains itself is found instead of being read without end.
Table State::ReadTable(int index, std::vector<const void*>& openTables) {
  const void* identity = lua_topointer(m_L, index);
  if (std::find(openTables.begin(), openTables.end(), identity) != openTables.end()) {
    FailWithTrace("table contains itself");
  }
  if (static_cast<int>(openTables.size()) >= kMaxTableDepth || lua_checkstack(m_L, 3) == 0) {
    FailWithTrace("tables nested too deeply");
  }
  openTables.push_back(identity);
  Table table;
  lua_pushnil(m_L);
  while (lua_next(m_L, index) != 0) {
    if (!IsFunction(-1)) {
      const int top = GetTop();
      Value key = ReadValue(top - 1, openTables);
      Value value = ReadValue(top, openTables);
      table.entries.emplace(std::move(key), std::move(value));
    }
    lua_pop(m_L, 1);
  }
  openTables.pop_back();
  return table;
}

std::string State::GetStacktrace() const {
  std::ostringstream os;
  PrintStacktrace(m_L, os);
  return os.str();
}

void State::DoFile(const char* fileName) {
  try {
    utf8_util::ValidateFile(fileName);
  } catch (const InvalidUtf8Exception& e) {
    const std::string* name = boost::get_error_info<error_infos::io::FileName>(e);
    ShowInvalidUtf8Dialog(name != nullptr ? *name : std::string());
  }
  const int top = GetTop();
  if (luaL_loadfilex(m_L, fileName, nullptr) != LUA_OK || lua_pcall(m_L, 0, LUA_MULTRET, 0) != LUA_OK) {
    Fail(fileName, TopText());
  }
  SetTop(top);
}

void State::DoString(const char* source) {
  const int top = GetTop();
  if (luaL_loadstring(m_L, source) != LUA_OK || lua_pcall(m_L, 0, LUA_MULTRET, 0) != LUA_OK) {
    Fail(TopText());
  }
  SetTop(top);
}

void State::Call(int nargs, int nresults) {
  const int function = GetTop() - nargs;
  lua_pushcfunction(m_L, MessageHandler);
  lua_insert(m_L, function);
  const int status = lua_pcall(m_L, nargs, nresults, function);
  lua_remove(m_L, function);
  if (status != LUA_OK) Fail(TopText());
}

void PrintStacktrace(lua_State* L, std::ostream& os) {
  os << "stack traceback:\n";
  lua_Debug ar;
  for (int level = 0; lua_getstack(L, level, &ar) != 0; ++level) {
    const int status = lua_getinfo(L, "Sln", &ar);
    VANDRELLE_ASSERT(status != 0);
    os << "    " << ar.short_src << "(" << ar.currentline << "): " << (ar.name != nullptr ? ar.name : "?") << "\n";
  }
}

}  // namespace lua
