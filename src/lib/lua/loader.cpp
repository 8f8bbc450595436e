#include "lib/lua/loader.h"

#include "lib/lua/error_handling.h"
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

#include <cstdio>

namespace lua {
namespace {

const char* const kInitScript = "res/scripts/init.lua";
const char* const kModScript = "res/scripts/mod.lua";
const char* const kSerializeScript = "res/scripts/serialize.lua";
const char* const kGamePackagePath = "res/scripts/?.lua";
const char* const kIdentityTranslation = "function _(s) return s end";

bool Exists(const std::string& path) {
  boost::system::error_code ec;
  return boost::filesystem::exists(path, ec);
}

[[noreturn]] void FailIn(const std::string& fileName, const std::string& message) {
  if (fileName.empty()) Fail(message);
  Fail(fileName, message);
}

// Resets the stack top when the scope ends, so a failed read leaves nothing behind.
class KeepTop {
 public:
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

void SetPackagePath(State& state, const std::string& path) {
  state.GetGlobal("package");
  state.PushString(path);
  state.SetField(-2, "path");
  state.Pop(1);
}

std::string GetPackagePath(State& state) {
  state.GetGlobal("package");
  state.GetField(-1, "path");
  std::string path = state.ToString(-1);
  state.Pop(2);
  return path;
}

// Takes from a reader interpreter what reaches outside the data: running
// programs, leaving the process, removing or renaming files, and native modules.
void Sandbox(State& state) {
  lua_State* L = state.GetLuaState();
  state.GetGlobal("os");
  for (const char* name : {"execute", "exit", "remove", "rename"}) {
    state.PushNil();
    state.SetField(-2, name);
  }
  state.GetGlobal("io");
  state.PushNil();
  state.SetField(-2, "popen");
  state.GetGlobal("package");
  state.PushNil();
  state.SetField(-2, "loadlib");
  // The searchers are preload, Lua files, C libraries and C roots: keep the first two.
  state.GetField(-1, "searchers");
  state.PushNil();
  lua_rawseti(L, -2, 4);
  state.PushNil();
  lua_rawseti(L, -2, 3);
  state.Pop(4);
}

// `_` calls the game's translate (or translate2) with the mod id and the language
// bound as upvalues: translate(modId, language, s).
int Translate(lua_State* L) {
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
    state.DoString(kIdentityTranslation);
  }
}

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
    state.GetGlobal("package");
    state.GetField(-1, "loaded");
    for (const boost::filesystem::path& module : io::GetFilesFromDir(configDir, false, ".lua")) {
      state.PushNil();
      state.SetField(-2, module.stem().string());
    }
    state.Pop(2);
  }
  const std::string oldPath = GetPackagePath(state);
  SetPackagePath(state, configDir + "?.lua;" + oldPath);
  try {
    state.DoFile(file);
  } catch (...) {
    SetPackagePath(state, oldPath);
    throw;
  }
  SetPackagePath(state, oldPath);
}

