#pragma once
// UI::CItemLayout<Entry>: what every layout of the toolkit shares: an ordered,
// owned list of entries, each naming one item (entry.item) and whatever the
// layout keeps per item, and the attachment to one component.
//
// While attached, the component items are children of the layout's component and
// the layout items have their own items attached; attaching and detaching walk
// the items in order. A layout is detached before it is destroyed (the owning
// component does that), and then deletes its items, first to last or last to
// first as the layout decides. Attaching an attached layout, attaching to null,
// detaching from another component, destroying an attached layout, null items,
// an item added twice and removing an item that is not there are assertion
// failures.

#include "lib/core/assert.h"
#include "lib/ui/component.h"
#include "lib/ui/layoutitem.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace UI {

template <class Entry>
class CItemLayout : public ILayout {
 public:
  ~CItemLayout() override {
    VANDRELLE_ASSERT(m_pComp == NULL);
    if (m_deleteLastFirst) {
      for (auto it = m_vecItems.rbegin(); it != m_vecItems.rend(); ++it) delete it->item;
    } else {
      for (Entry& entry : m_vecItems) delete entry.item;
    }
  }
  CItemLayout(const CItemLayout&) = delete;
  CItemLayout& operator=(const CItemLayout&) = delete;

  void AddToComp(CComponent* comp) override {
    VANDRELLE_ASSERT(m_pComp == NULL);
    VANDRELLE_ASSERT(comp != NULL);
    m_pComp = comp;
    for (std::size_t i = 0; i < m_vecItems.size(); ++i) m_vecItems[i].item->AddToComp(comp);
  }

  void RemoveFromComp(CComponent* comp) override {
    VANDRELLE_ASSERT(m_pComp == comp);
    for (std::size_t i = 0; i < m_vecItems.size(); ++i) m_vecItems[i].item->RemoveFromComp(comp);
    m_pComp = nullptr;
  }

  // True when every item is hidden; an empty layout is hidden.
  bool IsHidden() const override {
    return std::all_of(m_vecItems.begin(), m_vecItems.end(), [](const Entry& entry) { return entry.item->IsHidden(); });
  }

  void RemoveItem(ILayoutItem* item) override {
    VANDRELLE_ASSERT(item != NULL);
    if (m_pComp != nullptr) item->RemoveFromComp(m_pComp);
    const auto it = FindEntry(item);
    VANDRELLE_ASSERT(it != m_vecItems.end());
    m_vecItems.erase(it);
  }

  int NumItems() const override { return static_cast<int>(m_vecItems.size()); }
  ILayoutItem* GetItem(int index) const override { return m_vecItems[static_cast<std::size_t>(index)].item; }

  // Detaches every item (when attached), then deletes them from first to last.
  void Clear() {
    if (m_pComp != nullptr) {
      for (std::size_t i = 0; i < m_vecItems.size(); ++i) m_vecItems[i].item->RemoveFromComp(m_pComp);
    }
    std::vector<Entry> items;
    items.swap(m_vecItems);
    for (Entry& entry : items) delete entry.item;
  }

  // The component the layout is attached to, or null.
  CComponent* GetComponent() const { return m_pComp; }

 protected:
  explicit CItemLayout(bool deleteLastFirst) : m_deleteLastFirst(deleteLastFirst) {}

  // The layout owns the item from here; it is attached when the layout is.
  void AddEntry(Entry entry, bool append) {
    VANDRELLE_ASSERT(entry.item != NULL);
    VANDRELLE_ASSERT(FindEntry(entry.item) == m_vecItems.end());
    ILayoutItem* item = entry.item;
    if (append) {
      m_vecItems.push_back(std::move(entry));
    } else {
      m_vecItems.insert(m_vecItems.begin(), std::move(entry));
    }
    if (m_pComp != nullptr) item->AddToComp(m_pComp);
  }

  // Validates every item in order, hidden ones included.
  void ValidateItems() {
    for (std::size_t i = 0; i < m_vecItems.size(); ++i) m_vecItems[i].item->Validate();
  }

  // Marks the layout's component and its ancestors for a new layout pass.
  void InvalidateComponent() {
    if (m_pComp != nullptr) InvalidateUpward(m_pComp);
  }

  typename std::vector<Entry>::iterator FindEntry(const ILayoutItem* item) {
    return std::find_if(m_vecItems.begin(), m_vecItems.end(),
                        [item](const Entry& entry) { return entry.item == item; });
  }

  CComponent* m_pComp = nullptr;
  std::vector<Entry> m_vecItems;

 private:
  bool m_deleteLastFirst;
};

}  // namespace UI
