/*
 * Keeps an ordered list and a map from component to list node, changed together, so that removal
 * needs no search through the list.
 */
#include "lib/ui/focushistory.h"

#include "lib/ui/component.h"

namespace UI {

void FocusHistory::Push(CComponent* comp) {
  Erase(comp);
  m_places.emplace(comp, m_order.insert(m_order.end(), comp));
  comp->m_inFocusHistory = true;
}

void FocusHistory::Erase(CComponent* comp) {
  if (!comp->m_inFocusHistory) return;
  comp->m_inFocusHistory = false;
  const auto place = m_places.find(comp);
  m_order.erase(place->second);
  m_places.erase(place);
}

}  // namespace UI
