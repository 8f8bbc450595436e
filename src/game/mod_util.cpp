/*
 * Reads what mods declare in Lua files and turns it into C++ records. The Fields and Converter
 * specializations say which table keys fill which members, and Read applies them to the value that
 * the Lua side delivers. Descriptions then get their user-facing texts translated in place, and
 * those loaded for a given mod receive its name and version last. Failures while reading a
 * description or a tag list pass through ReadingFile, which adds the file name. Hidden folders and
 * files are gathered separately, across a list of mods.
 */
#include "game/mod_util.h"

#include "lib/lua/loader.h"
#include "lib/util/modrep.h"
#include "lib/core/intl.h"
#include "lib/core/exception.h"
#include "lib/model/io/converter_record.h"

#include <boost/filesystem/operations.hpp>

#include <tuple>

namespace mod_util {
namespace {

// What a mod's "filesystem.lua" hides from the resource tree.
struct FileSystemModInfo {
  std::vector<std::string> hiddenDirs;
  std::vector<std::string> hiddenFiles;
};

}  // namespace
}  // namespace mod_util

// Fields and Converter are global templates, and a specialization must stand in a namespace that
// encloses its template, so mod_util is closed for this part. Each specialization also has to be
// declared before the first use that would instantiate it; keep them above the functions that call
// Read.
template <>
struct Fields<mod_util::ModDesc::Info::Author> {
  typedef mod_util::ModDesc::Info::Author R;
  static constexpr auto kList = std::make_tuple(Optional("name", &R::name), Optional("role", &R::role));
};
template <>
struct Converter<mod_util::ModDesc::Info::Author> : RecordReader<mod_util::ModDesc::Info::Author> {};

// Written out by hand because one key, authors, needs its own catch block; the other records here
// just list their fields.
template <>
struct Converter<mod_util::ModDesc::Info> : TableConverter {
  mod_util::ModDesc::Info operator()(const lua::Value& value) const {
    const lua::Table& table = AsTable(value);
    // Keys that are absent leave the member defaults in place: a mod that names no severities
    // counts as CRITICAL for adding and removing, and it is visible.
    mod_util::ModDesc::Info result;
    GetOptional(result.minorVersion, table, "minorVersion");
    GetOptional(result.severityAdd, table, "severityAdd");
    GetOptional(result.severityRemove, table, "severityRemove");
    GetOptional(result.name, table, "name");
    GetOptional(result.description, table, "description");
    GetOptional(result.tags, table, "tags");
    // Only authors is read inside the try block, so a malformed value under another key, such as
    // tags, still fails the whole description.
    try {
      GetOptional(result.authors, table, "authors");
    } catch (const Exception&) {
      // A malformed author list is dropped: the mod is described without authors.
    }
    GetOptional(result.visible, table, "visible");
    return result;
  }
};

template <>
struct Fields<mod_util::ModDesc::Category> {
  typedef mod_util::ModDesc::Category R;
  static constexpr auto kList = std::make_tuple(Optional("key", &R::key), Optional("name", &R::name));
};
template <>
struct Converter<mod_util::ModDesc::Category> : RecordReader<mod_util::ModDesc::Category> {};

template <>
struct Fields<mod_util::ModDesc> {
  typedef mod_util::ModDesc R;
  static constexpr auto kList = std::make_tuple(Optional("info", &R::info), Optional("categories", &R::categories),
                                                Optional("options", &R::options));
};
template <>
struct Converter<mod_util::ModDesc> : RecordReader<mod_util::ModDesc> {};

template <>
struct Fields<mod_util::ModTagList::Category> {
  typedef mod_util::ModTagList::Category R;
  static constexpr auto kList = std::make_tuple(Optional("name", &R::name), Optional("tags", &R::tags));
};
template <>
struct Converter<mod_util::ModTagList::Category> : RecordReader<mod_util::ModTagList::Category> {};

template <>
struct Fields<mod_util::ModTagList> {
  static constexpr auto kList = std::make_tuple(Optional("categories", &mod_util::ModTagList::categories));
};
template <>
struct Converter<mod_util::ModTagList> : RecordReader<mod_util::ModTagList> {};

template <>
struct Fields<mod_util::FileSystemModInfo> {
  typedef mod_util::FileSystemModInfo R;
  static constexpr auto kList =
      std::make_tuple(Optional("hiddenDirs", &R::hiddenDirs), Optional("hiddenFiles", &R::hiddenFiles));
};
template <>
struct Converter<mod_util::FileSystemModInfo> : RecordReader<mod_util::FileSystemModInfo> {};

