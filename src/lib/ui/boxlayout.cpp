/*
 * Arranges items along one axis, chosen by an index so that rows and columns share the code.
 * ComputeSizeHints adds up preferred sizes to tell the parent what the box wants. SetGeometry then
 * divides the rectangle it is given: a first walk collects the visible items and their totals,
 * these yield a length per space or a scale factor for expanding items, and a second walk places
 * the items one after another.
 */
#include "lib/ui/boxlayout.h"

#include "lib/ui/ui_util.h"

#include <boost/container/small_vector.hpp>

#include <algorithm>
#include <cstddef>
#include <typeinfo>

namespace UI {

namespace {

// Compares the exact type, so a class derived from SpaceComponent is laid out as an ordinary item.
// The item must not be null, since typeid throws on a dereferenced null pointer.
bool IsSpace(const ILayoutItem* item) { return typeid(*item) == typeid(SpaceComponent); }

// A visible item with what both passes of SetGeometry read of it.
struct VisibleItem {
  std::size_t index;
  CVec2i preferred;
  CVec2f alignment;
  bool space;
};

}  // namespace

SpaceComponent::SpaceComponent(int orientation) : CComponent("BoxLayout::Space", "") {
  SetAlignment(orientation == 0 ? CVec2f(-1.0f, -2.0f) : CVec2f(-2.0f, -1.0f));
  SetHitChildrenOnly(true);
}

SpaceComponent::~SpaceComponent() = default;

// The value -2 on both axes means no override, so the computed alignment stands until SetAlignment
// is called.
CBoxLayout::CBoxLayout(int orientation) : CLineLayout(CVec2f(-2.0f, -2.0f)), m_orientation(orientation) {}

CBoxLayout::~CBoxLayout() = default;

void CBoxLayout::AddSpace() { AddItem(new SpaceComponent(m_orientation), true); }

void CBoxLayout::ComputeSizeHints() {
  const int s = GetUiScaledValue(m_pComp, m_spacing);
  const int m = GetUiScaledValue(m_pComp, m_margin);
  m_alignment = CVec2f(0.0f, 0.5f);
  CVec2i max(0, 0);
  CVec2i sum(0, 0);
  bool counted = false;
  for (const LayoutEntry& entry : m_vecItems) {
    const ILayoutItem* item = entry.item;
    if (item->IsHidden()) continue;
    const CVec2i p = item->GetPreferredSize();
    const CVec2f a = item->GetAlignment();
    max = CVec2i(std::max(max.x, p.x), std::max(max.y, p.y));
    // One visible item that expands makes the whole box expand on that axis. Spaces take part too,
    // because they are skipped only further down.
    if (a.x < 0.0f) m_alignment.x = -1.0f;
    if (a.y < 0.0f) m_alignment.y = -1.0f;
    if (IsSpace(item)) continue;
    // The spacing goes in front of each counted item but the first: lengths 30 and 50 with spacing
    // 5 give 85. Both axes are summed, but only the one along the line is used.
    if (counted) sum = sum + CVec2i(s, s);
    counted = true;
    sum = sum + p;
  }
  m_preferredSize = m_orientation == 0 ? CVec2i(sum.x + 2 * m, max.y + 2 * m) : CVec2i(max.x + 2 * m, sum.y + 2 * m);
  m_extents.assign(m_vecItems.size(), 0);
  // Comes last so that the override replaces what the items produced.
  ApplyAlignmentOverride();
}

void CBoxLayout::SetGeometry(const CRect& rect) {
  const int s = GetUiScaledValue(m_pComp, m_spacing);
  const int m = GetUiScaledValue(m_pComp, m_margin);
  const int main = m_orientation == 0 ? 0 : 1;

  // Asked once per item; on the stack for the few items most boxes hold.
  boost::container::small_vector<VisibleItem, 8> visibleItems;
  int k = 0;
  int expanding = 0;  // E: the preferred lengths of the expanding items
  int fixed = 0;      // F: those of the others
  for (std::size_t i = 0; i < m_vecItems.size(); ++i) {
    ILayoutItem* item = m_vecItems[i].item;
    if (item->IsHidden()) continue;
    const VisibleItem visible{i, item->GetPreferredSize(), item->GetAlignment(), IsSpace(item)};
    const int e = visible.preferred[main];
    if (visible.space) {
      ++k;
    } else if (visible.alignment[main] < 0.0f) {
      expanding += e;
    } else {
      fixed += e;
    }
    visibleItems.push_back(visible);
  }
  const int n = static_cast<int>(visibleItems.size());
  if (n == 0) return;

  const CVec2i innerOrigin(rect.x + m, rect.y + m);
  const CVec2i innerSize(rect.width - 2 * m, rect.height - 2 * m);
  const int length = main == 0 ? rect.width : rect.height;
  int spaceLength = 0;
  float factor = 1.0f;
  if (k > 0) {
    // Spacing is counted between real items only. The lower bound of 0 covers a box that holds
    // nothing but spaces, where the count would be -1.
    const int gaps = std::max(n - k - 1, 0);
    const int avail = length - 2 * m - gaps * s;
    if (avail > expanding + fixed) {
      // With 180 available and 100 taken by items, two spaces get 40 each. When nothing is left
      // over, spaces stay at 0 and the expanding items shrink instead.
      spaceLength = static_cast<int>(static_cast<float>(avail - expanding - fixed) / static_cast<float>(k));
    } else if (expanding > 0) {
      factor = std::max(0.0f, static_cast<float>(avail - fixed) / static_cast<float>(expanding));
    }
  } else if (expanding > 0) {
    // For length 200, no margin, spacing 5, a fixed item of 30 and expanding ones of 20 and 60,
    // the factor is (200 - 10 - 30) / 80 = 2, giving 40 and 120. The bound of 0 prevents negative
    // lengths.
    factor = std::max(0.0f, static_cast<float>(length - 2 * m - (n - 1) * s - fixed) / static_cast<float>(expanding));
  }

  // Keeps the writes below in range when the number of items has changed since the last size
  // hints.
  if (m_extents.size() != m_vecItems.size()) m_extents.assign(m_vecItems.size(), 0);
  int pos = innerOrigin[main];
  for (const VisibleItem& visible : visibleItems) {
    const CVec2i& p = visible.preferred;
    int placed = spaceLength;
    if (!visible.space) {
      placed = visible.alignment[main] < 0.0f ? static_cast<int>(static_cast<float>(p[main]) * factor) : p[main];
    }
    CVec2i cellOrigin = innerOrigin;
    CVec2i cellSize = innerSize;
    cellOrigin[main] = pos;
    cellSize[main] = placed;
    const CRect cell(cellOrigin.x, cellOrigin.y, cellSize.x, cellSize.y);
    m_vecItems[visible.index].item->SetGeometry(visible.space ? cell : AlignRect(p, visible.alignment, cell));
    m_extents[visible.index] = placed;
    pos += placed;
    // Nothing is added after a space: in item, space, item the single gap lies before the space,
    // which matches the count in gaps.
    if (!visible.space) pos += s;
  }
}

}  // namespace UI
