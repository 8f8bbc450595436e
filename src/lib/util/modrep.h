#pragma once
// The mod repository: which folders the mods live in.
//
// A mod is the pair (name, version). The first character of the name gives its
// kind: "_" a DLC (version 1), "?" a mod in the staging area (version 0 or more),
// "*" a workshop item ("*" + the item's id, version 1), anything else a mod
// installed by hand in "mods/" (version -1 for a folder without a version suffix,
// else 0 or more). A mod's id (mod_util::GetModId) is its folder name with the kind
// prefix in front: foo_2, _base_1, ?bar_3, *123_1.
//
// Mod pairs and paths reach these functions from folder listings and data files,
// so a malformed one raises an Exception naming it; it never ends the program.

#include <string>
#include <unordered_map>
#include <utility>

class ModRep {
 public:
  // stagingPath must end in "/" (the editor passes "userdata/staging_area/").
  explicit ModRep(std::string stagingPath);

  // The mod's folder, ending in "/" (a workshop item's folder as it was handed
  // in). Raises Exception for an empty name, a version below -1, a DLC or workshop
  // item whose version is not 1, a staging mod without a version, or a workshop
  // item the repository does not know.
  std::string GetModDir(const std::string& name, int version) const;
  std::string GetModDir(const std::pair<std::string, int>& mod) const;
  // The folder of the DLC dlcName (given without its "_").
  std::string GetDlcDir(const std::string& dlcName) const;

  // Whether path lies in the folder of a mod, a DLC, a staging mod or a workshop
  // item (tested in this order); if so, *modId (when modId is not null) receives
  // that mod's id, which runs up to the first "/" after the base folder. Otherwise
  // false, and *modId is left alone. Raises Exception for a path that begins with a
  // base folder but names no folder inside it ("mods/readme").
  bool IsModDirPath(const std::string& path, std::string* modId) const;

 private:
  std::string m_modPath;
  std::string m_dlcPath;
  std::string m_stagingPath;
  // Workshop mod name ("*" + id) to the item's folder.
  std::unordered_map<std::string, std::string> m_workshopId2path;

  friend class ModRepTest;
};
