#pragma once
// UI::FocusHistory: the past holders of the keyboard focus, newest last, each
// once. Pushing moves a component to the newest place and erasing forgets it, both
// in constant time, so that a tree of many focusable components (a text field per
// row of a long table) is built, hidden and torn down in time linear in its size.
// The history marks its members, so that forgetting one of the many components
// that never held the focus costs no lookup.

#include <list>
#include <unordered_map>
#include <vector>

namespace UI {

class CComponent;

class FocusHistory {
 public:
  void Push(CComponent* comp);
  // Nothing happens for a component that is not in the history.
  void Erase(CComponent* comp);

  bool Empty() const { return m_order.empty(); }
  // The newest entry; the history must not be empty.
  CComponent* Newest() const { return m_order.back(); }
  // Oldest first.
  std::vector<CComponent*> Entries() const { return {m_order.begin(), m_order.end()}; }

 private:
  std::list<CComponent*> m_order;
  std::unordered_map<CComponent*, std::list<CComponent*>::iterator> m_places;
};

}  // namespace UI
