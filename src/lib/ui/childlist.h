#pragma once
// UI::ChildList: the children of a component, in order, as a vector whose first
// and last elements leave in constant time. A layout detaches its items first to
// last, so a component that lets go of thousands of children at once (a table
// being destroyed or cleared) takes time in proportion to them.

#include <cstddef>
#include <vector>

namespace UI {

class CComponent;

class ChildList {
 public:
  using const_iterator = std::vector<CComponent*>::const_iterator;
  using const_reverse_iterator = std::vector<CComponent*>::const_reverse_iterator;

  const_iterator begin() const { return m_items.begin() + static_cast<std::ptrdiff_t>(m_front); }
  const_iterator end() const { return m_items.end(); }
  const_reverse_iterator rbegin() const { return m_items.rbegin(); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
  std::size_t size() const { return m_items.size() - m_front; }
  bool empty() const { return size() == 0; }
  CComponent* operator[](std::size_t index) const { return m_items[m_front + index]; }
  CComponent* back() const { return m_items.back(); }

  void push_back(CComponent* child) { m_items.push_back(child); }
  // Removes the child at position.
  void erase(const_iterator position) {
    if (position != begin()) {
      m_items.erase(position);
      return;
    }
    ++m_front;
    // The gap is given back once it is as long as what follows it.
    if (m_front >= m_items.size() - m_front) {
      m_items.erase(m_items.begin(), m_items.begin() + static_cast<std::ptrdiff_t>(m_front));
      m_front = 0;
    }
  }

 private:
  std::vector<CComponent*> m_items;
  std::size_t m_front = 0;  // how many leading elements have left
};

}  // namespace UI
