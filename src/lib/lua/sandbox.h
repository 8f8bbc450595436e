#pragma once
// The libraries of the interpreters that run files from outside: data files, mod
// files, the settings and the game's scripts. Reading such a file must do no more
// than build its table, so the libraries are built from a list of what is allowed
// (the argument of lua::State's constructor):
// - the base functions without dofile, loadfile and module; load and loadstring
//   load Lua text only, never a precompiled chunk; setmetatable refuses a
//   metatable with a finalizer (__gc), which Lua would run wherever the
//   collector happens to free the object;
// - string without dump (the string methods are the same table), its pattern
//   functions our own, which cannot hang the tool (pattern.h); table, its sort,
//   insert and remove our own, which look at the script clock as they go
//   (table_library.h); math, bit32, coroutine;
// - os.time, os.clock and os.date; no io, no debug;
// - require, which loads Lua text found on the search path that the bridge keeps
//   (SetSearchPath), whatever a script does to package.path; package.loaded is
//   the table of loaded modules that require consults.
// Each base, string and table function, whose call may take time in proportion
// to its arguments, looks at the script clock before it runs (lua::FailIfOutOfTime),
// so that a loop of such calls runs past the time limit by one call at most.
// The serialising interpreter has the same, io.write, which writes to the file
// that the bridge opened (SetOutputFile), and os.setlocale, which only asks
// (setting the locale would change how the whole program reads numbers).

#include "lib/lua/state.h"

#include <cstdio>
#include <string>

struct lua_State;

namespace lua {

void OpenReaderLibraries(lua_State* L);
void OpenSerializerLibraries(lua_State* L);

// Sets the path ("a/?.lua;b/?.lua") that require searches, and package.path to
// the same text for scripts to read.
void SetSearchPath(State& state, const std::string& path);
std::string GetSearchPath(State& state);
// Drops the module from package.loaded, so that the next require loads it again.
void ForgetModule(State& state, const std::string& name);

// The file that io.write writes to; null (the start) makes io.write fail.
void SetOutputFile(State& state, std::FILE* file);
// The system's error (errno) of the first io.write into the file last set that
// failed, or 0: the reason a stream keeps no longer once a later flush finds it
// failed.
int GetOutputError(State& state);

}  // namespace lua
