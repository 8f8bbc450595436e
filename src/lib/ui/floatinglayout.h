#pragma once
// UI::CFloatingLayout: stacks its items over one area. Each item is anchored by
// a pair of fractions inside the anchoring area, the centred share (fraction) of
// the rectangle less the scaled margin on every side, or fills the whole
// rectangle when it expands both ways. Later items are drawn over earlier ones.
// The root of the UI is one (margin 20, fraction 0.6); content views and stacked
// widgets use (0, 1). Items are deleted from last to first.

#include "lib/ui/itemlayout.h"

namespace UI {

// An item and its anchors: per axis -2 takes the item's own alignment, -1 fills,
// 0..1 positions.
struct FloatingEntry {
  ILayoutItem* item;
  float x;
  float y;
};

class CFloatingLayout : public CItemLayout<FloatingEntry> {
 public:
  CFloatingLayout(int margin, float fraction);
  ~CFloatingLayout() override;

  // Appends the item with its anchors; the layout owns it.
  void AddItem(ILayoutItem* item, float x, float y);
  // Anchors by number: 0 fill, 1 left edge, 2 right edge (both centred
  // vertically), 3 top edge, 4 bottom edge (both centred horizontally), 5 centre,
  // 6 top-right corner, 7 bottom-right corner. Another number is an assertion
  // failure.
  void AddItem(ILayoutItem* item, int anchor);
  // Replaces the anchors of one entry; the caller invalidates.
  void SetAlignment(int index, float x, float y);
  // Per axis a value above -2 replaces the computed alignment.
  void SetAlignment(const CVec2f& alignmentOverride);

  CVec2f GetAlignment() const override { return m_alignment; }
  CVec2i GetPreferredSize() const override { return m_preferredSize; }
  // The items' largest preferred size; expands on an axis where an item's own
  // alignment does. Margin and fraction play no part.
  void Validate() override;
  void SetGeometry(const CRect& rect) override;

 private:
  int m_margin;
  float m_fraction;
  CVec2f m_alignmentOverride{-2.0f, -2.0f};
  CVec2i m_preferredSize;
  CVec2f m_alignment;
};

}  // namespace UI
