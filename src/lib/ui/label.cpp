/*
 * Splits a text into lines, measures them and draws them as one block. SetText stores the lines
 * and asks for a layout pass, DoValidate turns them into a width and a size hint, and DoRender
 * places the block by that width. A live label feeds SetText at every step, so both kinds take the
 * same path.
 */
#include "lib/ui/label.h"

#include "lib/renderer/uirenderer/uirenderer.h"
#include "lib/ui/core.h"
#include "lib/ui/ui_util.h"
#include "lib/util/clock.h"
#include "lib/util/string_util.h"

#include <algorithm>
#include <cstdlib>

namespace UI {

namespace {

const std::int64_t kScrollStep = 40000;

// The clock of every scrolling label, started by the first one that scrolls.
const CClock& ScrollClock(CClock::Counter counter) {
  // Built on the first call, so the counter passed by later calls is ignored.
  static const CClock clock(counter);
  return clock;
}

}  // namespace

int GetLabelTextX(int alignment, int contentWidth, int textWidth, std::int64_t step) {
  if (alignment == 1) return (contentWidth - textWidth) / 2;
  if (alignment == 2) return contentWidth - textWidth;
  if (contentWidth >= textWidth) return 1;
  // o is at least 1 here, so the cycle o * 12 / 5 is at least 2 and the modulo is defined. For
  // width 100 and text 150, o is 50 and the cycle 120: step 0 gives 55, clamped to 50, so x is
  // -49; step 30 gives 25 and x -24; step 60 gives -5, clamped to 0, and x 1.
  const std::int64_t o = textWidth - contentWidth;
  const std::int64_t f = std::abs(o * 6 / 5 - step % (o * 12 / 5)) - o / 10;
  return 1 - static_cast<int>(std::clamp<std::int64_t>(f, 0, o));
}

CLabel::CLabel(const std::string& text, int alignment) : CComponent("Label", ""), m_alignment(alignment) {
  SetText(text);
}

CLabel::CLabel(const std::string& prefix, const std::function<std::string()>& textFunction, int alignment)
    : CComponent("Label", ""), m_prefix(prefix), m_textFunction(textFunction), m_alignment(alignment) {}

CLabel::~CLabel() = default;

void CLabel::SetText(const std::string& text) {
  if (text == m_text) return;
  m_text = text;
  m_lines = SplitLines(text);
  InvalidateUpward(this);
}

void CLabel::DoStep(std::int64_t /*time*/, std::int64_t /*dt*/) {
  if (m_textFunction) SetText(m_prefix + m_textFunction());
}

void CLabel::DoValidate() {
  TextureFont* font = GetFont(this);
  int widest = 0;
  for (const std::string& line : m_lines) widest = std::max(widest, UI::GetTextWidth(line, font));
  m_textWidth = m_lines.empty() ? 0 : widest + 2;
  SetScaledSizeHint(CVec2i(m_textWidth, static_cast<int>(m_lines.size()) * GetFontHeight(font) + 2));
}

void CLabel::DoRender(UIRenderer* renderer) {
  const CRect& content = GetContentRect();
  std::int64_t step = 0;
  if (m_alignment == 0 && content.width < m_textWidth) {
    step = ScrollClock(GetCore()->GetClockCounter()).GetTime() / kScrollStep;
  }
  const int x = GetLabelTextX(m_alignment, content.width, m_textWidth, step);
  if (m_lines.empty()) return;
  const int lh = GetFontHeight(GetFont(this));
  // Negative when the lines are taller than the content, which then overflow above and below
  // alike.
  int y = (content.height - lh * static_cast<int>(m_lines.size())) / 2;
  for (const std::string& line : m_lines) {
    DrawComponentText(renderer, line, x, y, this);
    y += lh;
  }
}

}  // namespace UI
