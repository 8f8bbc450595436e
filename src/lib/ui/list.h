#pragma once
// UI::List: a scrollable column (or row) of item components with hover
// reports, one selection, activation, keyboard navigation, type-ahead and
// optional stripes behind the rows.
//
// The items live in a box layout of the list's orientation (spacing 0) that the
// scroll area shows; an item's index is its position there. The selected item,
// and only it, carries ACTIVE. A press selects an item, a double click (without
// Ctrl) or Return activates the selection. Arrows along the orientation, Page
// Up and Down (7/8 of the list's height), Home and End move the selection over
// the items that are visible and enabled; the arrows across it are consumed
// without effect. Typed text selects the next such item after the selection,
// wrapping, whose text starts with it under the formatting locale's collation;
// each text event counts alone. Select from code takes any item. With stripes,
// the shown items alternate the style's secondary and tertiary colours, and a
// hidden item keeps the parity. Select and RemoveItem out of range, and items
// that are not components, are assertion failures.

#include "lib/ui/scrollarea.h"
#include "lib/ui/widgetsignal.h"

#include <functional>
#include <string>

namespace UI {

class CBoxLayout;

class List : public ScrollArea {
 public:
  // orientation 0 horizontal, 1 vertical; deselectHidden drops a selection whose
  // item becomes hidden or disabled, at the next step.
  List(bool striped, int orientation, bool deselectHidden);
  ~List() override;

  // Appends the item; the list owns it.
  void AddItem(CComponent* item);
  // Deletes the item; the selection keeps its index, clamped to the last item.
  void RemoveItem(int index, bool notify);
  // index -1 deselects. Selecting the selected item again announces only with
  // m_notifyUnchanged.
  void Select(int index, bool notify);
  // Deletes every item; announces -1 with notify.
  void Clear(bool notify);
  CComponent* GetItem(int index) const;
  int NumItems() const;
  int GetSelected() const { return m_selected; }
  // The first (last) visible and enabled item, announced; nothing without one.
  void SelectFirst();
  void SelectLast();
  // The selected item's index when it is visible and enabled, else the first
  // such item selected with notify; -1 (selection untouched) without one.
  int EnsureSelection(bool notify);
  void SetSpacing(int spacing);
  CBoxLayout* GetItemLayout() const { return m_layout; }

  boost::signals2::connection ConnectSelectionChanged(std::function<void(int)> slot);
  boost::signals2::connection ConnectActivated(std::function<void(int)> slot);
  // The index of the item the mouse entered, -1 when it left one.
  boost::signals2::connection ConnectHoverChanged(std::function<void(int)> slot);

  void DoRender(UIRenderer* renderer) override;

 private:
  bool IsSelectable(int index) const;
  // The first selectable index from..to (inclusive, either direction), or -1.
  int FindSelectable(int from, int to) const;
  bool HandleItemMouse(CComponent* item, const CMouseEvent& event);
  bool HandleKey(const KeyEvent& event);
  void HandleText(const TextEvent& event);
  // Page Up (down false) or Page Down.
  void Page(bool down);

  bool m_striped;

 public:
  // Ctrl and a press on the selected item deselect it.
  bool m_ctrlDeselect = false;

 private:
  int m_selected = -1;

 public:
  // Selecting the selected item announces it again.
  bool m_notifyUnchanged = false;

 private:
  CBoxLayout* m_layout;
  WidgetSignal<void(int)> m_onHoverChanged;
  WidgetSignal<void(int)> m_onSelectionChanged;
  WidgetSignal<void(int)> m_onActivated;
};

// The text of the item's first direct child that is a text view, or null.
const std::string* GetItemText(const CComponent* item);

}  // namespace UI
