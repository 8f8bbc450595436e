/*
 * Turns the SDL queue into calls on components and keeps the state that decides who receives them.
 * ProcessEvents drains the queue, corrects the button count, runs queued calls and timers, then
 * refreshes hover and tooltip. Mouse, wheel and drop events start at m_pHoverComp and keys at
 * m_pFocusComp, and DispatchMouseEvent carries them up through the parents. Handlers may destroy
 * components, so these pointers are tested again after a dispatch before they are used.
 */
#include "lib/ui/core.h"

#include "game/engine/glcontext.h"
#include "lib/core/assert.h"
#include "lib/ui/component.h"
#include "lib/ui/event.h"
#include "lib/ui/tooltip.h"
#include "lib/ui/window.h"

#include <SDL_events.h>
#include <SDL_keyboard.h>
#include <SDL_mouse.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

// The event pump: SDL events become UI events for the hovered chain (mouse,
// wheel, drops) or the focus chain (keys, text), with the press capture, clicks,
// double clicks, the global shortcuts and Tab.

namespace UI {

namespace {

// The time of a press that never pairs with another: far enough in the past that
// adding the double-click time cannot overflow.
const std::int64_t kLongAgo = std::numeric_limits<std::int64_t>::min() / 2;
const std::int64_t kDoubleClickTime = 500000;
// A press and a release further apart than this in x or y are a drag, not a click;
// a second press this close is a double click.
const int kClickDistance = 4;

bool IsHandledButton(int button) {
  return button == SDL_BUTTON_LEFT || button == SDL_BUTTON_MIDDLE || button == SDL_BUTTON_RIGHT;
}

// The down flag of a handled button.
bool& ButtonFlag(CCore::MouseState& mouse, int button) {
  // Anything that is neither left nor middle lands on the right flag, so callers check
  // IsHandledButton first.
  return button == SDL_BUTTON_LEFT ? mouse.left : button == SDL_BUTTON_MIDDLE ? mouse.middle : mouse.right;
}

}  // namespace

// Lists the target and its ancestors before the first handler runs, so reparenting during the walk
// does not change who is called. The loop does not stop once handled is set; it only reports the
// flag at the end.
template <class E>
bool CCore::DispatchMouseEvent(void (CComponent::*dispatcher)(E&), E& event) {
  std::vector<CComponent*> chain;
  for (CComponent* comp = event.target; comp != nullptr; comp = comp->GetParent()) chain.push_back(comp);
  // Handlers can dispatch again, so the registered chains form a stack, and a destroyed component
  // is nulled in every walk in progress.
  m_walkedChains.push_back(&chain);
  struct PopChain {
    std::vector<std::vector<CComponent*>*>& chains;
    ~PopChain() { chains.pop_back(); }
  } pop{m_walkedChains};
  // By index, reading each entry when it is reached: OnComponentDestroyed nulls
  // the entries of components destroyed by an earlier handler.
  for (std::size_t i = 0; i < chain.size(); ++i) {
    if (CComponent* comp = chain[i]) (comp->*dispatcher)(event);
  }
  return event.handled;
}

// The template body lives in this source file, so other translation units can link only against
// the event types instantiated here.
template bool CCore::DispatchMouseEvent(void (CComponent::*)(CMouseEvent&), CMouseEvent&);
template bool CCore::DispatchMouseEvent(void (CComponent::*)(KeyEvent&), KeyEvent&);
template bool CCore::DispatchMouseEvent(void (CComponent::*)(const TextEvent&), const TextEvent&);
template bool CCore::DispatchMouseEvent(void (CComponent::*)(DropEvent&), DropEvent&);

bool CCore::DispatchMouseEvent(const CMouseEvent& event) {
  CMouseEvent copy = event;
  return DispatchMouseEvent(&CComponent::HandleMouseEvent, copy);
}

int CCore::GetNumPressedButtons() const {
  const std::uint32_t mask = m_mouseButtonReader();
  return ((mask & SDL_BUTTON_LMASK) != 0 ? 1 : 0) + ((mask & SDL_BUTTON_MMASK) != 0 ? 1 : 0) +
         ((mask & SDL_BUTTON_RMASK) != 0 ? 1 : 0);
}

void CCore::ProcessEvents() {
  VANDRELLE_ASSERT(m_delegate != NULL);
  VANDRELLE_ASSERT(m_pRootComp != NULL);
  SDL_PumpEvents();
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) ProcessEvent(event);
  // A release outside the window ends the capture.
  const int pressed = GetNumPressedButtons();
  // Example: the left button goes down (count 1) and its release never arrives as an event. The
  // reader then gives 0, so the count drops to 0 and the capture is let go.
  if (pressed != m_numPressedButtons) {
    m_numPressedButtons = pressed;
    if (pressed == 0) m_pPressedComp = nullptr;
  }
  RunQueuedCalls();
  RunTimers();
  // Queued calls and timers can move or destroy components under a resting mouse, so hover is
  // worked out again without any motion.
  UpdateHover(m_mouse.x, m_mouse.y, 0, 0);
  UpdateTooltip();
}

