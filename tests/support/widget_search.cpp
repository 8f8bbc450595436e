/*
 * Searches a component tree by the exact text its widgets show and gives the point at which to
 * click one.
 */
#include "widget_search.h"

#include "lib/ui/label.h"
#include "lib/ui/textview.h"

#include <gtest/gtest.h>

namespace test_support {

namespace {

// A component is added before its children are visited, which makes the first entry the outermost,
// earliest match that FindByText returns.
void Collect(UI::CComponent* comp, const std::string& text, std::vector<UI::CComponent*>& found) {
  const auto* view = dynamic_cast<const UI::TextView*>(comp);
  const auto* label = dynamic_cast<const UI::CLabel*>(comp);
  if ((view != nullptr && view->GetText() == text) || (label != nullptr && label->GetText() == text)) {
    found.push_back(comp);
  }
  for (UI::CComponent* child : comp->GetChildren()) Collect(child, text, found);
}

}  // namespace

std::vector<UI::CComponent*> FindAllByText(UI::CComponent* root, const std::string& text) {
  std::vector<UI::CComponent*> found;
  Collect(root, text, found);
  return found;
}

UI::CComponent* FindByText(UI::CComponent* root, const std::string& text) {
  const std::vector<UI::CComponent*> found = FindAllByText(root, text);
  EXPECT_FALSE(found.empty()) << "no widget reads \"" << text << "\"";
  return found.empty() ? nullptr : found.front();
}

// Halves are rounded down by integer division: x 10 with width 5 gives 12, still inside the
// rectangle.
Point CentreOf(const UI::CComponent* comp) {
  const UI::CRect& rect = comp->GetRect();
  return Point{rect.x + rect.width / 2, rect.y + rect.height / 2};
}

}  // namespace test_support
