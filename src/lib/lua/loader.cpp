/*
 * Runs Lua data files in restricted interpreters, turns what their data function returns into C++
 * values, and writes values back as Lua text. A Loader keeps one interpreter, prepared with the
 * game's scripts and the mods' strings. For a read it puts the globals' metatable back, chooses
 * `_`, clears the old data functions and only then runs the file. Results wait on the Lua stack,
 * which scope objects cut back afterwards. The free Deserialize functions make a fresh interpreter
 * per call; a Serializer has its own, whose io.write is pointed at the target file.
 */
#include "lib/lua/loader.h"

#include "lib/lua/error_handling.h"
#include "lib/lua/sandbox.h"
#include "lib/util/io/fileio.h"
#include "lib/util/mod_util.h"
#include "lib/util/modrep.h"
#include "lib/core/assert.h"
#include "lib/core/exception.h"
#include "lib/core/intl.h"

#include <boost/filesystem/operations.hpp>

// Lua is built as C++ here: its headers are included without extern "C".
#include <lauxlib.h>
#include <lua.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace lua {
namespace {

const char* const kInitScript = "res/scripts/init.lua";
const char* const kModScript = "res/scripts/mod.lua";
const char* const kSerializeScript = "res/scripts/serialize.lua";
const char* const kGamePackagePath = "res/scripts/?.lua";

bool Exists(const std::string& path) {
  boost::system::error_code ec;
  return boost::filesystem::exists(path, ec);
}

// An empty file name stands for source that came from no file, as in DeserializeString, and picks
// the message form without a name.
[[noreturn]] void FailIn(const std::string& fileName, const std::string& message) {
  if (fileName.empty()) Fail(message);
  Fail(fileName, message);
}

// Resets the stack top when the scope ends, so a failed read leaves nothing behind.
class KeepTop {
 public:
  // Notes the top as it is now. A result has to become a C++ value before the scope ends; `return
  // state.Get(-1)` does so, because the return value is made before the locals are destroyed.
  explicit KeepTop(State& state) : m_state(state), m_top(state.GetTop()) {}
  ~KeepTop() { m_state.SetTop(m_top); }
  KeepTop(const KeepTop&) = delete;
  KeepTop& operator=(const KeepTop&) = delete;

 private:
  State& m_state;
  int m_top;
};

// Saves `_` into `_bak__` and restores it from there when the read ends, however
// it ends.
class TranslationScope {
 public:
  // m_keepTop is built before this body and destroyed after the destructor's body, so the stack is
  // cut back last, once `_` is restored. Read and Load rely on it to drop whatever they left on
  // the stack, on an early return and on an exception alike.
  explicit TranslationScope(State& state) : m_state(state), m_keepTop(state) {
    m_state.GetGlobal("_");
    m_state.SetGlobal("_bak__");
  }
  ~TranslationScope() {
    m_state.GetGlobal("_bak__");
    m_state.SetGlobal("_");
  }
  TranslationScope(const TranslationScope&) = delete;
  TranslationScope& operator=(const TranslationScope&) = delete;

 private:
  State& m_state;
  KeepTop m_keepTop;
};

// The globals' metatable as the game scripts left it (normally none), kept under
// the address of this key. Every file runs with it, so a file that changed it
// changes nothing for the next.
const char s_globalsMetatableKey = 0;

// Has to run after the game scripts and before the first mod file: RestoreGlobalsMetatable looks
// this entry up before a file runs, and without it would find nil and take away the metatable the
// game scripts had set.
void KeepGlobalsMetatable(State& state) {
  lua_State* L = state.GetLuaState();
  lua_pushglobaltable(L);
  if (lua_getmetatable(L, -1) == 0) lua_pushnil(L);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &s_globalsMetatableKey);
  lua_pop(L, 1);
}

