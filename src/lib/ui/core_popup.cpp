#include "lib/ui/core.h"

#include "lib/ui/absolutelayout.h"
#include "lib/ui/component.h"
#include "lib/ui/contentview.h"
#include "lib/ui/event.h"
#include "lib/ui/tooltip.h"
#include "lib/ui/ui_util.h"

#include <SDL_keycode.h>

// The popup slot above the application's tree, and when a tooltip shows.

namespace UI {

namespace {

// A mouse at rest this long shows a tooltip; within kQuickWindow after a tooltip
// closed, kQuickDelay is enough.
const std::int64_t kTooltipDelay = 500000;
const std::int64_t kQuickDelay = 50000;
const std::int64_t kQuickWindow = 500000;

// The popup's top-left corner for a popup of that size shown at the point.
CVec2i PopupCorner(int x, int y, const CVec2i& size, int placement) {
  // clang-format off
  switch (placement) {
    case 1: return CVec2i(x - size.x, y - size.y / 2);
    case 2: return CVec2i(x, y - size.y / 2);
    case 3: return CVec2i(x - size.x / 2, y);
    case 4: return CVec2i(x - size.x / 2, y - size.y);
    default: return CVec2i(x, y);
  }
  // clang-format on
}

}  // namespace

void CCore::ShowPopup(CComponent* content, int x, int y, int placement) {
  ClosePopup();
  if (content == nullptr) return;
  auto* popup = new ContentView(content);
  popup->AddStyleClass("popup");
  // Closing through a posted call: the popup and this handler stay alive while
  // the key is delivered.
  popup->SetKeyHandler([this](const KeyEvent& event) {
    if (!event.pressed || event.key != SDLK_ESCAPE) return false;
    QueueClosePopup();
    return true;
  });
  m_pPopupComp = popup;
  const CVec2i corner = PopupCorner(x, y, ComputePreferredSizeNow(popup), placement);
  // Added as a child of the internal root, it takes the focus, so Escape reaches it.
  m_popupLayer->AddItem(popup, CRect(corner.x, corner.y, -1, -1));
}

void CCore::ClosePopup() {
  if (m_pPopupComp == nullptr) return;
  CComponent* popup = m_pPopupComp;
  m_pPopupComp = nullptr;
  m_popupLayer->RemoveItem(popup);
  delete popup;
}

void CCore::QueueClosePopup() {
  // Owned by the popup: a closed popup's call is dropped with it.
  if (m_pPopupComp != nullptr) QueueCall(m_pPopupComp, [this] { ClosePopup(); });
}

void CCore::HideTooltip() {
  m_tooltip->Hide();
  m_tooltipComp = nullptr;
  m_quickTooltipUntil = m_time + kQuickWindow;
}

void CCore::UpdateTooltip() {
  const std::int64_t now = m_time;
  if (m_pHoverComp == m_tooltipComp) {
    if (m_pHoverComp == nullptr) return;
    // Moves only when its text changes.
    if (!CComponent::ShowTooltipOfNearest(m_pHoverComp, m_mouse.x, m_mouse.y)) HideTooltip();
    return;
  }
  // A button went down or up since the last motion.
  if (m_lastMotionTime < 0) return;
  const std::int64_t delay = now < m_quickTooltipUntil ? kQuickDelay : kTooltipDelay;
  if (m_pHoverComp != nullptr && now > m_lastMotionTime + delay) {
    if (CComponent::ShowTooltipOfNearest(m_pHoverComp, m_mouse.x, m_mouse.y)) m_tooltipComp = m_pHoverComp;
    return;
  }
  if (m_tooltipComp != nullptr) HideTooltip();
}

}  // namespace UI
