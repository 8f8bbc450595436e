#pragma once
// UI::GradientLegend: a colour scale: a bar whose colours run through a list,
// framed, with a tick and a label at each colour that has one.
//
// Horizontal: left to right, the labels centred under their columns 6 pixels
// below the bar. Vertical: bottom to top (the first colour at the bottom), the
// labels 6 pixels right of the bar, centred on their rows. Smooth: a gradient
// through the colours; stepped: flat bands, each the average of the two colours
// around it. The frame and the ticks are in the style's tertiary colour. It
// needs at least two colours and one label per colour (an empty label has no
// tick); anything else is an assertion failure.

#include "lib/ui/component.h"

#include <string>
#include <vector>

namespace UI {

class TextureFont;

class GradientLegend : public CComponent {
 public:
  GradientLegend(const std::vector<CVec4f>& colors, const std::vector<std::string>& labels, bool horizontal,
                 bool stepped, CVec2i barSize);
  ~GradientLegend() override;

  void DoRender(UIRenderer* renderer) override;

 private:
  // What a draw needs: the bar's top-left corner (the content origin), its size
  // and the number of colours.
  struct Bar {
    UIRenderer* renderer;
    TextureFont* font;
    CVec4f lineColour;
    int cx, cy, w, h, n;
  };

  // Half the wider of the first and the last label (the horizontal form's margin).
  int GetHalfLabelWidth(TextureFont* font) const;
  void RenderHorizontal(const Bar& b);
  void RenderVertical(const Bar& b);

  std::vector<CVec4f> m_colors;
  std::vector<std::string> m_labels;
  bool m_horizontal;
  bool m_stepped;
  CVec2i m_barSize;
};

}  // namespace UI
