/*
 * Fills its content rectangle with one opaque grey; the size hint sets the thickness, and the axis
 * it expands along gives the line its length.
 */
#include "lib/ui/separator.h"

#include "lib/renderer/uirenderer/uirenderer.h"
#include "lib/ui/style/stylesheet.h"

namespace UI {

Separator::Separator(int orientation) : CComponent("Separator", "") {
  SetSizeHint(CVec2i(1, 1));
  SetExpanding(orientation == 0 ? 0 : 1, 2);
}

Separator::~Separator() = default;

void Separator::DoRender(UIRenderer* renderer) {
  const CRect& r = GetContentRect();
  renderer->FillRect(MakeColor(102, 102, 102, 255), CVec2i(r.x, r.y), CVec2i(r.x + r.width, r.y + r.height));
}

}  // namespace UI
