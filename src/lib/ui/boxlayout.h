#pragma once
// UI::CBoxLayout: its items in one row (orientation 0, left to right) or one
// column (any other orientation, top to bottom), a spacing between neighbouring
// items that are not spaces and a margin all around, both unscaled.
//
// Every item gets its preferred length along the line, except that the length
// left over goes to the stretchable spaces (AddSpace) when there are any, shared
// equally, and otherwise to the items that expand along the line, in proportion
// to their preferred lengths (or the expanding items shrink when there is too
// little). Across the line an item fills the room when it expands that way, else
// it keeps its preferred size, placed by its alignment. Rounding loss is not
// given out again, and nothing is clipped: items that do not fit stick out.
// Sizes and geometry are computed only while the layout is attached (the
// scaling needs the component).

#include "lib/ui/abstractlayout.h"

#include <vector>

namespace UI {

// A stretchable space of a box layout: expands along the box's line, is 0 by 0
// unless a style gives it insets, and is never hit by the mouse. The box layout
// tells spaces by their dynamic type.
class SpaceComponent : public CComponent {
 public:
  // The orientation of the box the space is made for.
  explicit SpaceComponent(int orientation);
  ~SpaceComponent() override;
};

class CBoxLayout : public CLineLayout {
 public:
  explicit CBoxLayout(int orientation);
  ~CBoxLayout() override;

  int GetOrientation() const { return m_orientation; }
  // Appends a stretchable space.
  void AddSpace();

  void SetGeometry(const CRect& rect) override;
  void ComputeSizeHints() override;

  // Per item index, the length along the line the item got at the last geometry
  // pass; 0 for hidden items.
  const std::vector<int>& GetExtents() const { return m_extents; }

 private:
  int m_orientation;
  std::vector<int> m_extents;
};

}  // namespace UI
