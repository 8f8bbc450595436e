#pragma once
// UI::ScrollArea: one content component seen through a viewport, scrolled by a
// horizontal bar at the bottom, a vertical bar at the right, the mouse wheel and
// the keys.
//
// The scroll offset is 0 or negative on each axis (the content is drawn shifted
// by it); a bar's value is the negated offset. Each axis has a policy: 0 shows
// the bar while the content's preferred size exceeds the area, 1 hides it, 2
// always shows it, 3 hides it and draws a thin position indicator instead. Every
// step sets the bars' ranges and page steps from the content and the viewport,
// clamps the offset into the range and hands it to the content; every change of
// the offset is announced (sometimes more than once with one value). Where the
// content is cut off, the overlay shades the viewport's edges.
//
// The wheel scrolls 40 scaled pixels a notch, vertically when the content is
// taller than the viewport, else horizontally when it is wider, else it leaves
// the event to the parent. Keys go to the vertical bar, then the horizontal one.
// The single steps come from the size of the content's first item (10 to 100).
// Without content the area steps, scrolls and draws nothing of its own.
// GetContent of a layout content is an assertion failure.

#include "lib/ui/component.h"
#include "lib/ui/widgetsignal.h"

#include <cstdint>
#include <functional>

namespace UI {

class ContentView;
class ScrollBar;

class ScrollArea : public CComponent {
 public:
  // content may be null (set later).
  ScrollArea(ILayoutItem* content, int spacing);
  ~ScrollArea() override;

  // Null does nothing. The content becomes scroll content of the viewport (which
  // owns it) and gives the bars their single steps.
  void SetContent(ILayoutItem* content);
  // The content component, or null.
  CComponent* GetContent() const;
  // Policies 0 to 3 as above.
  void SetHorizontalPolicy(int policy);
  void SetVerticalPolicy(int policy);
  int GetHorizontalPolicy() const { return m_hPolicy; }
  int GetVerticalPolicy() const { return m_vPolicy; }
  // Through the bars, which clamp to their ranges.
  void SetScrollPosition(const CVec2i& offset);
  const CVec2i& GetScrollPosition() const { return m_offset; }
  // The viewport's content rectangle.
  const CRect& GetViewRect() const;
  // Scrolls the least amount that shows the item's rectangle grown by margin.
  void EnsureVisible(CComponent* item, int margin);
  ScrollBar* GetHorizontalBar() const { return m_hbar; }
  ScrollBar* GetVerticalBar() const { return m_vbar; }
  boost::signals2::connection ConnectScrolled(std::function<void(const CVec2i&)> slot);

  void DoMouseEvent(CMouseEvent& event) override;
  void DoStep(std::int64_t time, std::int64_t dt) override;
  void DoRenderOverlay(UIRenderer* renderer) override;

 private:
  void SetPolicy(int& member, ScrollBar* bar, int policy);

  ContentView* m_viewport;
  ScrollBar* m_hbar;
  ScrollBar* m_vbar;
  int m_hPolicy = 0;
  int m_vPolicy = 0;
  CVec2i m_offset;
  WidgetSignal<void(const CVec2i&)> m_onScrolled;
};

// left/top the larger starts, width/height to the smaller ends less that; not
// clamped, so disjoint rectangles give a width or height of 0 or less.
CRect IntersectRect(const CRect& a, const CRect& b);
// n pixels more on every side (a negative n shrinks).
CRect GrowRect(const CRect& r, int n);

}  // namespace UI
