#pragma once
// UI::Table: a grid of components (a table layout in a scroll area) under an
// optional header row that follows the grid sideways.
//
// A passive table is a plain grid and installs no handlers. A selectable one
// has entries, the rows in row mode or the columns in column mode, that the
// mouse hovers, selects (press) and activates (double click), and that the keys
// (arrows of the mode's axis, Page Up and Down in row mode, Home, End) select and
// Return, keypad Enter or Space activate; typed text selects the next entry
// after the selection, wrapping, whose key item's text starts with it. The key
// item of an entry is its first cell (row mode) or its cell in row 0 (column
// mode); the keys and type-ahead skip entries whose key item is hidden or
// disabled, and walk rows in display order. Each entry's band, which takes half
// of each gap beside it, is drawn in the style's secondary and tertiary colours
// by parity, in those of the hover or active state for the hovered and selected
// entry, with optional separator lines; bands outside the clip are not drawn.
// Hover and selection are plain indices; the selected entry's cells carry
// ACTIVE_SELF. The handlers live on the scroll area, which takes the focus.
// Contract violations (see the assertions) end the program.

#include "lib/ui/component.h"
#include "lib/ui/widgetsignal.h"

#include <functional>
#include <vector>

namespace UI {

class ContentView;
class ScrollArea;
class TableLayout;

class Table : public CComponent {
 public:
  Table(int numCols, bool selectable, bool rowMode, bool showSeparators);
  ~Table() override;

  // One item per column; the layout owns them.
  void AddRow(const std::vector<CComponent*>& items);
  void InsertRow(int row, const std::vector<CComponent*>& items);
  // Data rows first..last-1; a selection among them becomes -1 (announced with notify).
  void DeleteRows(int first, int last, bool notify);
  void Clear(bool notify);

  CComponent* GetItem(int row, int col) const;
  int GetNumCols() const;
  int GetColWidth(int col) const;
  const std::vector<int>& GetOrder() const;
  int GetNumEntries() const;
  CComponent* GetKeyItem(int entry) const;
  // Only before a header is set.
  void SetNumCols(int numCols);
  void SetMinColWidth(int col, float width);
  // Exchanges the orders when they differ (the caller gets the old one back).
  void SetOrder(std::vector<int>& order);
  // One item per column, each kept as wide as its column.
  void SetHeader(const std::vector<CComponent*>& items);

  // Selectable tables only; index -1 for none.
  void Hover(int index, bool notify);
  void Select(int index, bool notify);
  using CComponent::SetComponentFlag;
  // The flag on every cell of the entry.
  void SetComponentFlag(int index, ComponentFlag flag, bool value);
  void SelectFirst();
  void SelectLast();
  int GetHover() const { return m_hover; }
  int GetSelected() const { return m_selected; }

  ContentView* GetHeader() const { return m_header; }
  ScrollArea* GetScrollArea() const { return m_scrollArea; }
  TableLayout* GetTableLayout() const { return m_tableLayout; }

  boost::signals2::connection ConnectHoverChanged(std::function<void(int)> slot);
  boost::signals2::connection ConnectSelectionChanged(std::function<void(int)> slot);
  boost::signals2::connection ConnectActivated(std::function<void(int)> slot);

  void DoRender(UIRenderer* renderer) override;

 private:
  // An entry's band along the axis of the entries (y in row mode, x in column
  // mode), both ends inclusive for hit tests.
  struct Band {
    int entry;
    int lo;
    int hi;
  };
  // Calls visit for each band in display order (row mode) or column order, laid
  // over rect, with the band's count among the bands and whether its entry is
  // at the last position; no list is built, which a frame of many rows would pay.
  void ForEachBand(const CRect& rect, const std::function<void(const Band&, int count, bool last)>& visit) const;
  // The entries in the order the keys walk them.
  std::vector<int> GetPositions() const;
  int PositionInOrder(int index) const;
  bool IsUsable(int entry) const;
  // From position start in steps of dir, the first usable entry, or -1.
  int FindUsable(int start, int dir) const;
  bool OnMouseEvent(const CMouseEvent& event);
  bool OnKeyEvent(const KeyEvent& event);
  void OnTextEvent(const TextEvent& event);
  void Page(bool down);

  bool m_selectable;
  bool m_rowMode;
  bool m_showSeparators;
  ContentView* m_header;
  ScrollArea* m_scrollArea;
  TableLayout* m_tableLayout;
  int m_hover = -1;
  int m_selected = -1;
  WidgetSignal<void(int)> m_onHoverChanged;
  WidgetSignal<void(int)> m_onSelectionChanged;
  WidgetSignal<void(int)> m_onActivated;
  // Cut as the table goes, before its children (the scroll area among them).
  boost::signals2::scoped_connection m_scrolledConnection;
  boost::signals2::scoped_connection m_flagConnection;
};

}  // namespace UI
