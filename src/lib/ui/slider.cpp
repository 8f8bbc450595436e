/*
 * Turns a slider's value into pixel rectangles, and pointer positions back into values, along one
 * axis or two. The geometry is worked out anew for each draw and drag event from the content
 * rectangle, the value and the scaled image sizes. Mouse gestures pass through SliderDrag, which
 * calls back into the slider to set or reset the value. SliderImages holds the texture references,
 * and its sizes feed both the geometry and the size hints.
 */
#include "lib/ui/slider.h"

#include "lib/renderer/uirenderer/uirenderer.h"
#include "lib/ui/event.h"
#include "lib/ui/ui_util.h"

#include <algorithm>
#include <utility>

namespace UI {

namespace {

const char* const kHandleImage = "ui/slider_handle.tga";
const CVec4f kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// Along the axis four pixels are kept at each end and the single one between is stretched; across
// it three are kept. The vertical image has the same cuts with the axes exchanged.
NinePatch SliderGroove(bool horizontal) {
  const std::array<int, 4> along{0, 4, 5, 9};
  const std::array<int, 4> across{0, 3, 4, 7};
  return horizontal ? NinePatch("ui/slider_groove.tga", along, across)
                    : NinePatch("ui/slider_v_groove.tga", across, along);
}

// Halves truncate as in GetGeometry, so this gives back the centre the handle was placed by: a
// handle 9 wide centred at 50 starts at 46, and 46 + 4 is 50.
CVec2i Centre(const CRect& r) { return CVec2i(r.x + r.width / 2, r.y + r.height / 2); }

}  // namespace

SliderImages::SliderImages(const CComponent* owner, std::string handle, NinePatch groove)
    : m_owner(owner), m_handle(std::move(handle)), m_groove(std::move(groove)) {
  m_handleTexture = AcquireUiTexture(m_owner, m_handle);
  m_grooveTexture = AcquireUiTexture(m_owner, m_groove.image);
}

SliderImages::~SliderImages() {
  ReleaseUiTexture(m_owner, m_handle);
  ReleaseUiTexture(m_owner, m_groove.image);
}

bool SliderImages::SetHandle(const std::string& file) {
  if (file == m_handle) return false;
  // Release goes by name, so it must come before m_handle is overwritten with the new one.
  ReleaseUiTexture(m_owner, m_handle);
  m_handle = file;
  m_handleTexture = AcquireUiTexture(m_owner, m_handle);
  return true;
}

CVec2i SliderImages::ScaledHandleSize() const {
  return CVec2i(GetUiScaledValue(m_owner, m_handleTexture.width), GetUiScaledValue(m_owner, m_handleTexture.height));
}

CVec2i SliderImages::ScaledGrooveSize() const {
  return CVec2i(GetUiScaledValue(m_owner, m_grooveTexture.width), GetUiScaledValue(m_owner, m_grooveTexture.height));
}

void SliderImages::Draw(UIRenderer* renderer, const SliderGeometry& geometry, bool drawGroove) const {
  if (drawGroove) renderer->DrawNinePatch(m_grooveTexture, geometry.groove, m_groove, kWhite);
  const CRect& h = geometry.handle;
  // The first corner is the bottom left with texture coordinate (0, 0), the second the top right
  // with (1, 1), since window y grows downwards.
  renderer->DrawTexture(m_handleTexture.id, kWhite, CVec2i(h.x, h.y + h.height), CVec2i(h.x + h.width, h.y),
                        CVec2f(0.0f, 0.0f), CVec2f(1.0f, 1.0f));
}

// A drag keeps the pointer's offset from the handle's centre. Pressing at 52 on a handle centred
// at 50 and moving to 60 asks for the value at 50 + 60 - 52 = 58, so the handle does not jump to
// the pointer.
bool SliderDrag::Handle(const CComponent& owner, CMouseEvent& event, const SliderGeometry& g,
                        const std::function<void(const CVec2i&)>& setValueAt, const std::function<void()>& reset) {
  const bool left = event.button == 0;
  const CVec2i at(event.x, event.y);
  switch (event.type) {
    case MOUSE_PRESS:
      if (!left || !owner.HitTest(at.x, at.y)) return false;
      event.handled = true;
      // The handle lies over the groove, so it is tested first; otherwise grabbing it off centre
      // would already change the value.
      if (g.handle.Contains(at.x, at.y)) {
        m_centre = Centre(g.handle);
      } else if (g.groove.Contains(at.x, at.y)) {
        setValueAt(at);
        // The handle has been sent to the pointer, so the offset is zero and later moves follow
        // the pointer itself.
        m_centre = at;
      } else {
        // A press on the slider but beside both rectangles is consumed without starting a drag.
        return true;
      }
      m_dragging = true;
      m_press = at;
      return true;
    case MOUSE_RELEASE:
      // There is no hit test, because the pointer may have left the slider during the drag and the
      // drag must still end.
      if (!left) return false;
      event.handled = true;
      m_dragging = false;
      return true;
    case MOUSE_MOVE:
      if (!m_dragging) return false;
      event.handled = true;
      // Travel is measured from the press, not from the previous move, so rounding to whole values
      // does not build up during a long drag.
      setValueAt(m_centre + at - m_press);
      return true;
    case MOUSE_DOUBLE_CLICK:
      if (!left || !g.handle.Contains(at.x, at.y)) return false;
      event.handled = true;
      reset();
      return true;
    default:
      return false;
  }
}

Slider::Slider(bool horizontal, bool drawGroove)
    : m_horizontal(horizontal), m_images(this, kHandleImage, SliderGroove(horizontal)), m_drawGroove(drawGroove) {
  SetExpanding(horizontal ? 0 : 1, 2);
}

Slider::~Slider() = default;

void Slider::SetHandleImage(const std::string& file) {
  // The size hint depends on the handle texture, so a new image needs a new layout.
  if (m_images.SetHandle(file)) InvalidateUpward(this);
}

// The groove is inset by half a handle at both ends so that the handle stays inside the content
// rectangle. With x 10, width 109 and a handle 9 wide, the groove starts at 14 and is 101 wide;
// the centre runs from 14 to 114, and the handle from 10..19 to 110..119.
SliderGeometry Slider::GetGeometry() const {
  const CRect& r = GetContentRect();
  const CVec2i handle = m_images.ScaledHandleSize();
  const CVec2i groove = m_images.ScaledGrooveSize();
  SliderGeometry g;
  if (m_horizontal) {
    g.groove =
        CRect(r.x + handle.x / 2, r.y + std::max((r.height - groove.y) / 2, 0), r.width - 2 * (handle.x / 2), groove.y);
    const int centre = MapRange(GetValue(), GetMinimum(), GetMaximum(), g.groove.x, g.groove.x + g.groove.width - 1);
    g.handle = CRect(centre - handle.x / 2, r.y + std::max((r.height - handle.y) / 2, 0), handle.x, handle.y);
  } else {
    g.groove =
        CRect(r.x + std::max((r.width - groove.x) / 2, 0), r.y + handle.y / 2, groove.x, r.height - 2 * (handle.y / 2));
    const int centre = MapRange(GetValue(), GetMinimum(), GetMaximum(), g.groove.y, g.groove.y + g.groove.height - 1);
    g.handle = CRect(r.x + std::max((r.width - handle.x) / 2, 0), centre - handle.y / 2, handle.x, handle.y);
  }
  return g;
}

void Slider::DoMouseEvent(CMouseEvent& event) {
  if (event.type == MOUSE_WHEEL) {
    event.handled = true;
    // The sum is formed in 64 bits, as step times wheel count can exceed an int. Value 50, step 10
    // and dy 2 ask for 30.
    SetValueClamped(static_cast<long long>(GetValue()) - static_cast<long long>(GetSingleStep()) * event.dy);
    return;
  }
  const SliderGeometry g = GetGeometry();
  const int start = Along(CVec2i(g.groove.x, g.groove.y));
  const int end = start + Along(CVec2i(g.groove.width, g.groove.height));
  m_drag.Handle(
      *this, event, g,
      [&](const CVec2i& p) { SetValue(MapRange(Along(p), start, end - 1, GetMinimum(), GetMaximum()), true); },
      [this] { ResetValue(); });
}

void Slider::DoRender(UIRenderer* renderer) { m_images.Draw(renderer, GetGeometry(), m_drawGroove); }

void Slider::DoValidate() {
  const Texture& handle = m_images.GetHandleTexture();
  const Texture& groove = m_images.GetGrooveTexture();
  if (m_horizontal) {
    SetSizeHint(CVec2i(2 * handle.width, std::max(handle.height, groove.height)));
  } else {
    SetSizeHint(CVec2i(std::max(handle.width, groove.width), 2 * handle.height));
  }
}

Slider2::Slider2(bool drawGroove)
    : CComponent("Slider", ""),
      m_images(this, kHandleImage, NinePatch("ui/slider_groove.tga", {0, 3, 4, 7}, {0, 2, 3, 5})),
      m_drawGroove(drawGroove) {
  SetKeyHandler([](const KeyEvent&) { return false; });
}

Slider2::~Slider2() = default;

// The value is stored before the signal, so a slot that calls GetValue sees the new one.
// std::clamp needs minimum <= maximum on both axes, which SetMinimum and SetMaximum maintain.
void Slider2::SetValue(const CVec2i& value, bool notify) {
  const CVec2i clamped(std::clamp(value.x, m_minimum.x, m_maximum.x), std::clamp(value.y, m_minimum.y, m_maximum.y));
  if (clamped == m_value) return;
  m_value = clamped;
  if (notify) m_onValueChanged(m_value);
}

void Slider2::SetMinimum(const CVec2i& minimum) {
  // With maximum (100, 100), a request for (120, 10) stores (100, 10).
  m_minimum = CVec2i(std::min(minimum.x, m_maximum.x), std::min(minimum.y, m_maximum.y));
  SetValue(m_value, true);
}

void Slider2::SetMaximum(const CVec2i& maximum) {
  m_maximum = CVec2i(std::max(maximum.x, m_minimum.x), std::max(maximum.y, m_minimum.y));
  SetValue(m_value, true);
}

void Slider2::SetDefaultValue(const CVec2i& value) {
  m_default = CVec2i(std::clamp(value.x, m_minimum.x, m_maximum.x), std::clamp(value.y, m_minimum.y, m_maximum.y));
}

// Range changes leave the stored default alone, so the clamp in SetValue keeps a reset within the
// current range.
void Slider2::ResetValue() { SetValue(m_default, true); }

void Slider2::SetSingleStep(const CVec2i& step) {
  for (int axis = 0; axis < 2; ++axis) {
    // Widened first, since the span of a full int range does not fit an int. For 0 to 100 the room
    // is 101, so a step of 500 becomes 101.
    const long long room = static_cast<long long>(m_maximum[axis]) - m_minimum[axis] + 1;
    m_singleStep[axis] = step[axis] <= 0 ? 1 : static_cast<int>(std::min<long long>(step[axis], room));
  }
}

void Slider2::SetHandleImage(const std::string& file) {
  if (m_images.SetHandle(file)) InvalidateUpward(this);
}

SliderGeometry Slider2::GetGeometry() const {
  const CRect& r = GetContentRect();
  const CVec2i handle = m_images.ScaledHandleSize();
  SliderGeometry g;
  g.groove = CRect(r.x + handle.x / 2, r.y + handle.y / 2, r.width - 2 * (handle.x / 2), r.height - 2 * (handle.y / 2));
  const CRect& t = g.groove;
  const int cx = MapRange(m_value.x, m_minimum.x, m_maximum.x, t.x, t.x + t.width - 1);
  const int cy = MapRange(m_value.y, m_minimum.y, m_maximum.y, t.y, t.y + t.height - 1);
  g.handle = CRect(cx - handle.x / 2, cy - handle.y / 2, handle.x, handle.y);
  return g;
}

// Wheel events have no branch here; they reach the default case of SliderDrag::Handle and stay
// unhandled.
void Slider2::DoMouseEvent(CMouseEvent& event) {
  const SliderGeometry g = GetGeometry();
  const CRect& t = g.groove;
  m_drag.Handle(
      *this, event, g,
      [&](const CVec2i& p) {
        SetValue(CVec2i(MapRange(p.x, t.x, t.x + t.width - 1, m_minimum.x, m_maximum.x),
                        MapRange(p.y, t.y, t.y + t.height - 1, m_minimum.y, m_maximum.y)),
                 true);
      },
      [this] { ResetValue(); });
}

void Slider2::DoRender(UIRenderer* renderer) { m_images.Draw(renderer, GetGeometry(), m_drawGroove); }

void Slider2::DoValidate() {
  const int width = m_images.GetHandleTexture().width;
  SetSizeHint(CVec2i(2 * width, 2 * width));
}

boost::signals2::connection Slider2::ConnectValueChanged(std::function<void(const CVec2i&)> slot) {
  return m_onValueChanged.connect(std::move(slot));
}

}  // namespace UI
