/*
 * Keeps a rectangle for each item and turns it into geometry by adding the layout's origin.
 * ItemSize settles the final size for placing and for querying alike, so both agree. The x of a
 * right-anchored item is converted to its right edge when stored and back when used. SetGeometry
 * remembers the origin so that SetItemRect can later move a single item without a full pass.
 */
#include "lib/ui/absolutelayout.h"

#include "lib/core/assert.h"
#include "lib/ui/ui_util.h"

#include <algorithm>

namespace UI {

namespace {

// Asked afresh at each use, so an alignment that switches to or from 1 after the item is added
// makes the stored x mean the other edge.
bool IsRightAnchored(const ILayoutItem* item) { return item->GetAlignment().x == 1.0f; }

}  // namespace

AbsoluteLayout::AbsoluteLayout() : CItemLayout<AbsoluteEntry>(true) {}

AbsoluteLayout::~AbsoluteLayout() = default;

void AbsoluteLayout::AddItem(ILayoutItem* item, const CRect& rect) {
  VANDRELLE_ASSERT(item != NULL);
  AbsoluteEntry entry{item, rect};
  if (IsRightAnchored(item)) {
    // A component's width is also computed on the spot and the larger one counts. With x 100 and
    // width 40 the stored right edge is 140.
    int width = item->GetPreferredSize().x;
    if (auto* comp = dynamic_cast<CComponent*>(item)) width = std::max(width, ComputePreferredSizeNow(comp).x);
    entry.rect.x += width;
  }
  AddEntry(entry, true);
}

CVec2i AbsoluteLayout::ItemSize(const AbsoluteEntry& entry, const CVec2i& preferred) const {
  CVec2i size(entry.rect.width, entry.rect.height);
  if (const auto* comp = dynamic_cast<const CComponent*>(entry.item)) {
    const CVec2i maximum = comp->GetScaledMaximumSize();
    // A negative maximum sets no limit on that axis. The preferred size is applied last and wins:
    // stored 200, maximum 150 and preferred 180 give 180.
    if (maximum.x >= 0 && maximum.x < size.x) size.x = maximum.x;
    if (maximum.y >= 0 && maximum.y < size.y) size.y = maximum.y;
  }
  return CVec2i(std::max(size.x, preferred.x), std::max(size.y, preferred.y));
}

CRect AbsoluteLayout::GetItemRect(int index) const {
  const AbsoluteEntry& entry = m_vecItems[static_cast<std::size_t>(index)];
  const CVec2i size = ItemSize(entry);
  const int x = IsRightAnchored(entry.item) ? entry.rect.x - size.x : entry.rect.x;
  return CRect(x, entry.rect.y, size.x, size.y);
}

void AbsoluteLayout::SetItemRect(int index, const CRect& rect) {
  AbsoluteEntry& entry = m_vecItems[static_cast<std::size_t>(index)];
  if (entry.rect == rect) return;
  // Stored before ItemSize is called, which reads the new width and height from the entry. The x
  // stays a left edge until the item is placed and is shifted to the right edge afterwards.
  entry.rect = rect;
  const CVec2i size = ItemSize(entry);
  entry.item->SetGeometry(CRect(m_geometry.x + rect.x, m_geometry.y + rect.y, size.x, size.y));
  if (IsRightAnchored(entry.item)) entry.rect.x += size.x;
}

void AbsoluteLayout::SetItemPosition(int index, int x, int y) {
  const CRect& stored = m_vecItems[static_cast<std::size_t>(index)].rect;
  SetItemRect(index, CRect(x, y, stored.width, stored.height));
}

void AbsoluteLayout::Validate() {
  ValidateItems();
  m_preferredSize = CVec2i(0, 0);
  for (const AbsoluteEntry& entry : m_vecItems) {
    if (entry.item->IsHidden()) continue;
    const CVec2i p = entry.item->GetPreferredSize();
    m_preferredSize = CVec2i(std::max(m_preferredSize.x, p.x), std::max(m_preferredSize.y, p.y));
  }
}

void AbsoluteLayout::SetGeometry(const CRect& rect) {
  m_geometry = rect;
  for (const AbsoluteEntry& entry : m_vecItems) {
    if (entry.item->IsHidden()) continue;
    const CVec2i size = ItemSize(entry);
    // With the layout at x 10, a right edge stored as 140 and a width of 60, the item starts at
    // 90.
    const int x = rect.x + entry.rect.x - (IsRightAnchored(entry.item) ? size.x : 0);
    entry.item->SetGeometry(CRect(x, rect.y + entry.rect.y, size.x, size.y));
  }
}

}  // namespace UI