void CCore::ProcessEvent(const SDL_Event& event) {
  switch (event.type) {
    // clang-format off
    case SDL_QUIT: m_delegate->OnQuitRequested(this); break;
    case SDL_WINDOWEVENT: ProcessWindowEvent(event); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: HandleKeyboardEvent(event.key); break;
    case SDL_TEXTINPUT: HandleTextInputEvent(event.text); break;
    case SDL_MOUSEMOTION: ProcessMouseMotionEvent(event.motion); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: ProcessMouseButtonEvent(event.button); break;
    case SDL_MOUSEWHEEL: ProcessMouseWheelEvent(event.wheel); break;
    // clang-format on
    case SDL_DROPFILE:
      if (m_pHoverComp != nullptr) {
        DropEvent drop(m_pHoverComp, event.drop);
        DispatchMouseEvent(&CComponent::HandleDropEvent, drop);
      }
      // SDL hands over ownership of the file name, so it is freed even when nothing was hovered,
      // and only after the handlers have run.
      SDL_free(event.drop.file);
      break;
    default:
      break;
  }
}

void CCore::ProcessWindowEvent(const SDL_Event& event) {
  switch (event.window.event) {
    case SDL_WINDOWEVENT_RESIZED: {
      const int w = event.window.data1;
      const int h = event.window.data2;
      engine::GLContext::GetInstance().ChangeSize(w, h);
      ClosePopup();
      m_tooltip->SetScreenSize(CVec2i(w, h));
      // The scale is set before the root gets its new geometry, so whatever SetGeometry triggers
      // already sees the new scale.
      if (m_autoUiScale) SetUiScale(ComputeUiScale(w, h));
      m_pRootComp->SetGeometry(CRect(0, 0, w, h));
      break;
    }
    case SDL_WINDOWEVENT_ENTER:
      if (m_pHoverComp != nullptr) {
        DispatchMouseEvent(CMouseEvent(m_pHoverComp, MOUSE_ENTER, m_mouse.x, m_mouse.y, 0, 0));
      }
      m_mouseInWindow = true;
      break;
    case SDL_WINDOWEVENT_LEAVE:
      if (m_pHoverComp != nullptr) {
        DispatchMouseEvent(CMouseEvent(m_pHoverComp, MOUSE_LEAVE, m_mouse.x, m_mouse.y, 0, 0));
      }
      // m_pHoverComp is kept, so coming back sends the enter event to it; this flag only stops
      // RenderCursor from drawing the cursor.
      m_mouseInWindow = false;
      break;
    default:
      break;
  }
}

// While a component holds the press, m_pHoverComp stays frozen and only the pressed component
// hears leave and enter as the pointer crosses its edge. Otherwise the old target gets a leave at
// the position before the move and the new one an enter at the current position: moving by dx 10
// to x 105 reports the leave at 95.
void CCore::UpdateHover(int x, int y, int dx, int dy) {
  CComponent* target = m_pRootComp->GetComponentAt(x, y);
  if (m_pPressedComp != nullptr) {
    if (!m_pressedCompLeft && target != m_pPressedComp) {
      m_pressedCompLeft = true;
      DispatchMouseEvent(CMouseEvent(m_pPressedComp, MOUSE_LEAVE, x - dx, y - dy, dx, dy));
    } else if (m_pressedCompLeft && target == m_pPressedComp) {
      m_pressedCompLeft = false;
      DispatchMouseEvent(CMouseEvent(m_pPressedComp, MOUSE_ENTER, x, y, dx, dy));
    }
    return;
  }
  if (target == m_pHoverComp) return;
  CComponent* previous = m_pHoverComp;
  // Set first: a leave handler that destroys the target clears it again.
  m_pHoverComp = target;
  if (previous != nullptr) DispatchMouseEvent(CMouseEvent(previous, MOUSE_LEAVE, x - dx, y - dy, dx, dy));
  if (target != nullptr && m_pHoverComp == target) DispatchMouseEvent(CMouseEvent(target, MOUSE_ENTER, x, y, dx, dy));
}

