/*
 * Maps resource names to paths on disk through the active mods and the game's folder, and lists
 * what both hold together. Resolve normalises the name, then a shared lookup answers from the file
 * cache or probes the mod folders one by one. BuildFileCache fills that cache, whose entries are
 * used without another look at the disk. They refer to mods by index, so the mod list must be
 * final before the cache is filled. Paths are joined as plain strings, so folders must carry their
 * trailing slash.
 */
#include "lib/util/filesystem.h"

#include "lib/util/io/fileio.h"
#include "lib/util/modrep.h"
#include "lib/util/utf8_util.h"
#include "lib/core/assert.h"
#include "lib/core/exception.h"

#include <boost/filesystem/operations.hpp>

#include <iostream>
#include <set>

namespace {

[[noreturn]] void RaiseBadName(const std::string& message, const std::string& name) {
  BOOST_THROW_EXCEPTION(Exception() << error_infos::ErrorMessage(message) << error_infos::io::FileName(name));
}

// Anything on disk under that name, file or folder; an error of the query counts as absent.
bool Exists(const std::string& path) {
  boost::system::error_code error;
  return boost::filesystem::exists(boost::filesystem::path(path), error);
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

void AssertDirectoryForm(const std::string& directory) {
  VANDRELLE_ASSERT(!directory.empty() && directory.back() == '/');
}

}  // namespace

FileSystem::FileSystem(const ModRep* modRep, std::vector<Mod> mods, std::vector<std::string> hiddenDirs,
                       std::vector<std::string> hiddenFiles)
    : m_modRep(modRep),
      m_mods(std::move(mods)),
      m_hiddenDirs(std::move(hiddenDirs)),
      m_hiddenFiles(hiddenFiles.begin(), hiddenFiles.end()) {
  for (std::string& dir : m_hiddenDirs) {
    // The slash keeps a folder from hiding its neighbours: "res/old" would also match
    // "res/older.tga", "res/old/" does not. An empty entry becomes "/", which matches no relative
    // path, where an empty prefix would match every one.
    if (dir.empty() || dir.back() != '/') dir += '/';
  }
}

void FileSystem::SetMods(const std::vector<Mod>& mods) {
  // Cache entries hold indices into m_mods; a new list under them could name the wrong mods or be
  // too short.
  VANDRELLE_ASSERT(m_fileCache.empty());
  m_mods = mods;
}

std::string FileSystem::Resolve(const std::string& fileName, bool searchMods, Mod* mod) const {
  return ResolveUtf8(EnsureUtf8(fileName), searchMods, mod);
}

std::string FileSystem::Resolve(const std::string& prefix, const std::string& fileName, std::string* modPrefix,
                                bool searchMods) const {
  const std::string name = EnsureUtf8(fileName);
  const std::pair<std::string, std::string> split = file_system::Split(name);
  // The marker is the name up to and including its second separator.
  if (modPrefix != nullptr) *modPrefix = split.first.empty() ? std::string() : name.substr(0, split.first.size() + 2);
  if (!split.first.empty()) {
    // The parts are joined without separators, so the mod folder must end in "/". With prefix
    // "res/", the name "!mods/x/!a.tga" gives the marker "!mods/x/!" (7 + 2 characters) and is
    // tried at "mods/x/_prefix/res/a.tga" before the plain name "res/a.tga".
    const std::string inPrefixDir = split.first + file_system::PREFIX_DIR + prefix + split.second;
    if (Exists(inPrefixDir)) return inPrefixDir;
  }
  return ResolveUtf8(prefix + split.second, searchMods, nullptr);
}

std::string FileSystem::ResolveUtf8(const std::string& name, bool searchMods, Mod* mod) const {
  if (name.empty()) RaiseBadName("Empty resource name", name);
  if (name[0] == file_system::SEP_CHAR) RaiseBadName("Prefixed resource name not allowed here: " + name, name);
  if (mod != nullptr) *mod = Mod(std::string(), -1);
  const auto cached = m_fileCache.find(name);
  if (cached != m_fileCache.end()) {
    if (mod != nullptr && cached->second.second >= 0) *mod = m_mods[cached->second.second];
    return cached->second.first;
  }
  if (!searchMods) return std::string();
  if (!m_fileCache.empty()) std::cout << name << " not in file cache!" << std::endl;
  for (auto it = m_mods.rbegin(); it != m_mods.rend(); ++it) {
    std::string candidate = ModDir(*it) + name;
    if (Exists(candidate)) {
      if (mod != nullptr) *mod = *it;
      return candidate;
    }
  }
  return name;
}

std::vector<std::string> FileSystem::GetFileNames(const std::string& directory, const std::string& extension,
                                                  bool recursive, bool withPrefixDirs) const {
  AssertDirectoryForm(directory);
  std::set<std::string> unique;
  for (std::string& name : io::GetFileNamesFromDir(directory, recursive, extension, false)) {
    // Hiding is tested on the whole path, since the listed names are relative to directory. A
    // mod's file of the same name still enters the set below.
    const std::string path = directory + name;
    if (InHiddenDir(path) || m_hiddenFiles.count(path) != 0) continue;
    unique.insert(std::move(name));
  }
  for (const Mod& mod : m_mods) {
    const std::string dir = ModDir(mod) + directory;
    if (!Exists(dir)) continue;
    for (std::string& name : io::GetFileNamesFromDir(dir, recursive, extension, false)) unique.insert(std::move(name));
  }

  // The set leaves these names sorted; the prefixed ones are appended as they come, so the result
  // as a whole need not be in order.
  std::vector<std::string> result(unique.begin(), unique.end());
  if (withPrefixDirs) {
    for (const Mod& mod : m_mods) {
      const std::string modDir = ModDir(mod);
      const std::string dir = modDir + file_system::PREFIX_DIR + directory;
      if (!Exists(dir)) continue;
      for (const std::string& name : io::GetFileNamesFromDir(dir, recursive, extension, false)) {
        result.push_back(file_system::Join(modDir, name));
      }
    }
  }
  return result;
}

std::vector<std::string> FileSystem::GetSubDirs(const std::string& directory) const {
  AssertDirectoryForm(directory);
  std::set<std::string> unique;
  if (Exists(directory)) {
    // A hidden folder ends in "/", so it hides what lies inside it, not its own name.
    for (std::string& name : io::GetSubDirs(directory)) {
      if (!InHiddenDir(directory + name)) unique.insert(std::move(name));
    }
  }
  for (const Mod& mod : m_mods) {
    const std::string dir = ModDir(mod) + directory;
    if (!Exists(dir)) continue;
    for (std::string& name : io::GetSubDirs(dir)) unique.insert(std::move(name));
  }
  return std::vector<std::string>(unique.begin(), unique.end());
}

void FileSystem::BuildFileCache(const std::string& directory) {
  // base is the folder the walked paths begin with ("" for the game's folder).
  const auto walk = [&](const std::string& base, int modIndex) {
    if (!Exists(base + directory)) return;
    boost::system::error_code error;
    boost::filesystem::recursive_directory_iterator it(base + directory, error), end;
    for (; !error && it != end; it.increment(error)) {
      const std::string path = it->path().generic_string();
      // emplace keeps an entry that is already there, which lets the earlier walk win. Cutting off
      // base turns "mods/x/res/a.tga" into the resource name "res/a.tga".
      m_fileCache.emplace(path.substr(base.size()), std::make_pair(path, modIndex));
    }
  };
  // From the last mod to the first, then the game's folder, as in ResolveUtf8; another order would
  // give cached names a different winner than uncached ones.
  for (int i = static_cast<int>(m_mods.size()) - 1; i >= 0; --i) walk(ModDir(m_mods[i]), i);
  walk(std::string(), -1);
}

bool FileSystem::InHiddenDir(const std::string& path) const {
  for (const std::string& dir : m_hiddenDirs) {
    if (StartsWith(path, dir)) return true;
  }
  return false;
}

std::string FileSystem::ModDir(const Mod& mod) const {
  // Only loops over m_mods lead here, so without mods a null repository is never asked.
  VANDRELLE_ASSERT(m_modRep != nullptr);
  return m_modRep->GetModDir(mod.first, mod.second);
}

namespace file_system {

std::pair<std::string, std::string> Split(const std::string& name) {
  if (name.empty()) RaiseBadName("Empty resource name", name);
  if (name[0] != SEP_CHAR) return {std::string(), name};
  const std::size_t second = name.find(SEP_CHAR, 1);
  // A second separator at index 1 means an empty mod folder, as in "!!a.tga". In "!m/!a.tga" it is
  // at 3, which leaves "m/" and "a.tga".
  if (second == std::string::npos || second == 1) RaiseBadName("Malformed prefixed resource name: " + name, name);
  return {name.substr(1, second - 1), name.substr(second + 1)};
}

std::string Join(const std::string& modDir, const std::string& name) {
  if (name.empty()) return std::string();
  if (modDir.empty()) return name;
  // Split takes the result apart again into modDir and name, provided modDir holds no separator
  // itself.
  return SEP_CHAR + modDir + SEP_CHAR + name;
}

}  // namespace file_system
