/*
 * Keeps one selection over the items of a box layout and turns mouse, key and text input into
 * changes of it. Input handlers work out an index and hand it to Select, which moves the ACTIVE
 * flag, scrolls the item into view and announces the index. The selection is stored as a position,
 * not as an item, so code that removes items must reset it before the position is used again.
 * Drawing adds only the stripes, laid out from the extents the box layout computed.
 */
#include "lib/ui/list.h"

#include "lib/core/assert.h"
#include "lib/renderer/uirenderer/uirenderer.h"
#include "lib/ui/boxlayout.h"
#include "lib/ui/core.h"
#include "lib/ui/event.h"
#include "lib/ui/navigation.h"
#include "lib/ui/textview.h"
#include "lib/ui/ui_util.h"
#include "lib/util/cast.h"

#include <SDL_keycode.h>

#include <algorithm>

namespace UI {

namespace {

const int kCtrlMask = 0x00C0;

}  // namespace

List::List(bool striped, int orientation, bool deselectHidden) : ScrollArea(nullptr, 0), m_striped(striped) {
  m_layout = new CBoxLayout(orientation);
  m_layout->SetSpacing(0, 0);
  SetContent(WrapLayout(m_layout));
  SetAlignment(CVec2f(-1.0f, -1.0f));
  SetKeyHandler([this](const KeyEvent& event) { return HandleKey(event); });
  SetTextHandler([this](const TextEvent& event) { HandleText(event); });
  if (deselectHidden) {
    AddStepCallback([this](std::int64_t, std::int64_t) {
      // Tested at each step, so hiding or disabling the selected item needs no call to the list;
      // the deselection is announced.
      if (m_selected >= 0 && !IsSelectable(m_selected)) Select(-1, true);
    });
  }
}

// The items go first, while the signals their slots reach still exist.
List::~List() { m_layout->Clear(); }

void List::AddItem(CComponent* item) {
  m_layout->AddItem(item);
  // The handlers capture the item and look its index up when an event comes, because removing an
  // earlier item shifts the positions.
  item->SetMouseHandler([this, item](const CMouseEvent& event) { return HandleItemMouse(item, event); });
  item->ConnectFlagChanged([this, item](ComponentFlag flag, bool value) {
    if (flag == HOVERED) m_onHoverChanged(value ? FindItemIndex(m_layout, item) : -1);
  });
  item->SetComponentFlag(SHOW_HOVER, true);
}

void List::RemoveItem(int index, bool notify) {
  VANDRELLE_ASSERT(index >= 0 && index < m_layout->NumItems());
  CComponent* item = GetItem(index);
  // Fetched before the removal, while m_selected still names the right item; null when the
  // selected item is the one being deleted.
  CComponent* selected = m_selected >= 0 && m_selected != index ? GetItem(m_selected) : nullptr;
  m_layout->RemoveItem(item);
  delete item;
  const int previous = m_selected;
  if (selected != nullptr) selected->SetComponentFlag(ACTIVE, false);
  // Reset first, so that Select sees a change and doesn't clear ACTIVE through a position that has
  // shifted. With four items and 2 selected, removing item 0 selects position 2 again, which now
  // holds the former item 3; had 3 been selected, it would be clamped to 2.
  m_selected = -1;
  if (NumItems() > 0) {
    Select(std::min(previous, NumItems() - 1), notify);
  } else if (notify) {
    m_onSelectionChanged(-1);
  }
}

void List::Select(int index, bool notify) {
  VANDRELLE_ASSERT(index >= -1 && index < m_layout->NumItems());
  if (index != m_selected) {
    if (m_selected >= 0) GetItem(m_selected)->SetComponentFlag(ACTIVE, false);
    m_selected = index;
    if (index >= 0) {
      CComponent* item = GetItem(index);
      item->SetComponentFlag(ACTIVE, true);
      EnsureVisible(item, 10);
    }
  } else if (!m_notifyUnchanged) {
    return;
  }
  // Comes last, so a slot that asks for the selection already gets the new index.
  if (notify) m_onSelectionChanged(index);
}

void List::Clear(bool notify) {
  m_layout->Clear();
  // Set directly, since Select would reach for the old item, which is deleted by now. With notify,
  // -1 is announced even if nothing was selected.
  m_selected = -1;
  if (notify) m_onSelectionChanged(-1);
}

CComponent* List::GetItem(int index) const { return downcast<CComponent*>(m_layout->GetItem(index)); }

int List::NumItems() const { return m_layout->NumItems(); }

bool List::IsSelectable(int index) const {
  const CComponent* item = GetItem(index);
  return item->IsVisible() && item->IsEnabled();
}

int List::FindSelectable(int from, int to) const {
  const int step = from <= to ? 1 : -1;
  for (int i = from; i != to + step; i += step) {
    // The range test lets callers pass ends outside the list. An empty list searches 0 to -1 and
    // finds nothing; Down on the last of five items searches 5 to 4 and finds item 4 itself, which
    // Select ignores unless m_notifyUnchanged is set.
    if (i >= 0 && i < NumItems() && IsSelectable(i)) return i;
  }
  return -1;
}

void List::SelectFirst() {
  const int index = FindSelectable(0, NumItems() - 1);
  if (index >= 0) Select(index, true);
}

void List::SelectLast() {
  const int index = FindSelectable(NumItems() - 1, 0);
  if (index >= 0) Select(index, true);
}

int List::EnsureSelection(bool notify) {
  if (m_selected >= 0 && IsSelectable(m_selected)) return m_selected;
  const int index = FindSelectable(0, NumItems() - 1);
  if (index >= 0) Select(index, notify);
  return index;
}

void List::SetSpacing(int spacing) { m_layout->SetSpacing(spacing, m_layout->GetMargin()); }

bool List::HandleItemMouse(CComponent* item, const CMouseEvent& event) {
  const int index = FindItemIndex(m_layout, item);
  VANDRELLE_ASSERT(index >= 0);
  if (event.button != 0 || !item->HitTest(event.x, event.y)) return false;
  const bool ctrl = (GetCore()->GetModState() & kCtrlMask) != 0;
  if (event.type == MOUSE_PRESS) {
    Select(m_ctrlDeselect && ctrl && index == m_selected ? -1 : index, true);
    return true;
  }
  if (event.type == MOUSE_DOUBLE_CLICK) {
    // With Ctrl the double click is still consumed, but activates nothing.
    if (!ctrl) m_onActivated(index);
    return true;
  }
  return false;
}

void List::Page(bool down) {
  const int reference = m_selected >= 0 ? GetItem(m_selected)->GetRect().y : 0;
  // For a height of 400 the distance is 350: from an item at y 100, Page Down takes the first
  // selectable item at y 450 or below, or the last selectable one if none lies that far.
  const int distance = (7 * GetGeometry().height) / 8;
  if (down) {
    const int target = reference + distance;
    for (int i = m_selected + 1; i < NumItems(); ++i) {
      if (IsSelectable(i) && GetItem(i)->GetRect().y >= target) return Select(i, true);
    }
    SelectLast();
  } else {
    const int target = reference - distance;
    for (int i = m_selected - 1; i >= 0; --i) {
      if (IsSelectable(i) && GetItem(i)->GetRect().y <= target) return Select(i, true);
    }
    SelectFirst();
  }
}

bool List::HandleKey(const KeyEvent& event) {
  if (!event.pressed) return false;
  if (event.key == SDLK_RETURN || event.key == SDLK_KP_ENTER) {
    // Return is consumed even when there is no selection to activate.
    if (m_selected >= 0) m_onActivated(m_selected);
    return true;
  }
  if (GetComponentFlag(NO_KEYBOARD_NAVIGATION)) return false;
  const bool vertical = m_layout->GetOrientation() != 0;
  NavigationActions actions;
  actions.previous = [this] {
    // Without a selection this does nothing, whereas next then starts its search at item 0.
    const int index = m_selected >= 0 ? FindSelectable(m_selected - 1, 0) : -1;
    if (index >= 0) Select(index, true);
  };
  actions.next = [this] {
    const int index = FindSelectable(m_selected + 1, NumItems() - 1);
    if (index >= 0) Select(index, true);
  };
  actions.page = [this](bool down) { Page(down); };
  actions.first = [this] { SelectFirst(); };
  actions.last = [this] { SelectLast(); };
  return HandleNavigationKey(event.key, vertical, vertical, actions);
}

void List::HandleText(const TextEvent& event) {
  // A hidden or disabled item gives null in place of its text, as does an item without a text
  // view.
  const int index = FindTypeAhead(NumItems(), m_selected, event.text,
                                  [this](int i) { return IsSelectable(i) ? GetItemText(GetItem(i)) : nullptr; });
  if (index >= 0) Select(index, true);
}

void List::DoRender(UIRenderer* renderer) {
  if (!m_striped) return;
  const ComputedStyle& style = GetStyle();
  const int s = GetUiScaledValue(this, m_layout->GetSpacing());
  const int m = GetUiScaledValue(this, m_layout->GetMargin());
  // Each gap is shared between its two rows so that the stripes meet. With spacing 5 and two rows
  // of 20 starting at 0, the first stripe runs from 0 to 22 and the second from 22 to 45.
  const int above = s - s / 2;
  const int below = s / 2;
  const CRect& view = GetViewRect();
  const CVec2i& scroll = GetScrollPosition();
  const int left = view.x + scroll.x + m;
  const int right = view.x + view.width + scroll.x - m;
  int running = view.y + scroll.y + m;
  const std::vector<int>& extents = m_layout->GetExtents();
  const int last = NumItems() - 1;
  int shown = 0;
  for (int i = 0; i <= last && i < static_cast<int>(extents.size()); ++i) {
    // Skipped before running and shown change, so a hidden item takes neither room nor a colour.
    if (!GetItem(i)->IsVisible()) continue;
    const int top = i == 0 ? running : running - above;
    running += extents[static_cast<std::size_t>(i)];
    const int bottom = i == last ? running : running + below;
    const CVec2i min(left, top);
    const CVec2i max(right, bottom);
    // Only the fill depends on the clip; running and shown advance regardless, so rows keep their
    // colours while the list scrolls.
    if (renderer->CheckClip(min, max)) {
      renderer->FillRect(shown % 2 == 0 ? style.secondaryColor : style.tertiaryColor, min, max);
    }
    ++shown;
    running += s;
  }
}

const std::string* GetItemText(const CComponent* item) {
  for (const CComponent* child : item->GetChildren()) {
    // The pointer leads into the text view's own string, so it must not be kept beyond the view or
    // a change of its text.
    if (const auto* view = dynamic_cast<const TextView*>(child)) return &view->GetText();
  }
  return nullptr;
}

boost::signals2::connection List::ConnectSelectionChanged(std::function<void(int)> slot) {
  return m_onSelectionChanged.connect(std::move(slot));
}

boost::signals2::connection List::ConnectActivated(std::function<void(int)> slot) {
  return m_onActivated.connect(std::move(slot));
}

boost::signals2::connection List::ConnectHoverChanged(std::function<void(int)> slot) {
  return m_onHoverChanged.connect(std::move(slot));
}

}  // namespace UI