void LoadModStrings(State& state, const ModRep& modRep, const Mod& mod) {
  const std::string modDir = modRep.GetModDir(mod);
  const std::string stringsFile = modDir + "strings.lua";
  if (!Exists(stringsFile)) return;
  KeepTop keepTop(state);
  ClearDataFunctions(state);
  RunModFileWithConfigPath(state, stringsFile, modDir);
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

// The output file of a write, taken from Lua so that its close can be checked:
// closed here, the interpreter sees it closed. A write that fails closes it too,
// so a serializer used again holds no file open.
class OutputFile {
 public:
  explicit OutputFile(luaL_Stream* stream) : m_stream(stream) {}
  ~OutputFile() { Close(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // False once the script has closed the file itself.
  bool IsOpen() const { return m_stream->closef != nullptr; }
  // Whether everything was written and the close succeeded; false when closed already.
  bool Close() {
    if (!IsOpen()) return false;
    m_stream->closef = nullptr;
    const bool written = std::ferror(m_stream->f) == 0;
    const bool closed = std::fclose(m_stream->f) == 0;
    return written && closed;
  }

 private:
  luaL_Stream* m_stream;
};

// The close function of a stream that the caller owns: the interpreter takes it as
// closed, the file stays open.
int LeaveOpen(lua_State* L) { return luaL_fileresult(L, 1, nullptr); }

// A Lua file handle over the caller's file, pushed onto the stack, that the
// interpreter stops using when the scope ends.
class BorrowedStream {
 public:
  BorrowedStream(State& state, std::FILE* file)
      : m_stream(static_cast<luaL_Stream*>(lua_newuserdata(state.GetLuaState(), sizeof(luaL_Stream)))) {
    m_stream->f = file;
    m_stream->closef = &LeaveOpen;
    luaL_setmetatable(state.GetLuaState(), LUA_FILEHANDLE);
  }
  ~BorrowedStream() { m_stream->closef = nullptr; }
  BorrowedStream(const BorrowedStream&) = delete;
  BorrowedStream& operator=(const BorrowedStream&) = delete;

  // False once a script has closed the handle.
  bool IsOpen() const { return m_stream->closef != nullptr; }

 private:
  luaL_Stream* m_stream;
};

}  // namespace

State MakeState(const ModRep* modRep, const std::vector<Mod>& mods) {
  VANDRELLE_ASSERT(modRep != nullptr || mods.empty());
  State state;
  std::string packagePath;
  for (auto mod = mods.rbegin(); mod != mods.rend(); ++mod) {
    const std::string scripts = modRep->GetModDir(*mod) + "res/scripts/";
    if (Exists(scripts)) packagePath += scripts + "?.lua;";
  }
  packagePath += kGamePackagePath;
  SetPackagePath(state, packagePath);
  Sandbox(state);
  state.DoFile(kInitScript);
  state.DoFile(kModScript);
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
  SetTranslation(*m_state, modId, m_language, res);
  ClearDataFunctions(*m_state);
  m_state->DoFile(fileName);
}

bool Loader::Read(const std::string& fileName, bool res, const std::string& fileFilter, const std::string& modifier,
                  const Table* params, const std::function<void(State&)>& reader) const {
  State& state = *m_state;
  TranslationScope scope(state);
  DoFileWithTranslation(fileName, res);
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
  return Deserialize(fileName, fileFilter, modifier, [&](State& s) { *out = s.ToTable(-1); });
}

bool Loader::Deserialize(const std::string& fileName, const std::string& fileFilter, const std::string& modifier,
                         const std::function<void(State&)>& reader) const {
  VANDRELLE_ASSERT(!fileFilter.empty());
  return Read(fileName, false, fileFilter, modifier, nullptr, reader);
}

Table Loader::Deserialize(const std::string& fileName, const std::string& fileFilter, const std::string& modifier,
                          bool* accepted) const {
  Table table;
  *accepted = Deserialize(fileName, fileFilter, modifier, &table);
  if (!*accepted) table = Deserialize(fileName, modifier, false);
  return table;
}

void Loader::Load(const std::string& fileName, bool res, const std::string& key, const Path& path,
                  const std::string& modifier) {
  VANDRELLE_ASSERT(path.size() >= 2);
  State& state = *m_state;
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
      state.GetField(-1, path[i]);
    }
    state.CheckTable(-1);
  }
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

Value2 Loader::DoModFileAndCallFunction(const Mod& mod, const std::string& fileName, const std::string& functionName,
                                        const Value2& arg) {
  VANDRELLE_ASSERT(m_modRep != nullptr);
  State& state = *m_state;
  KeepTop keepTop(state);
  if (!mod.first.empty()) {
    SetTranslation(state, mod_util::GetModId(mod), m_language, false);
    ClearDataFunctions(state);
    RunModFileWithConfigPath(state, fileName, m_modRep->GetModDir(mod));
  } else {
    state.DoString(kIdentityTranslation);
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

void Loader::CallFunction(const Path& path, const std::vector<Value>& args) { lua::CallFunction(*m_state, path, args); }
Table Loader::CallFunction(const Path& path, const Table& arg) { return lua::CallFunction(*m_state, path, arg); }
bool Loader::GetBool(const Path& path) { return lua::GetBool(*m_state, path); }
double Loader::GetNumber(const Path& path) { return lua::GetNumber(*m_state, path); }
std::string Loader::GetString(const Path& path) { return lua::GetString(*m_state, path); }
Table Loader::GetTable(const Path& path) { return lua::GetTable(*m_state, path); }
bool Loader::IsNil(const Path& path) { return lua::IsNil(*m_state, path); }

Table DeserializeFile(const char* fileName) {
  State state;
  SetPackagePath(state, kGamePackagePath);
  Sandbox(state);
  state.DoString(kIdentityTranslation);
  state.DoFile(fileName);
  PushDataFunction(state, fileName, "data");
  state.Call(0, 1);
  return state.ToTable(-1);
}

Value DeserializeString(const std::string& source) {
  State state;
  state.DoString(source);
  PushDataFunction(state, "", "data");
  state.Call(0, 1);
  return state.Get(-1);
}

Serializer::Serializer() : m_state(new State()) {
  SetPackagePath(*m_state, kGamePackagePath);
  Sandbox(*m_state);
  m_state->DoFile(kSerializeScript);
}

Serializer::~Serializer() = default;

void Serializer::WriteFile(std::FILE* file, const std::string& fileName, const Value& value) {
  State& state = *m_state;
  KeepTop keepTop(state);
  state.GetGlobal("io");
  state.GetField(-1, "output");
  BorrowedStream stream(state, file);
  state.Call(1, 0);  // the caller's file as Lua's current output file
  state.GetGlobal("serialize");
  state.Push(value);
  state.Call(1, 0);
  if (!stream.IsOpen()) Fail(fileName, "the serialisation script closed its output file");
  if (std::fflush(file) != 0 || std::ferror(file) != 0) Fail(fileName, "cannot write the file");
}

void Serializer::ReplaceFile(const std::string& fileName, const Value& value) {
  TempFile temp(boost::filesystem::unique_path(fileName + ".%%%%-%%%%.tmp").string());
  Write(temp.Path(), fileName, value);
  boost::system::error_code ec;
  boost::filesystem::rename(temp.Path(), fileName, ec);
  if (ec) Fail(fileName, "cannot replace the file: " + ec.message());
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

void Serializer::Write(const std::string& path, const std::string& reportedName, const Value& value) {
  State& state = *m_state;
  KeepTop keepTop(state);
  state.GetGlobal("io");
  state.GetField(-1, "output");
  state.PushString(path);
  state.Call(1, 1);  // the file opened as Lua's current output file, kept on the stack
  luaL_Stream* stream = static_cast<luaL_Stream*>(luaL_testudata(state.GetLuaState(), -1, LUA_FILEHANDLE));
  VANDRELLE_ASSERT(stream != nullptr);
  OutputFile output(stream);
  state.GetGlobal("serialize");
  state.Push(value);
  state.Call(1, 0);
  if (!output.IsOpen()) Fail(reportedName, "the serialisation script closed its output file");
  if (!output.Close()) Fail(reportedName, "cannot write the file");
}

void SerializeToFile(const char* fileName, const Value& value) { Serializer().ReplaceFile(fileName, value); }

std::string SerializeToString(const Value& value) { return Serializer().ToString(value); }

}  // namespace lua
