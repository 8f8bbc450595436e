#pragma once
// UI::TableLayout: items in a grid of a fixed number of columns, stored row by
// row, shown in a display order held apart from the storage order (so rows can
// be sorted without moving an item).
//
// Every row is as tall as its tallest visible item, every column as wide as its
// widest visible item and never narrower than its minimum width (unscaled
// units). Gaps and margins come from the scaled spacing (x between columns, y
// between rows) and margin of the attached component's computed style. A row
// whose items are all hidden (or zero-high) takes neither space nor a row gap;
// columns always take their gap. No extra space is handed out: an item fills its
// cell only on the axes it expands on, else it is placed by its alignment.
//
// The layout owns its items. Inserting and deleting rows does not invalidate the
// component; callers do. RemoveItem is not supported. Misuse (column counts that
// are not positive, wrong row sizes, an order of another size, placement or
// validation while detached, RemoveItem) is an assertion failure.

#include "lib/ui/layoutitem.h"

#include <vector>

namespace UI {

class TableLayout : public ILayout {
 public:
  explicit TableLayout(int numCols);
  // Deletes the items from the last to the first; the layout must be detached.
  ~TableLayout() override;
  TableLayout(const TableLayout&) = delete;
  TableLayout& operator=(const TableLayout&) = delete;

  // A row of exactly GetNumCols() items before data row row (0..GetNumRows());
  // its display position is the last. The layout owns the items.
  void InsertRow(int row, const std::vector<ILayoutItem*>& items);
  void AddRow(const std::vector<ILayoutItem*>& items) { InsertRow(GetNumRows(), items); }
  // Deletes data rows first..last-1 with their items; the order keeps the other
  // rows in their order, renumbered.
  void DeleteRows(int first, int last);
  void Clear() { DeleteRows(0, GetNumRows()); }
  void SetMinColWidth(int col, float width);
  // Only while there are no items.
  void SetNumCols(int numCols);
  // Exchanges the order with the argument (the caller gets the old one back) and
  // places again only the rows whose position changed; nothing when equal.
  void SetOrder(std::vector<int>& order);
  // Per axis a value above -2 replaces the computed alignment.
  void SetAlignmentOverride(const CVec2f& alignment);
  // Marks the component and its ancestors as needing layout, when attached.
  void InvalidateComp();
  // Places the rows in display order; unless force, rows already at their y stay.
  void SetGeometry2(const CRect& rect, bool force);

  int GetNumRows() const { return static_cast<int>(m_items.size()) / m_numCols; }
  int GetNumCols() const { return m_numCols; }
  ILayoutItem* GetItem(int row, int col) const { return m_items[static_cast<std::size_t>(col + row * m_numCols)]; }
  int GetColWidth(int col) const { return m_colWidths[static_cast<std::size_t>(col)]; }
  int GetRowHeight(int row) const { return m_rowHeights[static_cast<std::size_t>(row)]; }
  const std::vector<int>& GetOrder() const { return m_order; }
  CComponent* GetComponent() const { return m_comp; }

  // ILayoutItem and ILayout.
  void AddToComp(CComponent* comp) override;
  void RemoveFromComp(CComponent* comp) override;
  bool IsHidden() const override;
  CVec2f GetAlignment() const override { return m_alignment; }
  CVec2i GetPreferredSize() const override { return m_preferredSize; }
  void SetGeometry(const CRect& rect) override { SetGeometry2(rect, true); }
  void Validate() override;
  void RemoveItem(ILayoutItem* item) override;
  int NumItems() const override { return static_cast<int>(m_items.size()); }
  ILayoutItem* GetItem(int index) const override { return m_items[static_cast<std::size_t>(index)]; }

 private:
  int m_numCols;
  CVec2f m_alignmentOverride{-2.0f, -2.0f};
  std::vector<ILayoutItem*> m_items;
  std::vector<int> m_order;
  std::vector<int> m_rowY;
  std::vector<int> m_colWidths;
  std::vector<int> m_rowHeights;
  CVec2i m_preferredSize;
  CVec2f m_alignment{0.0f, 0.5f};
  std::vector<float> m_minColWidths;
  CComponent* m_comp = nullptr;
};

}  // namespace UI
