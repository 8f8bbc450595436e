#pragma once
// UI::TextView: a text of one or more lines in the component's font and text
// colour, the toolkit's label.
//
// The text is split at each "\n" (an empty text has no lines, a trailing "\n"
// gives a last empty line). Each line may carry links, byte ranges within it
// (x the start, y the length), drawn on a light background; a left press and
// release on the same link reports its index, the links counted across the lines
// in order. The view prefers its widest line + 2 by the lines' height, a line
// being the font height times the line spacing; the block is aligned in the
// content rectangle by the text alignment (y), each line on its own (x). While a
// link is under the mouse the view shows cursor 2 of the look and feel (the
// arrow where none is registered), else the arrow.
//
// SetTextLines with neither no links nor one list per line is an assertion
// failure.

#include "lib/ui/component.h"
#include "lib/ui/widgetsignal.h"

#include <functional>
#include <string>
#include <vector>

namespace UI {

class TextView : public CComponent {
 public:
  using Links = std::vector<std::vector<CVec2i>>;

  // A link's rectangle, relative to the text block's origin: from 1 pixel before
  // the link's text to 1 after it, one font height high.
  struct LinkRect {
    int line;
    int x;
    int y;
    int width;
    int height;
  };

  explicit TextView(std::string text);
  ~TextView() override;

  // A new text drops the links.
  void SetText(const std::string& text);
  const std::string& GetText() const { return m_text; }
  // links: empty, or one list per line.
  void SetTextLines(const std::vector<std::string>& lines, const Links& links);
  const std::vector<std::string>& GetLines() const { return m_lines; }
  void SetLineSpacing(float spacing);
  // Takes effect at the next draw; the preferred size does not depend on it.
  void SetTextAlignment(const CVec2f& alignment) { m_alignment = alignment; }
  boost::signals2::connection ConnectLinkClicked(std::function<void(int)> slot);

  // Computed by validation.
  const std::vector<int>& GetLineWidths() const { return m_lineWidths; }
  const std::vector<LinkRect>& GetLinkRects() const { return m_linkRects; }
  // The window rectangle of link rectangle index.
  CRect GetLinkArea(int index) const;

  void DoMouseEvent(CMouseEvent& event) override;
  void DoRender(UIRenderer* renderer) override;
  void DoValidate() override;

 private:
  int GetLineHeight() const;
  // The block's top and a line's left edge, relative to the content rectangle.
  int GetBlockTop() const;
  int GetLineLeft(int line) const;
  // The first link rectangle holding the window point, or -1.
  int FindLinkAt(int x, int y) const;

  std::string m_text;
  std::vector<std::string> m_lines;
  Links m_links;
  CVec2f m_alignment{0.0f, 0.5f};
  float m_lineSpacing = 1.0f;
  std::vector<int> m_lineWidths;
  std::vector<LinkRect> m_linkRects;
  int m_pressedLink = -1;
  WidgetSignal<void(int)> m_onLinkClicked;
};

}  // namespace UI
