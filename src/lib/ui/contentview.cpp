/*
 * Wraps a single item in a floating layout whose slot 0 is the content; an empty layout means no
 * content.
 */
#include "lib/ui/contentview.h"

#include "lib/ui/floatinglayout.h"
#include "lib/util/cast.h"

namespace UI {

namespace {

const int kFill = 0;

}  // namespace

ContentView::ContentView(ILayoutItem* content) : CComponent("ContentView", "") {
  auto* layout = new CFloatingLayout(0, 1.0f);
  if (content != nullptr) layout->AddItem(content, kFill);
  SetLayout(layout);
}

ContentView::~ContentView() = default;

ILayoutItem* ContentView::GetContent() const {
  const ILayout* layout = GetLayout();
  return layout != nullptr && layout->NumItems() > 0 ? layout->GetItem(0) : nullptr;
}

// The old item is cleared before the new one is added, so content must not be the current item.
void ContentView::SetContent(ILayoutItem* content) {
  auto* layout = downcast<CFloatingLayout*>(GetLayout());
  layout->Clear();
  if (content != nullptr) layout->AddItem(content, kFill);
  InvalidateUpward(this);
}

// Nothing is remembered for an empty view, and content set later fills again.
void ContentView::SetContentAlignment(float x, float y) {
  auto* layout = downcast<CFloatingLayout*>(GetLayout());
  if (layout->NumItems() == 0) return;
  layout->SetAlignment(0, x, y);
  InvalidateUpward(this);
}

}  // namespace UI
