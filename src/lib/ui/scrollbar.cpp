/*
 * Shows a value as a handle on a track between two step buttons. The handle is not a component:
 * GetHandleRect derives it from value, range and page step whenever drawing, dragging or paging
 * needs it. Button presses and clicks on the track both start a repeat through StartRepeat, which
 * DoStep continues on a timer, while dragging sets the value directly. The paging flag tells the
 * two kinds of repeat apart, as they end differently.
 */
#include "lib/ui/scrollbar.h"

#include "lib/core/assert.h"
#include "lib/renderer/texturemanager.h"
#include "lib/renderer/uirenderer/uirenderer.h"
#include "lib/ui/boxlayout.h"
#include "lib/ui/core.h"
#include "lib/ui/event.h"
#include "lib/ui/imageview.h"
#include "lib/ui/ui_util.h"

#include <algorithm>
#include <cmath>

namespace UI {

namespace {

const char* const kHandleImage = "ui/scrollbar.tga";

TextureManager& Textures(const CComponent* comp) {
  TextureManager* textures = comp->GetTextureManager();
  VANDRELLE_ASSERT(textures != nullptr);
  return *textures;
}

// Uncompressed: the size read is the image's own.
engine::TextureDesc HandleDesc(const NinePatch& image) { return engine::MakeTextureDesc(image.image, false); }

}  // namespace

ScrollBar::ScrollBar(bool horizontal)
    : m_horizontal(horizontal), m_handleImage(kHandleImage, {0, 7, 8, 15}, {0, 7, 8, 15}) {
  SetInverted(true);
  SetSingleStep(GetUiScaledValue(this, 10));
  SetPageStep(GetUiScaledValue(this, 100));
  // The reference is taken before the texture is read for its size, and the destructor gives it
  // back with the same description.
  Textures(this).AddRef(HandleDesc(m_handleImage));
  const Texture texture = Textures(this).Get(HandleDesc(m_handleImage));
  m_textureSize = CVec2i(texture.width, texture.height);

  m_track = new CComponent("ScrollBarDummy", "");
  m_track->SetMinimumSize(m_textureSize);
  const CVec2f along = m_track->GetOwnAlignment();
  m_track->SetAlignment(horizontal ? CVec2f(-1.0f, along.y) : CVec2f(along.x, -1.0f));

  auto* layout = new CBoxLayout(horizontal ? 0 : 1);
  layout->SetSpacing(0, 0);
  const char* const images[2][2] = {{"ui/up15.tga", "ui/down15.tga"}, {"ui/left15.tga", "ui/right15.tga"}};
  for (int i = 0; i < 2; ++i) {
    auto* button = new ImageView(images[horizontal ? 1 : 0][i], false, false, false);
    button->AddStyleClass("scroll-bar-button");
    // The first button steps towards the minimum, the second towards the maximum. The step size is
    // read at each press, so a later SetSingleStep takes effect.
    const int sign = i == 0 ? -1 : 1;
    MakePressable(
        button, [this, sign] { StartRepeat(sign * GetSingleStep(), false); }, [this] { m_repeatStep = 0; });
    layout->AddItem(button);
    if (i == 0) layout->AddItem(m_track);
  }
  SetLayout(layout);
  SetMinimumSize(horizontal ? CVec2i(2 * m_textureSize.x, m_textureSize.y)
                            : CVec2i(m_textureSize.x, 2 * m_textureSize.y));
}

ScrollBar::~ScrollBar() {
  // Unlike the constructor, this accepts a missing texture manager and then has nothing to
  // release.
  if (TextureManager* textures = GetTextureManager()) textures->RemoveRef(HandleDesc(m_handleImage));
}

CRect ScrollBar::GetHandleRect() const {
  const CRect track = m_track->GetContentRect();
  const int lo = GetMinimum();
  const int hi = GetMaximum();
  // An empty range has nowhere to move, so the handle fills the track and the mapping below never
  // sees a zero span.
  if (lo == hi) return track;
  const double page = GetPageStep();
  // The visible share of the whole: a page of 100 over a range of 0 to 300 gives 0.25, so a 200
  // pixel track gets a 50 pixel handle with 150 pixels of travel.
  const double fraction = page / (page + hi - lo);
  const int trackLength = Length(track);
  const int minLength = m_horizontal ? m_textureSize.x : m_textureSize.y;
  const int length = std::max(static_cast<int>(std::floor(trackLength * fraction + 0.5)), minLength);
  if (length >= trackLength) return track;
  const int start = MapRange(GetValue(), lo, hi, Start(track), Start(track) + trackLength - length);
  return m_horizontal ? CRect(start, track.y, length, track.height) : CRect(track.x, start, track.width, length);
}

void ScrollBar::StartRepeat(int step, bool paging) {
  m_repeatStep = step;
  m_paging = paging;
  if (step == 0) return;
  // The first step happens at once; 0.5 is the pause before DoStep begins repeating at the shorter
  // interval.
  m_repeatTimer = 0.5f;
  // Widened before adding, so a value near the int limit cannot overflow ahead of the clamp.
  SetValueClamped(static_cast<long long>(GetValue()) + step);
}

void ScrollBar::DoMouseEvent(CMouseEvent& event) {
  if (event.button != 0 && event.type != MOUSE_MOVE) return;
  const CRect handle = GetHandleRect();
  const auto inside = [](const CRect& r, int x, int y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
  };
  switch (event.type) {
    case MOUSE_PRESS:
      if (!HitTest(event.x, event.y)) return;
      event.handled = true;
      if (inside(handle, event.x, event.y)) {
        m_dragging = true;
        // Start and press point stay fixed for the whole drag, so each move is worked out from
        // them and rounding errors do not add up.
        m_dragStart = Start(handle);
        m_dragPress = Along(event.x, event.y);
      } else if (inside(m_track->GetContentRect(), event.x, event.y)) {
        StartRepeat(Along(event.x, event.y) > Start(handle) ? GetPageStep() : -GetPageStep(), true);
      }
      return;
    case MOUSE_RELEASE:
      event.handled = true;
      m_dragging = false;
      // Only paging ends here; a button's repeat is stopped by that button's own release callback.
      if (m_paging) {
        m_paging = false;
        m_repeatStep = 0;
      }
      return;
    case MOUSE_MOVE: {
      if (!m_dragging) return;
      event.handled = true;
      const CRect track = m_track->GetContentRect();
      // A handle that began at 20 and was pressed at 30 begins at 35 once the pointer is at 45.
      const int start = m_dragStart - m_dragPress + Along(event.x, event.y);
      SetValue(MapRange(start, Start(track), Start(track) + Length(track) - Length(handle), GetMinimum(), GetMaximum()),
               true);
      return;
    }
    default:
      return;
  }
}

void ScrollBar::DoStep(std::int64_t /*time*/, std::int64_t dt) {
  // The factor turns a dt in microseconds into seconds for the timer.
  m_repeatTimer -= static_cast<float>(static_cast<double>(dt) * 1e-6);
  if (m_repeatTimer > 0.0f) return;
  // Set anew and not added to, so one long step causes a single repeat and no burst to catch up.
  m_repeatTimer = 0.05f;
  if ((m_repeatStep > 0 && GetValue() >= GetMaximum()) || (m_repeatStep < 0 && GetValue() <= GetMinimum())) {
    m_repeatStep = 0;
  }
  if (m_paging && m_repeatStep == 0) m_paging = false;
  if (m_paging) {
    const CVec2i mouse = GetCore()->GetMousePosition();
    const CRect track = m_track->GetContentRect();
    if (mouse.x < track.x || mouse.x >= track.x + track.width || mouse.y < track.y ||
        mouse.y >= track.y + track.height) {
      // Paging is paused, not ended, while the pointer is off the track, and goes on when it
      // returns.
      return;
    }
    const CRect handle = GetHandleRect();
    const int at = Along(mouse.x, mouse.y);
    // Stops once the handle has reached the pointer: paging forward with the handle from 40 to 60
    // and the pointer at 55 ends here, before another page would carry the handle past it.
    if ((m_repeatStep < 0 && Start(handle) < at) || (m_repeatStep > 0 && at < Start(handle) + Length(handle))) {
      m_paging = false;
      m_repeatStep = 0;
    }
  }
  if (m_repeatStep != 0) SetValueClamped(static_cast<long long>(GetValue()) + m_repeatStep);
}

void ScrollBar::DoRender(UIRenderer* renderer) {
  const CRect handle = GetHandleRect();
  renderer->FillRect(GetStyle().secondaryColor, CVec2i(handle.x, handle.y),
                     CVec2i(handle.x + handle.width, handle.y + handle.height));
}

}  // namespace UI
