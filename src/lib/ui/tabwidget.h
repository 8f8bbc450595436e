#pragma once
// UI::TabWidget: one of several contents at a time, with a bar of tab
// indicators (any components) on one side.
//
// A left release on an indicator after a press makes its tab current: the
// indicator carries ACTIVE and only that tab's content is visible. Releasing on
// the current tab's indicator again deselects it (no content shows) while
// toggling is on, the default. Every change is announced with the new and the
// previous index; a tab's index is its content's position in the content
// layout. With a content layout of the caller's, the widget holds only the tab
// bar and the caller places the contents. Null indicators or contents, and
// contents that are not components, are assertion failures.

#include "lib/ui/component.h"
#include "lib/ui/widgetsignal.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace UI {

class CBoxLayout;
class CFloatingLayout;

class TabWidget : public CComponent {
 public:
  // position: where the bar lies, 0 top, 1 right, 2 bottom, 3 left; contentLayout
  // null makes one of the widget's own; spacing between the indicators (units).
  TabWidget(int position, CFloatingLayout* contentLayout, int spacing);
  ~TabWidget() override;

  // Empty classes are not added. The content starts hidden.
  void AddTab(CComponent* indicator, CComponent* content, std::string indicatorClass, std::string contentClass);
  // A text view of the title with the tooltip as the indicator.
  void AddTab(std::string title, CComponent* content, std::string tooltip, int tooltipPosition,
              std::string indicatorClass, std::string contentClass);
  // An image view of the file as the indicator, which is returned.
  CComponent* AddImageTab(std::string imageFile, CComponent* content, std::string tooltip, int tooltipPosition,
                          std::string indicatorClass, std::string contentClass);
  // -1 deselects; the current index again deselects while toggling is on.
  void SetCurrentTab(int index, bool notify);
  // The current tab when its indicator is enabled and visible, else the first
  // such tab made current; -1 when there is none.
  int EnsureCurrentTab(bool notify);
  // A gap of size units in the bar, and a stretchable space.
  void AddSpace(int size);
  void AddStretch();
  // The widget's minimum size follows its largest content (width only: height 0).
  void FitToContents(bool widthOnly);
  void SetToggleCurrent(bool toggle) { m_toggleCurrent = toggle; }

  int GetCurrentTab() const { return m_current; }
  CComponent* GetIndicator(int index) const { return m_indicators[static_cast<std::size_t>(index)]; }
  int NumTabs() const { return static_cast<int>(m_indicators.size()); }
  CComponent* GetContent(int index) const;

  // (new index, previous index).
  boost::signals2::connection ConnectTabChanged(std::function<void(int, int)> slot);

 private:
  int NumContents() const;

  std::vector<CComponent*> m_indicators;
  std::unordered_map<CComponent*, CComponent*> m_indicatorOf;
  CBoxLayout* m_tabBarLayout;
  CFloatingLayout* m_contentLayout;
  bool m_toggleCurrent = true;
  int m_current = -1;
  WidgetSignal<void(int, int)> m_onTabChanged;
};

}  // namespace UI
