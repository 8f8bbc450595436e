/*
 * Walks a path of names on Lua's stack, works on the value it reaches and puts the stack back.
 * Each operation nests two layers: AtPath outermost labels an escaping LuaException, and a Getter
 * inside it pushes the path and pops it on scope exit. The overloads with a default wrap those
 * without, so the stack is already restored when the default is returned.
 */
#include "lib/lua/state_util.h"

#include "lib/lua/error_handling.h"
#include "lib/core/assert.h"
#include "lib/core/exception.h"

namespace lua {
namespace {

// Runs read(); a LuaException escaping it gets the path as its key path.
template <class F>
auto AtPath(const Path& path, F&& read) -> decltype(read()) {
  try {
    return read();
  } catch (LuaException& e) {
    e << error_infos::KeyPath(path);
    throw;
  }
}

template <class T, class F>
T OrDefault(const T& defaultValue, F&& read) {
  try {
    // Other exceptions, such as std::bad_alloc, pass through instead of turning into the default.
    return read();
  } catch (const LuaException&) {
    return defaultValue;
  }
}

// The target of the path, read with a checked getter of the state.
template <class T>
T ReadAt(State& state, const Path& path, T (State::*read)(int)) {
  return AtPath(path, [&] {
    Getter getter(state, path, 0);
    return (state.*read)(-1);
  });
}

}  // namespace

Getter::Getter(State& state, const Path& path, int initialCount) : m_state(&state), m_count(initialCount) {
  VANDRELLE_ASSERT(path.size() >= 2);
  int pushed = 0;
  try {
    state.GetGlobal(path[0]);
    ++pushed;
    for (size_t i = 1; i < path.size(); ++i) {
      state.GetField(-1, path[i]);
      ++pushed;
    }
  } catch (...) {
    // A constructor that throws gets no destructor call, so the values pushed so far are popped
    // here.
    state.Pop(pushed);
    throw;
  }
  m_count += pushed;
}

Getter::~Getter() {
  if (m_count > 0) m_state->Pop(m_count);
}

void CallFunction(State& state, const Path& path, const std::vector<Value>& args) {
  AtPath(path, [&] {
    // The call consumes the function with its arguments and leaves nothing, so of three names two
    // values remain: -1 + 3 = 2.
    Getter getter(state, path, -1);
    for (const Value& arg : args) state.Push(arg);
    state.Call(static_cast<int>(args.size()), 0);
  });
}

Value CallFunctionWithResult(State& state, const Path& path, const std::vector<Value>& args) {
  return AtPath(path, [&] {
    Getter getter(state, path, 0);
    for (const Value& arg : args) state.Push(arg);
    // The result takes the function's slot, so three names still mean three values to pop. The
    // returned Value is built before the getter pops them.
    state.Call(static_cast<int>(args.size()), 1);
    return state.Get(-1);
  });
}

Table CallFunction(State& state, const Path& path, const Table& arg) {
  return AtPath(path, [&] {
    Getter getter(state, path, 0);
    state.Push(arg);
    state.Call(1, 1);
    return state.ToTable(-1);
  });
}

void CallFunction(State& state, const Path& path, const Table& arg, const std::function<void(State&)>& reader) {
  AtPath(path, [&] {
    Getter getter(state, path, 0);
    state.Push(arg);
    state.Call(1, 1);
    // reader must leave the stack as high as it found it, since the getter then pops by count from
    // the top.
    reader(state);
  });
}

bool GetBool(State& state, const Path& path) { return ReadAt(state, path, &State::ToBool); }
double GetNumber(State& state, const Path& path) { return ReadAt(state, path, &State::ToNumber); }
std::string GetString(State& state, const Path& path) { return ReadAt(state, path, &State::ToString); }
Table GetTable(State& state, const Path& path) { return ReadAt(state, path, &State::ToTable); }

bool GetBool(State& state, const Path& path, bool defaultValue) {
  return OrDefault(defaultValue, [&] { return GetBool(state, path); });
}
double GetNumber(State& state, const Path& path, double defaultValue) {
  return OrDefault(defaultValue, [&] { return GetNumber(state, path); });
}
std::string GetString(State& state, const Path& path, const std::string& defaultValue) {
  return OrDefault(defaultValue, [&] { return GetString(state, path); });
}

bool IsNil(State& state, const Path& path) {
  return AtPath(path, [&] {
    Getter getter(state, path, 0);
    return state.IsNil(-1);
  });
}

}  // namespace lua
