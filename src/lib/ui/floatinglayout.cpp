/*
 * Places its visible items in the same area rather than side by side. Validate computes the
 * preferred size and alignment that the layout reports, and SetGeometry resolves each entry's
 * anchors against the item's own alignment and gives the item its rectangle. Hidden items are
 * skipped in both.
 */
#include "lib/ui/floatinglayout.h"

#include "lib/core/assert.h"
#include "lib/ui/ui_util.h"

#include <algorithm>
#include <cmath>

namespace UI {

CFloatingLayout::CFloatingLayout(int margin, float fraction)
    : CItemLayout<FloatingEntry>(true), m_margin(margin), m_fraction(fraction) {}

CFloatingLayout::~CFloatingLayout() = default;

void CFloatingLayout::AddItem(ILayoutItem* item, float x, float y) { AddEntry(FloatingEntry{item, x, y}, true); }

void CFloatingLayout::AddItem(ILayoutItem* item, int anchor) {
  static const CVec2f anchors[] = {{-1.0f, -1.0f}, {0.0f, 0.5f}, {1.0f, 0.5f}, {0.5f, 0.0f},
                                   {0.5f, 1.0f},   {0.5f, 0.5f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
  VANDRELLE_ASSERT(anchor >= 0 && anchor < 8);
  AddItem(item, anchors[anchor].x, anchors[anchor].y);
}

void CFloatingLayout::SetAlignment(int index, float x, float y) {
  VANDRELLE_ASSERT(index >= 0 && index < (int)m_vecItems.size());
  m_vecItems[static_cast<std::size_t>(index)].x = x;
  m_vecItems[static_cast<std::size_t>(index)].y = y;
}

void CFloatingLayout::SetAlignment(const CVec2f& alignmentOverride) {
  // An unchanged override returns early, so setting it repeatedly does not invalidate the
  // component each time.
  if (alignmentOverride == m_alignmentOverride) return;
  m_alignmentOverride = alignmentOverride;
  InvalidateComponent();
}

// Starts from a non-expanding alignment and lets one expanding item per axis switch it to -1; the
// override is applied last, so it wins.
void CFloatingLayout::Validate() {
  ValidateItems();
  m_alignment = CVec2f(0.0f, 0.5f);
  m_preferredSize = CVec2i(0, 0);
  for (const FloatingEntry& entry : m_vecItems) {
    if (entry.item->IsHidden()) continue;
    const CVec2i p = entry.item->GetPreferredSize();
    const CVec2f a = entry.item->GetAlignment();
    m_preferredSize = CVec2i(std::max(m_preferredSize.x, p.x), std::max(m_preferredSize.y, p.y));
    if (a.x < 0.0f) m_alignment.x = -1.0f;
    if (a.y < 0.0f) m_alignment.y = -1.0f;
  }
  if (m_alignmentOverride.x > -2.0f) m_alignment.x = m_alignmentOverride.x;
  if (m_alignmentOverride.y > -2.0f) m_alignment.y = m_alignmentOverride.y;
}

void CFloatingLayout::SetGeometry(const CRect& rect) {
  const int areaWidth = static_cast<int>(std::floor(static_cast<float>(rect.width) * m_fraction + 0.5f));
  const int areaHeight = static_cast<int>(std::floor(static_cast<float>(rect.height) * m_fraction + 0.5f));
  // With a 1000 x 500 rectangle at the origin, a fraction of 0.6 and a scaled margin of 20, the
  // share is 600 x 300 at (200, 100) and the area ends as 560 x 260 at (220, 120).
  const int m = GetUiScaledValue(m_pComp, m_margin);
  const CRect area(rect.x + (rect.width - areaWidth) / 2 + m, rect.y + (rect.height - areaHeight) / 2 + m,
                   areaWidth - 2 * m, areaHeight - 2 * m);
  for (std::size_t i = 0; i < m_vecItems.size(); ++i) {
    const FloatingEntry& entry = m_vecItems[i];
    ILayoutItem* item = entry.item;
    if (item->IsHidden()) continue;
    CVec2f a = item->GetAlignment();
    if (entry.x > -2.0f) a.x = entry.x;
    if (entry.y > -2.0f) a.y = entry.y;
    if (a.x < 0.0f && a.y < 0.0f) {
      item->SetGeometry(rect);
    } else {
      item->SetGeometry(AlignRect(item->GetPreferredSize(), a, area));
    }
  }
}

}  // namespace UI
