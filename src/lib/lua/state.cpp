#include "lib/lua/state.h"

#include "lib/lua/chunk_file.h"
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
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <sstream>
#include <utility>

namespace lua {

// What the allocator and the count hook of one interpreter keep; they find it as
// the allocator's user data.
struct ScriptLimits {
  std::size_t bytesInUse = 0;
  // The number of protected calls running: only inside them does the budget hold,
  // so the bridge's own pushes outside them never fail for memory.
  int protectedCalls = 0;
  bool hasDeadline = false;
  std::chrono::steady_clock::time_point clockStarted;
  std::chrono::steady_clock::time_point deadline;
  // Past the deadline: every allocation inside a protected call fails.
  bool outOfTime = false;
  // How many bytes the interpreter grew by since the allocator last looked at the
  // clock.
  std::size_t grownSinceLook = 0;
  // The file whose scripts run (RunningFile).
  std::string fileName;
  // Whether the clock that runs is that of a file that another data file of its
  // OperationBudget ran before.
  bool afterOtherFiles = false;
};

namespace {

// Its address is the registry key under which an interpreter finds its State.
const char s_registryKey = 0;

// What the OperationBudget scopes share. The system runs every interpreter on one
// thread.
struct SharedBudget {
  int scopes = 0;
  std::chrono::steady_clock::duration scriptTime{};
  std::size_t tableBytes = 0;
  bool exhausted = false;
  // The files whose scripts started the clock (RunningFile).
  int files = 0;
};
SharedBudget s_shared;
// The number of outermost budgets begun: the running operation's number.
std::uint64_t s_operations = 0;

// A script, a copy or a Take of the running operation did not fit its budget.
void Exhaust() {
  if (s_shared.scopes > 0) s_shared.exhausted = true;
}

// What a copy of Lua data takes on the heap, with the allocator's bookkeeping of
// each block: a table entry is a node of the map (its links and the pair), an array
// of numbers the block of its numbers, a table value the table that its wrapper
// holds, a string its characters once they no longer fit into the string object
// itself.
const std::size_t kBlockOverhead = 2 * sizeof(void*);
const std::size_t kEntryBytes = Entries::kNodeBytes;
const std::size_t kTableBytes = sizeof(Table) + kBlockOverhead;

std::size_t NumbersBytes(std::size_t count) { return count * sizeof(double) + kBlockOverhead; }

std::size_t StringBytes(std::size_t length) {
  static const std::size_t inPlace = std::string().capacity();
  return length > inPlace ? length + 1 + kBlockOverhead : 0;
}

// The length n of the table at index when its entries are numbers under the keys 1
// to n, met in that order (as lua_next walks an array that a constructor made); 0
// for any other table.
std::size_t CountArrayOfNumbers(lua_State* L, int index) {
  std::size_t count = 0;
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    const bool next = lua_type(L, -2) == LUA_TNUMBER && lua_tonumber(L, -2) == static_cast<lua_Number>(count + 1) &&
                      lua_type(L, -1) == LUA_TNUMBER;
    lua_pop(L, next ? 1 : 2);
    if (!next) return 0;
    ++count;
  }
  return count;
}

// The numbers of such a table, in key order.
std::vector<double> ReadArrayOfNumbers(lua_State* L, int index, std::size_t count) {
  std::vector<double> numbers(count);
  lua_pushnil(L);
  for (double& number : numbers) {
    lua_next(L, index);
    number = lua_tonumber(L, -1);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return numbers;
}

// How many instructions run between two looks at the clock, and by how many
// bytes the interpreter grows: C functions that build long strings or tables
// spend their time where they allocate.
const int kHookInstructions = 10000;
const std::size_t kBytesPerLook = std::size_t(1) << 20;

// The levels of a stack trace written before and after the gap of a deep stack.
const int kFirstTraceLevels = 10;
const int kLastTraceLevels = 11;

ScriptClock& CurrentClock() {
  static ScriptClock clock;
  return clock;
}

// The steady clock, read coarsely where the system can (to a few milliseconds,
// in a fifth of the time): the library functions of the reader interpreters
// read it at every call, and the time limit needs no finer one.
std::chrono::steady_clock::time_point SteadyNow() {
#ifdef CLOCK_MONOTONIC_COARSE
  timespec now;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return std::chrono::steady_clock::time_point(std::chrono::seconds(now.tv_sec) +
                                               std::chrono::nanoseconds(now.tv_nsec));
#else
  return std::chrono::steady_clock::now();
#endif
}

std::chrono::steady_clock::time_point Now() {
  const ScriptClock& clock = CurrentClock();
  return clock ? clock() : SteadyNow();
}

ScriptLimits& LimitsOf(lua_State* L) {
  void* limits = nullptr;
  lua_getallocf(L, &limits);
  return *static_cast<ScriptLimits*>(limits);
}

// Counts growth inside a protected call, and every kBytesPerLook bytes looks at
// the clock: past the deadline the scripts are out of time.
void CountGrowth(ScriptLimits& limits, std::size_t bytes) {
  limits.grownSinceLook += bytes;
  if (limits.grownSinceLook < kBytesPerLook) return;
  limits.grownSinceLook = 0;
  if (limits.hasDeadline && Now() >= limits.deadline) limits.outOfTime = true;
}

// The allocator: while a protected call runs, refuses to grow beyond the budget,
// and to grow at all once the scripts are out of time. Lua never asks to shrink a
// block in a way that may fail, and it answers a refusal with an emergency
// collection and then a memory error.
void* Allocate(void* ud, void* block, std::size_t oldSize, std::size_t newSize) {
  ScriptLimits& limits = *static_cast<ScriptLimits*>(ud);
  const std::size_t old = block != nullptr ? oldSize : 0;  // else oldSize is a type tag
  if (newSize == 0) {
    std::free(block);
    limits.bytesInUse -= old;
    return nullptr;
  }
  const std::size_t held = limits.bytesInUse + s_shared.tableBytes;
  if (newSize > old && limits.protectedCalls > 0) {
    CountGrowth(limits, newSize - old);
    if (limits.outOfTime || held >= kMemoryBudget || newSize - old > kMemoryBudget - held) return nullptr;
  }
  void* grown = std::realloc(block, newSize);
  if (grown != nullptr) limits.bytesInUse = limits.bytesInUse - old + newSize;
  return grown;
}

void CountHook(lua_State* L, lua_Debug*) { FailIfOutOfTime(L); }

// The script time that a clock starting now may run.
std::chrono::steady_clock::duration TimeLeft() {
  if (s_shared.scopes == 0) return kScriptTimeLimit;
  return std::max<std::chrono::steady_clock::duration>(kScriptTimeLimit - s_shared.scriptTime, {});
}

// Starts the time limit unless one runs; whether it did.
bool StartClock(lua_State* L) {
  ScriptLimits& limits = LimitsOf(L);
  if (limits.hasDeadline) return false;
  limits.hasDeadline = true;
  limits.outOfTime = false;
  limits.clockStarted = Now();
  limits.deadline = limits.clockStarted + TimeLeft();
  lua_sethook(L, CountHook, LUA_MASKCOUNT, kHookInstructions);
  return true;
}

// Stops the clock that StartClock started; an OperationBudget keeps its time.
void StopClock(lua_State* L, bool started) {
  if (!started) return;
  ScriptLimits& limits = LimitsOf(L);
  if (s_shared.scopes > 0) s_shared.scriptTime += Now() - limits.clockStarted;
  limits.hasDeadline = false;
  limits.outOfTime = false;
  limits.afterOtherFiles = false;
}

// The message of scripts out of time; when files of one OperationBudget ran out
// of it together, it says so (the file where it ran out is named with it).
std::string OutOfTimeMessage(const ScriptLimits& limits) {
  std::string message = "script took too long";
  if (limits.afterOtherFiles) {
    message +=
        " (the data files of this open ran for more than " + std::to_string(kScriptTimeLimit.count()) + " s together)";
  }
  return message;
}

int Panic(lua_State* L) {
  const char* message = lua_tostring(L, -1);
  std::cerr << "PANIC: unprotected error in call to Lua API (" << (message != nullptr ? message : "") << ")"
            << std::endl;
  return 0;  // Lua aborts
}

// The loaders of RunChunk, called in protected mode with the source as light
// userdata: a file name or source text. Only text is loaded.
int LoadFile(lua_State* L) {
  const char* fileName = static_cast<const char*>(lua_touserdata(L, 1));
  return LoadTextFile(L, fileName) == LUA_OK ? 1 : lua_error(L);
}

int LoadString(lua_State* L) {
  const char* source = static_cast<const char*>(lua_touserdata(L, 1));
  return luaL_loadbufferx(L, source, std::strlen(source), source, "t") == LUA_OK ? 1 : lua_error(L);
}

// (loader, source): loads the chunk through the loader and runs it.
int LoadAndRun(lua_State* L) {
  lua_call(L, 1, 1);
  lua_call(L, 0, 0);
  return 0;
}

// The global print: tostring of each argument, tab-separated, then a flushing
// line end, on std::cout.
int Print(lua_State* L) {
  FailIfOutOfTime(L);  // a loop of prints of long strings writes without allocating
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

// Past the deadline it fails with a memory error, and from then on the count hook
// runs at every instruction of this thread, so a script that catches the error
// cannot go on. A memory error, unlike any other, calls no message handler: an
// error raised inside a hook would run the script's xpcall handler with hooks
// off, where nothing could stop it.
void FailIfOutOfTime(lua_State* L) {
  ScriptLimits& limits = LimitsOf(L);
  if (!limits.outOfTime && (!limits.hasDeadline || Now() < limits.deadline)) return;
  limits.outOfTime = true;
  lua_sethook(L, CountHook, LUA_MASKCOUNT, 1);
  lua_createtable(L, 0, 0);  // fails
  lua_pop(L, 1);
}

ScriptClock SetScriptClock(ScriptClock clock) {
  ScriptClock previous = std::move(CurrentClock());
  CurrentClock() = std::move(clock);
  return previous;
}

State::State(OpenLibraries openLibraries) : m_limits(new ScriptLimits()), m_L(lua_newstate(Allocate, m_limits.get())) {
  VANDRELLE_ASSERT(m_L != nullptr);
  lua_atpanic(m_L, Panic);
  lua_sethook(m_L, CountHook, LUA_MASKCOUNT, kHookInstructions);
  if (openLibraries != nullptr) {
    openLibraries(m_L);
  } else {
    luaL_openlibs(m_L);
  }
  Register();
  lua_pushcfunction(m_L, Print);
  lua_setglobal(m_L, "print");
}

State::State(State&& other) noexcept
    : m_limits(std::move(other.m_limits)), m_L(other.m_L), m_nativeFunctions(std::move(other.m_nativeFunctions)) {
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

void State::FailHere(const std::string& message) const {
  if (m_limits->fileName.empty()) Fail(message);
  Fail(m_limits->fileName, message);
}

void State::FailWithTrace(const std::string& message) const { FailHere("error: " + message + "\n" + GetStacktrace()); }

void State::CheckTable(int index) const {
  if (!IsTable(index)) FailWithTrace("value is not a table");
}

std::string State::TopText() const {
  size_t length = 0;
  const char* s = lua_tolstring(m_L, -1, &length);
  return s != nullptr ? std::string(s, length) : std::string();
}

void State::GetGlobal(const char* name) {
  lua_pushglobaltable(m_L);
  lua_pushstring(m_L, name);
  lua_rawget(m_L, -2);
  lua_remove(m_L, -2);
}

void State::SetGlobal(const char* name) {
  lua_pushglobaltable(m_L);
  lua_insert(m_L, -2);
  SetField(-2, name);
  lua_pop(m_L, 1);
}

void State::GetField(int index, const char* name) {
  CheckTable(index);
  const int table = lua_absindex(m_L, index);
  lua_pushstring(m_L, name);
  lua_rawget(m_L, table);
}

void State::SetField(int index, const char* name) {
  CheckTable(index);
  const int table = lua_absindex(m_L, index);
  lua_pushstring(m_L, name);
  lua_insert(m_L, -2);
  lua_rawset(m_L, table);
}

void State::GetTable(int index) {
  CheckTable(index);
  lua_rawget(m_L, index);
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

void State::Push(const Value& value) {
  DroppingOnFailure(*this, [&] { PushValue(value); });
}
void State::Push(const Table& table) {
  DroppingOnFailure(*this, [&] { PushTable(table); });
}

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
  if (const std::vector<double>* numbers = table.entries.Numbers()) {
    lua_Number key = 1;
    for (double number : *numbers) {
      lua_pushnumber(m_L, key++);
      lua_pushnumber(m_L, number);
      lua_rawset(m_L, -3);
    }
    return;
  }
  for (const auto& entry : table.entries) {
    const Value& key = entry.first;
    if (key.which() == 0) FailWithTrace("table key is nil");
    if (key.which() == 2 && std::isnan(boost::get<double>(key))) FailWithTrace("table key is NaN");
    PushValue(key);
    PushValue(entry.second);
    lua_rawset(m_L, -3);
  }
}

void State::PushFn(Fn fn) {
  const size_t index = m_nativeFunctions.size();
  m_nativeFunctions.push_back(std::move(fn));
  lua_pushnumber(m_L, static_cast<lua_Number>(index));
  lua_pushcclosure(m_L, &State::CallNative, 1);
}

int State::CallNative(lua_State* L) {
  // The index is checked: a script with the debug library can replace it.
  State* state = FromLua(L);
  const int upvalue = lua_upvalueindex(1);
  const lua_Number number = lua_type(L, upvalue) == LUA_TNUMBER ? lua_tonumber(L, upvalue) : -1;
  if (state == nullptr || !(number >= 0 && number < static_cast<lua_Number>(state->m_nativeFunctions.size())) ||
      number != std::floor(number)) {
    return luaL_error(L, "not a native function of this interpreter");
  }
  const size_t index = static_cast<size_t>(number);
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

struct State::ReadPath {
  std::vector<const void*> tables;
  std::vector<const Value*> keys;
  // What the budget leaves for the copy, and what it takes so far.
  std::size_t room = 0;
  std::size_t bytes = 0;

  // The keys from the outermost table in, joined by ".".
  std::string KeyText() const {
    std::string text;
    for (const Value* key : keys) {
      if (!text.empty()) text += ".";
      text += KeyName(*key);
    }
    return text;
  }

  static std::string KeyName(const Value& key) {
    switch (key.which()) {
      case 1:
        return boost::get<bool>(key) ? "true" : "false";
      case 2: {
        std::ostringstream os;
        os.precision(14);
        os << boost::get<double>(key);
        return os.str();
      }
      case 3:
        return boost::get<std::string>(key);
      default:
        return "(table)";
    }
  }
};

Table State::ToTable(int index) {
  CheckTable(index);
  ReadPath path = StartReading();
  Table table = ReadTable(lua_absindex(m_L, index), path);
  FinishReading(path);
  return table;
}

Value State::Get(int index) {
  ReadPath path = StartReading();
  Value value = ReadValue(lua_absindex(m_L, index), path);
  FinishReading(path);
  return value;
}

State::ReadPath State::StartReading() const {
  ReadPath path;
  path.room = kMemoryBudget - std::min(kMemoryBudget, m_limits->bytesInUse + s_shared.tableBytes);
  return path;
}

void State::FinishReading(const ReadPath& path) const {
  if (s_shared.scopes > 0) s_shared.tableBytes += path.bytes;
}

void State::Charge(ReadPath& path, std::size_t bytes) const {
  if (bytes > path.room - path.bytes) {
    Exhaust();
    FailHere("not enough memory");
  }
  path.bytes += bytes;
}

Value State::ReadValue(int index, ReadPath& path) {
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
      Charge(path, StringBytes(length));
      return std::string(s, length);
    }
    case LUA_TTABLE:
      Charge(path, kTableBytes);
      return ReadTable(index, path);
    default:
      FailWithTrace("value must be of type nil, boolean, number, string or table");
  }
}

// index is absolute. The tables open further out are checked, so a table that
// contains itself is found instead of being read without end. An array of numbers
// is read as its numbers.
Table State::ReadTable(int index, ReadPath& path) {
  const void* identity = lua_topointer(m_L, index);
  if (std::find(path.tables.begin(), path.tables.end(), identity) != path.tables.end()) {
    FailWithTrace("table contains itself");
  }
  if (static_cast<int>(path.tables.size()) >= kMaxTableDepth) {
    FailWithTrace("tables nested too deeply (more than " + std::to_string(kMaxTableDepth) +
                  " levels): " + path.KeyText());
  }
  if (lua_checkstack(m_L, 3) == 0) FailWithTrace("no room on the stack to read the table");
  path.tables.push_back(identity);
  Table table;
  if (const std::size_t count = CountArrayOfNumbers(m_L, index)) {
    Charge(path, NumbersBytes(count));
    table.entries = Entries(ReadArrayOfNumbers(m_L, index, count));
    path.tables.pop_back();
    return table;
  }
  lua_pushnil(m_L);
  while (lua_next(m_L, index) != 0) {
    if (!IsFunction(-1)) {
      Charge(path, kEntryBytes);
      const int top = GetTop();
      Value key = ReadValue(top - 1, path);
      path.keys.push_back(&key);
      Value value = ReadValue(top, path);
      path.keys.pop_back();
      table.entries.emplace_hint(table.entries.end(), std::move(key), std::move(value));
    }
    lua_pop(m_L, 1);
  }
  path.tables.pop_back();
  return table;
}

std::string State::GetStacktrace() const {
  std::ostringstream os;
  PrintStacktrace(m_L, os);
  return os.str();
}

void State::DoFile(const char* fileName) {
  if (IsPrecompiledFile(fileName))
    Fail(fileName, std::string(fileName) + ": a precompiled chunk: only Lua text is read");
  try {
    utf8_util::ValidateFile(fileName);
  } catch (const InvalidUtf8Exception& e) {
    const std::string* name = boost::get_error_info<error_infos::io::FileName>(e);
    ShowInvalidUtf8Dialog(name != nullptr ? *name : std::string());
  }
  RunChunk(LoadFile, fileName, fileName);
}

void State::DoString(const char* source) { RunChunk(LoadString, source, m_limits->fileName); }

// Loading happens inside the protected call too: it allocates, and only there may
// an allocation fail.
void State::RunChunk(int (*loadChunk)(lua_State*), const char* source, const std::string& fileName) {
  const int top = GetTop();
  lua_pushcfunction(m_L, LoadAndRun);
  lua_pushcfunction(m_L, loadChunk);
  lua_pushlightuserdata(m_L, const_cast<char*>(source));
  if (ProtectedCall(2, 0, 0) != LUA_OK) {
    if (fileName.empty()) Fail(TopText());
    Fail(fileName, TopText());
  }
  SetTop(top);
}

void State::Call(int nargs, int nresults) {
  const int function = GetTop() - nargs;
  lua_pushcfunction(m_L, MessageHandler);
  lua_insert(m_L, function);
  const int status = ProtectedCall(nargs, nresults, function);
  lua_remove(m_L, function);
  if (status != LUA_OK) FailHere(TopText());
}

// A failure of scripts out of time leaves OutOfTimeMessage as its message.
int State::ProtectedCall(int nargs, int nresults, int handler) {
  const bool startedClock = StartClock(m_L);
  ++m_limits->protectedCalls;
  const int status = lua_pcall(m_L, nargs, nresults, handler);
  --m_limits->protectedCalls;
  if (status != LUA_OK && m_limits->outOfTime) {
    lua_pop(m_L, 1);
    PushString(OutOfTimeMessage(*m_limits));
  }
  if (status == LUA_ERRMEM || (status != LUA_OK && m_limits->outOfTime)) Exhaust();
  StopClock(m_L, startedClock);
  return status;
}

OperationBudget::OperationBudget() {
  if (s_shared.scopes++ == 0) ++s_operations;
}

OperationBudget::~OperationBudget() {
  if (--s_shared.scopes == 0) s_shared = SharedBudget();
}

bool OperationBudget::Take(std::size_t bytes) {
  if (s_shared.scopes == 0) return true;
  if (bytes > kMemoryBudget - std::min(kMemoryBudget, s_shared.tableBytes)) {
    Exhaust();
    return false;
  }
  s_shared.tableBytes += bytes;
  return true;
}

bool OperationBudget::Exhausted() { return s_shared.exhausted; }

bool OperationAllowance::Take(std::uint64_t n) {
  if (s_shared.scopes == 0) return true;
  if (m_operation != s_operations) {
    m_operation = s_operations;
    m_taken = 0;
  }
  if (n > m_bound - m_taken) return false;
  m_taken += n;
  return true;
}

RunningFile::RunningFile(State& state, const std::string& fileName)
    : m_state(state), m_previousFile(state.m_limits->fileName), m_startedClock(StartClock(state.m_L)) {
  state.m_limits->fileName = fileName;
  if (m_startedClock && s_shared.scopes > 0) state.m_limits->afterOtherFiles = s_shared.files++ > 0;
}

RunningFile::~RunningFile() {
  m_state.m_limits->fileName = m_previousFile;
  StopClock(m_state.m_L, m_startedClock);
}

namespace {

// The number of active levels, found with few calls of lua_getstack, which walks
// the stack from the top.
int CountLevels(lua_State* L) {
  lua_Debug ar;
  if (lua_getstack(L, 0, &ar) == 0) return 0;
  int known = 1;  // a level that exists, and one that does not:
  int missing = 2;
  while (lua_getstack(L, missing - 1, &ar) != 0) {
    known = missing;
    missing *= 2;
  }
  while (missing - known > 1) {
    const int middle = known + (missing - known) / 2;
    if (lua_getstack(L, middle - 1, &ar) != 0) {
      known = middle;
    } else {
      missing = middle;
    }
  }
  return known;
}

}  // namespace

void PrintStacktrace(lua_State* L, std::ostream& os) {
  os << "stack traceback:\n";
  const int levels = CountLevels(L);
  for (int level = 0; level < levels; ++level) {
    if (level == kFirstTraceLevels && levels > kFirstTraceLevels + kLastTraceLevels) {
      os << "    ...\n";
      level = levels - kLastTraceLevels;
    }
    lua_Debug ar;
    lua_getstack(L, level, &ar);
    const int status = lua_getinfo(L, "Sln", &ar);
    VANDRELLE_ASSERT(status != 0);
    os << "    " << ar.short_src << "(" << ar.currentline << "): " << (ar.name != nullptr ? ar.name : "?") << "\n";
  }
}

}  // namespace lua
