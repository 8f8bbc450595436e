/*
 * Advances a component tree by one step and routes input to the handlers set on a component.
 * StepTree gathers what the ancestors contribute into a StepState; Step picks the style state from
 * it, runs the component's own work and hands a combined StepState to the visible children, so
 * none of them walks its ancestors again. The hover flags that HandleMouseEvent changes affect the
 * style state only at the next Step. Mouse, key and drop dispatch share the event's handled mark,
 * which is set here and never cleared.
 */
#include "lib/ui/component.h"

#include "lib/core/assert.h"
#include "lib/ui/core.h"
#include "lib/ui/event.h"
#include "lib/ui/tooltip.h"
#include "lib/ui/ui_util.h"
#include "lib/util/random.h"

#include <random>
#include <utility>

// A component's step (state, callbacks, timers, children), posted calls and
// focus requests, input dispatch and tooltips.

namespace UI {

namespace {

// Shared by the step timers of every component, so that the same calls give the
// same periods in every run.
std::mt19937& StepTimerRandom() {
  static std::mt19937 engine;
  return engine;
}

}  // namespace

void CComponent::StepTree(CComponent* top, std::int64_t time, std::int64_t dt) {
  top->Validate();
  StepState state;
  state.enabled = IsEnabledRecursively(top);
  state.active = top->HasInheritedComponentFlag(ACTIVE);
  state.showHover = top->HasInheritedComponentFlag(SHOW_HOVER);
  state.activeOnlyWhenHovered = top->HasInheritedComponentFlag(ACTIVE_ONLY_WHEN_HOVERED);
  state.hovered = HasGroupHover(top);
  top->Step(time, dt, state);
}

void CComponent::ChooseState(const StepState& state) {
  // Disabled beats active, and active beats hover. An active component that needs the hover but
  // lacks it ends as enabled, because its hovered value is false too. ACTIVE_SELF is read here and
  // kept out of StepState, so it does not reach the children.
  if (!state.enabled) {
    m_state = STATE_DISABLED;
  } else if ((GetComponentFlag(ACTIVE_SELF) || state.active) && !(state.activeOnlyWhenHovered && !state.hovered)) {
    m_state = STATE_ACTIVE;
  } else if (state.hovered) {
    m_state = STATE_HOVER;
  } else {
    m_state = STATE_ENABLED;
  }
}

void CComponent::Step(std::int64_t time, std::int64_t dt, const StepState& state) {
  ChooseState(state);
  DoStep(time, dt);
  for (StepCallback& callback : m_stepCallbacks) callback(time, dt);
  if (m_rare != nullptr) {
    for (StepTimer& timer : m_rare->stepTimers) {
      // The next due time counts from this step, not from the old due time, so missed periods are
      // dropped: with a period of 100000, a timer due at 200000 but stepped at 250000 is next due
      // at 350000. A period of 0 runs at every step.
      if (timer.due > time) continue;
      timer.call();
      timer.due = time + timer.interval;
    }
  }
  for (std::size_t i = 0; i < m_children.size(); ++i) {
    CComponent* child = m_children[i];
    if (!child->m_visible) continue;
    StepState childState;
    childState.enabled = state.enabled && child->m_enabled;
    childState.active = state.active || child->GetComponentFlag(ACTIVE);
    childState.showHover = state.showHover || child->GetComponentFlag(SHOW_HOVER);
    childState.activeOnlyWhenHovered = state.activeOnlyWhenHovered || child->GetComponentFlag(ACTIVE_ONLY_WHEN_HOVERED);
    // Once a parent counts as hovered, its whole visible subtree does. Otherwise the child's own
    // HOVERED bit counts only where SHOW_HOVER is set on it or above it.
    childState.hovered = state.hovered || (childState.showHover && child->GetComponentFlag(HOVERED));
    child->Step(time, dt, childState);
  }
}

void CComponent::AddStepCallback(StepCallback callback) { m_stepCallbacks.push_back(std::move(callback)); }

void CComponent::OnStepTimer(std::function<void()> call, int milliseconds, bool randomize) {
  VANDRELLE_ASSERT(milliseconds >= 0);
  std::int64_t interval = milliseconds;
  if (randomize) {
    // For 1000 ms the tenth is 100, giving 900 plus 0 to 200, so 900 to 1100 ms. Below 10 ms the
    // integer division gives 0 and the period stays exact.
    const int tenth = milliseconds / 10;
    interval = milliseconds - tenth + RandomIncl(StepTimerRandom(), 0, 2 * tenth);
  }
  // In 64 bits: the longest randomised period exceeds 2^31 microseconds.
  GetRare().stepTimers.push_back(StepTimer{std::move(call), interval * 1000, -1});
}

const std::list<StepTimer>& CComponent::GetStepTimers() const {
  static const std::list<StepTimer> s_none;
  return m_rare != nullptr ? m_rare->stepTimers : s_none;
}

void CComponent::QueueCall(std::function<void()> call) { m_pCore->QueueCall(this, std::move(call)); }

bool CComponent::RequestFocus() {
  if (AcceptsFocus()) {
    // True means that the focus is queued, not that it has moved yet. Capturing this is sound
    // because the queue drops the call when the component is destroyed first.
    QueueCall([this] { m_pCore->SetFocus(this); });
    return true;
  }
  for (std::size_t i = 0; i < m_children.size(); ++i) {
    if (m_children[i]->RequestFocus()) return true;
  }
  return false;
}

bool CComponent::HasFocus() const {
  // Climbing from the focus component costs only its depth, where a search of the subtree would
  // visit every descendant. Without a focus component the loop does not run and the answer is
  // false.
  for (const CComponent* comp = m_pCore->GetFocus(); comp != nullptr; comp = comp->m_pParent) {
    if (comp == this) return true;
  }
  return false;
}

void CComponent::HandleMouseEvent(CMouseEvent& event) {
  const bool enter = event.type == MOUSE_ENTER;
  // The hover flags are updated before the enabled and handled tests, so they stay right on
  // disabled components and for events that were already handled.
  if (enter || event.type == MOUSE_LEAVE) {
    if (event.target == this) SetComponentFlag(DIRECTLY_HOVERED, enter);
    SetComponentFlag(HOVERED, enter);
  }
  if (!IsEnabledRecursively(this)) return;
  const bool receiveHandled = GetComponentFlag(RECEIVE_HANDLED_MOUSE_EVENTS);
  if (event.handled && !receiveHandled) return;
  if (m_mouseHandler && m_mouseHandler(event)) {
    event.handled = true;
    // A handler that returns true also keeps the event from DoMouseEvent, unless the component
    // receives handled events.
    if (!receiveHandled) return;
  }
  DoMouseEvent(event);
  if (enter || event.type == MOUSE_LEAVE) event.handled = true;
}

void CComponent::HandleKeyEvent(KeyEvent& event) {
  if (!IsEnabledRecursively(this) || !m_keyHandler) return;
  if (event.handled && !GetComponentFlag(RECEIVE_HANDLED_KEY_EVENTS)) return;
  if (m_keyHandler(event)) event.handled = true;
}

void CComponent::HandleDropEvent(DropEvent& event) {
  // Unlike mouse and key events, a handled drop has no flag that lets it through.
  if (m_rare == nullptr || !m_rare->dropHandler || !IsEnabledRecursively(this) || event.handled) return;
  if (m_rare->dropHandler(event)) event.handled = true;
}

void CComponent::HandleTextEvent(const TextEvent& event) {
  if (m_rare != nullptr && m_rare->textHandler && IsEnabledRecursively(this)) m_rare->textHandler(event);
}

bool CComponent::ShowTooltip(int x, int y) {
  if (!HitTest(x, y)) return false;
  // The centre is halved after the sum, so an odd width loses its half pixel: x 10 and width 25
  // give 45 / 2 = 22.
  const int cx = (m_rect.width + 2 * m_rect.x) / 2;
  const int cy = (m_rect.height + 2 * m_rect.y) / 2;
  CVec2i anchor(x, y);
  // clang-format off
  switch (GetTooltipPosition()) {
    case 0: anchor = CVec2i(x + 16, y + 16); break;
    case 1: anchor = CVec2i(m_rect.x - 3, cy); break;
    case 2: anchor = CVec2i(m_rect.x + m_rect.width + 3, cy); break;
    case 3: anchor = CVec2i(cx, m_rect.y + m_rect.height + 3); break;
    case 4: anchor = CVec2i(cx, m_rect.y - 3); break;
    default: break;
  }
  // clang-format on
  m_pCore->GetTooltip().Show(anchor.x, anchor.y, GetTooltipText(), GetTooltipPosition());
  return true;
}

bool CComponent::ShowTooltipOfNearest(CComponent* comp, int x, int y) {
  for (; comp != nullptr; comp = comp->m_pParent) {
    // The nearest component with text decides alone: when the point misses it, the result is false
    // and no ancestor further up is tried.
    if (!comp->GetTooltipText().empty()) return comp->ShowTooltip(x, y);
  }
  return false;
}

}  // namespace UI