// Works through the C API with raw lookups, so a script cannot block it: lua_setmetatable pays no
// heed to a __metatable field. A kept nil removes whatever metatable the last file left.
void RestoreGlobalsMetatable(State& state) {
  lua_State* L = state.GetLuaState();
  lua_pushglobaltable(L);
  lua_rawgetp(L, LUA_REGISTRYINDEX, &s_globalsMetatableKey);
  if (lua_istable(L, -1)) {
    // Set from C, a finalizer that a script added since would take effect.
    lua_pushliteral(L, "__gc");
    lua_rawget(L, -2);
    const bool finalizer = !lua_isnil(L, -1);
    lua_pop(L, 1);
    // Swapping the table for nil leaves the globals without a metatable rather than with a
    // finalizer. Either way one value lies above the globals table for lua_setmetatable to take.
    if (finalizer) {
      lua_pop(L, 1);
      lua_pushnil(L);
    }
  }
  lua_setmetatable(L, -2);
  lua_pop(L, 1);
}

// A reader interpreter: the allowed libraries (lib/lua/sandbox.h) and the search path.
State MakeReader(const std::string& searchPath) {
  State state(OpenReaderLibraries);
  SetSearchPath(state, searchPath);
  return state;
}

// A missing argument becomes nil and extra ones are dropped, so exactly one value is returned.
int Identity(lua_State* L) {
  lua_settop(L, 1);
  return 1;
}

// `_` calls the game's translate (or translate2) with the mod id and the language
// bound as upvalues: translate(modId, language, s). The upvalues are checked: a
// script with the debug library could replace them.
int Translate(lua_State* L) {
  for (int i = 1; i <= 3; ++i) {
    if (lua_type(L, lua_upvalueindex(i)) != LUA_TSTRING) return luaL_error(L, "broken translation function");
  }
  // The first upvalue is only the function's name, looked up at each call, so the global as it is
  // defined at that moment is used. The string stays at index 1 below the results: with two
  // results the top is 3, and 2 are returned.
  lua_settop(L, 1);
  lua_getglobal(L, lua_tostring(L, lua_upvalueindex(1)));
  lua_pushvalue(L, lua_upvalueindex(2));
  lua_pushvalue(L, lua_upvalueindex(3));
  lua_pushvalue(L, 1);
  lua_call(L, 3, LUA_MULTRET);
  return lua_gettop(L) - 1;
}

// Sets `_` for a file of the mod modId (empty: a file of the game folder).
void SetTranslation(State& state, const std::string& modId, const std::string& language, bool res) {
  // A file of a mod gets the closure, with res choosing only which global it calls. For the game's
  // own files, res picks getTextRes, and without res strings come back unchanged.
  if (!modId.empty()) {
    state.PushString(res ? "translate2" : "translate");
    state.PushString(modId);
    state.PushString(language);
    lua_pushcclosure(state.GetLuaState(), Translate, 3);
    state.SetGlobal("_");
  } else if (res) {
    state.GetGlobal("getTextRes");
    state.SetGlobal("_");
  } else {
    lua_pushcfunction(state.GetLuaState(), Identity);
    state.SetGlobal("_");
  }
}

// Globals outlive the file that set them. Without this, a file that defines no data function would
// be answered by the one of the file before it instead of failing in PushDataFunction.
void ClearDataFunctions(State& state) {
  state.PushNil();
  state.SetGlobal("data");
  state.PushNil();
  state.SetGlobal("dataWithParams");
}

// Pushes the data function (data or dataWithParams) that the file fileName defined.
void PushDataFunction(State& state, const std::string& fileName, const char* name) {
  state.GetGlobal(name);
  if (state.IsNil(-1)) FailIn(fileName, std::string("the file defines no function ") + name);
}

// Runs file with modDir + "config/?.lua;" in front of the package path, after
// dropping the mod's config modules from package.loaded so that require loads the
// mod's own.
void RunModFileWithConfigPath(State& state, const std::string& file, const std::string& modDir) {
  VANDRELLE_ASSERT(!modDir.empty());
  const std::string configDir = modDir + "config/";
  if (Exists(configDir)) {
    for (const boost::filesystem::path& module : io::GetFilesFromDir(configDir, false, ".lua")) {
      // For config/foo.lua the module name is foo. If another mod's foo were still in
      // package.loaded, require would return that one without looking at the path.
      ForgetModule(state, module.stem().string());
    }
  }
  const std::string oldPath = GetSearchPath(state);
  // With modDir "m/" and the old path "res/scripts/?.lua" this gives
  // "m/config/?.lua;res/scripts/?.lua". The old path is put back on both ways out, or the next
  // file's require would search this mod's config folder first.
  SetSearchPath(state, configDir + "?.lua;" + oldPath);
  try {
    state.DoFile(file);
  } catch (...) {
    SetSearchPath(state, oldPath);
    throw;
  }
  SetSearchPath(state, oldPath);
}

