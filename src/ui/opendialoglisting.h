#pragma once
// UI::OpenDialogListing: what the open dialog shows and where it browses, apart
// from its widgets: the mods it offers, the folder being browsed, the entry list
// (mod labels, or ".." and folder names) and the files with their columns and
// labels, and the name a chosen file is handed on with.
//
// Entry 0 of the mods is the game's own folder ("" version 0), then the DLCs,
// then every other mod, each group by lowercased identifier and then version.
// Refresh lists the browsed folder: its sub-folders (links followed) as entries
// and the files whose extension (from the last ".", case included) is one of
// the dialog's; ".." is offered below the top folder, and at the top too when
// the dialog may go back to the mod list. Entries sort by lowercased text (".."
// among them), files by lowercased path with "/" separators; lowercasing goes
// character by character through the global locale. A folder that does not
// exist lists nothing; one that cannot be read lists nothing either and prints
// "filesystem error: " with the error on standard error. File k sits in column
// min(k / 30, number of columns - 1).

#include <boost/filesystem/path.hpp>

#include <string>
#include <utility>
#include <vector>

class ModRep;

namespace UI {

// "(base)" for the game, "(dlc) name" for a DLC ("_name"), "(staging) name_v" for
// a staging mod ("?name"), "name_v" for any other.
std::string GetModLabel(const std::pair<std::string, int>& mod);

class OpenDialogListing {
 public:
  static constexpr int FILES_PER_COLUMN = 30;

  struct ModEntry {
    std::pair<std::string, int> mod;  // identifier and version
    boost::filesystem::path folder;   // the mod's folder followed by the sub path
  };

  // Browses the game's own folder until told otherwise. numLists < 1 is an
  // assertion failure ("m_numLists > 0").
  OpenDialogListing(const ModRep& modRep, const std::string& subPath, std::vector<std::string> extensions, int numLists,
                    bool showFullPath, bool allowModList);

  // Rebuilds the entries and the files from the mod and folder browsed.
  void Refresh();
  // The entry list's selection a: into a folder, one up with "..", from the top
  // back to the mod list, or from the mod list into a mod. False (nothing
  // changed) for a < 0; otherwise the listing is stale until the next Refresh.
  bool SelectEntry(int a);

  int GetFileColumn(int file) const;
  // The file's stem, or its whole path with "/" separators.
  std::string GetFileLabel(int file) const;
  // The file's path relative to the browsed mod's folder with "/" separators;
  // mod receives that mod. Only while a mod is browsed (assertion "m_modIndex >= 0").
  std::string GetFileName(int file, std::pair<std::string, int>& mod) const;

  const std::vector<ModEntry>& GetMods() const { return m_mods; }
  // -1 while the entries are the mod list.
  int GetModIndex() const { return m_modIndex; }
  const boost::filesystem::path& GetSubDir() const { return m_subDir; }
  const std::vector<std::string>& GetEntries() const { return m_entries; }
  const std::vector<boost::filesystem::path>& GetFiles() const { return m_files; }
  int GetNumLists() const { return m_numLists; }

 private:
  std::vector<ModEntry> m_mods;
  int m_modIndex = 0;
  boost::filesystem::path m_subDir;
  std::vector<std::string> m_entries;
  std::vector<boost::filesystem::path> m_files;
  std::vector<std::string> m_extensions;
  int m_numLists;
  bool m_showFullPath;
  bool m_allowModList;
};

}  // namespace UI
