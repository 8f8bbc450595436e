/*
 * Links a row of indicators to a set of contents and shows at most one content chosen through it.
 * AddTab registers each pair and installs a mouse handler on the indicator; a click ends in
 * SetCurrentTab, which moves the ACTIVE flag, switches visibility and fires the signal. m_current
 * holds the shown content's index, or -1, and m_indicatorOf leads from a content back to its
 * indicator.
 */
#include "lib/ui/tabwidget.h"

#include "lib/core/assert.h"
#include "lib/ui/boxlayout.h"
#include "lib/ui/event.h"
#include "lib/ui/floatinglayout.h"
#include "lib/ui/imageview.h"
#include "lib/ui/textview.h"
#include "lib/util/cast.h"

#include <algorithm>

namespace UI {

TabWidget::TabWidget(int position, CFloatingLayout* contentLayout, int spacing) : CComponent("TabWidget", "") {
  // The bar runs along its side, and the outer layout below uses the other orientation to put bar
  // and contents next to each other. Position 3 gives a bar of orientation 1 inside a layout of
  // orientation 0, with the bar added first.
  const bool verticalBar = position == 1 || position == 3;
  m_tabBarLayout = new CBoxLayout(verticalBar ? 1 : 0);
  m_tabBarLayout->SetSpacing(spacing, 0);
  if (contentLayout != nullptr) {
    m_contentLayout = contentLayout;
    SetLayout(m_tabBarLayout);
    return;
  }
  m_contentLayout = new CFloatingLayout(0, 0.6f);
  auto* bar = new CComponent("indicator", "");
  bar->SetLayout(m_tabBarLayout);
  auto* layout = new CBoxLayout(verticalBar ? 0 : 1);
  layout->SetSpacing(0, 0);
  const bool barFirst = position == 0 || position == 3;
  // The cast gives both branches of the conditional a common type, as the two pointer classes
  // differ.
  layout->AddItem(barFirst ? static_cast<ILayoutItem*>(bar) : m_contentLayout);
  layout->AddItem(barFirst ? static_cast<ILayoutItem*>(m_contentLayout) : bar);
  SetLayout(layout);
}

TabWidget::~TabWidget() = default;

int TabWidget::NumContents() const { return m_contentLayout->NumItems(); }

CComponent* TabWidget::GetContent(int index) const { return downcast<CComponent*>(m_contentLayout->GetItem(index)); }

void TabWidget::AddTab(CComponent* indicator, CComponent* content, std::string indicatorClass,
                       std::string contentClass) {
  VANDRELLE_ASSERT(indicator != nullptr);
  VANDRELLE_ASSERT(content != nullptr);
  if (!indicatorClass.empty()) indicator->AddStyleClass(std::move(indicatorClass));
  if (!contentClass.empty()) content->AddStyleClass(std::move(contentClass));
  m_indicators.push_back(indicator);
  m_indicatorOf[content] = indicator;
  m_tabBarLayout->AddItem(indicator);
  m_contentLayout->AddItem(content, 0);
  content->SetVisible(false, true);
  // Taken after the content was added, so it is that content's position. The handler keeps this
  // number, which stays right only while earlier contents remain in place.
  const int index = NumContents() - 1;
  indicator->SetComponentFlag(SHOW_HOVER, true);
  indicator->SetMouseHandler([this, indicator, index](const CMouseEvent& event) {
    if (event.button != 0) return false;
    if (event.type == MOUSE_PRESS) return indicator->HitTest(event.x, event.y);
    if (event.type != MOUSE_RELEASE) return false;
    // A release away from the indicator is still claimed but switches nothing, so dragging off
    // before letting go cancels the click.
    if (indicator->HitTest(event.x, event.y)) SetCurrentTab(index, true);
    return true;
  });
}

void TabWidget::AddTab(std::string title, CComponent* content, std::string tooltip, int tooltipPosition,
                       std::string indicatorClass, std::string contentClass) {
  auto* indicator = new TextView(std::move(title));
  indicator->SetTooltipText(tooltip);
  indicator->SetTooltipPosition(tooltipPosition);
  AddTab(indicator, content, std::move(indicatorClass), std::move(contentClass));
}

CComponent* TabWidget::AddImageTab(std::string imageFile, CComponent* content, std::string tooltip, int tooltipPosition,
                                   std::string indicatorClass, std::string contentClass) {
  auto* indicator = new ImageView(std::move(imageFile), false, false, false);
  indicator->SetTooltipText(tooltip);
  indicator->SetTooltipPosition(tooltipPosition);
  AddTab(indicator, content, std::move(indicatorClass), std::move(contentClass));
  return indicator;
}

// Toggling applies to calls from code as well as to clicks. With tab 2 current, SetCurrentTab(2,
// true) hides it and announces (-1, 2); with toggling off it stays and (2, 2) is announced.
void TabWidget::SetCurrentTab(int index, bool notify) {
  if (index == -1 && m_current == -1) return;
  if (m_toggleCurrent && index == m_current) index = -1;
  if (m_current >= 0) {
    // Looking up a content that was not added through AddTab would insert a null entry, which the
    // assertion catches.
    CComponent* indicator = m_indicatorOf[GetContent(m_current)];
    VANDRELLE_ASSERT(indicator != nullptr);
    indicator->SetComponentFlag(ACTIVE, false);
  }
  if (index >= 0) {
    CComponent* indicator = m_indicatorOf[GetContent(index)];
    VANDRELLE_ASSERT(indicator != nullptr);
    indicator->SetComponentFlag(ACTIVE, true);
  }
  const int previous = m_current;
  // Stored before the signal fires, so a slot that calls GetCurrentTab gets the new index.
  m_current = index;
  for (int i = 0; i < NumContents(); ++i) {
    if (i != index) GetContent(i)->SetVisible(false, true);
  }
  if (index >= 0) GetContent(index)->SetVisible(true, true);
  if (notify) m_onTabChanged(index, previous);
}

int TabWidget::EnsureCurrentTab(bool notify) {
  const auto usable = [](const CComponent* indicator) { return indicator->IsEnabled() && indicator->IsVisible(); };
  if (m_current >= 0 && usable(m_indicatorOf[GetContent(m_current)])) return m_current;
  // The position in m_indicators is passed on as a content index, so the two sequences have to run
  // in parallel.
  for (int i = 0; i < NumTabs(); ++i) {
    if (usable(m_indicators[static_cast<std::size_t>(i)])) {
      SetCurrentTab(i, notify);
      return i;
    }
  }
  // m_current is left as it was, so GetCurrentTab can still return a tab whose indicator is
  // disabled or hidden.
  return -1;
}

void TabWidget::AddSpace(int size) {
  auto* space = new CComponent("space", "");
  // The size goes along the bar's direction only. The spacer enters the bar layout but not
  // m_indicators, so it does not shift tab indices.
  space->SetMinimumSize(m_tabBarLayout->GetOrientation() != 0 ? CVec2i(0, size) : CVec2i(size, 0));
  space->SetHitChildrenOnly(true);
  m_tabBarLayout->AddItem(space);
}

void TabWidget::AddStretch() { m_tabBarLayout->AddSpace(); }

// Measures again at every validation and counts hidden contents too, so switching tabs does not
// change the minimum. Contents of 200x100 and 120x180 give 200x180, or 200x0 for the width only.
void TabWidget::FitToContents(bool widthOnly) {
  ConnectValidated([this, widthOnly] {
    CVec2i size(0, 0);
    for (int i = 0; i < NumContents(); ++i) {
      const CVec2i preferred = m_contentLayout->GetItem(i)->GetPreferredSize();
      size.x = std::max(size.x, preferred.x);
      size.y = std::max(size.y, preferred.y);
    }
    SetScaledMinimumSize(CVec2i(size.x, widthOnly ? 0 : size.y));
  });
  // Also when the widget is laid out already.
  InvalidateUpward(this);
}

boost::signals2::connection TabWidget::ConnectTabChanged(std::function<void(int, int)> slot) {
  return m_onTabChanged.connect(std::move(slot));
}

}  // namespace UI
