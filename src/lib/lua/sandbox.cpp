#include "lib/lua/sandbox.h"

#include "lib/lua/chunk_file.h"
#include "lib/lua/pattern.h"
#include "lib/lua/table_library.h"
#include "lib/util/io/fileio.h"

// Lua is built as C++ here: its headers are included without extern "C".
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <vector>

namespace lua {
namespace {

// Their addresses are the registry keys of the search path, the output file and
// the system's error of the first write into it that failed.
const char s_searchPathKey = 0;
const char s_outputFileKey = 0;
const char s_outputErrorKey = 0;

// Base functions kept as they are; load, loadstring, setmetatable and require
// are replaced below.
const char* const kBaseNames[] = {"assert",   "collectgarbage", "error",  "getmetatable", "ipairs",
                                  "next",     "pairs",          "pcall",  "print",        "rawequal",
                                  "rawget",   "rawlen",         "rawset", "select",       "tonumber",
                                  "tostring", "type",           "unpack", "xpcall",       "_VERSION"};

// A function of C without upvalues (upvalue 1), called in this closure's own
// call frame once the script clock has been looked at: errors name the
// function as the script called it, and a stack trace shows one level for it.
int LookThenCall(lua_State* L) {
  FailIfOutOfTime(L);
  return lua_tocfunction(L, lua_upvalueindex(1))(L);
}

// Makes each function of C without upvalues in the table on top a LookThenCall
// over it. A loop of calls that each take long in C then runs past the time
// limit by one call at most, where the count hook would let thousands of them
// run before it looked.
void LookBeforeEachCall(lua_State* L) {
  const int table = lua_gettop(L);
  for (lua_pushnil(L); lua_next(L, table) != 0; lua_pop(L, 1)) {
    if (!lua_iscfunction(L, -1)) continue;
    if (lua_getupvalue(L, -1, 1) != nullptr) {
      lua_pop(L, 1);
      continue;
    }
    lua_pushvalue(L, -2);
    lua_pushvalue(L, -2);
    lua_pushcclosure(L, LookThenCall, 1);
    lua_rawset(L, table);  // an existing field: the traversal goes on
  }
}

struct Library {
  const char* name;
  lua_CFunction open;
  // Taken from the standard library.
  std::vector<const char*> names;
  // Sets the library's functions of our own in the table on top, or null.
  void (*setOwnFunctions)(lua_State* L);
  // Whether a call may take time in proportion to its arguments (the length of a
  // string or a table), so that each call looks at the script clock first.
  bool looksBeforeEachCall;
};

// string.rep(s, n [, sep]), the string library's at upvalue 1, but at once when
// s and sep are empty: Lua's own copies nothing n times, which takes seconds. It
// looks at the script clock first, as LookThenCall does.
int Rep(lua_State* L) {
  FailIfOutOfTime(L);
  std::size_t length = 0;
  std::size_t separatorLength = 0;
  luaL_checklstring(L, 1, &length);
  luaL_checkint(L, 2);
  luaL_optlstring(L, 3, "", &separatorLength);
  if (length + separatorLength == 0) {
    lua_pushliteral(L, "");
    return 1;
  }
  return lua_tocfunction(L, lua_upvalueindex(1))(L);
}

// The pattern functions (pattern.h), and rep over Lua's own.
void SetStringFunctions(lua_State* L) {
  SetPatternFunctions(L);
  lua_getfield(L, -1, "rep");
  lua_pushcclosure(L, Rep, 1);
  lua_setfield(L, -2, "rep");
}

// clang-format off
const Library kLibraries[] = {
    {"string", luaopen_string, {"byte", "char", "format", "len", "lower", "rep", "reverse", "sub", "upper"},
     SetStringFunctions, true},
    {"table", luaopen_table, {"concat", "maxn", "pack", "unpack"}, SetTableFunctions, true},
    {"math", luaopen_math, {"abs",   "acos", "asin", "atan", "atan2",  "ceil",       "cos", "cosh", "deg",  "exp",
                            "floor", "fmod", "frexp", "huge", "ldexp", "log",        "log10", "max", "min",  "modf",
                            "pi",    "pow",  "rad",   "random", "randomseed", "sin", "sinh", "sqrt", "tan", "tanh"},
     nullptr, false},
    {"bit32", luaopen_bit32, {"arshift", "band", "bnot", "bor", "btest", "bxor", "extract", "lrotate", "lshift",
                              "replace", "rrotate", "rshift"}, nullptr, false},
    {"coroutine", luaopen_coroutine, {"create", "resume", "running", "status", "wrap", "yield"}, nullptr, false},
    {"os", luaopen_os, {"clock", "date", "time"}, nullptr, false},
};
// clang-format on

// Copies the names from the table at index from into the table on top; a name
// the table lacks stays absent.
void CopyNames(lua_State* L, int from, const char* const* begin, const char* const* end) {
  for (const char* const* name = begin; name != end; ++name) {
    lua_getfield(L, from, *name);
    lua_setfield(L, -2, *name);
  }
}

// load(chunk [, name [, mode [, env]]]) with the mode "t" whatever is asked; the
// base library's load is upvalue 1. An absent env stays absent. It looks at the
// script clock first, as LookThenCall does: the lexer skips a long comment
// without allocating.
int LoadText(lua_State* L) {
  FailIfOutOfTime(L);
  lua_settop(L, std::max(lua_gettop(L), 3));
  lua_pushliteral(L, "t");
  lua_replace(L, 3);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// setmetatable(t, mt), the base library's at upvalue 1, refusing a finalizer.
// Lua marks an object for finalization only when its metatable has __gc as it is
// set, so one added later never runs.
int SetMetatable(lua_State* L) {
  if (lua_type(L, 2) == LUA_TTABLE) {
    lua_pushliteral(L, "__gc");
    lua_rawget(L, 2);
    if (!lua_isnil(L, -1)) return luaL_error(L, "a metatable with __gc is not allowed here");
    lua_pop(L, 1);
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

// Whether require loads the file of the search path: one that opens, and one that
// is there but is no regular file (a folder, a FIFO), whose load then fails with
// the reason at once. A file that does not open is passed over.
bool IsModuleFile(const std::string& fileName) {
  std::string reason;
  return io::OpenFile(fileName, "r", &reason) != nullptr || reason == io::kNotRegularFile;
}

std::string SearchPathOf(lua_State* L) {
  lua_rawgetp(L, LUA_REGISTRYINDEX, &s_searchPathKey);
  size_t length = 0;
  const char* path = lua_tolstring(L, -1, &length);
  std::string result = path != nullptr ? std::string(path, length) : std::string();
  lua_pop(L, 1);
  return result;
}

// Each template of the path with every "?" replaced by the module's name, its dots
// made into folder separators.
std::vector<std::string> Candidates(const std::string& path, std::string module) {
  std::replace(module.begin(), module.end(), '.', '/');
  std::vector<std::string> files;
  for (size_t begin = 0; begin <= path.size();) {
    size_t end = path.find(';', begin);
    if (end == std::string::npos) end = path.size();
    std::string file = path.substr(begin, end - begin);
    for (size_t at = file.find('?'); at != std::string::npos; at = file.find('?', at + module.size())) {
      file.replace(at, 1, module);
    }
    if (!file.empty()) files.push_back(file);
    begin = end + 1;
  }
  return files;
}

// require(name): package.loaded[name] when it is set, else the first file of the
// search path that exists (IsModuleFile), loaded as text and run with (name, file); its result
// (true for none) becomes package.loaded[name].
int Require(lua_State* L) {
  const std::string name = luaL_checkstring(L, 1);
  lua_settop(L, 1);
  luaL_getsubtable(L, LUA_REGISTRYINDEX, "_LOADED");  // 2
  lua_pushvalue(L, 1);
  lua_rawget(L, 2);
  if (lua_toboolean(L, -1)) return 1;
  lua_pop(L, 1);
  std::string tried;
  for (const std::string& file : Candidates(SearchPathOf(L), name)) {
    if (!IsModuleFile(file)) {
      tried += "\n\tno file '" + file + "'";
      continue;
    }
    if (LoadTextFile(L, file.c_str()) != LUA_OK) {
      return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", name.c_str(), file.c_str(),
                        lua_tostring(L, -1));
    }
    lua_pushvalue(L, 1);
    lua_pushstring(L, file.c_str());
    lua_call(L, 2, 1);
    if (!lua_isnil(L, -1)) {
      lua_pushvalue(L, 1);
      lua_insert(L, -2);
      lua_rawset(L, 2);
    }
    lua_settop(L, 2);
    lua_pushvalue(L, 1);
    lua_rawget(L, 2);
    if (lua_isnil(L, -1)) {
      lua_pushvalue(L, 1);
      lua_pushboolean(L, 1);
      lua_rawset(L, 2);
      lua_pushboolean(L, 1);
    }
    return 1;
  }
  return luaL_error(L, "module '%s' not found:%s", name.c_str(), tried.c_str());
}

std::FILE* OutputFileOf(lua_State* L) {
  lua_rawgetp(L, LUA_REGISTRYINDEX, &s_outputFileKey);
  std::FILE* file = static_cast<std::FILE*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return file;
}

// io.write(...): strings and numbers (in Lua's number format) into the output
// file; true, or nil and the system's error text.
int Write(lua_State* L) {
  std::FILE* file = OutputFileOf(L);
  if (file == nullptr) return luaL_error(L, "no output file");
  bool written = true;
  for (int i = 1, n = lua_gettop(L); i <= n; ++i) {
    if (lua_type(L, i) == LUA_TNUMBER) {
      written = std::fprintf(file, LUA_NUMBER_FMT, lua_tonumber(L, i)) > 0 && written;
    } else {
      size_t length = 0;
      const char* s = luaL_checklstring(L, i, &length);
      written = std::fwrite(s, 1, length, file) == length && written;
    }
  }
  if (written) {
    lua_pushboolean(L, 1);
    return 1;
  }
  const int error = errno;
  lua_rawgetp(L, LUA_REGISTRYINDEX, &s_outputErrorKey);
  const bool first = lua_tointeger(L, -1) == 0;
  lua_pop(L, 1);
  if (first) {
    lua_pushinteger(L, error);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &s_outputErrorKey);
  }
  lua_pushnil(L);
  lua_pushstring(L, std::strerror(error));
  return 2;
}

// os.setlocale(nil [, category]): the current locale of the category. Asked to
// set one, it answers nil, as for a locale it cannot set.
int QueryLocale(lua_State* L) {
  static const int categories[] = {LC_ALL, LC_COLLATE, LC_CTYPE, LC_MONETARY, LC_NUMERIC, LC_TIME};
  static const char* const names[] = {"all", "collate", "ctype", "monetary", "numeric", "time", nullptr};
  const int category = categories[luaL_checkoption(L, 2, "all", names)];
  if (!lua_isnoneornil(L, 1)) {
    lua_pushnil(L);
    return 1;
  }
  lua_pushstring(L, std::setlocale(category, nullptr));
  return 1;
}

// Builds the global table from the allowed names and installs it.
void OpenLibraries(lua_State* L, bool serializer) {
  const int top = lua_gettop(L);
  luaL_getsubtable(L, LUA_REGISTRYINDEX, "_LOADED");
  const int loaded = lua_gettop(L);
  lua_createtable(L, 0, 40);
  const int globals = lua_gettop(L);

  lua_pushcfunction(L, luaopen_base);  // fills the interpreter's first global table
  lua_call(L, 0, 1);
  const int base = lua_gettop(L);
  lua_pushvalue(L, globals);
  CopyNames(L, base, std::begin(kBaseNames), std::end(kBaseNames));
  LookBeforeEachCall(L);
  lua_pop(L, 1);
  lua_getfield(L, base, "load");
  lua_pushcclosure(L, LoadText, 1);
  lua_getfield(L, base, "loadstring");
  if (!lua_isnil(L, -1)) {
    lua_pushvalue(L, -2);
    lua_setfield(L, globals, "loadstring");
  }
  lua_pop(L, 1);
  lua_setfield(L, globals, "load");
  lua_getfield(L, base, "setmetatable");
  lua_pushcclosure(L, SetMetatable, 1);
  lua_setfield(L, globals, "setmetatable");
  lua_pushcfunction(L, Require);
  lua_setfield(L, globals, "require");
  lua_pushvalue(L, globals);
  lua_setfield(L, globals, "_G");
  lua_pushvalue(L, globals);
  lua_setfield(L, loaded, "_G");
  lua_settop(L, globals);

  for (const Library& library : kLibraries) {
    lua_pushcfunction(L, library.open);
    lua_call(L, 0, 1);
    lua_createtable(L, 0, static_cast<int>(library.names.size()));
    CopyNames(L, -2, library.names.data(), library.names.data() + library.names.size());
    lua_remove(L, -2);
    if (library.setOwnFunctions != nullptr) library.setOwnFunctions(L);
    if (library.looksBeforeEachCall) LookBeforeEachCall(L);
    if (serializer && std::strcmp(library.name, "os") == 0) {
      lua_pushcfunction(L, QueryLocale);
      lua_setfield(L, -2, "setlocale");
    }
    lua_pushvalue(L, -1);
    lua_setfield(L, loaded, library.name);
    lua_setfield(L, globals, library.name);
  }
  // String methods are the allowed string table too.
  lua_pushliteral(L, "");
  lua_getmetatable(L, -1);
  lua_getfield(L, globals, "string");
  lua_setfield(L, -2, "__index");
  lua_settop(L, globals);

  lua_createtable(L, 0, 2);
  lua_pushvalue(L, loaded);
  lua_setfield(L, -2, "loaded");
  lua_pushliteral(L, "");
  lua_setfield(L, -2, "path");
  lua_pushvalue(L, -1);
  lua_setfield(L, loaded, "package");
  lua_setfield(L, globals, "package");

  if (serializer) {
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, Write);
    lua_setfield(L, -2, "write");
    lua_pushvalue(L, -1);
    lua_setfield(L, loaded, "io");
    lua_setfield(L, globals, "io");
  }

  lua_pushvalue(L, globals);
  lua_rawseti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  lua_settop(L, top);
}

}  // namespace

void OpenReaderLibraries(lua_State* L) { OpenLibraries(L, false); }
void OpenSerializerLibraries(lua_State* L) { OpenLibraries(L, true); }

void SetSearchPath(State& state, const std::string& path) {
  lua_State* L = state.GetLuaState();
  state.PushString(path);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &s_searchPathKey);
  state.GetGlobal("package");
  if (state.IsTable(-1)) {
    state.PushString(path);
    state.SetField(-2, "path");
  }
  state.Pop(1);
}

std::string GetSearchPath(State& state) { return SearchPathOf(state.GetLuaState()); }

void ForgetModule(State& state, const std::string& name) {
  lua_State* L = state.GetLuaState();
  luaL_getsubtable(L, LUA_REGISTRYINDEX, "_LOADED");
  state.PushNil();
  state.SetField(-2, name);
  state.Pop(1);
}

void SetOutputFile(State& state, std::FILE* file) {
  lua_State* L = state.GetLuaState();
  lua_pushlightuserdata(L, file);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &s_outputFileKey);
  lua_pushinteger(L, 0);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &s_outputErrorKey);
}

int GetOutputError(State& state) {
  lua_State* L = state.GetLuaState();
  lua_rawgetp(L, LUA_REGISTRYINDEX, &s_outputErrorKey);
  const int error = static_cast<int>(lua_tointeger(L, -1));
  lua_pop(L, 1);
  return error;
}

}  // namespace lua