void LoadModStrings(State& state, const ModRep& modRep, const Mod& mod) {
  const std::string modDir = modRep.GetModDir(mod);
  const std::string stringsFile = modDir + "strings.lua";
  if (!Exists(stringsFile)) return;
  KeepTop keepTop(state);
  RunningFile running(state, stringsFile);
  RestoreGlobalsMetatable(state);
  ClearDataFunctions(state);
  RunModFileWithConfigPath(state, stringsFile, modDir);
  // Builds the call setStrings(modId, data()): the function and its first argument are pushed
  // before data runs, so data's single result lands in place as the second argument.
  state.GetGlobal("setStrings");
  state.PushString(mod_util::GetModId(mod));
  PushDataFunction(state, stringsFile, "data");
  state.Call(0, 1);
  state.Call(2, 0);
}

void RegisterGetTextRes(State& state) {
  state.PushFn([](State& s) {
    if (s.GetTop() != 1) {
      BOOST_THROW_EXCEPTION(LuaException() << error_infos::ErrorMessage("invalid number of parameters"));
    }
    s.PushString(GetTextRes(s.ToString(1)));
    return 1;
  });
  state.SetGlobal("getTextRes");
}

// Removes the temporary file of a save unless the save got as far as renaming it.
class TempFile {
 public:
  explicit TempFile(std::string path) : m_path(std::move(path)) {}
  ~TempFile() {
    if (m_path.empty()) return;
    boost::system::error_code ignored;
    boost::filesystem::remove(m_path, ignored);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  const std::string& Path() const { return m_path; }
  void Release() { m_path.clear(); }

 private:
  std::string m_path;
};

// Points the script's io.write at a file for the scope of one write.
class OutputScope {
 public:
  OutputScope(State& state, std::FILE* file) : m_state(state) { SetOutputFile(m_state, file); }
  ~OutputScope() { SetOutputFile(m_state, nullptr); }
  OutputScope(const OutputScope&) = delete;
  OutputScope& operator=(const OutputScope&) = delete;

 private:
  State& m_state;
};

// "cannot write the file", with the system's reason when there is one
// ("cannot write the file: No space left on device").
std::string WriteFailure(int error) {
  const std::string message = "cannot write the file";
  return error != 0 ? message + ": " + std::strerror(error) : message;
}

// Flushes what was written into file; false, with the failure, when that or an
// earlier write into it failed (whose system error, when known, is writeError).
bool Flush(std::FILE* file, int writeError, std::string* failure) {
  // errno is zeroed so that an older error is not reported as this one. ferror also catches a
  // write that failed earlier, after which fflush itself may succeed; writeError then names the
  // cause and takes precedence.
  errno = 0;
  if (std::fflush(file) == 0 && std::ferror(file) == 0) return true;
  *failure = WriteFailure(writeError != 0 ? writeError : errno);
  return false;
}

// Opens path for writing; a failure names reportedName.
std::FILE* OpenForWriting(const std::string& path, const std::string& reportedName) {
  std::FILE* file = nullptr;
  std::string reason;
  try {
    file = io::FOpen(path.c_str(), "w");
    if (file == nullptr) reason = std::strerror(errno);
  } catch (const std::range_error&) {
    reason = "the file name is not valid UTF-8";
  }
  // The message carries reportedName because path may be a temporary file the user never asked
  // for. Fail does not return, so the caller gets an open file, which it has to close.
  if (file == nullptr) Fail(reportedName, "cannot open file '" + reportedName + "' (" + reason + ")");
  return file;
}

}  // namespace

