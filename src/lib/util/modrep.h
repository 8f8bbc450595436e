#pragma once
// The mod repository: every mod the system can load resources from, and which
// folders the mods live in.
//
// A mod is the pair (name, version). The first character of the name gives its
// kind: "_" a DLC (version 1), "?" a mod in the staging area (version 0 or more),
// "*" a workshop item ("*" + the item's id, version 1), anything else a mod
// installed by hand in "mods/" (version -1 for a folder without a version suffix,
// else 0 or more). A mod's id (mod_util::GetModId) is its folder name with the kind
// prefix in front: foo_2, _base_1, ?bar_3, *123_1.
//
// Refresh lists the mods from the folders: every sub-folder of "mods/" (a folder
// F_N with N a plain decimal int and a "mod.lua" inside is the mod (F, N), any other
// folder F the mod (F, -1)), the versioned folders with a "mod.lua" of the staging
// area (as "?" + name), and the workshop items handed in. DLCs come from SetDlcs.
// Folder names beginning with "_", "?" or "*" are skipped. The repository reads
// folder listings only, never a mod's files.
//
// Mod pairs and paths reach these functions from folder listings and data files,
// so a malformed one raises an Exception naming it; it never ends the program.

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class ModRep {
 public:
  // stagingPath must end in "/" (the editor passes "userdata/staging_area/").
  explicit ModRep(std::string stagingPath);

  // Replaces the DLC names (given without "_"); the mod lists follow at the next Refresh.
  void SetDlcs(const std::vector<std::string>& dlcs);
  // Rescans "mods/" and the staging area and takes the workshop items as (id,
  // folder) pairs (each id once); rebuilds every mod list. An error listing a
  // folder that exists passes to the caller; a missing folder lists nothing.
  void Refresh(const std::vector<std::pair<std::string, std::string>>& workshopItems);

  // Every selectable mod: one ("_" + name, 1) per DLC in SetDlcs order first, then
  // each mod name found with each of its versions in ascending order.
  const std::vector<std::pair<std::string, int>>& GetMods() const { return m_mods; }
  const std::vector<std::string>& GetDlcs() const { return m_dlcs; }
  // GetMods without the DLCs.
  const std::vector<std::pair<std::string, int>>& GetUserMods() const { return m_userMods; }
  // The user mods of the staging area, in GetUserMods order.
  std::vector<std::pair<std::string, int>> GetStagingMods() const;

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

  // For a workshop item, the link to its page in the workshop client ("" for any
  // other mod) and its workshop id (the name without "*"; "" for any other mod).
  // The version is not used. An empty name raises Exception.
  std::string GetModUrl(const std::string& name, int version) const;
  std::string GetWorkshopId(const std::string& name, int version) const;

  // The (translated label, icon texture) under which a mod list shows the mod's kind.
  std::pair<std::string, std::string> GetModStateInfo(const std::string& name) const;

 private:
  std::string m_modPath;
  std::string m_dlcPath;
  std::string m_stagingPath;
  // Workshop mod name ("*" + id) to the item's folder.
  std::unordered_map<std::string, std::string> m_workshopId2path;
  // DLC names without "_".
  std::vector<std::string> m_dlcs;
  std::vector<std::pair<std::string, int>> m_mods;
  std::vector<std::pair<std::string, int>> m_userMods;
};
