#include "lib/ui/core.h"

#include "lib/core/assert.h"
#include "lib/ui/component.h"
#include "lib/ui/tooltip.h"
#include "lib/ui/ui_util.h"

#include <algorithm>

// The keyboard focus and its history, kept consistent as components are added,
// shown, hidden, removed and destroyed; the Tab order; and what the core lets go
// of when a component is destroyed.

namespace UI {

namespace {

// Post-order steps over the tree, cyclic, without a depth limit.
class ComponentVisitor {
 public:
  // The first leaf below comp, through the first children.
  static CComponent* GetLeaf(CComponent* comp) {
    VANDRELLE_ASSERT(comp->GetNumChildren() > 0);
    while (comp->GetNumChildren() > 0) comp = comp->GetChild(0);
    return comp;
  }

  // The post-order successor: the top goes to its first leaf, a last child to its
  // parent, any other child to its next sibling's first leaf (or the sibling).
  static CComponent* GetNext(CComponent* comp) {
    CComponent* parent = comp->GetParent();
    if (parent == nullptr) return comp->GetNumChildren() > 0 ? GetLeaf(comp) : comp;
    const int currentChildIndex = IndexInParent(comp);
    VANDRELLE_ASSERT(currentChildIndex >= 0);
    if (currentChildIndex + 1 == parent->GetNumChildren()) return parent;
    CComponent* sibling = parent->GetChild(currentChildIndex + 1);
    return sibling->GetNumChildren() > 0 ? GetLeaf(sibling) : sibling;
  }

  // The post-order predecessor: a container goes to its last child; else the
  // previous sibling of the first component up the chain that has one, or the top.
  static CComponent* GetPrevious(CComponent* comp) {
    if (comp->GetNumChildren() > 0) return comp->GetChild(comp->GetNumChildren() - 1);
    for (;;) {
      CComponent* parent = comp->GetParent();
      if (parent == nullptr) return comp;
      const int currentChildIndex = IndexInParent(comp);
      VANDRELLE_ASSERT(currentChildIndex >= 0);
      if (currentChildIndex > 0) return parent->GetChild(currentChildIndex - 1);
      comp = parent;
    }
  }

 private:
  static int IndexInParent(const CComponent* comp) {
    const ChildList& siblings = comp->GetParent()->GetChildren();
    const auto it = std::find(siblings.begin(), siblings.end(), comp);
    return it == siblings.end() ? -1 : static_cast<int>(it - siblings.begin());
  }
};

}  // namespace

bool CCore::CanTakeFocus(const CComponent* comp) {
  return comp->AcceptsFocus() && IsEnabledRecursively(comp) && IsVisibleRecursively(comp);
}

CComponent* CCore::FindFocusable(CComponent* comp) {
  for (; comp != nullptr; comp = comp->GetParent()) {
    if (CanTakeFocus(comp)) return comp;
  }
  return nullptr;
}

CComponent* CCore::GetNextFocusable(CComponent* start, bool forward) {
  if (start == nullptr) return nullptr;
  CComponent* comp = start;
  do {
    comp = forward ? ComponentVisitor::GetNext(comp) : ComponentVisitor::GetPrevious(comp);
    if (CanTakeFocus(comp)) return comp;
  } while (comp != start);
  return nullptr;
}

void CCore::EraseFromFocusHistory(CComponent* comp) { m_focusHistory.Erase(comp); }

void CCore::PushFocusHistory(CComponent* comp) { m_focusHistory.Push(comp); }

void CCore::SetFocus(CComponent* comp) {
  m_pFocusComp = comp;
  if (comp != nullptr) PushFocusHistory(comp);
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
  if (!m_focusHistory.Empty()) {
    m_pFocusComp = m_focusHistory.Newest();
  } else {
    m_pFocusComp = comp->GetParent() != nullptr ? FindFocusable(comp->GetParent()) : nullptr;
  }
}

void CCore::OnComponentDestroyed(CComponent* comp) {
  EraseFromFocusHistory(comp);
  if (m_pFocusComp == comp) {
    if (!m_focusHistory.Empty()) {
      m_pFocusComp = m_focusHistory.Newest();
    } else if (m_pUserRootComp != nullptr && m_pUserRootComp != comp && m_pUserRootComp->AcceptsFocus()) {
      m_pFocusComp = m_pUserRootComp;
    } else {
      m_pFocusComp = nullptr;
    }
  }
  if (comp == m_pUserRootComp) m_pUserRootComp = nullptr;
  if (comp == m_pHoverComp) m_pHoverComp = nullptr;
  if (comp == m_pPressedComp) m_pPressedComp = nullptr;
  if (comp == m_pPopupComp) m_pPopupComp = nullptr;
  if (comp == m_tooltipComp) {
    m_tooltip->Hide();
    m_tooltipComp = nullptr;
  }
  for (std::vector<CComponent*>* chain : m_walkedChains)
    std::replace(chain->begin(), chain->end(), comp, static_cast<CComponent*>(nullptr));
  PurgeQueuedCalls(comp);
  RemoveTimers(comp);
}

}  // namespace UI