void CCore::ProcessMouseMotionEvent(const SDL_MouseMotionEvent& event) {
  VANDRELLE_ASSERT(m_pRootComp != NULL);
  m_lastMotionTime = m_time;
  m_mouse.x = event.x;
  m_mouse.y = event.y;
  // From a press at x 100, reaching 104 still counts as a click and 105 as a drag. The flag stays
  // set if the pointer returns, until the next press sequence clears it.
  if (std::abs(event.x - m_pressPos.x) > kClickDistance || std::abs(event.y - m_pressPos.y) > kClickDistance) {
    m_dragged = true;
  }
  // With m_motionFirst the component hovered before the move receives the motion, and leave and
  // enter follow; without it the new one does.
  if (!m_motionFirst) UpdateHover(event.x, event.y, event.xrel, event.yrel);
  if (m_pHoverComp != nullptr) {
    CMouseEvent move(m_pHoverComp, event);
    DispatchMouseEvent(&CComponent::HandleMouseEvent, move);
  }
  if (m_motionFirst) UpdateHover(event.x, event.y, event.xrel, event.yrel);
}

// Runs only for the first button to go down, so further buttons held with it change neither the
// press origin, the capture nor the focus.
void CCore::StartPressSequence(int x, int y) {
  m_pressPos = CVec2i(x, y);
  m_dragged = false;
  if (m_pHoverComp != nullptr) {
    m_pPressedComp = m_pHoverComp;
    m_pressedCompLeft = false;
    // When neither the pressed component nor an ancestor can take focus, the focus stays where it
    // was.
    if (CComponent* focus = FindFocusable(m_pHoverComp)) SetFocus(focus);
    // A pressed window, and every window around it, rises above its siblings.
    for (CComponent* comp = m_pHoverComp; comp->GetParent() != nullptr; comp = comp->GetParent()) {
      if (dynamic_cast<Window*>(comp) != nullptr) comp->GetParent()->MoveToFront(comp);
    }
  }
  if (m_pPopupComp != nullptr && !m_pPopupComp->HitTest(x, y)) ClosePopup();
}

bool CCore::RegisterPress(int button, int x, int y) {
  const auto index = static_cast<std::size_t>(button);
  if (m_lastPressTime.size() <= index) {
    m_lastPressTime.resize(index + 1, kLongAgo);
    m_lastPressPos.resize(index + 1);
  }
  const std::int64_t prev = m_lastPressTime[index];
  // Taken before this press is stored. If another button was pressed in a later frame than this
  // button's last press, prev is older than latest and the pair is broken.
  const std::int64_t latest = *std::max_element(m_lastPressTime.begin(), m_lastPressTime.end());
  const CVec2i& last = m_lastPressPos[index];
  // last refers into the vector, so the distance has to be computed before the slot is overwritten
  // below.
  const int d = std::max(std::abs(x - last.x), std::abs(y - last.y));
  m_lastPressTime[index] = m_time;
  m_lastPressPos[index] = CVec2i(x, y);
  // After a press at 1000000, one at 1400000 pairs with it and one at 1500000 does not.
  if (m_time < prev + kDoubleClickTime && prev == latest && d <= kClickDistance) {
    // A third press starts a new pair.
    m_lastPressTime[index] = kLongAgo;
    return true;
  }
  return false;
}

