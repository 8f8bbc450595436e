#pragma once
// UI::FlowLayout: its items left to right in rows, like words in a paragraph: an
// item that does not fit on the row starts a new one. Every item keeps its
// preferred size, items of a row are aligned at the row's top, and the rows are
// aligned as a whole: centred when the alignment's x is exactly 0.5, right when
// exactly 1, left otherwise. A spacing (between the items of a row and between
// rows) and a margin all around, both unscaled.
//
// The alignment override starts at (-1, -1), so a flow layout expands both ways
// and its rows are left-aligned until its owner sets another.
//
// Its height depends on its width (HasHeightForWidth); its preferred size is
// that of all items on one row. Nothing of a pass is kept: measuring and placing
// start from the items' current preferred sizes.

#include "lib/ui/abstractlayout.h"

namespace UI {

class FlowLayout : public CLineLayout {
 public:
  FlowLayout();
  ~FlowLayout() override;

  bool HasHeightForWidth() const override { return true; }
  int GetHeightForWidth(int width) const override;
  void SetGeometry(const CRect& rect) override;
  void ComputeSizeHints() override;

  // One pass over rect: places the items unless measureOnly, and returns the
  // bottom of the last row plus the margin.
  int SetGeometry2(const CRect& rect, bool measureOnly) const;
};

}  // namespace UI
