#include "lib/ui/core.h"

#include "lib/core/assert.h"
#include "lib/ui/component.h"
#include "lib/ui/ui_util.h"

#include <algorithm>

// The keyboard focus and its history, kept consistent as components are added,
// shown, hidden, removed and destroyed.

namespace UI {

bool CCore::CanTakeFocus(const CComponent* comp) {
  return comp->AcceptsFocus() && IsEnabledRecursively(comp) && IsVisibleRecursively(comp);
}

CComponent* CCore::FindFocusable(CComponent* comp) {
  for (; comp != nullptr; comp = comp->GetParent()) {
    if (CanTakeFocus(comp)) return comp;
  }
  return nullptr;
}

void CCore::EraseFromFocusHistory(CComponent* comp) {
  m_focusHistory.erase(std::remove(m_focusHistory.begin(), m_focusHistory.end(), comp), m_focusHistory.end());
}

void CCore::PushFocusHistory(CComponent* comp) {
  EraseFromFocusHistory(comp);
  m_focusHistory.push_back(comp);
}

void CCore::SetFocus(CComponent* comp) {
  m_pFocusComp = comp;
  PushFocusHistory(comp);
}

void CCore::OnComponentAdded(CComponent* comp) {
  if (CanTakeFocus(comp) && !comp->GetComponentFlag(NO_FOCUS_ON_SHOW)) SetFocus(comp);
}

void CCore::OnVisibilityChanged(CComponent* comp, bool visible) {
  if (visible) {
    OnComponentAdded(comp);
  } else {
    OnComponentRemoved(comp);
  }
}

void CCore::OnComponentRemoved(CComponent* comp) {
  EraseFromFocusHistory(comp);
  if (m_pFocusComp != comp) return;
  if (!m_focusHistory.empty()) {
    m_pFocusComp = m_focusHistory.back();
  } else {
    m_pFocusComp = comp->GetParent() != nullptr ? FindFocusable(comp->GetParent()) : nullptr;
  }
}

void CCore::OnComponentDestroyed(CComponent* comp) {
  EraseFromFocusHistory(comp);
  if (m_pFocusComp == comp) {
    if (!m_focusHistory.empty()) {
      m_pFocusComp = m_focusHistory.back();
    } else if (m_pUserRootComp != nullptr && m_pUserRootComp != comp && m_pUserRootComp->AcceptsFocus()) {
      m_pFocusComp = m_pUserRootComp;
    } else {
      m_pFocusComp = nullptr;
    }
  }
  if (comp == m_pUserRootComp) m_pUserRootComp = nullptr;
  PurgeQueuedCalls(comp);
  RemoveTimers(comp);
}

}  // namespace UI
