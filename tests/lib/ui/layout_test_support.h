#pragma once
// What the layout tests share: plain items of a preferred size, and a parent
// component that owns the layout under test and is placed directly.

#include "lib/ui/component.h"
#include "ui_test_support.h"

#include <memory>

namespace test_support {

// A plain component whose preferred size is width x height (its minimum size).
inline UI::CComponent* Item(int width, int height, const CVec2f& alignment = CVec2f(-2.0f, -2.0f)) {
  auto* item = new UI::CComponent("item", "");
  item->SetMinimumSize(CVec2i(width, height));
  item->SetAlignment(alignment);
  return item;
}

class LayoutTest : public UiTest {
 protected:
  // The layout becomes the layout of a new parent.
  template <class Layout>
  Layout* Attach(Layout* layout) {
    m_parent = std::make_unique<UI::CComponent>("parent", "");
    m_parent->SetLayout(layout);
    return layout;
  }
  // Lays the parent out over rect.
  void Place(const UI::CRect& rect) { m_parent->SetGeometry(rect); }
  // The geometry of the layout's item at index (a component).
  UI::CRect Geometry(int index) const {
    return static_cast<UI::CComponent*>(m_parent->GetLayout()->GetItem(index))->GetGeometry();
  }

  std::unique_ptr<UI::CComponent> m_parent;
};

}  // namespace test_support
