#pragma once
// UI::AbsoluteLayout: a rectangle per item, relative to the origin of the
// rectangle the layout was last given. It is the popup layer of the UI core and
// the layout of the window container, which moves windows by their positions.
//
// The size an item gets: the stored width and height, lowered to a component's
// maximum size where that is smaller, then raised to the item's preferred size;
// so -1 stands for the preferred size. An item whose own alignment has x exactly
// 1 is right-anchored: its stored x is its right edge, which stays where it is
// when the item's width changes. The layout always expands both ways. Items are
// deleted from last to first.

#include "lib/ui/itemlayout.h"

namespace UI {

struct AbsoluteEntry {
  ILayoutItem* item;
  CRect rect;  // x is the right edge of a right-anchored item
};

class AbsoluteLayout : public CItemLayout<AbsoluteEntry> {
 public:
  AbsoluteLayout();
  ~AbsoluteLayout() override;

  // x and y name the item's left and top edges; the layout owns the item.
  void AddItem(ILayoutItem* item, const CRect& rect);
  // The item's size at its left and top edges, in the layout's coordinates.
  CRect GetItemRect(int index) const;
  // Places the item at once (hidden or not) unless the stored values equal rect.
  void SetItemRect(int index, const CRect& rect);
  // SetItemRect with the stored width and height.
  void SetItemPosition(int index, int x, int y);

  CVec2f GetAlignment() const override { return CVec2f(-1.0f, -1.0f); }
  CVec2i GetPreferredSize() const override { return m_preferredSize; }
  // The visible items' largest preferred size; positions play no part.
  void Validate() override;
  void SetGeometry(const CRect& rect) override;

 private:
  CVec2i ItemSize(const AbsoluteEntry& entry, const CVec2i& preferred) const;
  CVec2i ItemSize(const AbsoluteEntry& entry) const { return ItemSize(entry, entry.item->GetPreferredSize()); }

  CVec2i m_preferredSize;
  CRect m_geometry;
};

}  // namespace UI
