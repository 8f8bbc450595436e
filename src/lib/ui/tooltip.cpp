/*
 * Places a small box of text lines near an anchor point and draws it. Show fixes the corner from
 * the text's size, and Render measures again with the same GetWidth and GetHeight. Hide empties
 * the text and the lines, which is what makes Render draw nothing.
 */
#include "lib/ui/tooltip.h"

#include "lib/renderer/uirenderer/fontmanager.h"
#include "lib/renderer/uirenderer/uirenderer.h"
#include "lib/ui/lookandfeel.h"
#include "lib/ui/ui_util.h"
#include "lib/util/string_util.h"

#include <algorithm>
#include <utility>

namespace UI {

namespace {

const int kFontSize = 14;
// The look and feel's colours of the box: its state, and the ids of the text, the
// fill and the border.
const int kColorState = 3;
const int kTextColor = 0;
const int kFillColor = 1;
const int kBorderColor = 2;

}  // namespace

Tooltip::Tooltip(std::string fontName) : m_fontName(std::move(fontName)) {}

TextureFont* Tooltip::GetFont() const { return CFontManager::GetInstance().GetFont(m_fontName, kFontSize); }

int Tooltip::GetWidth(TextureFont* font) const {
  int widest = 0;
  for (const std::string& line : m_lines) widest = std::max(widest, GetTextWidth(line, font));
  // Two pixels on each side, one for the border and one between the border and the text: a widest
  // line of 60 gives 64.
  return widest + 4;
}

int Tooltip::GetHeight(TextureFont* font) const { return GetFontHeight(font) * static_cast<int>(m_lines.size()) + 4; }

void Tooltip::Show(int x, int y, const std::string& text, int position) {
  // Hide clears m_text, so the same text shown after a Hide is placed afresh.
  if (text == m_text) return;
  m_text = text;
  m_lines = SplitLines(text);
  m_x = x;
  m_y = y;
  TextureFont* font = GetFont();
  const int w = GetWidth(font);
  const int h = GetHeight(font);
  // With the anchor at (100, 100) and a box of 64 x 36, position 1 gives (36, 82) and position 4
  // gives (68, 64). Unlisted values keep the anchor as the corner.
  switch (position) {
    case 1:
      m_x -= w;
      m_y -= h / 2;
      break;
    case 2:
      m_y -= h / 2;
      break;
    case 3:
      m_x -= w / 2;
      break;
    case 4:
      m_x -= w / 2;
      m_y -= h;
      break;
    default:
      break;
  }
  // The far edges are corrected first and 0 is applied last, so a box larger than the screen keeps
  // its top left visible.
  if (m_x + w > m_screenSize.x) m_x = m_screenSize.x - w;
  if (m_y + h > m_screenSize.y) m_y = m_screenSize.y - h;
  m_x = std::max(m_x, 0);
  m_y = std::max(m_y, 0);
}

void Tooltip::Hide() {
  m_text.clear();
  m_lines.clear();
}

void Tooltip::Render(UIRenderer* renderer) const {
  if (m_lines.empty()) return;
  TextureFont* font = GetFont();
  const int w = GetWidth(font);
  const int h = GetHeight(font);
  const int lineHeight = GetFontHeight(font);
  const CLookAndFeel& looks = CLookAndFeel::GetInstance();
  renderer->FillRect(looks.GetColor(kBorderColor, kColorState), CVec2i(m_x, m_y), CVec2i(m_x + w, m_y + h));
  renderer->FillRect(looks.GetColor(kFillColor, kColorState), CVec2i(m_x + 1, m_y + 1),
                     CVec2i(m_x + w - 1, m_y + h - 1));
  for (std::size_t i = 0; i < m_lines.size(); ++i) {
    renderer->DrawText(m_lines[i], m_x + 2, m_y + 2 + static_cast<int>(i) * lineHeight, font,
                       looks.GetColor(kTextColor, kColorState));
  }
}

}  // namespace UI
