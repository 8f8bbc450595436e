#pragma once
// FileSystem: which file on disk a resource name stands for.
//
// A resource name is a path relative to the game's folder ("res/textures/a.tga").
// Any active mod may replace it with a file of the same relative name in the mod's
// folder: the mods are tried from the last to the first, then the game's folder,
// and a name that no mod supplies resolves to itself (the caller's open reports a
// missing file). A prefixed name, "!" + mod folder + "!" + rest, names a file that
// a mod keeps apart under its "_prefix/" folder; it falls back to the plain
// resolution of the rest.
//
// Listings merge the game's folder and every active mod, each name once. Hidden
// folders and files apply to the game's folder only. The mod repository turns a
// mod into its folder; it is held, not owned, and may be null while no mods are set.
//
// Resource names come from files: an empty name, or a prefixed one without its
// second "!", raises an Exception tagged with the name. Names that are not valid
// UTF-8 are taken as Windows-1252 and converted before anything else.

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class ModRep;

class FileSystem {
 public:
  // A mod (name, version); no mod is ("", -1).
  using Mod = std::pair<std::string, int>;

  // Hidden folders are folder prefixes; a "/" is appended where missing. Hidden
  // files match exact paths.
  FileSystem(const ModRep* modRep, std::vector<Mod> mods, std::vector<std::string> hiddenDirs,
             std::vector<std::string> hiddenFiles);

  // The active mods in priority order: later entries win. The mods cannot change
  // once the file cache holds anything.
  void SetMods(const std::vector<Mod>& mods);

  // The file fileName stands for: a prepared resolution from the file cache when
  // there is one; otherwise, without searchMods, the empty string, and with it the
  // lookup through the mods. When mod is not null it receives the mod that supplied
  // the file, or no mod.
  std::string Resolve(const std::string& fileName, bool searchMods, Mod* mod) const;

  // Resolves prefix + fileName, where fileName may be prefixed: then the mod's
  // "_prefix/" + prefix + rest wins when that file exists. modPrefix (when not null)
  // receives the marker, the name up to and including its second "!", or "".
  std::string Resolve(const std::string& prefix, const std::string& fileName, std::string* modPrefix,
                      bool searchMods) const;

  // The files of directory (ending in "/") across the game's folder and all mods,
  // relative to directory, each once; with withPrefixDirs followed by each mod's
  // prefixed names (Join(mod folder, name)) in walk order. Raises
  // io::FileNotFoundException when the game's folder lacks directory.
  std::vector<std::string> GetFileNames(const std::string& directory, const std::string& extension, bool recursive,
                                        bool withPrefixDirs) const;

  // The sub-folder names of directory (ending in "/") across the game's folder and
  // all mods, each once. Missing folders are skipped.
  std::vector<std::string> GetSubDirs(const std::string& directory) const;

  // Prepares the resolution of every file and folder below directory, across the
  // mods (the later mod wins) and then the game's folder. Names already cached keep
  // their resolution; a walk that the file system cannot finish ends quietly.
  void BuildFileCache(const std::string& directory);

 private:
  // Resolve of a name already normalised to UTF-8.
  std::string ResolveUtf8(const std::string& name, bool searchMods, Mod* mod) const;
  bool InHiddenDir(const std::string& path) const;
  std::string ModDir(const Mod& mod) const;

  const ModRep* m_modRep;
  std::vector<Mod> m_mods;
  std::vector<std::string> m_hiddenDirs;
  std::unordered_set<std::string> m_hiddenFiles;
  // Resource name -> (file path, index into m_mods; -1 for the game's folder).
  std::unordered_map<std::string, std::pair<std::string, int>> m_fileCache;
};

namespace file_system {

// The character that opens and closes the mod folder of a prefixed name.
constexpr char SEP_CHAR = '!';
// The folder inside a mod that holds its prefixed files.
constexpr char PREFIX_DIR[] = "_prefix/";

// (mod folder, rest) of a prefixed name, ("", name) of any other. Raises an
// Exception tagged with the name when it is empty or lacks the second separator.
std::pair<std::string, std::string> Split(const std::string& name);
// The prefixed name of name inside modDir; name itself when modDir is empty, and
// empty when name is.
std::string Join(const std::string& modDir, const std::string& name);

}  // namespace file_system
