#pragma once
// UI::ContentView: a component around exactly one item (a component or a layout)
// that fills the view's content rectangle, whatever the item's own alignment.
//
// The view owns the item through its floating layout (margin 0, fraction 1, the
// item anchored to fill). For its parent's layout the view expands on the axes
// on which the item's own alignment expands, unless the view's own alignment is
// set. Buttons derive from it, the UI core wraps each popup in one, and
// scrolling areas, tables and windows use it for parts whose content they
// replace. Replacing the content when the view's layout has been swapped for one
// of another kind is an assertion failure.

#include "lib/ui/component.h"

namespace UI {

class ContentView : public CComponent {
 public:
  // content may be null: the view is empty and prefers only its style insets.
  explicit ContentView(ILayoutItem* content);
  ~ContentView() override;

  // The item, or null.
  ILayoutItem* GetContent() const;
  // Deletes the current item and takes ownership of content (null leaves the view empty).
  void SetContent(ILayoutItem* content);
  // Anchors the item by a pair of fractions instead of filling (-1 fills an
  // axis); the view is laid out again.
  void SetContentAlignment(float x, float y);
};

}  // namespace UI