State MakeState(const ModRep* modRep, const std::vector<Mod>& mods) {
  VANDRELLE_ASSERT(modRep != nullptr || mods.empty());
  std::string packagePath;
  // Walks the mods backwards, so the last mod's scripts are searched first and the game's last.
  // Mods a and b give b's folder, then a's, then res/scripts. A null modRep is allowed only with
  // no mods, since the loop dereferences it.
  for (auto mod = mods.rbegin(); mod != mods.rend(); ++mod) {
    const std::string scripts = modRep->GetModDir(*mod) + "res/scripts/";
    if (Exists(scripts)) packagePath += scripts + "?.lua;";
  }
  packagePath += kGamePackagePath;
  State state = MakeReader(packagePath);
  state.DoFile(kInitScript);
  state.DoFile(kModScript);
  KeepGlobalsMetatable(state);
  for (const Mod& mod : mods) LoadModStrings(state, *modRep, mod);
  return state;
}

Loader::Loader(const ModRep* modRep, const std::vector<Mod>& mods, std::string language)
    : m_modRep(modRep), m_language(std::move(language)), m_state(new State(MakeState(modRep, mods))) {
  RegisterGetTextRes(*m_state);
}

Loader::Loader() : Loader(nullptr, {}, "en") {}

Loader::~Loader() = default;

void Loader::DoFileWithTranslation(const std::string& fileName, bool res) const {
  std::string modId;
  if (m_modRep != nullptr) m_modRep->IsModDirPath(fileName, &modId);
  // Both steps come before the run, because the file's top-level code may already call `_`, and
  // clearing the data functions afterwards would remove the ones it has just defined.
  SetTranslation(*m_state, modId, m_language, res);
  ClearDataFunctions(*m_state);
  m_state->DoFile(fileName);
}

bool Loader::Read(const std::string& fileName, bool res, const std::string& fileFilter, const std::string& modifier,
                  const Table* params, const std::function<void(State&)>& reader) const {
  State& state = *m_state;
  RunningFile running(state, fileName);
  RestoreGlobalsMetatable(state);
  TranslationScope scope(state);
  DoFileWithTranslation(fileName, res);
  // The calls are stacked from the outside in: applyModifiers, modifier, fileName, then
  // applyFileFilters, fileFilter, fileName, then the data result. Each Call(3, 1) below takes the
  // topmost function with its two pushed arguments and the current result, so the filter runs
  // first and the modifier gets what the filter returned.
  if (!modifier.empty()) {
    state.GetGlobal("applyModifiers");
    state.PushString(modifier);
    state.PushString(fileName);
  }
  if (!fileFilter.empty()) {
    state.GetGlobal("applyFileFilters");
    state.PushString(fileFilter);
    state.PushString(fileName);
  }
  if (params != nullptr) {
    PushDataFunction(state, fileName, "dataWithParams");
    state.Push(*params);
    state.Call(1, 1);
  } else {
    PushDataFunction(state, fileName, "data");
    state.Call(0, 1);
  }
  if (!fileFilter.empty()) {
    state.Call(3, 1);
    // A nil from the filter refuses the file: neither the modifier nor the reader runs, and the
    // scope drops the modifier's pushed arguments.
    if (state.IsNil(-1)) return false;
  }
  if (!modifier.empty()) state.Call(3, 1);
  reader(state);
  return true;
}

Table Loader::Deserialize(const std::string& fileName, const std::string& modifier, bool res) const {
  Table table;
  Read(fileName, res, "", modifier, nullptr, [&](State& s) { table = s.ToTable(-1); });
  return table;
}

Table Loader::Deserialize(const std::string& fileName, const Table& params, const std::string& modifier) const {
  Table table;
  Read(fileName, false, "", modifier, &params, [&](State& s) { table = s.ToTable(-1); });
  return table;
}

bool Loader::Deserialize(const std::string& fileName, const std::string& fileFilter, const std::string& modifier,
                         Table* out) const {
  // When the filter refuses the file the reader is not called, so *out keeps its old value.
  return Deserialize(fileName, fileFilter, modifier, [&](State& s) { *out = s.ToTable(-1); });
}

bool Loader::Deserialize(const std::string& fileName, const std::string& fileFilter, const std::string& modifier,
                         const std::function<void(State&)>& reader) const {
  // Without a filter Read cannot return false, and the result would tell the caller nothing.
  VANDRELLE_ASSERT(!fileFilter.empty());
  return Read(fileName, false, fileFilter, modifier, nullptr, reader);
}

