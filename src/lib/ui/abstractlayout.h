#pragma once
// UI::CAbstractLayout: the base of the line layouts (box and flow): a list of
// items, validated in order before the derived layout computes its size hints
// from their fresh preferred sizes. Items are deleted from first to last.

#include "lib/ui/itemlayout.h"

namespace UI {

struct LayoutEntry {
  ILayoutItem* item;
};

class CAbstractLayout : public CItemLayout<LayoutEntry> {
 public:
  // Appends the item, or puts it first; the layout owns it.
  void AddItem(ILayoutItem* item, bool append = true) { AddEntry(LayoutEntry{item}, append); }

  // Validates every item in order, then ComputeSizeHints.
  void Validate() override {
    ValidateItems();
    ComputeSizeHints();
  }
  virtual void ComputeSizeHints() {}

 protected:
  CAbstractLayout() : CItemLayout<LayoutEntry>(false) {}
};

// What the box and flow layouts share: an unscaled spacing and margin, an
// alignment override and the size hints they compute.
class CLineLayout : public CAbstractLayout {
 public:
  // Unscaled; the component and its ancestors are laid out again.
  void SetSpacing(int spacing, int margin) {
    m_spacing = spacing;
    m_margin = margin;
    InvalidateComponent();
  }
  int GetSpacing() const { return m_spacing; }
  int GetMargin() const { return m_margin; }
  // Per axis a value above -2 replaces the computed alignment.
  void SetAlignment(const CVec2f& alignmentOverride) {
    if (alignmentOverride == m_alignmentOverride) return;
    m_alignmentOverride = alignmentOverride;
    InvalidateComponent();
  }

  CVec2f GetAlignment() const override { return m_alignment; }
  CVec2i GetPreferredSize() const override { return m_preferredSize; }

 protected:
  explicit CLineLayout(const CVec2f& alignmentOverride) : m_alignmentOverride(alignmentOverride) {}

  // The override where it is above -2.
  void ApplyAlignmentOverride() {
    if (m_alignmentOverride.x > -2.0f) m_alignment.x = m_alignmentOverride.x;
    if (m_alignmentOverride.y > -2.0f) m_alignment.y = m_alignmentOverride.y;
  }

  int m_spacing = 5;
  int m_margin = 0;
  CVec2f m_alignmentOverride;
  CVec2i m_preferredSize;
  CVec2f m_alignment;
};

// Whether an item expands along the axis (0 x, 1 y): its alignment is below 0 there.
inline bool IsExpanding(const ILayoutItem* item, int axis) { return item->GetAlignment()[axis] < 0.0f; }

}  // namespace UI
