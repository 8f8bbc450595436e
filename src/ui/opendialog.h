#pragma once
// UI::OpenDialog: the panel that picks a file of the game's own folder or of an
// installed mod, DLC or staging-area mod: a list of mods or folders on the left,
// a row of file columns and the "Open" button (OpenDialogListing says what is
// listed and in which order).
//
// Selecting an entry navigates (down a folder, up with "..", to and from the mod
// list); the new listing is built by a call queued on the UI core, never inside
// the list's own handler. Selecting a file deselects the other columns and
// enables "Open", which is disabled at construction and after every Refresh; a
// double click on a file or Return acts like "Open". The dialog shows nothing
// until the first Refresh, which its owner calls every time it shows it.

#include "ui/opendialoglisting.h"
#include "lib/ui/component.h"

#include <boost/signals2/connection.hpp>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class ModRep;

namespace UI {

class Button;
class List;

class OpenDialog : public CComponent {
 public:
  // extra, when given, is placed under the lists.
  OpenDialog(const ModRep& modRep, const std::string& subPath, const std::vector<std::string>& extensions, int numLists,
             bool showFullPath, bool allowModList, CComponent* extra);
  ~OpenDialog() override;

  void Refresh();
  // The selected file relative to the browsed mod's folder with "/" separators,
  // and that mod; "" with mod untouched when no file is selected.
  std::string GetSelectedFileName(std::pair<std::string, int>& mod) const;
  // The selected file's index (column x 30 + row of the first column with a
  // selection), or -1.
  int GetSelectedIndex() const;
  // fn gets GetSelectedFileName's name and mod when "Open" is clicked.
  boost::signals2::connection ConnectOpen(
      std::function<void(const std::string&, const std::pair<std::string, int>&)> fn);

  const OpenDialogListing& GetListing() const { return m_listing; }
  List* GetEntryList() const { return m_pEntryList; }
  const std::vector<List*>& GetFileLists() const { return m_fileLists; }
  Button* GetOpenButton() const { return m_pOpenButton; }

 private:
  void OnEntrySelected(int index);
  void OnFileSelected(int column, int row);

  OpenDialogListing m_listing;
  List* m_pEntryList = nullptr;
  std::vector<List*> m_fileLists;
  Button* m_pOpenButton = nullptr;
};

}  // namespace UI
