/*
 * Wraps items into rows with one routine that both measures and places, so the two follow the same
 * row breaks. ComputeSizeHints has to run first, because SetGeometry2 reads the alignment it
 * leaves in m_alignment to shift the rows.
 */
#include "lib/ui/flowlayout.h"

#include "lib/ui/ui_util.h"

#include <algorithm>
#include <vector>

namespace UI {

FlowLayout::FlowLayout() : CLineLayout(CVec2f(-1.0f, -1.0f)) {}

FlowLayout::~FlowLayout() = default;

void FlowLayout::ComputeSizeHints() {
  const int s = GetUiScaledValue(m_pComp, m_spacing);
  const int m = GetUiScaledValue(m_pComp, m_margin);
  m_alignment = CVec2f(0.0f, 0.5f);
  int sum = 0;
  int maxHeight = 0;
  bool first = true;
  for (const LayoutEntry& entry : m_vecItems) {
    const ILayoutItem* item = entry.item;
    if (item->IsHidden()) continue;
    const CVec2i p = item->GetPreferredSize();
    const CVec2f a = item->GetAlignment();
    if (!first) sum += s;
    first = false;
    sum += p.x;
    maxHeight = std::max(maxHeight, p.y);
    if (a.x < 0.0f) m_alignment.x = -1.0f;
    if (a.y < 0.0f) m_alignment.y = -1.0f;
  }
  m_preferredSize = CVec2i(sum + 2 * m, maxHeight + 2 * m);
  ApplyAlignmentOverride();
}

// The rectangle starts at y 0, so the bottom that the pass returns is itself the height; without
// visible items it is twice the scaled margin.
int FlowLayout::GetHeightForWidth(int width) const { return SetGeometry2(CRect(0, 0, width, 0), true); }

void FlowLayout::SetGeometry(const CRect& rect) { SetGeometry2(rect, false); }

int FlowLayout::SetGeometry2(const CRect& rect, bool measureOnly) const {
  struct Cell {
    int x, y, width, height, row;
  };
  const int s = GetUiScaledValue(m_pComp, m_spacing);
  const int m = GetUiScaledValue(m_pComp, m_margin);
  const int innerWidth = rect.width - 2 * m;
  const int lineStart = rect.x + m;
  int x = lineStart;
  int y = rect.y + m;
  int rowHeight = 0;
  // One cell per entry, hidden ones included, so both loops use the same index; a row's offset is
  // known only when the row is finished, hence the second loop.
  std::vector<Cell> cells(m_vecItems.size());
  std::vector<int> xOffsets;
  // The room left on a row counts the spacing after its last item as used.
  auto finishRow = [&] {
    const int room = innerWidth - (x - lineStart);
    xOffsets.push_back(m_alignment.x == 0.5f ? room / 2 : m_alignment.x == 1.0f ? room : 0);
  };
  bool placedAny = false;
  for (std::size_t i = 0; i < m_vecItems.size(); ++i) {
    const ILayoutItem* item = m_vecItems[i].item;
    if (item->IsHidden()) continue;
    const CVec2i p = item->GetPreferredSize();
    // The first test keeps an item wider than the row from opening an empty row before it. With an
    // inner width of 100, spacing 5 and three items 40 wide, x reaches 90 and the third item
    // wraps.
    if (x > lineStart && x - lineStart + p.x > innerWidth) {
      finishRow();
      y += rowHeight + s;
      rowHeight = 0;
      x = lineStart;
    }
    cells[i] = Cell{x, y, p.x, p.y, static_cast<int>(xOffsets.size())};
    rowHeight = std::max(rowHeight, p.y);
    x += p.x + s;
    placedAny = true;
  }
  if (placedAny) finishRow();
  if (!measureOnly) {
    for (std::size_t i = 0; i < m_vecItems.size(); ++i) {
      ILayoutItem* item = m_vecItems[i].item;
      if (item->IsHidden()) continue;
      const Cell& cell = cells[i];
      const CRect placed(cell.x + xOffsets[static_cast<std::size_t>(cell.row)], cell.y, cell.width, cell.height);
      item->SetGeometry(AlignRect(CVec2i(cell.width, cell.height), item->GetAlignment(), placed));
    }
  }
  return rowHeight + y + m;
}

}  // namespace UI
