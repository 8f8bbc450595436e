/*
 * Puts a table layout into a scroll area below a header view and turns mouse, key and text events
 * on that scroll area into a hovered, selected or activated entry. An entry is a row or column
 * index, while keys and type-ahead work on positions in display order, so PositionInOrder and
 * GetPositions convert between the two. Mouse hits and drawing both take their bands from
 * ForEachBand. User input changes the selection through Select, which moves the cells' flag before
 * it tells the listeners.
 */
#include "lib/ui/table.h"

#include "lib/core/assert.h"
#include "lib/renderer/uirenderer/uirenderer.h"
#include "lib/ui/boxlayout.h"
#include "lib/ui/contentview.h"
#include "lib/ui/core.h"
#include "lib/ui/event.h"
#include "lib/ui/navigation.h"
#include "lib/ui/scrollarea.h"
#include "lib/ui/tablelayout.h"
#include "lib/ui/textview.h"
#include "lib/ui/ui_util.h"
#include "lib/util/cast.h"

#include <SDL_keycode.h>

#include <algorithm>
#include <numeric>

namespace UI {

namespace {

const CVec4f kSeparatorColor(0.4f, 0.4f, 0.4f, 1.0f);

// The item itself when it is a text view, else its first direct child that is one.
const std::string* FindText(const CComponent* item) {
  // The pointer refers to the view's own string, so it is good only while that view lives and
  // keeps its text.
  if (const auto* view = dynamic_cast<const TextView*>(item)) return &view->GetText();
  for (const CComponent* child : item->GetChildren()) {
    if (const auto* view = dynamic_cast<const TextView*>(child)) return &view->GetText();
  }
  return nullptr;
}

}  // namespace

Table::Table(int numCols, bool selectable, bool rowMode, bool showSeparators)
    : CComponent("Table", ""), m_selectable(selectable), m_rowMode(rowMode), m_showSeparators(showSeparators) {
  m_header = new ContentView(nullptr);
  m_tableLayout = new TableLayout(numCols);
  UpdateStyle();
  m_scrollArea = new ScrollArea(WrapLayout(m_tableLayout), 0);
  m_scrollArea->SetAlignment(CVec2f(-1.0f, -1.0f));
  // Only the horizontal offset is passed on, so the header stays in place when the rows scroll up
  // or down. Before SetHeader the content is null, and the cast then yields null and nothing
  // happens.
  m_scrolledConnection = m_scrollArea->ConnectScrolled([this](const CVec2i& offset) {
    if (auto* header = dynamic_cast<CComponent*>(m_header->GetContent())) {
      header->SetContentOffset(CVec2i(offset.x, 0));
    }
  });
  auto* layout = new CBoxLayout(1);
  layout->SetSpacing(0, 0);
  layout->AddItem(m_header);
  layout->AddItem(m_scrollArea);
  SetLayout(layout);
  // A passive table stops here, with no handlers and an empty m_flagConnection.
  if (!selectable) return;
  m_scrollArea->SetKeyHandler([this](const KeyEvent& event) { return OnKeyEvent(event); });
  m_scrollArea->SetTextHandler([this](const TextEvent& event) { OnTextEvent(event); });
  m_scrollArea->SetMouseHandler([this](const CMouseEvent& event) {
    if (HitTest(event.x, event.y)) return OnMouseEvent(event);
    m_hover = -1;
    return false;
  });
  // When the pointer leaves the scroll area no further move event need arrive, so the hovered
  // entry is cleared from the flag change instead.
  m_flagConnection = m_scrollArea->ConnectFlagChanged([this](ComponentFlag flag, bool value) {
    if (flag == HOVERED && !value) Hover(-1, true);
  });
}

// The children go with the component part, after the members (the two
// connections among them): nothing of theirs may call back into the table then.
Table::~Table() {
  // The handlers capture this and, unlike the two scoped connections, do not cut themselves, so
  // they are cleared by hand.
  m_scrollArea->SetKeyHandler(nullptr);
  m_scrollArea->SetTextHandler(nullptr);
  m_scrollArea->SetMouseHandler(nullptr);
}

void Table::AddRow(const std::vector<CComponent*>& items) { InsertRow(m_tableLayout->GetNumRows(), items); }

void Table::InsertRow(int row, const std::vector<CComponent*>& items) {
  if (m_selectable) {
    for (CComponent* item : items) item->SetComponentFlag(SHOW_HOVER, true);
  }
  m_tableLayout->InsertRow(row, std::vector<ILayoutItem*>(items.begin(), items.end()));
  m_tableLayout->InvalidateComp();
}

void Table::DeleteRows(int first, int last, bool notify) {
  m_tableLayout->DeleteRows(first, last);
  m_tableLayout->InvalidateComp();
  // The selection is reset directly because Select(-1) would first clear ACTIVE_SELF on the cells
  // of a row the layout has already removed. In column mode the selection names a column, which
  // removing rows leaves in place.
  if (m_rowMode && m_selected >= first && m_selected < last) {
    m_selected = -1;
    if (notify) m_onSelectionChanged(-1);
  }
}

void Table::Clear(bool notify) { DeleteRows(0, m_tableLayout->GetNumRows(), notify); }

CComponent* Table::GetItem(int row, int col) const { return downcast<CComponent*>(m_tableLayout->GetItem(row, col)); }

int Table::GetNumCols() const { return m_tableLayout->GetNumCols(); }

int Table::GetColWidth(int col) const { return m_tableLayout->GetColWidth(col); }

const std::vector<int>& Table::GetOrder() const { return m_tableLayout->GetOrder(); }

int Table::GetNumEntries() const { return m_rowMode ? m_tableLayout->GetNumRows() : m_tableLayout->GetNumCols(); }

CComponent* Table::GetKeyItem(int entry) const { return m_rowMode ? GetItem(entry, 0) : GetItem(0, entry); }

void Table::SetNumCols(int numCols) {
  // SetHeader ties one item and one step callback to each column index, so the number of columns
  // must be settled before it runs.
  VANDRELLE_ASSERT(!m_header->GetContent());
  m_tableLayout->SetNumCols(numCols);
}

void Table::SetMinColWidth(int col, float width) { m_tableLayout->SetMinColWidth(col, width); }

void Table::SetOrder(std::vector<int>& order) {
  if (order != m_tableLayout->GetOrder()) m_tableLayout->SetOrder(order);
}

void Table::SetHeader(const std::vector<CComponent*>& headerItems) {
  VANDRELLE_ASSERT((int)headerItems.size() == m_tableLayout->GetNumCols());
  auto* row = new CBoxLayout(0);
  row->SetSpacing(GetStyle().spacing[0], 0);
  for (int col = 0; col < static_cast<int>(headerItems.size()); ++col) {
    CComponent* item = headerItems[static_cast<std::size_t>(col)];
    // The item is measured at once, so that its column is at least as wide as the header text
    // needs. Dividing by the scale gives an unscaled width: 150 pixels at scale 1.5 become 100.
    SetMinColWidth(col, static_cast<float>(ComputePreferredSizeNow(item).x) / GetUiScale());
    // The width is read again at each step, so the header item follows its column when the rows
    // change the column's width.
    item->AddStepCallback(
        [this, item, col](std::int64_t, std::int64_t) { item->SetScaledMinimumSize(CVec2i(GetColWidth(col), 0)); });
    row->AddItem(item);
  }
  row->AddSpace();
  CComponent* header = WrapLayout(row);
  header->GetInstanceStyle().padding = MakeInt4(0, 0, 6, 0);
  header->SetScrollContent(true);
  m_header->SetContent(header);
}

void Table::Hover(int index, bool notify) {
  VANDRELLE_ASSERT(m_selectable);
  VANDRELLE_ASSERT(index < (m_rowMode ? m_tableLayout->GetNumRows() : m_tableLayout->GetNumCols()));
  // Mouse moves within one band end here, so listeners hear of a hover once and not with each
  // move.
  if (index == m_hover) return;
  m_hover = index;
  if (notify) m_onHoverChanged(index);
}

// The old entry loses ACTIVE_SELF before the new one gets it, and the signal comes last, so a slot
// already sees the new index and flags. Selecting the current entry again does nothing and
// announces nothing. The assertion bounds the index from above only, which lets -1 through to
// clear the selection.
void Table::Select(int index, bool notify) {
  VANDRELLE_ASSERT(m_selectable);
  VANDRELLE_ASSERT(index < (m_rowMode ? m_tableLayout->GetNumRows() : m_tableLayout->GetNumCols()));
  if (index == m_selected) return;
  if (m_selected >= 0) SetComponentFlag(m_selected, ACTIVE_SELF, false);
  m_selected = index;
  if (index >= 0) {
    SetComponentFlag(index, ACTIVE_SELF, true);
    if (m_rowMode) m_scrollArea->EnsureVisible(GetItem(index, 0), 10);
  }
  if (notify) m_onSelectionChanged(index);
}

void Table::SetComponentFlag(int index, ComponentFlag flag, bool value) {
  VANDRELLE_ASSERT(m_selectable);
  VANDRELLE_ASSERT(0 <= index && index < (m_rowMode ? m_tableLayout->GetNumRows() : m_tableLayout->GetNumCols()));
  if (m_rowMode) {
    for (int col = 0; col < m_tableLayout->GetNumCols(); ++col) GetItem(index, col)->SetComponentFlag(flag, value);
  } else {
    for (int row = 0; row < m_tableLayout->GetNumRows(); ++row) GetItem(row, index)->SetComponentFlag(flag, value);
  }
}

std::vector<int> Table::GetPositions() const {
  if (m_rowMode) return m_tableLayout->GetOrder();
  std::vector<int> columns(static_cast<std::size_t>(m_tableLayout->GetNumCols()));
  std::iota(columns.begin(), columns.end(), 0);
  return columns;
}

// With the order {2, 0, 1}, row 0 is at position 1. No selection gives -1, so a caller that adds
// one starts at position 0. An entry missing from the order fails the assertion.
int Table::PositionInOrder(int index) const {
  if (index < 0) return -1;
  const std::vector<int> order = GetPositions();
  const auto pos = std::find(order.begin(), order.end(), index);
  VANDRELLE_ASSERT(pos != order.end());
  return static_cast<int>(pos - order.begin());
}

bool Table::IsUsable(int entry) const {
  const CComponent* key = GetKeyItem(entry);
  return key->IsEnabled() && key->IsVisible();
}

// A start outside the positions gives -1 without a step, which covers an empty table and a step
// past either end. With the order {2, 0, 1} and row 0 disabled, starting at 1 with dir 1 finds row
// 1.
int Table::FindUsable(int start, int dir) const {
  const std::vector<int> positions = GetPositions();
  for (int p = start; p >= 0 && p < static_cast<int>(positions.size()); p += dir) {
    const int entry = positions[static_cast<std::size_t>(p)];
    if (IsUsable(entry)) return entry;
  }
  return -1;
}

void Table::SelectFirst() {
  const int entry = FindUsable(0, 1);
  if (entry >= 0) Select(entry, true);
}

void Table::SelectLast() {
  const int entry = FindUsable(static_cast<int>(GetPositions().size()) - 1, -1);
  if (entry >= 0) Select(entry, true);
}

// Each gap is split between its neighbours: gap / 2 goes to the band before it and the rest to the
// band after, so odd gaps leave no hole. With a gap of 5, rows 20 high and the first at y 10, the
// first band ends at 10 + 20 + 2 = 32; the second row starts at 35 and its band at 35 - 3 = 32.
// Neighbouring bands thus share their border coordinate.
void Table::ForEachBand(const CRect& rect, const std::function<void(const Band&, int count, bool last)>& visit) const {
  const ComputedStyle style = GetScaledStyle();
  int count = 0;
  if (m_rowMode) {
    const int gap = style.spacing[1];
    const int half = gap / 2;
    const std::vector<int>& order = m_tableLayout->GetOrder();
    const int last = static_cast<int>(order.size()) - 1;
    int y = rect.y + style.margin[1];
    for (int p = 0; p <= last; ++p) {
      const int row = order[static_cast<std::size_t>(p)];
      const int h = m_tableLayout->GetRowHeight(row);
      // A row without height takes no gap and no count, so the rows around it close up and their
      // colours still alternate.
      if (h == 0) continue;
      visit(Band{row, p == 0 ? y : y - (gap - half), p != last ? y + h + half : y + h}, count++, p == last);
      y += h + gap;
    }
  } else {
    const int gap = style.spacing[0];
    const int half = gap / 2;
    const int last = m_tableLayout->GetNumCols() - 1;
    int x = rect.x + style.margin[0];
    for (int k = 0; k <= last; ++k) {
      const int width = m_tableLayout->GetColWidth(k);
      visit(Band{k, k == 0 ? x : x - (gap - half), k != last ? x + width + half : x + width}, count++, k == last);
      x += width + gap;
    }
  }
}

bool Table::OnMouseEvent(const CMouseEvent& event) {
  VANDRELLE_ASSERT(m_selectable);
  const bool left = event.button == 0;
  if (!((event.type == MOUSE_PRESS && left) || (event.type == MOUSE_DOUBLE_CLICK && left) ||
        event.type == MOUSE_MOVE)) {
    return false;
  }
  const CRect& r = m_scrollArea->GetContent()->GetRect();
  const ComputedStyle style = GetScaledStyle();
  const int across = m_rowMode ? event.x : event.y;
  const int from = m_rowMode ? r.x + style.margin[0] : r.y + style.margin[1];
  const int to = m_rowMode ? r.x + r.width - style.margin[0] : r.y + r.height - style.margin[1];
  // A point in the margin beside the entries is claimed but changes nothing.
  if (across < from || across >= to) return true;
  const int along = m_rowMode ? event.y : event.x;
  // The hits are gathered before any is acted on, because a slot may change the rows while
  // ForEachBand is still reading the layout's order. A point on a shared border hits two entries;
  // after a press there, the later one stays selected.
  std::vector<int> hit;
  ForEachBand(r, [&](const Band& band, int, bool) {
    if (along >= band.lo && along <= band.hi) hit.push_back(band.entry);
  });
  for (const int entry : hit) {
    if (event.type == MOUSE_DOUBLE_CLICK) {
      m_onActivated(entry);
    } else if (event.type == MOUSE_PRESS) {
      Select(entry, true);
    } else {
      Hover(entry, true);
    }
  }
  return true;
}

// Moves the selection by seven eighths of the table's height, measured between the tops of the
// rows. At height 400 the distance is 350, so paging down from a row at y 100 takes the first
// usable row at y 450 or below. If no row is that far, the last or first usable row is selected.
// Without a selection, paging up starts at -1, skips the loop and selects the first usable row.
void Table::Page(bool down) {
  const int reference = m_selected >= 0 ? GetItem(m_selected, 0)->GetRect().y : 0;
  const int distance = 7 * GetRect().height / 8;
  const int target = down ? reference + distance : reference - distance;
  const std::vector<int>& order = m_tableLayout->GetOrder();
  const int dir = down ? 1 : -1;
  const int start = m_selected >= 0 ? PositionInOrder(m_selected) + dir : (down ? 0 : -1);
  for (int p = start; p >= 0 && p < static_cast<int>(order.size()); p += dir) {
    const int row = order[static_cast<std::size_t>(p)];
    const int top = GetItem(row, 0)->GetRect().y;
    if (IsUsable(row) && (down ? top >= target : top <= target)) return Select(row, true);
  }
  if (down) {
    SelectLast();
  } else {
    SelectFirst();
  }
}

bool Table::OnKeyEvent(const KeyEvent& event) {
  if (!event.pressed) return false;
  const int key = event.key;
  // Activation is handled before the navigation flag is tested, so it works with
  // NO_KEYBOARD_NAVIGATION set. The keys are claimed even when nothing is selected.
  if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE) {
    if (m_selected >= 0) m_onActivated(m_selected);
    return true;
  }
  if (GetComponentFlag(NO_KEYBOARD_NAVIGATION)) return false;
  NavigationActions actions;
  // Without a selection this does nothing, whereas next starts at position 0, since
  // PositionInOrder then answers -1.
  actions.previous = [this] {
    const int entry = m_selected >= 0 ? FindUsable(PositionInOrder(m_selected) - 1, -1) : -1;
    if (entry >= 0) Select(entry, true);
  };
  actions.next = [this] {
    const int entry = FindUsable(PositionInOrder(m_selected) + 1, 1);
    if (entry >= 0) Select(entry, true);
  };
  actions.page = [this](bool down) { Page(down); };
  actions.first = [this] { SelectFirst(); };
  actions.last = [this] { SelectLast(); };
  return HandleNavigationKey(key, m_rowMode, m_rowMode, actions);
}

