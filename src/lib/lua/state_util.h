#pragma once
// Values and functions of a lua::State named by a path: a global, then the fields
// down to the target ({"config", "ui", "scale"} is config.ui.scale). A path has at
// least two names.
//
// A lua::LuaException raised on the way (a name on the path that is not a table,
// a target of the wrong type, an error in the called function) gets the whole
// path attached as its key path, outermost name first, and is rethrown; the typed
// getters given a default return the default instead.

#include "lib/lua/state.h"
#include "lib/lua/value.h"

#include <functional>
#include <string>
#include <vector>

namespace lua {

using Path = std::vector<std::string>;

// Pushes the values along a path (the global, then each field) and pops, when it
// ends, as many values as its count says. The count starts at initialCount and
// grows by one per push; a caller whose call consumes the pushed function starts
// at -1.
class Getter {
 public:
  Getter(State& state, const Path& path, int initialCount);
  ~Getter();
  Getter(const Getter&) = delete;
  Getter& operator=(const Getter&) = delete;

 private:
  State* m_state;
  int m_count;
};

// Calls the function at the path with args; no result.
void CallFunction(State& state, const Path& path, const std::vector<Value>& args);
// The same with one result.
Value CallFunctionWithResult(State& state, const Path& path, const std::vector<Value>& args);
// Calls the function with the table as the only argument; its one result must be a table.
Table CallFunction(State& state, const Path& path, const Table& arg);
// Calls the function with the table and lets reader take the one result from the
// top of the stack.
void CallFunction(State& state, const Path& path, const Table& arg, const std::function<void(State&)>& reader);

bool GetBool(State& state, const Path& path);
bool GetBool(State& state, const Path& path, bool defaultValue);
double GetNumber(State& state, const Path& path);
double GetNumber(State& state, const Path& path, double defaultValue);
std::string GetString(State& state, const Path& path);
std::string GetString(State& state, const Path& path, const std::string& defaultValue);
Table GetTable(State& state, const Path& path);
// Whether the target (the last name) is nil.
bool IsNil(State& state, const Path& path);

}  // namespace lua
