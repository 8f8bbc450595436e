#pragma once
// Data files: Lua scripts that define a global function `data` (or
// `dataWithParams`) returning a table, read through the game's own scripts.
//
// Files from mods are not trusted: every interpreter here has only the libraries
// of lib/lua/sandbox.h and the limits of lua::State (time, memory), loads Lua text
// only, and the bridge touches the globals raw, so no metamethod of a file runs
// outside a protected call.
//
// lua::Loader is an interpreter prepared for the active mods (lua::MakeState):
// `require` looks in each mod's "res/scripts/" (last mod first), then in
// "res/scripts/" (`package.path` shows that path); "res/scripts/init.lua" and
// "res/scripts/mod.lua" have run; each mod's "strings.lua" has been handed to the
// game's `setStrings`. Every read shares that interpreter, so globals set by one
// file stay visible, but each file starts with the globals' metatable that the
// game scripts left, and its scripts have their own time limit.
//
// A read runs the file with `_` set to its translation function (the mod's
// `translate` for a file inside a mod folder, else the identity), calls `data()`,
// passes the result through the game's `applyFileFilters` (a nil result rejects
// the file) and `applyModifiers` when a filter or modifier name is given, and
// restores `_` afterwards, also when the read fails. `data` and `dataWithParams`
// are cleared before each file runs, so a file that defines neither fails instead
// of yielding the table of the file before it.
//
// Every failure raises lua::LuaException through lua::Fail; a rejected file is no
// error. After a failure callers drop the loader.
//
// lua::Serializer writes values as Lua text through the game's
// "res/scripts/serialize.lua", one interpreter for all the files of a save;
// lua::SerializeToFile is the same for a single file. A file is written into a
// temporary file beside the target and renamed over the target only when
// everything was written, so a failed save leaves the old file as it was.

#include "lib/lua/state.h"
#include "lib/lua/state_util.h"
#include "lib/lua/value.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ModRep;

namespace lua {

using Mod = std::pair<std::string, int>;
// The argument and result of DoModFileAndCallFunction: the same alternatives as
// lua::Value.
using Value2 = Value;

class Loader {
 public:
  // modRep may be null only without mods; it is not owned and must outlive the loader.
  Loader(const ModRep* modRep, const std::vector<Mod>& mods, std::string language);
  // No mods, language "en".
  Loader();
  ~Loader();
  Loader(const Loader&) = delete;
  Loader& operator=(const Loader&) = delete;

  // The table that the file's data(), after the modifier (none when empty), yields.
  // res selects the translation through getTextRes for files outside mods.
  Table Deserialize(const std::string& fileName, const std::string& modifier, bool res) const;
  // The same with dataWithParams(params) instead of data().
  Table Deserialize(const std::string& fileName, const Table& params, const std::string& modifier) const;
  // With the file filter fileFilter (not empty): false and out untouched when the
  // filter rejects the file, else true and out filled.
  bool Deserialize(const std::string& fileName, const std::string& fileFilter, const std::string& modifier,
                   Table* out) const;
  // The same with a reader that takes the result from the top of the stack.
  bool Deserialize(const std::string& fileName, const std::string& fileFilter, const std::string& modifier,
                   const std::function<void(State&)>& reader) const;
  // With the filter; when it rejects the file, the file is read again without it
  // and *accepted is false.
  Table Deserialize(const std::string& fileName, const std::string& fileFilter, const std::string& modifier,
                    bool* accepted) const;

  // Runs the data file and stores its table (or the table's entry key when key is
  // not empty) as path.back() in the global table named by the rest of path,
  // creating missing tables on the way.
  void Load(const std::string& fileName, bool res, const std::string& key, const Path& path,
            const std::string& modifier);

  // Runs a file of the mod (with the mod's translation and config path; a mod with
  // an empty name runs it plainly with the identity `_`, which stays set) and
  // returns its data() table, or, given functionName, what that function of the
  // table returns for arg (nil when the table has no such function).
  Value2 DoModFileAndCallFunction(const Mod& mod, const std::string& fileName, const std::string& functionName,
                                  const Value2& arg);

  // Runs the mod's "strings.lua" when it has one and hands its data() to setStrings.
  void LoadModStrings(const Mod& mod);

  // The path functions on this loader's interpreter.
  void CallFunction(const Path& path, const std::vector<Value>& args);
  Table CallFunction(const Path& path, const Table& arg);
  bool GetBool(const Path& path);
  double GetNumber(const Path& path);
  std::string GetString(const Path& path);
  Table GetTable(const Path& path);
  bool IsNil(const Path& path);

 private:
  bool Read(const std::string& fileName, bool res, const std::string& fileFilter, const std::string& modifier,
            const Table* params, const std::function<void(State&)>& reader) const;
  void DoFileWithTranslation(const std::string& fileName, bool res) const;

  const ModRep* m_modRep;
  std::string m_language;
  std::unique_ptr<State> m_state;
};

// The interpreter of a loader for the mods (see Loader). modRep may be null only
// without mods.
State MakeState(const ModRep* modRep, const std::vector<Mod>& mods);

// The table that the file's data() returns, read in a fresh reader interpreter
// with the search path "res/scripts/?.lua", `_` the identity, and no game
// scripts, mods or getTextRes.
Table DeserializeFile(const char* fileName);
// What data() returns after source ran in a fresh reader interpreter like that.
Value DeserializeString(const std::string& source);

// Writes values as Lua text through "res/scripts/serialize.lua" (its serialize and
// serializeStr), the script run once in a serialising interpreter of its own
// (lib/lua/sandbox.h) with the search path "res/scripts/?.lua"; its io.write
// writes into the file being written. Every file gets the same bytes as a file
// that lua::SerializeToFile writes. A failure raises lua::LuaException with the
// target's name: the script failing, a file that cannot be written or closed, as
// "cannot write the file: <reason>" (the system's, "No space left on device"),
// and one that cannot be opened, as "cannot open file '<target>' (<reason>)". The
// serializer stays usable after it and leaves no file open.
class Serializer {
 public:
  // Fails when the script fails to run.
  Serializer();
  ~Serializer();
  Serializer(const Serializer&) = delete;
  Serializer& operator=(const Serializer&) = delete;

  // Writes value into the caller's open file, for a caller that writes into a
  // temporary file of its own and renames it later; fileName names it in errors.
  // The file stays open and the caller's, flushed; on failure it may hold part of
  // the text.
  void WriteFile(std::FILE* file, const std::string& fileName, const Value& value);
  // Writes value into a temporary file beside fileName that replaces fileName once
  // it is written and closed. The folder of fileName must exist.
  void ReplaceFile(const std::string& fileName, const Value& value);
  // The text that the script's serializeStr makes of value.
  std::string ToString(const Value& value);

 private:
  void Write(const std::string& path, const std::string& reportedName, const Value& value);
  // Runs the script's serialize with io.write writing into file; the system's
  // error of the first of its writes that failed, or 0.
  int Serialize(std::FILE* file, const std::string& fileName, const Value& value);

  std::unique_ptr<State> m_state;
};

// Writes value as Lua text through "res/scripts/serialize.lua" (its serialize):
// into a temporary file beside fileName that replaces fileName once it is
// written and closed. The folder of fileName must exist.
void SerializeToFile(const char* fileName, const Value& value);
// The text that the script's serializeStr makes of value.
std::string SerializeToString(const Value& value);

}  // namespace lua
