#pragma once
// UI::Tooltip: the one tooltip box of the UI, owned by the core.
//
// Show places a text at an anchor point by a tooltip position (0 the box's top
// left at the point, 1 left of it, 2 right of it, both centred vertically, 3
// below and 4 above it, both centred horizontally) and keeps the box inside the
// screen; showing the text already shown changes nothing, not even the place.
// The box is the widest line + 4 wide and the line height x lines + 4 high, in
// its font at size 14; it draws an outer fill, an inner fill one pixel smaller
// and the lines 2 pixels inside, in the look and feel's colours. Without text it
// draws nothing.

#include "lib/core/mat.h"

#include <string>
#include <vector>

class UIRenderer;

namespace UI {

class TextureFont;

class Tooltip {
 public:
  explicit Tooltip(std::string fontName);

  // The size the box stays inside; the core gives it the window size.
  void SetScreenSize(const CVec2i& size) { m_screenSize = size; }
  const CVec2i& GetScreenSize() const { return m_screenSize; }

  void Show(int x, int y, const std::string& text, int position);
  void Hide();
  void Render(UIRenderer* renderer) const;

  bool IsShown() const { return !m_lines.empty(); }
  const std::string& GetText() const { return m_text; }
  const std::vector<std::string>& GetLines() const { return m_lines; }
  // The top-left corner of the box in window pixels.
  CVec2i GetPosition() const { return CVec2i(m_x, m_y); }
  int GetWidth(TextureFont* font) const;
  int GetHeight(TextureFont* font) const;
  // The box's font at size 14.
  TextureFont* GetFont() const;

 private:
  std::string m_fontName;
  CVec2i m_screenSize;
  std::string m_text;
  std::vector<std::string> m_lines;
  int m_x = 0;
  int m_y = 0;
};

}  // namespace UI
