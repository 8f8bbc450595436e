/*
 * Keeps one offset in step between two scroll bars, a viewport and its content. Bar changes, wheel
 * events and explicit calls all update m_offset and announce it, but the content itself is moved
 * in DoStep, which also refits the bars to the current sizes. The bars hold the offset with its
 * sign reversed, so each crossing between the two negates it. The overlay reads the resulting
 * rectangles and draws hints about what lies outside the view.
 */
#include "lib/ui/scrollarea.h"

#include "lib/renderer/uirenderer/uirenderer.h"
#include "lib/ui/boxlayout.h"
#include "lib/ui/contentview.h"
#include "lib/ui/core.h"
#include "lib/ui/event.h"
#include "lib/ui/scrollbar.h"
#include "lib/ui/tablelayout.h"
#include "lib/ui/ui_util.h"
#include "lib/util/cast.h"

#include <algorithm>
#include <cmath>

namespace UI {

namespace {

const int kFadeWidth = 10;
const CVec4f kFadeColor(0.075f, 0.075f, 0.075f, 1.0f);
const CVec4f kIndicatorColor(0.6f, 0.6f, 0.6f, 0.6f);

// The single steps a content's first item suggests: its preferred size with the
// layout's gaps, each 10 to 100; 10 without such an item.
CVec2i SingleSteps(CComponent* content) {
  CVec2i steps(10, 10);
  ILayout* layout = content != nullptr ? content->GetLayout() : nullptr;
  if (layout == nullptr || layout->NumItems() == 0) return steps;
  auto* first = dynamic_cast<CComponent*>(layout->GetItem(0));
  if (first == nullptr) return steps;
  steps = ComputePreferredSizeNow(first);
  // The gap is added so that one step moves by a whole item and its spacing: an item 30 high with
  // a spacing of 4 gives 34. A 200 pixel item is cut to 100 by the clamp at the end.
  if (auto* box = dynamic_cast<CBoxLayout*>(layout)) {
    steps = steps + CVec2i(box->GetSpacing(), box->GetSpacing());
  } else if (auto* table = dynamic_cast<TableLayout*>(layout)) {
    if (table->GetComponent() != nullptr) {
      const ComputedStyle style = table->GetComponent()->GetScaledStyle();
      steps = steps + CVec2i(style.spacing[0], style.spacing[1]);
    }
  }
  return CVec2i(std::clamp(steps.x, 10, 100), std::clamp(steps.y, 10, 100));
}

// The position of the viewport's span [v0, v0 + vLength) on a content span
// [k0, k0 + kLength), mapped back onto the viewport.
int IndicatorAt(int at, int k0, int kLength, int v0, int vLength) {
  return static_cast<int>(
      std::floor(static_cast<float>(at - k0) / static_cast<float>(kLength) * static_cast<float>(vLength) +
                 static_cast<float>(v0) + 0.5f));
}

// A band from the edge colour at (edge) to transparent at (inner), as two triangles.
void DrawFade(UIRenderer* renderer, const CVec2i& edge0, const CVec2i& edge1, const CVec2i& inner0,
              const CVec2i& inner1) {
  // The same colour with zero alpha, so only the opacity changes across the band and not the hue.
  const CVec4f clear(kFadeColor.x, kFadeColor.y, kFadeColor.z, 0.0f);
  renderer->BeginPrimitives();
  // Both triangles share the diagonal from edge0 to inner1, which closes the band without a gap.
  const CVec2i corners[6] = {edge0, edge1, inner1, edge0, inner1, inner0};
  for (const CVec2i& corner : corners) {
    renderer->Vertex(corner);
    renderer->Color(corner == inner0 || corner == inner1 ? clear : kFadeColor);
  }
  renderer->DrawPrimitives(UIRenderer::TRIANGLES);
}

}  // namespace

ScrollArea::ScrollArea(ILayoutItem* content, int spacing) : CComponent("ScrollArea", "") {
  SetComponentFlag(NO_FOCUS_ON_SHOW, true);
  m_viewport = new ContentView(nullptr);
  m_viewport->SetAlignment(CVec2f(-1.0f, -1.0f));
  m_hbar = new ScrollBar(true);
  m_vbar = new ScrollBar(false);
  m_hbar->SetComponentFlag(NO_FOCUS_ON_SHOW, true);
  m_vbar->SetComponentFlag(NO_FOCUS_ON_SHOW, true);
  // The handlers write m_offset directly and do not go through SetScrollPosition, which would set
  // the bars again.
  m_hbar->ConnectValueChanged([this](int value) {
    m_offset.x = -value;
    m_onScrolled(m_offset);
  });
  m_vbar->ConnectValueChanged([this](int value) {
    m_offset.y = -value;
    m_onScrolled(m_offset);
  });
  SetKeyHandler([this](const KeyEvent& key) {
    // The handler receives a const event, so the bars work on a copy, and its handled flag becomes
    // the return value.
    KeyEvent event = key;
    m_vbar->HandleKeyEvent(event);
    if (!event.handled) m_hbar->HandleKeyEvent(event);
    return event.handled;
  });
  // The viewport and both bars must exist by now, because SetContent uses all three.
  SetContent(content);

  // The vertical bar shares a row with the viewport, and the horizontal bar lies under that whole
  // row, including the part below the vertical bar.
  auto* row = new CBoxLayout(0);
  row->SetSpacing(spacing, 0);
  row->AddItem(m_viewport);
  row->AddItem(m_vbar);
  auto* column = new CBoxLayout(1);
  column->SetSpacing(spacing, 0);
  column->AddItem(row);
  column->AddItem(m_hbar);
  SetAlignment(CVec2f(0.0f, 0.5f));
  SetLayout(column);
}

ScrollArea::~ScrollArea() = default;

void ScrollArea::SetContent(ILayoutItem* content) {
  // Null leaves the earlier content and its steps in place.
  if (content == nullptr) return;
  if (auto* comp = dynamic_cast<CComponent*>(content)) comp->SetScrollContent(true);
  m_viewport->SetContent(content);
  // The steps are read once here; items added to the content's layout later do not change them.
  const CVec2i steps = SingleSteps(GetContent());
  m_hbar->SetSingleStep(steps.x);
  m_vbar->SetSingleStep(steps.y);
}

CComponent* ScrollArea::GetContent() const { return downcast<CComponent*>(m_viewport->GetContent()); }

void ScrollArea::SetPolicy(int& member, ScrollBar* bar, int policy) {
  if (policy == member) return;
  member = policy;
  // Policy 0 sets no visibility here, since DoStep decides it from the sizes on every step.
  if (policy == 2) bar->SetVisible(true, true);
  if (policy == 1 || policy == 3) bar->SetVisible(false, true);
}

void ScrollArea::SetHorizontalPolicy(int policy) { SetPolicy(m_hPolicy, m_hbar, policy); }
void ScrollArea::SetVerticalPolicy(int policy) { SetPolicy(m_vPolicy, m_vbar, policy); }

void ScrollArea::SetScrollPosition(const CVec2i& offset) {
  if (offset == m_offset) return;
  // The offset is stored before the bars are set, so a bar that clamps its value can write the
  // corrected offset back through its handler. DoStep applies the limits again in any case.
  m_offset = offset;
  m_hbar->SetValue(-offset.x, true);
  m_vbar->SetValue(-offset.y, true);
  m_onScrolled(m_offset);
}

const CRect& ScrollArea::GetViewRect() const { return m_viewport->GetContentRect(); }

void ScrollArea::EnsureVisible(CComponent* item, int margin) {
  const CRect& r = item->GetRect();
  if (r.width == 0 || r.height == 0) return;
  const CRect& v = GetViewRect();
  // Returns the shift to add to the current offset on one axis, positive towards the content's
  // start. In a view from 0 to 100, an item at 90 of length 20 with margin 5 ends at 115 with its
  // margin, so the shift is -15. An edge cut off at the start is dealt with first.
  const auto along = [margin](int start, int length, int viewStart, int viewLength) {
    const int lo = start - margin;
    if (lo < viewStart) return viewStart - lo;
    const int past = (viewStart + viewLength) - (lo + length + 2 * margin);
    return past < 0 ? past : 0;
  };
  const CVec2i d(along(r.x, r.width, v.x, v.width), along(r.y, r.height, v.y, v.height));
  if (d.x != 0 || d.y != 0) SetScrollPosition(m_offset + d);
}

void ScrollArea::DoMouseEvent(CMouseEvent& event) {
  if (event.type != MOUSE_WHEEL) return;
  CComponent* content = GetContent();
  if (content == nullptr) return;
  const CVec2i p = content->GetPreferredSize();
  const CRect& v = GetViewRect();
  // Adding 0.5 before the floor rounds to the nearest pixel, for negative steps too.
  const int step = static_cast<int>(
      std::floor(static_cast<float>(GetUiScaledValue(this, 40)) * GetCore()->GetWheelFactor() * event.dy + 0.5f));
  CVec2i offset = m_offset;
  if (p.y > v.height) {
    // For content 500 high in a view of 200 the offset runs from -300 to 0, so a step of -40 from
    // -280 stops at -300.
    offset.y = std::clamp(m_offset.y + step, std::min(v.height - p.y, 0), 0);
  } else if (p.x > v.width) {
    offset.x = std::clamp(m_offset.x + step, std::min(v.width - p.x, 0), 0);
  } else {
    return;
  }
  SetScrollPosition(offset);
  // Set even when the offset is already at its limit, so scrolling past the end does not pass the
  // event on as unhandled.
  event.handled = true;
}

void ScrollArea::DoStep(std::int64_t /*time*/, std::int64_t /*dt*/) {
  CComponent* content = GetContent();
  if (content == nullptr) return;
  const CVec2i p = content->GetPreferredSize();
  const CRect& v = GetViewRect();
  const CRect& a = GetContentRect();
  // Compared with the whole area and not the viewport: the room a visible bar takes from the
  // viewport would otherwise influence whether that bar is shown.
  if (m_hPolicy == 0) m_hbar->SetVisible(a.width < p.x, true);
  if (m_vPolicy == 0) m_vbar->SetVisible(a.height < p.y, true);
  const int maxX = std::max(p.x - v.width, 0);
  const int maxY = std::max(p.y - v.height, 0);
  // The ranges are updated before any value is set below, because the bars clamp to them.
  m_hbar->SetMaximum(maxX);
  m_vbar->SetMaximum(maxY);
  m_hbar->SetPageStep(v.width);
  m_vbar->SetPageStep(v.height);
  // Catches content that shrank or a viewport that grew: at offset -300, content 400 high in a
  // view of 200 pulls the offset back to -200.
  const CVec2i clamped(std::clamp(m_offset.x, -maxX, 0), std::clamp(m_offset.y, -maxY, 0));
  if (clamped != m_offset) {
    m_offset = clamped;
    m_hbar->SetValue(-clamped.x, true);
    m_vbar->SetValue(-clamped.y, true);
    m_onScrolled(m_offset);
  }
  // Done on every step, changed or not, so content set later also receives the current offset.
  content->SetContentOffset(m_offset);
}

void ScrollArea::DoRenderOverlay(UIRenderer* renderer) {
  CComponent* content = GetContent();
  if (content == nullptr) return;
  const CRect& v = GetViewRect();
  // The content's real rectangle already includes the scroll shift, so comparing its edges with
  // the viewport's shows on which sides something is hidden.
  const CRect& k = content->GetContentRect();
  const bool wider = k.width > v.width;
  const bool taller = k.height > v.height;
  if (wider || taller) renderer->ApplyClip();
  if (wider) {
    if (m_hPolicy == 3) {
      const int x0 = IndicatorAt(v.x, k.x, k.width, v.x, v.width);
      const int x1 = IndicatorAt(v.x + v.width, k.x, k.width, v.x, v.width);
      // A strip three pixels thick that ends two pixels short of the viewport's bottom edge.
      renderer->FillRect(kIndicatorColor, CVec2i(x0, v.y + v.height - 5), CVec2i(x1, v.y + v.height - 2));
    }
    const int top = v.y;
    const int bottom = v.y + v.height;
    if (k.x < v.x) {
      DrawFade(renderer, CVec2i(v.x, top), CVec2i(v.x, bottom), CVec2i(v.x + kFadeWidth, top),
               CVec2i(v.x + kFadeWidth, bottom));
    }
    const int right = v.x + v.width;
    if (right < k.x + k.width) {
      DrawFade(renderer, CVec2i(right, top), CVec2i(right, bottom), CVec2i(right - kFadeWidth, top),
               CVec2i(right - kFadeWidth, bottom));
    }
  }
  if (taller) {
    if (m_vPolicy == 3) {
      const int y0 = IndicatorAt(v.y, k.y, k.height, v.y, v.height);
      const int y1 = IndicatorAt(v.y + v.height, k.y, k.height, v.y, v.height);
      renderer->FillRect(kIndicatorColor, CVec2i(v.x + v.width - 5, y0), CVec2i(v.x + v.width - 2, y1));
    }
    const int left = v.x;
    const int right = v.x + v.width;
    if (k.y < v.y) {
      DrawFade(renderer, CVec2i(left, v.y), CVec2i(right, v.y), CVec2i(left, v.y + kFadeWidth),
               CVec2i(right, v.y + kFadeWidth));
    }
    const int bottom = v.y + v.height;
    if (bottom < k.y + k.height) {
      DrawFade(renderer, CVec2i(left, bottom), CVec2i(right, bottom), CVec2i(left, bottom - kFadeWidth),
               CVec2i(right, bottom - kFadeWidth));
    }
  }
}

// Ranges 0 to 10 and 20 to 30 give a start of 20 and a width of -10, so callers must test the sign
// before using the result as an area.
CRect IntersectRect(const CRect& a, const CRect& b) {
  const int left = std::max(a.x, b.x);
  const int top = std::max(a.y, b.y);
  return CRect(left, top, std::min(a.x + a.width, b.x + b.width) - left,
               std::min(a.y + a.height, b.y + b.height) - top);
}

CRect GrowRect(const CRect& r, int n) { return CRect(r.x - n, r.y - n, r.width + 2 * n, r.height + 2 * n); }

boost::signals2::connection ScrollArea::ConnectScrolled(std::function<void(const CVec2i&)> slot) {
  return m_onScrolled.connect(std::move(slot));
}

}  // namespace UI