void Table::OnTextEvent(const TextEvent& event) {
  // The space bar already activates the selection in OnKeyEvent, so its text must not start a
  // search as well.
  if (event.text == " ") return;
  const std::vector<int> positions = GetPositions();
  // The search runs over positions, so the selection is converted going in and the result is
  // converted back to an entry. Unusable entries offer null in place of a text.
  const int position =
      FindTypeAhead(static_cast<int>(positions.size()), PositionInOrder(m_selected), event.text, [&](int p) {
        const int entry = positions[static_cast<std::size_t>(p)];
        return IsUsable(entry) ? FindText(GetKeyItem(entry)) : nullptr;
      });
  if (position >= 0) Select(positions[static_cast<std::size_t>(position)], true);
}

void Table::DoRender(UIRenderer* renderer) {
  const ComputedStyle style = GetScaledStyle();
  const CVec4f normal[2] = {style.secondaryColor, style.tertiaryColor};
  const CVec4f hover[2] = {GetStyle(1).secondaryColor, GetStyle(1).tertiaryColor};
  const CVec4f selected[2] = {GetStyle(2).secondaryColor, GetStyle(2).tertiaryColor};
  // Selection is tested first, so an entry both selected and hovered is drawn as selected.
  const auto pairOf = [&](int entry) { return entry == m_selected ? selected : entry == m_hover ? hover : normal; };
  const CRect& r = m_scrollArea->GetContent()->GetContentRect();
  // One clip for every band: the scroll area's content rectangle; bands outside
  // it are skipped, so the draw calls do not grow with the rows.
  renderer->PushClip();
  if (renderer->IntersectClip(m_scrollArea->GetContentRect())) {
    ForEachBand(r, [&](const Band& band, int count, bool last) {
      CVec2i min, max;
      if (m_rowMode) {
        min = CVec2i(r.x + style.margin[0], band.lo);
        max = CVec2i(r.x + r.width - style.margin[0], band.hi);
      } else {
        min = CVec2i(band.lo, r.y + style.margin[1]);
        max = CVec2i(band.hi, r.y + r.height - style.margin[1]);
      }
      // This leaves only the current band. ForEachBand has counted it all the same, so the stripes
      // keep their colours while the table scrolls.
      if (!renderer->CheckClip(min, max)) return;
      // Row mode counts the rows with a band, column mode the column index.
      const int parity = m_rowMode ? count % 2 : band.entry % 2;
      renderer->FillRect(pairOf(band.entry)[parity], min, max);
      if (!m_showSeparators || last) return;
      if (m_rowMode) {
        // The line covers the last pixel of the band and must follow the fill, which would paint
        // over it. A band from 32 to 57 gets its line from 56 to 57.
        renderer->FillRect(kSeparatorColor, CVec2i(min.x, max.y - 1), max);
      } else {
        renderer->FillRect(kSeparatorColor, CVec2i(max.x - 1, min.y), max);
      }
    });
  }
  // The pop stands outside the test, so it matches the push even when the intersection leaves
  // nothing to draw.
  renderer->PopClip();
  renderer->ApplyClip();
}

// Dropping the returned connection does not disconnect the slot. A listener that may go before the
// table must disconnect it or keep it in a scoped connection; the same holds for the two methods
// below.
boost::signals2::connection Table::ConnectHoverChanged(std::function<void(int)> slot) {
  return m_onHoverChanged.connect(std::move(slot));
}

boost::signals2::connection Table::ConnectSelectionChanged(std::function<void(int)> slot) {
  return m_onSelectionChanged.connect(std::move(slot));
}

boost::signals2::connection Table::ConnectActivated(std::function<void(int)> slot) {
  return m_onActivated.connect(std::move(slot));
}

}  // namespace UI