// Sends the press or release itself, then possibly a second event: a double click after a press, a
// click after a release without a drag. Two quick clicks thus give press, release, click, press,
// double click, release, click.
void CCore::ProcessMouseButtonEvent(const SDL_MouseButtonEvent& event) {
  VANDRELLE_ASSERT(m_pRootComp != NULL);
  if (!IsHandledButton(event.button)) return;
  const bool pressed = event.state == SDL_PRESSED;
  ButtonFlag(m_mouse, event.button) = pressed;
  bool doubleClick = false;
  if (pressed) {
    if (m_numPressedButtons == 0) StartPressSequence(event.x, event.y);
    ++m_numPressedButtons;
    doubleClick = RegisterPress(event.button, event.x, event.y);
  }
  if (m_pHoverComp != nullptr) {
    CMouseEvent first(m_pHoverComp, event);
    DispatchMouseEvent(&CComponent::HandleMouseEvent, first);
    const int second = pressed ? (doubleClick ? MOUSE_DOUBLE_CLICK : -1) : (m_dragged ? -1 : MOUSE_CLICK);
    // The first event's handlers may have destroyed the hovered component, which clears
    // m_pHoverComp.
    if (second >= 0 && m_pHoverComp != nullptr) {
      CMouseEvent follow(m_pHoverComp, second, event.x, event.y, first.button);
      DispatchMouseEvent(&CComponent::HandleMouseEvent, follow);
    }
  }
  if (!pressed) {
    // A release can arrive when the count is already 0, for instance after ProcessEvents corrected
    // it, and must not push it below zero.
    if (m_numPressedButtons > 0) --m_numPressedButtons;
    if (m_numPressedButtons == 0) {
      m_pPressedComp = nullptr;
      // With the capture gone, hover catches up with whatever lies under the pointer now.
      UpdateHover(event.x, event.y, 0, 0);
    }
  }
  m_tooltip->Hide();
  m_tooltipComp = nullptr;
  m_lastMotionTime = -1;
}

void CCore::ProcessMouseWheelEvent(const SDL_MouseWheelEvent& event) {
  if (m_pHoverComp == nullptr) return;
  CMouseEvent wheel(m_pHoverComp, event);
  DispatchMouseEvent(&CComponent::HandleMouseEvent, wheel);
}

// The focused component may have been hidden or disabled since it got the focus, so the focus
// moves to its nearest ancestor that can take it. The history is left alone.
bool CCore::RevalidateFocus() {
  m_pFocusComp = FindFocusable(m_pFocusComp);
  return m_pFocusComp != nullptr;
}

void CCore::HandleKeyboardEvent(const SDL_KeyboardEvent& event) {
  VANDRELLE_ASSERT(m_pRootComp != NULL);
  const bool pressed = event.state == SDL_PRESSED;
  const SDL_Keycode key = event.keysym.sym;
  const int modifiers = event.keysym.mod;
  if (pressed && key == SDLK_RETURN && (modifiers & KMOD_ALT) != 0) {
    engine::GLContext::GetInstance().ToggleFullscreen();
    return;
  }
  if (pressed && key == SDLK_q && (modifiers & KMOD_CTRL) != 0) {
    SDL_Event quit;
    SDL_zero(quit);
    quit.type = SDL_QUIT;
    // Queued as an SDL event, so the shortcut reaches OnQuitRequested by the same path as any
    // other quit.
    SDL_PushEvent(&quit);
    return;
  }
  if (!RevalidateFocus()) return;
  KeyEvent keyEvent(m_pFocusComp, event);
  DispatchMouseEvent(&CComponent::HandleKeyEvent, keyEvent);
  if (pressed && key == SDLK_TAB && !keyEvent.handled && m_pFocusComp != nullptr) {
    // Assigned directly rather than through SetFocus, so tabbing does not enter the focus history.
    if (CComponent* next = GetNextFocusable(m_pFocusComp, (modifiers & KMOD_SHIFT) == 0)) m_pFocusComp = next;
  }
}

void CCore::HandleTextInputEvent(const SDL_TextInputEvent& event) {
  VANDRELLE_ASSERT(m_pRootComp != NULL);
  if (!RevalidateFocus()) return;
  const TextEvent text(m_pFocusComp, event);
  // Unlike keys, text goes to the focused component alone and is not passed up the chain from
  // here.
  m_pFocusComp->HandleTextEvent(text);
}

}  // namespace UI
