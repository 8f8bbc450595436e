/*
 * Wires a listing object to list widgets and a button. Refresh pours the listing's entries and
 * files into the lists, selections come back as row numbers, and the file index is computed from
 * column and row, so the lists must keep the listing's order. ConnectOpen reads the selection at
 * the moment of the click and hands it to the caller.
 */
#include "ui/opendialog.h"

#include "lib/ui/boxlayout.h"
#include "lib/ui/button.h"
#include "lib/ui/buttonfactory.h"
#include "lib/ui/list.h"
#include "lib/ui/separator.h"
#include "lib/ui/textview.h"

namespace UI {

namespace {

// A list in the dialog's style.
List* MakeList() {
  auto* list = new List(true, 1, false);
  list->AddStyleClass("main-menu");
  return list;
}

// A line of text that fills its list's width.
TextView* MakeItem(const std::string& text) {
  auto* item = new TextView(text);
  item->SetExpanding(0, 2);
  return item;
}

}  // namespace

OpenDialog::OpenDialog(const ModRep& modRep, const std::string& subPath, const std::vector<std::string>& extensions,
                       int numLists, bool showFullPath, bool allowModList, CComponent* extra)
    : CComponent("OpenDialog", ""), m_listing(modRep, subPath, extensions, numLists, showFullPath, allowModList) {
  m_pEntryList = MakeList();
  m_pEntryList->SetMaximumSize(CVec2f(-1, 450));
  m_pEntryList->ConnectSelectionChanged([this](int index) { OnEntrySelected(index); });
  for (int i = 0; i < numLists; ++i) m_fileLists.push_back(MakeList());
  m_pOpenButton = CreateTextButton("Open", "button-dark", false, false, "");
  m_pOpenButton->SetEnabled(false);
  for (int i = 0; i < numLists; ++i) {
    m_fileLists[static_cast<std::size_t>(i)]->ConnectSelectionChanged([this, i](int row) { OnFileSelected(i, row); });
    // Goes through the button, so activating a file reaches the same ConnectOpen handlers as
    // pressing "Open".
    m_fileLists[static_cast<std::size_t>(i)]->ConnectActivated([this](int) { m_pOpenButton->Click(); });
  }

  auto* row = new CBoxLayout(0);
  row->AddItem(m_pEntryList, true);
  row->AddItem(new Separator(1), true);
  for (List* list : m_fileLists) row->AddItem(list, true);
  row->AddItem(m_pOpenButton, true);
  auto* column = new CBoxLayout(1);
  column->AddItem(row, true);
  if (extra != nullptr) column->AddItem(extra, true);
  SetLayout(column);
  SetExpanding(1, 1);
}

OpenDialog::~OpenDialog() = default;

void OpenDialog::Refresh() {
  m_listing.Refresh();
  m_pEntryList->Clear(true);
  for (const std::string& entry : m_listing.GetEntries()) m_pEntryList->AddItem(MakeItem(entry));
  for (List* list : m_fileLists) list->Clear(true);
  for (int k = 0; k < static_cast<int>(m_listing.GetFiles().size()); ++k) {
    // Files are appended in ascending k, so a file's row is its rank within its column, which
    // GetSelectedIndex relies on.
    m_fileLists[static_cast<std::size_t>(m_listing.GetFileColumn(k))]->AddItem(MakeItem(m_listing.GetFileLabel(k)));
  }
}

void OpenDialog::OnEntrySelected(int index) {
  // Refresh clears the very list that is reporting this selection, hence the queued call. A
  // negative index queues nothing.
  if (m_listing.SelectEntry(index)) QueueCall([this] { Refresh(); });
}

void OpenDialog::OnFileSelected(int column, int row) {
  if (row >= 0) {
    for (int i = 0; i < static_cast<int>(m_fileLists.size()); ++i) {
      if (i != column) m_fileLists[static_cast<std::size_t>(i)]->Select(-1, true);
    }
  }
  // Comes after the other columns are deselected: should one of them report its own row -1 to this
  // handler, the button still ends up enabled.
  m_pOpenButton->SetEnabled(row >= 0);
}

int OpenDialog::GetSelectedIndex() const {
  for (std::size_t i = 0; i < m_fileLists.size(); ++i) {
    const int row = m_fileLists[i]->GetSelected();
    // Holds for an overfull last column too: with two columns, file 70 sits in column 1 at row 40,
    // and 40 + 30 gives 70.
    if (row >= 0) return row + OpenDialogListing::FILES_PER_COLUMN * static_cast<int>(i);
  }
  return -1;
}

std::string OpenDialog::GetSelectedFileName(std::pair<std::string, int>& mod) const {
  const int index = GetSelectedIndex();
  return index < 0 ? std::string() : m_listing.GetFileName(index, mod);
}

boost::signals2::connection OpenDialog::ConnectOpen(
    std::function<void(const std::string&, const std::pair<std::string, int>&)> fn) {
  return m_pOpenButton->ConnectClicked([this, fn] {
    std::pair<std::string, int> mod;
    const std::string name = GetSelectedFileName(mod);
    fn(name, mod);
  });
}

}  // namespace UI