Table Loader::Deserialize(const std::string& fileName, const std::string& fileFilter, const std::string& modifier,
                          bool* accepted) const {
  Table table;
  *accepted = Deserialize(fileName, fileFilter, modifier, &table);
  // A refused file is run a second time without the filter, so the caller gets its table in both
  // cases and learns from *accepted which one it was.
  if (!*accepted) table = Deserialize(fileName, modifier, false);
  return table;
}

// Stores the file's data result, or its field key, in a nested global table. With path {a, b, c},
// the global a must already be a table, b is made inside it if missing, and the value becomes
// a.b.c.
void Loader::Load(const std::string& fileName, bool res, const std::string& key, const Path& path,
                  const std::string& modifier) {
  VANDRELLE_ASSERT(path.size() >= 2);
  State& state = *m_state;
  RunningFile running(state, fileName);
  RestoreGlobalsMetatable(state);
  TranslationScope scope(state);
  DoFileWithTranslation(fileName, res);
  state.GetGlobal(path[0]);
  state.CheckTable(-1);
  for (size_t i = 1; i + 1 < path.size(); ++i) {
    state.GetField(-1, path[i]);
    if (state.IsNil(-1)) {
      state.Pop(1);
      state.CreateTable(0, 0);
      state.SetField(-2, path[i]);
      // SetField took the new table off the stack, so it is fetched again to be the parent of the
      // next step.
      state.GetField(-1, path[i]);
    }
    state.CheckTable(-1);
  }
  // An absolute index, because the result, the modifier call and the key's value pile up above the
  // target, and a relative one would shift with them.
  const int target = state.GetTop();
  if (!modifier.empty()) {
    state.GetGlobal("applyModifiers");
    state.PushString(modifier);
    state.PushString(fileName);
  }
  PushDataFunction(state, fileName, "data");
  state.Call(0, 1);
  if (!modifier.empty()) state.Call(3, 1);
  if (!key.empty()) state.GetField(-1, key);
  state.SetField(target, path.back());
}

// An empty mod.first means a file of the game folder, which runs without a config path. An empty
// functionName returns data's result itself; a name that the result does not hold gives Nil
// instead of a failure.
Value2 Loader::DoModFileAndCallFunction(const Mod& mod, const std::string& fileName, const std::string& functionName,
                                        const Value2& arg) {
  VANDRELLE_ASSERT(m_modRep != nullptr);
  State& state = *m_state;
  KeepTop keepTop(state);
  RunningFile running(state, fileName);
  RestoreGlobalsMetatable(state);
  if (!mod.first.empty()) {
    SetTranslation(state, mod_util::GetModId(mod), m_language, false);
    ClearDataFunctions(state);
    RunModFileWithConfigPath(state, fileName, m_modRep->GetModDir(mod));
  } else {
    SetTranslation(state, "", m_language, false);
    ClearDataFunctions(state);
    state.DoFile(fileName);
  }
  PushDataFunction(state, fileName, "data");
  state.Call(0, 1);
  if (functionName.empty()) return state.Get(-1);
  state.GetField(-1, functionName);
  if (state.IsNil(-1)) return Nil();
  state.Push(arg);
  state.Call(1, 1);
  return state.Get(-1);
}

void Loader::LoadModStrings(const Mod& mod) {
  VANDRELLE_ASSERT(m_modRep != nullptr);
  lua::LoadModStrings(*m_state, *m_modRep, mod);
}

// The lua:: prefix is needed here and below: inside the class the member's name hides the free
// function of the same name.
void Loader::CallFunction(const Path& path, const std::vector<Value>& args) { lua::CallFunction(*m_state, path, args); }
Table Loader::CallFunction(const Path& path, const Table& arg) { return lua::CallFunction(*m_state, path, arg); }
bool Loader::GetBool(const Path& path) { return lua::GetBool(*m_state, path); }
double Loader::GetNumber(const Path& path) { return lua::GetNumber(*m_state, path); }
std::string Loader::GetString(const Path& path) { return lua::GetString(*m_state, path); }
Table Loader::GetTable(const Path& path) { return lua::GetTable(*m_state, path); }
bool Loader::IsNil(const Path& path) { return lua::IsNil(*m_state, path); }

