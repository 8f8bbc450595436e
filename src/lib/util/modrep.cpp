#include "lib/util/modrep.h"

#include "lib/core/assert.h"
#include "lib/core/exception.h"

namespace {

[[noreturn]] void FailMod(const std::string& message, const std::string& name, int version) {
  BOOST_THROW_EXCEPTION(Exception() << error_infos::ErrorMessage(message + ": " + name + " (version " +
                                                                 std::to_string(version) + ")"));
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

ModRep::ModRep(std::string stagingPath) : m_modPath("mods/"), m_dlcPath("dlcs/"), m_stagingPath(std::move(stagingPath)) {
  VANDRELLE_ASSERT(!m_modPath.empty() && m_modPath.back() == '/');
  VANDRELLE_ASSERT(!m_dlcPath.empty() && m_dlcPath.back() == '/');
  VANDRELLE_ASSERT(!m_stagingPath.empty() && m_stagingPath.back() == '/');
}

std::string ModRep::GetModDir(const std::string& name, int version) const {
  if (name.empty()) FailMod("empty mod name", name, version);
  if (version < -1) FailMod("invalid mod version", name, version);
  switch (name[0]) {
    case '_':
      if (version != 1) FailMod("a DLC has version 1", name, version);
      return GetDlcDir(name.substr(1));
    case '?':
      if (version < 0) FailMod("a staging-area mod needs a version", name, version);
      return m_stagingPath + name.substr(1) + "_" + std::to_string(version) + "/";
    case '*': {
      if (version != 1) FailMod("a workshop item has version 1", name, version);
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
  const std::pair<const std::string*, const char*> bases[] = {
      {&m_modPath, ""}, {&m_dlcPath, "_"}, {&m_stagingPath, "?"}};
  for (const auto& base : bases) {
    const std::string& folder = *base.first;
    if (!StartsWith(path, folder)) continue;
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
    if (modId != nullptr) *modId = entry.first + "_1";
    return true;
  }
  return false;
}
