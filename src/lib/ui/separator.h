#pragma once
// UI::Separator: a line one unit thick, (102, 102, 102) over its content
// rectangle, that stretches along one axis: orientation 0 makes a horizontal
// line (expanding horizontally), any other a vertical one.

#include "lib/ui/component.h"

namespace UI {

class Separator : public CComponent {
 public:
  explicit Separator(int orientation);
  ~Separator() override;

  void DoRender(UIRenderer* renderer) override;
};

}  // namespace UI