namespace mod_util {
namespace {

// Runs read(); an Exception escaping it gets the file name attached.
template <class F>
auto ReadingFile(const std::string& fileName, F&& read) {
  try {
    return read();
  } catch (Exception& e) {
    // The exception is caught by reference and rethrown with a bare throw, so the same object
    // travels on with its original type and the added file name.
    e << error_infos::io::FileName(fileName);
    throw;
  }
}

void TranslateIfSet(std::string& text) {
  // The text is its own lookup key and is overwritten by the result, so a description should pass
  // through here only once.
  if (!text.empty()) text = GetTextRes(text);
}

// The texts a user reads: the name, the description, the category names and the
// labels of the option values. Keys, tags and authors stay as read.
void TranslateTexts(ModDesc& desc) {
  TranslateIfSet(desc.info.name);
  TranslateIfSet(desc.info.description);
  for (ModDesc::Category& category : desc.categories) TranslateIfSet(category.name);
  for (auto& option : desc.options) {
    for (auto& choice : option.second) TranslateIfSet(choice.second);
  }
}

ModDesc Unread(const std::string& name, int version) {
  // info keeps its defaults, including an empty name, which is why GetModLabel uses modName for a
  // negative version.
  ModDesc desc;
  desc.modName = name;
  desc.modVersion = version;
  return desc;
}

// The description of a mod with a version, from its "mod.lua" run through loader.
ModDesc ReadModFile(const ModRep& modRep, const std::pair<std::string, int>& mod, lua::Loader& loader) {
  // The path is plain concatenation, so GetModDir has to return a directory that ends in a
  // separator.
  const std::string fileName = modRep.GetModDir(mod) + "mod.lua";
  ModDesc desc = ReadingFile(fileName, [&] {
    // Running the script and converting its result both happen inside the lambda, so an Exception
    // from either one carries the file name.
    return Read<ModDesc>(loader.DoModFileAndCallFunction(mod, fileName, "", lua::Value2()));
  });
  TranslateTexts(desc);
  // Read builds a new record in which the file cannot set these two members, so they are filled in
  // afterwards.
  desc.modName = mod.first;
  desc.modVersion = mod.second;
  return desc;
}

}  // namespace

ModDesc LoadModDesc(const ModRep& modRep, const std::string& name, int version, lua::Loader& loader, bool loadStrings) {
  if (version < 0) return Unread(name, version);
  const std::pair<std::string, int> mod(name, version);
  // This has to come before ReadModFile, which translates the texts as soon as they are read.
  if (loadStrings) loader.LoadModStrings(mod);
  return ReadModFile(modRep, mod, loader);
}

ModDesc LoadModDesc(const ModRep& modRep, const std::string& name, int version, const std::string& language) {
  if (version < 0) return Unread(name, version);
  const std::pair<std::string, int> mod(name, version);
  // The loader lives only for this call; the description holds its own strings and numbers and can
  // outlast it.
  lua::Loader loader(&modRep, {mod}, language);
  return ReadModFile(modRep, mod, loader);
}

ModDesc ReadModDesc(const std::string& fileName) {
  // With no repository and no mod list, the result belongs to no particular mod: modName stays
  // empty and modVersion stays 0.
  const lua::Loader loader(nullptr, {}, "en");
  ModDesc desc = ReadingFile(fileName, [&] { return Read<ModDesc>(loader.Deserialize(fileName, "", false)); });
  TranslateTexts(desc);
  return desc;
}

ModTagList ReadModTagList(const lua::Loader& loader, const std::string& fileName) {
  return ReadingFile(fileName, [&] { return Read<ModTagList>(loader.Deserialize(fileName, "", false)); });
}

void CollectHiddenFiles(const ModRep& modRep, const std::vector<std::pair<std::string, int>>& mods,
                        std::vector<std::string>& hiddenDirs, std::vector<std::string>& hiddenFiles) {
  for (const std::pair<std::string, int>& mod : mods) {
    const std::string fileName = modRep.GetModDir(mod) + "filesystem.lua";
    if (!boost::filesystem::exists(fileName)) continue;
    // The file is read completely before either list grows, so if it fails, the lists still hold
    // just the entries of the mods before it.
    const FileSystemModInfo info = Read<FileSystemModInfo>(lua::DeserializeFile(fileName.c_str()));
    hiddenDirs.insert(hiddenDirs.end(), info.hiddenDirs.begin(), info.hiddenDirs.end());
    hiddenFiles.insert(hiddenFiles.end(), info.hiddenFiles.begin(), info.hiddenFiles.end());
  }
}

std::string GetModLabel(const ModDesc& desc) {
  if (desc.modVersion < 0) return desc.modName + " ***";
  // Version 1 with minor version 0 shows the bare name; version 1 with minor version 2 gives "Name
  // 1.2", and version 2 with minor version 0 gives "Name 2.0".
  if (desc.modVersion == 1 && desc.info.minorVersion == 0) return desc.info.name;
  return desc.info.name + " " + std::to_string(desc.modVersion) + "." + std::to_string(desc.info.minorVersion);
}

}  // namespace mod_util
