/*
 * Keeps a grid of items in one flat vector, row after row, and turns preferred sizes into cell
 * rectangles in two passes. Validate measures: it fills the column widths, row heights, preferred
 * size and alignment. SetGeometry2 then walks m_order from top to bottom, places the rows from
 * those measurements and remembers each row's y in m_rowY. Both passes need an attached component,
 * which supplies scale, spacing and margins. Row numbers in the interface and in m_rowHeights and
 * m_rowY are storage rows; m_order alone maps display positions to them.
 */
#include "lib/ui/tablelayout.h"

#include "lib/core/assert.h"
#include "lib/ui/component.h"
#include "lib/ui/ui_util.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace UI {

// The vectors are sized before the assertion in the body runs, so the count is clamped at 0: a
// negative one would convert to a huge unsigned size.
TableLayout::TableLayout(int numCols)
    : m_numCols(numCols),
      m_colWidths(static_cast<std::size_t>(std::max(numCols, 0)), 0),
      m_minColWidths(static_cast<std::size_t>(std::max(numCols, 0)), 0.0f) {
  VANDRELLE_ASSERT(numCols > 0);
}

TableLayout::~TableLayout() {
  VANDRELLE_ASSERT(m_comp == NULL);
  for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) delete *it;
}

void TableLayout::AddToComp(CComponent* comp) {
  VANDRELLE_ASSERT(m_comp == NULL);
  VANDRELLE_ASSERT(comp != NULL);
  m_comp = comp;
  for (ILayoutItem* item : m_items) item->AddToComp(comp);
}

void TableLayout::RemoveFromComp(CComponent* comp) {
  VANDRELLE_ASSERT(m_comp == comp);
  for (ILayoutItem* item : m_items) item->RemoveFromComp(comp);
  m_comp = nullptr;
}

// True for a table without items as well, since all_of holds on an empty range.
bool TableLayout::IsHidden() const {
  return std::all_of(m_items.begin(), m_items.end(), [](const ILayoutItem* item) { return item->IsHidden(); });
}

// A cell is found by its index in m_items, so taking out a single item would shift every later
// item into another cell.
void TableLayout::RemoveItem(ILayoutItem* /*item*/) { VANDRELLE_ASSERT(false); }

void TableLayout::InsertRow(int row, const std::vector<ILayoutItem*>& items) {
  VANDRELLE_ASSERT((int)m_order.size() == GetNumRows());
  VANDRELLE_ASSERT((int)items.size() == m_numCols);
  const int numRows = GetNumRows();
  m_items.insert(m_items.begin() + row * m_numCols, items.begin(), items.end());
  m_order.push_back(numRows);
  if (row < static_cast<int>(m_rowY.size())) m_rowY.insert(m_rowY.begin() + row, 0);
  // Items present at attachment get the component from AddToComp; rows added later have to be
  // attached here.
  if (m_comp != nullptr) {
    for (ILayoutItem* item : items) item->AddToComp(m_comp);
  }
}

// Works on the half-open range [first, last) and keeps m_items, m_order and m_rowY in step. Items
// are detached from the component before they are deleted.
void TableLayout::DeleteRows(int first, int last) {
  VANDRELLE_ASSERT((int)m_order.size() == GetNumRows());
  const auto begin = m_items.begin() + first * m_numCols;
  const auto end = m_items.begin() + last * m_numCols;
  if (m_comp != nullptr) {
    for (auto it = begin; it != end; ++it) (*it)->RemoveFromComp(m_comp);
  }
  for (auto it = begin; it != end; ++it) delete *it;
  m_items.erase(begin, end);

  m_order.erase(std::remove_if(m_order.begin(), m_order.end(), [&](int row) { return row >= first && row < last; }),
                m_order.end());
  // What remains lies below first or from last on, and the latter closes the gap. Deleting rows 1
  // and 2 (first 1, last 3) from the order 3,0,2,1,4 leaves 3,0,4, which becomes 1,0,2.
  for (int& row : m_order) {
    if (row >= last) row = row - last + first;
  }
  // m_rowY can be shorter than the table, because rows added at the end get their entry only at
  // the next placement; hence the clamp.
  const int cached = static_cast<int>(m_rowY.size());
  if (first < cached) m_rowY.erase(m_rowY.begin() + first, m_rowY.begin() + std::min(last, cached));
}

void TableLayout::SetMinColWidth(int col, float width) {
  VANDRELLE_ASSERT(col < m_numCols);
  VANDRELLE_ASSERT(width >= .0f);
  m_minColWidths[static_cast<std::size_t>(col)] = width;
  InvalidateComp();
}

void TableLayout::SetNumCols(int numCols) {
  VANDRELLE_ASSERT(numCols > 0);
  // GetNumRows and GetItem divide and index by the column count, so changing it under existing
  // items would regroup them.
  VANDRELLE_ASSERT(m_items.empty());
  if (numCols == m_numCols) return;
  m_numCols = numCols;
  m_colWidths.resize(static_cast<std::size_t>(numCols), 0);
  m_minColWidths.resize(static_cast<std::size_t>(numCols), 0.0f);
}

