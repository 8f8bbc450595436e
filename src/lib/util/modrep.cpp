/*
 * Maps mods, given as name and version, to folders and back. Refresh scans the base folders into a
 * sorted map, adds the workshop items and flattens the result into the two mod lists. The first
 * character of a name carries its kind through all of this: the scan adds it, GetModDir branches
 * on it, and IsModDirPath puts it back. Workshop folders are known only from the latest Refresh,
 * so lookups of such items depend on it.
 */
#include "lib/util/modrep.h"

#include "lib/util/io/fileio.h"
#include "lib/core/intl.h"
#include "lib/core/assert.h"
#include "lib/core/exception.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <climits>
#include <map>

namespace {

[[noreturn]] void FailMod(const std::string& message, const std::string& name, int version) {
  BOOST_THROW_EXCEPTION(
      Exception() << error_infos::ErrorMessage(message + ": " + name + " (version " + std::to_string(version) + ")"));
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The link prefix of a workshop item's page in the workshop client.
const char* const kWorkshopPageLink = "steam://url/CommunityFilePage/";

// Mod name (with its kind prefix) to the versions found for it.
using VersionMap = std::map<std::string, std::vector<int>>;

// The number that text is the canonical decimal form of (digits only, no leading
// zero but for "0" itself, within the int range), or -1.
int CanonicalVersion(const std::string& text) {
  // The largest int has ten digits, so this limit lets every valid version through while
  // std::stoll cannot overflow. 2147483648 passes here and is turned down by the INT_MAX test.
  if (text.empty() || text.size() > 10) return -1;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return -1;
  // GetModDir writes versions without leading zeros, so taking "foo_01" as version 1 would lead
  // back to the folder "foo_1".
  if (text.size() > 1 && text[0] == '0') return -1;
  const long long number = std::stoll(text);
  return number <= INT_MAX ? static_cast<int>(number) : -1;
}

// The (name, version) of the sub-folder `folder` of `base`: a folder F_N whose N
// (after the last "_") is a canonical version and that holds a "mod.lua" is (F, N);
// any other folder is (its whole name, -1).
std::pair<std::string, int> FolderMod(const std::string& base, const std::string& folder) {
  // Searching from the end lets names contain underscores: "a_b_3" splits into ("a_b", 3).
  const size_t pos = folder.rfind('_');
  if (pos != std::string::npos) {
    const int version = CanonicalVersion(folder.substr(pos + 1));
    // Without a "mod.lua" the folder "foo_2" becomes ("foo_2", -1), for which GetModDir still
    // gives "mods/foo_2/".
    if (version >= 0 && boost::filesystem::exists(base + folder + "/mod.lua")) {
      return {folder.substr(0, pos), version};
    }
  }
  return {folder, -1};
}

// Adds the mods of the sub-folders of base under prefix + name; with versionedOnly,
// folders without a version are left out. A base folder that does not exist adds nothing.
void ScanModFolder(const std::string& base, const std::string& prefix, bool versionedOnly, VersionMap& versions) {
  if (!boost::filesystem::exists(base)) return;
  for (const std::string& folder : io::GetSubDirs(base)) {
    // These first characters mark kinds, so a folder "_x" in "mods/" would otherwise be listed as
    // a DLC.
    if (folder.empty() || folder[0] == '_' || folder[0] == '?' || folder[0] == '*') continue;
    const std::pair<std::string, int> mod = FolderMod(base, folder);
    if (versionedOnly && mod.second < 0) continue;
    versions[prefix + mod.first].push_back(mod.second);
  }
}

}  // namespace

ModRep::ModRep(std::string stagingPath)
    : m_modPath("mods/"), m_dlcPath("dlcs/"), m_stagingPath(std::move(stagingPath)) {
  // Paths are made by plain concatenation and recognised by plain prefix comparison, so both need
  // the closing "/". Without it "mods" would also match "mods_old/x".
  VANDRELLE_ASSERT(!m_modPath.empty() && m_modPath.back() == '/');
  VANDRELLE_ASSERT(!m_dlcPath.empty() && m_dlcPath.back() == '/');
  VANDRELLE_ASSERT(!m_stagingPath.empty() && m_stagingPath.back() == '/');
}

std::string ModRep::GetModDir(const std::string& name, int version) const {
  if (name.empty()) FailMod("empty mod name", name, version);
  if (version < -1) FailMod("invalid mod version", name, version);
  // Reading name[0] relies on the check for an empty name above.
  switch (name[0]) {
    case '_':
      if (version != 1) FailMod("a DLC has version 1", name, version);
      return GetDlcDir(name.substr(1));
    case '?':
      if (version < 0) FailMod("a staging-area mod needs a version", name, version);
      return m_stagingPath + name.substr(1) + "_" + std::to_string(version) + "/";
    case '*': {
      if (version != 1) FailMod("a workshop item has version 1", name, version);
      // The key keeps its "*", just as Refresh stores it.
      const auto it = m_workshopId2path.find(name);
      if (it == m_workshopId2path.end()) FailMod("unknown workshop item", name, version);
      return it->second;
    }
    default:
      if (version < 0) return m_modPath + name + "/";
      return m_modPath + name + "_" + std::to_string(version) + "/";
  }
}

std::string ModRep::GetModDir(const std::pair<std::string, int>& mod) const { return GetModDir(mod.first, mod.second); }

std::string ModRep::GetDlcDir(const std::string& dlcName) const { return m_dlcPath + dlcName + "_1/"; }

bool ModRep::IsModDirPath(const std::string& path, std::string* modId) const {
  const std::pair<const std::string*, const char*> bases[] = {{&m_modPath, ""},
                                                              {&m_dlcPath, "_"},
                                                              {&m_stagingPath, "?"}};
  for (const auto& base : bases) {
    const std::string& folder = *base.first;
    if (!StartsWith(path, folder)) continue;
    // The search starts behind the base folder. For "mods/foo_2/res/a.lua" it runs from 5 and
    // finds 10, so the id is the five characters "foo_2"; "dlcs/base_1/x" gives "_base_1".
    const size_t pos1 = path.find('/', folder.size());
    if (pos1 == std::string::npos) {
      BOOST_THROW_EXCEPTION(Exception() << error_infos::ErrorMessage("no mod folder in path: " + path)
                                        << error_infos::io::FileName(path));
    }
    if (modId != nullptr) *modId = base.second + path.substr(folder.size(), pos1 - folder.size());
    return true;
  }
  for (const auto& entry : m_workshopId2path) {
    if (!StartsWith(path, entry.second)) continue;
    // Workshop items have version 1 throughout, so the id gets that suffix whatever the folder is
    // called.
    if (modId != nullptr) *modId = entry.first + "_1";
    return true;
  }
  return false;
}

void ModRep::SetDlcs(const std::vector<std::string>& dlcs) { m_dlcs = dlcs; }

void ModRep::Refresh(const std::vector<std::pair<std::string, std::string>>& workshopItems) {
  // Both scans fill a local map before any member changes, so an error thrown while listing a
  // folder leaves the previous lists intact.
  VersionMap versions;
  ScanModFolder(m_modPath, "", false, versions);
  ScanModFolder(m_stagingPath, "?", true, versions);
  // The map orders the names, but the versions arrive in listing order. Sorting them as numbers
  // puts foo_10 after foo_2, and the unversioned foo (-1) before both.
  for (auto& entry : versions) std::sort(entry.second.begin(), entry.second.end());

  m_workshopId2path.clear();
  for (const auto& item : workshopItems) {
    const std::string name = "*" + item.first;
    const auto pr2 = m_workshopId2path.emplace(name, item.second);
    // Fails when the same id is handed in twice.
    VANDRELLE_ASSERT(pr2.second);
    const auto pr3 = versions.emplace(name, std::vector<int>{1});
    // Scanned names cannot collide with this one, since ScanModFolder skips folders that begin
    // with "*".
    VANDRELLE_ASSERT(pr3.second);
  }

  m_mods.clear();
  m_userMods.clear();
  // DLCs go into m_mods alone, ahead of the rest; the loop below feeds both lists in the same
  // order.
  for (const std::string& dlc : m_dlcs) m_mods.emplace_back("_" + dlc, 1);
  for (const auto& entry : versions) {
    for (int version : entry.second) {
      m_mods.emplace_back(entry.first, version);
      m_userMods.emplace_back(entry.first, version);
    }
  }
}

std::vector<std::pair<std::string, int>> ModRep::GetStagingMods() const {
  std::vector<std::pair<std::string, int>> result;
  for (const auto& mod : m_userMods) {
    if (StartsWith(mod.first, "?") && mod.second >= 0) result.push_back(mod);
  }
  return result;
}

std::string ModRep::GetModUrl(const std::string& name, int version) const {
  // This call comes first because it raises the exception for an empty name, before name[0] is
  // read below.
  const std::string id = GetWorkshopId(name, version);
  return name[0] == '*' ? kWorkshopPageLink + id : std::string();
}

std::string ModRep::GetWorkshopId(const std::string& name, int version) const {
  if (name.empty()) FailMod("empty mod name", name, version);
  return name[0] == '*' ? name.substr(1) : std::string();
}

std::pair<std::string, std::string> ModRep::GetModStateInfo(const std::string& name) const {
  if (StartsWith(name, "*")) return {GetTextWithContext("steam", "Steam Workshop"), "ui/steam_icon.tga"};
  if (StartsWith(name, "?")) return {GetTextWithContext("mod-state", "Staging area"), "ui/staging_area_mod_icon.tga"};
  // Every name without "*" or "?" ends here, an empty one or a DLC's included; nothing is raised.
  return {GetTextWithContext("mod-state", "Manually installed"), "ui/manaul_installed_mod_icon.tga"};
}
