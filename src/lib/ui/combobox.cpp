/*
 * Shows a choice by calling its factory and putting the fresh component into the holder on the
 * button. A click goes to OpenPopup, which fills a list from the same factories; a choice there
 * queues the close and comes back through SetSelected, which refills the holder and announces the
 * index. HandlePopupChange records opening and, from the list's destroyed signal, closing. The
 * popup can outlive the combo box, so its slots test the button's lifetime token before they touch
 * this.
 */
#include "lib/ui/combobox.h"

#include "lib/core/assert.h"
#include "lib/ui/boxlayout.h"
#include "lib/ui/button.h"
#include "lib/ui/buttonfactory.h"
#include "lib/ui/core.h"
#include "lib/ui/imageview.h"
#include "lib/ui/list.h"
#include "lib/ui/textview.h"
#include "lib/ui/ui_util.h"

#include <algorithm>

namespace UI {

ComboBox::ComboBox(const std::string& styleClass, bool mainStyle, std::string sound)
    : ComboBox(true, styleClass, mainStyle, std::move(sound)) {}

ComboBox::ComboBox() : ComboBox(false, std::string(), false, std::string()) {}

ComboBox::ComboBox(bool face, const std::string& styleClass, bool mainStyle, std::string sound)
    : CComponent("ComboBox", "") {
  m_pItemLayout = new CBoxLayout(1);
  m_pItemHolder = WrapLayout(m_pItemLayout);
  auto* row = new CBoxLayout(0);
  row->AddItem(m_pItemHolder);
  if (face) {
    row->SetSpacing(2, 0);
    row->AddSpace();
    row->AddItem(new ImageView("ui/combobox_arrows.tga", false, false, false));
    m_button = CreateSmallContentButton(row, styleClass, mainStyle, false, true, std::move(sound));
  } else {
    m_button = new Button(row);
  }
  // Init: the click opens the popup while the button lives.
  m_button->ConnectClicked([this, token = GetLifetimeToken(m_button)] {
    if (!token.expired()) OpenPopup();
  });
  auto* layout = new CBoxLayout(0);
  layout->SetSpacing(0, 0);
  layout->AddItem(m_button);
  SetLayout(layout);
}

// The popup outlives the combo box until the posted close runs in the next
// frame; its slots hold the button's lifetime token and do nothing then.
ComboBox::~ComboBox() {
  if (m_hasPopup) {
    m_onPopupChanged(false);
    GetCore()->QueueClosePopup();
  }
}

void ComboBox::AddItemFn(CreateItemFn createItem) {
  m_createItemFns.push_back(std::move(createItem));
  // Measuring runs every factory added so far, so adding the fourth choice makes four throwaway
  // components.
  UpdateMinimumWidth();
}

void ComboBox::AddItem(std::string text, std::string tooltip) {
  AddItemFn([text = std::move(text), tooltip = std::move(tooltip)]() -> CComponent* {
    auto* view = new TextView(text);
    view->GetInstanceStyle().padding = MakeInt4(0, 1, 0, 3);
    if (!tooltip.empty()) view->SetTooltipText(tooltip);
    return view;
  });
}

void ComboBox::AddItems(const std::vector<std::string>& texts) {
  for (const std::string& text : texts) AddItem(text, std::string());
}

void ComboBox::SetSelected(int index, bool notify) {
  VANDRELLE_ASSERT(-1 <= index);
  VANDRELLE_ASSERT(index < (int)m_createItemFns.size());
  // Returns before the announcement, so picking the entry already shown in the popup stays silent
  // even with notify set.
  if (index == m_selected) return;
  m_selected = index;
  m_pItemLayout->Clear();
  if (index >= 0) m_pItemLayout->AddItem(m_createItemFns[static_cast<std::size_t>(index)]());
  InvalidateUpward(m_pItemHolder);
  if (notify) m_onSelectionChanged(index);
}

void ComboBox::DoStep(std::int64_t /*time*/, std::int64_t /*dt*/) {
  // The block on reopening lasts while the button is still ACTIVE, so the click that closed the
  // popup has ended before another may open one.
  if (!m_button->GetComponentFlag(ACTIVE)) m_popupJustClosed = false;
}

void ComboBox::OpenPopup() {
  if (m_popupJustClosed) return;
  CCore* core = GetCore();
  const std::weak_ptr<int> token = GetLifetimeToken(m_button);
  auto* list = new List(false, 1, false);
  // Choosing the selected entry again must still reach the slot below, or the popup would stay
  // open.
  list->m_notifyUnchanged = true;
  for (const CreateItemFn& createItem : m_createItemFns) {
    CComponent* item = createItem();
    item->AddStyleClass("combo-box-list-item");
    item->SetExpanding(0, 2);
    list->AddItem(item);
  }
  list->ConnectSelectionChanged([this, core, token](int index) {
    // Uses the captured core, not this, and comes before the token test: the popup has to close
    // even when the combo box is gone.
    core->QueueClosePopup();
    if (!token.expired()) SetSelected(index, true);
  });
  // Takes the wider of the two widths, less the scaled 4 on both sides: with 180 preferred, 200 of
  // content and a scaled value of 4, the list gets 192.
  const int width = std::max(GetPreferredSize().x, GetContentRect().width) - 2 * GetUiScaledValue(this, 4);
  list->SetScaledMinimumSize(CVec2i(width, 0));
  list->SetMaximumSize(CVec2i(-1, 300));
  const CRect& r = m_button->GetRect();
  core->ShowPopup(list, r.x + r.width / 2, r.y + r.height, 3);
  if (m_selected >= 0) list->Select(m_selected, false);
  list->ConnectDestroyed([this, token] {
    if (!token.expired()) HandlePopupChange(false);
  });
  HandlePopupChange(true);
}

void ComboBox::HandlePopupChange(bool visible) {
  // Openings and closings must alternate; a second report of the same state fails here.
  VANDRELLE_ASSERT(m_hasPopup != visible);
  m_hasPopup = visible;
  // Both flags are set before the signal, so a slot that asks HasPopup gets the new state.
  if (!visible) m_popupJustClosed = true;
  m_onPopupChanged(visible);
}

void ComboBox::UpdateMinimumWidth() {
  auto* column = new CBoxLayout(1);
  for (const CreateItemFn& createItem : m_createItemFns) column->AddItem(new Button(createItem()));
  CComponent* measure = WrapLayout(column);
  measure->AddStyleClass("popup");
  // The column never joins the tree, so it is measured at once and deleted here.
  const int measured = ComputePreferredSizeNow(measure).x;
  delete measure;
  m_pItemHolder->SetScaledMinimumSize(CVec2i(std::max(GetPreferredSize().x, measured), 0));
}

boost::signals2::connection ComboBox::ConnectSelectionChanged(std::function<void(int)> slot) {
  return m_onSelectionChanged.connect(std::move(slot));
}

boost::signals2::connection ComboBox::ConnectPopupChanged(std::function<void(bool)> slot) {
  return m_onPopupChanged.connect(std::move(slot));
}

}  // namespace UI