// The argument lists storage rows by display position. Only its size is checked; the values must
// be a permutation of 0 to rows - 1, since SetGeometry2 uses them as indices.
void TableLayout::SetOrder(std::vector<int>& order) {
  VANDRELLE_ASSERT(m_comp != nullptr);
  VANDRELLE_ASSERT((int)m_order.size() == GetNumRows());
  VANDRELLE_ASSERT(order.size() == m_order.size());
  if (order == m_order) return;
  m_order.swap(order);
  m_comp->Validate();
  SetGeometry2(m_comp->GetGeometry(), false);
}

void TableLayout::SetAlignmentOverride(const CVec2f& alignment) {
  if (alignment == m_alignmentOverride) return;
  m_alignmentOverride = alignment;
  InvalidateComp();
}

void TableLayout::InvalidateComp() {
  if (m_comp != nullptr) InvalidateUpward(m_comp);
}

void TableLayout::Validate() {
  VANDRELLE_ASSERT(m_comp != nullptr);
  const float scale = m_comp->GetUiScale();
  const ComputedStyle style = m_comp->GetScaledStyle();
  const int spacingX = style.spacing[0];
  const int spacingY = style.spacing[1];
  const int marginX = style.margin[0];
  const int marginY = style.margin[1];

  for (ILayoutItem* item : m_items) item->Validate();
  // Widths restart from the minimum each time, so a column can shrink again. The scaled minimum is
  // rounded to the nearest pixel: 25 units at scale 1.5 give 37.5, hence 38.
  for (std::size_t col = 0; col < m_colWidths.size(); ++col) {
    m_colWidths[col] = static_cast<int>(std::floor(scale * m_minColWidths[col] + 0.5f));
  }
  const int numRows = GetNumRows();
  m_rowHeights.resize(static_cast<std::size_t>(numRows));
  m_alignment = CVec2f(0.0f, 0.5f);
  int emptyRows = 0;
  for (int row = 0; row < numRows; ++row) {
    int height = 0;
    for (int col = 0; col < m_numCols; ++col) {
      const ILayoutItem* item = GetItem(row, col);
      if (item->IsHidden()) continue;
      const CVec2i size = item->GetPreferredSize();
      int& width = m_colWidths[static_cast<std::size_t>(col)];
      width = std::max(width, size.x);
      height = std::max(height, size.y);
      const CVec2f alignment = item->GetAlignment();
      // One visible item with a negative alignment on an axis is enough to give the whole table -1
      // there.
      if (alignment.x < 0.0f) m_alignment.x = -1.0f;
      if (alignment.y < 0.0f) m_alignment.y = -1.0f;
    }
    m_rowHeights[static_cast<std::size_t>(row)] = height;
    if (height == 0) ++emptyRows;
  }
  m_preferredSize.x =
      std::accumulate(m_colWidths.begin(), m_colWidths.end(), 0) + (m_numCols - 1) * spacingX + 2 * marginX;
  // Gaps are counted between rows that have height. Heights 20, 0 and 30 with spacing 5 and margin
  // 10 give 50 + 5 + 20 = 75. The max covers a table with no such row, where the count would be
  // -1.
  m_preferredSize.y = std::accumulate(m_rowHeights.begin(), m_rowHeights.end(), 0) +
                      std::max(0, numRows - emptyRows - 1) * spacingY + 2 * marginY;
  if (m_alignmentOverride.x > -2.0f) m_alignment.x = m_alignmentOverride.x;
  if (m_alignmentOverride.y > -2.0f) m_alignment.y = m_alignmentOverride.y;
}

void TableLayout::SetGeometry2(const CRect& rect, bool force) {
  VANDRELLE_ASSERT(m_comp != nullptr);
  VANDRELLE_ASSERT((int)m_order.size() == GetNumRows());
  m_rowY.resize(static_cast<std::size_t>(GetNumRows()), 0);
  const ComputedStyle style = m_comp->GetScaledStyle();
  const int spacingX = style.spacing[0];
  const int spacingY = style.spacing[1];
  int y = rect.y + style.margin[1];
  for (const int row : m_order) {
    // A row added since the last Validate may have no measured height yet and counts as 0.
    const int height = row < static_cast<int>(m_rowHeights.size()) ? m_rowHeights[static_cast<std::size_t>(row)] : 0;
    int& rowY = m_rowY[static_cast<std::size_t>(row)];
    // Only y is compared; SetGeometry passes force so that a new x or column width reaches the
    // items too.
    if (force || rowY != y) {
      int x = rect.x + style.margin[0];
      for (int col = 0; col < m_numCols; ++col) {
        ILayoutItem* item = GetItem(row, col);
        const int width = m_colWidths[static_cast<std::size_t>(col)];
        if (!item->IsHidden()) item->SetGeometry(AlignItem(item, CRect(x, y, width, height)));
        // Advances past hidden items too, which keeps later columns aligned across rows.
        x += width + spacingX;
      }
    }
    rowY = y;
    if (height != 0) y += height + spacingY;
  }
}

}  // namespace UI
