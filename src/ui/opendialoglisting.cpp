/*
 * Keeps a browse position, made of a mod index and a sub-folder, and turns it into sorted entries
 * and files. SelectEntry moves the position alone; Refresh then reads the disk and replaces both
 * lists at its end, so a successful selection has to be followed by a Refresh. File indices passed
 * to the getters refer to the files of the last Refresh.
 */
#include "ui/opendialoglisting.h"

#include "lib/util/modrep.h"
#include "lib/core/assert.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <iostream>
#include <locale>

namespace fs = boost::filesystem;

namespace UI {

namespace {

std::string Lowercased(const std::string& text) {
  // A default-constructed locale copies the global one. It has to live as long as the facet
  // reference taken from it is used.
  const std::locale locale;
  const auto& ctype = std::use_facet<std::ctype<char>>(locale);
  std::string lower = text;
  for (char& c : lower) c = ctype.tolower(c);
  return lower;
}

// The path with "/" for every separator, backslashes included.
std::string SlashPath(const fs::path& path) {
  // generic_string can leave a backslash alone where it is an ordinary name character, so the
  // replacement is needed as well.
  std::string text = path.generic_string();
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

// The file name from its last ".", dot included; "" without a dot.
std::string Extension(const std::string& fileName) {
  const std::size_t dot = fileName.rfind('.');
  return dot == std::string::npos ? std::string() : fileName.substr(dot);
}

void SortMods(std::vector<std::pair<std::string, int>>::iterator begin,
              std::vector<std::pair<std::string, int>>::iterator end) {
  std::sort(begin, end, [](const std::pair<std::string, int>& a, const std::pair<std::string, int>& b) {
    const std::string la = Lowercased(a.first);
    const std::string lb = Lowercased(b.first);
    return la != lb ? la < lb : a.second < b.second;
  });
}

template <class T, class Key>
void SortBy(std::vector<T>& items, Key key) {
  std::vector<std::pair<std::string, T>> keyed;
  keyed.reserve(items.size());
  // std::move is only a cast here: the key is computed into a temporary string before the item is
  // moved into the pair. Preparing the keys up front lowercases each text once and not at every
  // comparison.
  for (T& item : items) keyed.emplace_back(Lowercased(key(item)), std::move(item));
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const std::pair<std::string, T>& a, const std::pair<std::string, T>& b) {
                     return a.first < b.first;
                   });
  for (std::size_t i = 0; i < items.size(); ++i) items[i] = std::move(keyed[i].second);
}

}  // namespace

std::string GetModLabel(const std::pair<std::string, int>& mod) {
  const std::string& id = mod.first;
  if (id.empty()) return "(base)";
  if (id[0] == '_') return "(dlc) " + id.substr(1);
  if (id[0] == '?') return "(staging) " + id.substr(1) + "_" + std::to_string(mod.second);
  return id + "_" + std::to_string(mod.second);
}

OpenDialogListing::OpenDialogListing(const ModRep& modRep, const std::string& subPath,
                                     std::vector<std::string> extensions, int numLists, bool showFullPath,
                                     bool allowModList)
    : m_extensions(std::move(extensions)),
      m_numLists(numLists),
      m_showFullPath(showFullPath),
      m_allowModList(allowModList) {
  VANDRELLE_ASSERT(m_numLists > 0);
  std::vector<std::pair<std::string, int>> mods = modRep.GetMods();
  // Relies on GetMods listing the DLCs first, which lets each group be sorted within its own
  // range. min keeps the iterator inside the vector.
  const auto dlcs = mods.begin() + static_cast<std::ptrdiff_t>(std::min(modRep.GetDlcs().size(), mods.size()));
  SortMods(mods.begin(), dlcs);
  SortMods(dlcs, mods.end());
  m_mods.push_back({{"", 0}, fs::path(subPath)});
  // Joined as plain text with no separator inserted, so the mod folder and the sub path must bring
  // their own.
  for (const auto& mod : mods) m_mods.push_back({mod, fs::path(modRep.GetModDir(mod) + subPath)});
}

void OpenDialogListing::Refresh() {
  std::vector<std::string> entries;
  std::vector<fs::path> files;
  if (m_modIndex < 0) {
    for (const ModEntry& entry : m_mods) entries.push_back(GetModLabel(entry.mod));
  } else {
    const fs::path folder = m_mods[static_cast<std::size_t>(m_modIndex)].folder / m_subDir;
    if (!m_subDir.empty() || m_allowModList) entries.push_back("..");
    boost::system::error_code error;
    // The error_code form reports instead of throwing, so a missing folder adds nothing and prints
    // nothing.
    const fs::file_status status = fs::status(folder, error);
    if (status.type() != fs::status_error && status.type() != fs::file_not_found) {
      // Collected apart and taken over once the whole iteration has succeeded, so an error halfway
      // leaves no partial listing.
      std::vector<std::string> folders;
      std::vector<fs::path> found;
      try {
        for (const fs::directory_entry& child : fs::directory_iterator(folder)) {
          boost::system::error_code childError;
          const std::string name = child.path().filename().string();
          if (fs::is_directory(child.status(childError))) {
            folders.push_back(name);
          } else if (std::find(m_extensions.begin(), m_extensions.end(), Extension(name)) != m_extensions.end()) {
            found.push_back(child.path());
          }
        }
        entries.insert(entries.end(), folders.begin(), folders.end());
        files = std::move(found);
      } catch (const fs::filesystem_error& e) {
        std::cerr << "filesystem error: " << e.what() << "\n";
      }
    }
  }
  SortBy(entries, [](const std::string& entry) { return entry; });
  SortBy(files, [](const fs::path& file) { return SlashPath(file); });
  m_entries = std::move(entries);
  m_files = std::move(files);
}

// ".." is recognised by its text, not its position, because a folder such as "!a" sorts before it.
// From "a/b", choosing ".." and refreshing leads to "a", then to the top folder, then to the mod
// list where that is allowed.
bool OpenDialogListing::SelectEntry(int a) {
  if (a < 0) return false;
  if (m_modIndex < 0) {
    m_modIndex = a;
  } else if (m_entries[static_cast<std::size_t>(a)] != "..") {
    m_subDir /= m_entries[static_cast<std::size_t>(a)];
  } else if (!m_subDir.empty()) {
    m_subDir = m_subDir.parent_path();
  } else {
    m_modIndex = -1;
  }
  return true;
}

// With three columns, file 29 goes to column 0, file 30 to column 1 and file 95 to column 2, since
// 95 / 30 = 3 is capped.
int OpenDialogListing::GetFileColumn(int file) const { return std::min(file / FILES_PER_COLUMN, m_numLists - 1); }

std::string OpenDialogListing::GetFileLabel(int file) const {
  const fs::path& path = m_files[static_cast<std::size_t>(file)];
  if (m_showFullPath) return SlashPath(path);
  const std::string name = path.filename().string();
  return name.substr(0, name.size() - Extension(name).size());
}

std::string OpenDialogListing::GetFileName(int file, std::pair<std::string, int>& mod) const {
  VANDRELLE_ASSERT(m_modIndex >= 0);
  const ModEntry& entry = m_mods[static_cast<std::size_t>(m_modIndex)];
  mod = entry.mod;
  // Cuts by length, which works because the file path was built from the same folder. With folder
  // "res/models/" and file "res/models/a/b.mdl" the result is "a/b.mdl".
  return SlashPath(m_files[static_cast<std::size_t>(file)]).substr(SlashPath(entry.folder).size());
}

}  // namespace UI