// Starts from a bare reader interpreter in which neither init.lua nor mod.lua has run, so the file
// can count on the reader's libraries, the game's search path and an `_` that returns its
// argument. Nothing carries over between calls.
Table DeserializeFile(const char* fileName) {
  State state = MakeReader(kGamePackagePath);
  RunningFile running(state, fileName);
  SetTranslation(state, "", "", false);
  state.DoFile(fileName);
  PushDataFunction(state, fileName, "data");
  state.Call(0, 1);
  return state.ToTable(-1);
}

Value DeserializeString(const std::string& source) {
  State state = MakeReader(kGamePackagePath);
  SetTranslation(state, "", "", false);
  state.DoString(source);
  PushDataFunction(state, "", "data");
  state.Call(0, 1);
  return state.Get(-1);
}

Serializer::Serializer() : m_state(new State(OpenSerializerLibraries)) {
  SetSearchPath(*m_state, kGamePackagePath);
  m_state->DoFile(kSerializeScript);
}

Serializer::~Serializer() = default;

// The caller keeps ownership of file: it is flushed so that failures show up here, but not closed.
void Serializer::WriteFile(std::FILE* file, const std::string& fileName, const Value& value) {
  const int writeError = Serialize(file, fileName, value);
  std::string failure;
  if (!Flush(file, writeError, &failure)) Fail(fileName, failure);
}

void Serializer::ReplaceFile(const std::string& fileName, const Value& value) {
  // The temporary name extends the target's, as in "save.lua.1a2b-3c4d.tmp", so both lie in the
  // same folder and the rename stays on one file system. The old file remains whole until the new
  // one has been written and closed.
  TempFile temp(boost::filesystem::unique_path(fileName + ".%%%%-%%%%.tmp").string());
  Write(temp.Path(), fileName, value);
  boost::system::error_code ec;
  boost::filesystem::rename(temp.Path(), fileName, ec);
  if (ec) Fail(fileName, "cannot replace the file: " + ec.message());
  // Only after the rename has succeeded; on an earlier failure the destructor removes the
  // temporary file.
  temp.Release();
}

std::string Serializer::ToString(const Value& value) {
  State& state = *m_state;
  KeepTop keepTop(state);
  state.GetGlobal("serializeStr");
  state.Push(value);
  state.Call(1, 1);
  return state.ToString(-1);
}

// Closes the file on every path, also when the script throws, so that ReplaceFile can rename or
// remove it afterwards.
void Serializer::Write(const std::string& path, const std::string& reportedName, const Value& value) {
  std::FILE* file = OpenForWriting(path, reportedName);
  int writeError = 0;
  try {
    writeError = Serialize(file, reportedName, value);
  } catch (...) {
    std::fclose(file);
    throw;
  }
  std::string failure;
  const bool flushed = Flush(file, writeError, &failure);
  errno = 0;
  // fclose comes first in the condition so that it runs even after a failed flush. Its own error
  // is reported only if the flush succeeded; otherwise the earlier failure, nearer the cause, is
  // kept.
  if (std::fclose(file) != 0 && flushed) failure = WriteFailure(errno);
  if (!failure.empty()) Fail(reportedName, failure);
}

int Serializer::Serialize(std::FILE* file, const std::string& fileName, const Value& value) {
  State& state = *m_state;
  KeepTop keepTop(state);
  RunningFile running(state, fileName);
  OutputScope output(state, file);
  state.GetGlobal("serialize");
  state.Push(value);
  state.Call(1, 0);
  // The error is read before OutputScope's destructor resets the output file, because the return
  // value is made first.
  return GetOutputError(state);
}

// Each call builds an interpreter and runs the serialize script again; to write many values, keep
// one Serializer.
void SerializeToFile(const char* fileName, const Value& value) { Serializer().ReplaceFile(fileName, value); }

std::string SerializeToString(const Value& value) { return Serializer().ToString(value); }

}  // namespace lua
