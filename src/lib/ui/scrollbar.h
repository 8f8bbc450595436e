#pragma once
// UI::ScrollBar: the slider of a scroll area: a track between two arrow buttons
// and a handle drawn over the track, which the mouse drags.
//
// The bar is inverted (Up, Page Up and Home move towards the minimum), with a
// single step of 10 and a page step of 100 scaled pixels. The handle is as long
// as the page step's share of page step plus range, never shorter than the
// handle image ("ui/scrollbar.tga", held referenced for the bar's life) along
// the axis, and the whole track when the range is empty or it would not fit; it
// is filled with the bar's secondary colour. Holding an arrow button or the
// track repeats: one step at once, then after 0.5 s every 0.05 s, until the
// release or the end of the range; paging from the track also stops when the
// handle reaches the mouse, and pauses while the mouse is off the track.

#include "lib/ui/abstractslider.h"

#include <cstdint>

namespace UI {

class ScrollBar : public AbstractSlider {
 public:
  explicit ScrollBar(bool horizontal);
  ~ScrollBar() override;

  // The handle's rectangle for the current value, in window pixels.
  CRect GetHandleRect() const;
  bool IsHorizontal() const { return m_horizontal; }
  // The component between the buttons whose content rectangle is the track.
  CComponent* GetTrack() const { return m_track; }

  void DoMouseEvent(CMouseEvent& event) override;
  void DoStep(std::int64_t time, std::int64_t dt) override;
  void DoRender(UIRenderer* renderer) override;

 private:
  // The repeat of step s (paging from the track when paging): the first step now.
  void StartRepeat(int step, bool paging);
  // The coordinate along the bar's axis.
  int Along(int x, int y) const { return m_horizontal ? x : y; }
  int Start(const CRect& r) const { return m_horizontal ? r.x : r.y; }
  int Length(const CRect& r) const { return m_horizontal ? r.width : r.height; }

  bool m_horizontal;
  NinePatch m_handleImage;
  CVec2i m_textureSize;
  bool m_dragging = false;
  int m_dragStart = 0;
  int m_dragPress = 0;
  CComponent* m_track;
  int m_repeatStep = 0;
  float m_repeatTimer = 0.0f;
  bool m_paging = false;
};

}  // namespace UI
