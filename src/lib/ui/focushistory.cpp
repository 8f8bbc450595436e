#include "lib/ui/focushistory.h"

namespace UI {

void FocusHistory::Push(CComponent* comp) {
  Erase(comp);
  m_places.emplace(comp, m_order.insert(m_order.end(), comp));
}

void FocusHistory::Erase(CComponent* comp) {
  const auto place = m_places.find(comp);
  if (place == m_places.end()) return;
  m_order.erase(place->second);
  m_places.erase(place);
}

}  // namespace UI
