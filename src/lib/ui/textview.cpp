/*
 * Splits a text into lines, measures them and draws them, with byte ranges that act as links. The
 * setters store new content and call InvalidateUpward; DoValidate then refills m_lineWidths and
 * m_linkRects. Drawing and hit testing read those two caches, so they rely on a validation since
 * the last change of content. Alignment is worked out at each read instead.
 */
#include "lib/ui/textview.h"

#include "lib/core/assert.h"
#include "lib/renderer/uirenderer/uirenderer.h"
#include "lib/ui/event.h"
#include "lib/ui/lookandfeel.h"
#include "lib/ui/ui_util.h"
#include "lib/util/string_util.h"

#include <algorithm>
#include <utility>

namespace UI {

namespace {

const int kArrowCursor = 0;
const int kHandCursor = 2;
const CVec4f kLinkBackground(1.0f, 1.0f, 1.0f, 0.25f);

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  return text;
}

}  // namespace

// The initialisers depend on the declaration order in the class: m_text, then m_lines split from
// it, then m_links sized from m_lines.
TextView::TextView(std::string text)
    : CComponent("TextView", ""), m_text(std::move(text)), m_lines(SplitLines(m_text)), m_links(m_lines.size()) {}

TextView::~TextView() = default;

// An equal text returns before the links are touched, so links set by SetTextLines survive a
// SetText with the same joined text.
void TextView::SetText(const std::string& text) {
  if (text == m_text) return;
  m_text = text;
  m_lines = SplitLines(text);
  m_links.assign(m_lines.size(), {});
  InvalidateUpward(this);
}

void TextView::SetTextLines(const std::vector<std::string>& lines, const Links& links) {
  VANDRELLE_ASSERT(links.empty() || links.size() == lines.size());
  if (lines == m_lines) {
    // Absent links are stored as one empty list per line, so an empty argument has to be matched
    // through noLinks once there are lines.
    const bool noLinks = std::all_of(m_links.begin(), m_links.end(), [](const auto& l) { return l.empty(); });
    if (links == m_links || (links.empty() && noLinks)) return;
  }
  m_text = JoinLines(lines);
  m_lines = lines;
  m_links = links.empty() ? Links(lines.size()) : links;
  InvalidateUpward(this);
}

void TextView::SetLineSpacing(float spacing) {
  if (spacing == m_lineSpacing) return;
  m_lineSpacing = spacing;
  InvalidateUpward(this);
}

int TextView::GetLineHeight() const {
  // The cast cuts the fraction off: a font height of 15 at spacing 1.5 gives 22.
  return static_cast<int>(static_cast<float>(GetFontHeight(GetFont(this))) * m_lineSpacing);
}

void TextView::DoValidate() {
  VANDRELLE_ASSERT(m_links.size() == m_lines.size());
  m_linkRects.clear();
  m_lineWidths.clear();
  if (m_lines.empty()) {
    SetScaledSizeHint(CVec2i(0, 0));
    return;
  }
  TextureFont* font = GetFont(this);
  const int fh = GetFontHeight(font);
  const int lh = GetLineHeight();
  for (std::size_t n = 0; n < m_lines.size(); ++n) {
    const std::string& line = m_lines[n];
    m_lineWidths.push_back(GetTextWidth(line, font));
    const int y = static_cast<int>(n) * lh;
    for (const CVec2i& link : m_links[n]) {
      const auto start = static_cast<std::size_t>(link.x);
      const auto length = static_cast<std::size_t>(link.y);
      // A prefix 30 wide and a link text 20 wide give x 29 and width 22. A start past the line's
      // end makes substr throw; a length past it is cut there.
      m_linkRects.push_back(LinkRect{static_cast<int>(n), GetTextWidth(line.substr(0, start), font) - 1, y,
                                     GetTextWidth(line.substr(start, length), font) + 2, fh});
    }
  }
  const int widest = *std::max_element(m_lineWidths.begin(), m_lineWidths.end());
  SetScaledSizeHint(CVec2i(widest + 2, lh * static_cast<int>(m_lines.size())));
}

int TextView::GetBlockTop() const {
  const CRect& content = GetContentRect();
  const int widest = m_lineWidths.empty() ? 0 : *std::max_element(m_lineWidths.begin(), m_lineWidths.end());
  const CVec2i block(widest, GetLineHeight() * static_cast<int>(m_lines.size()));
  // The cell starts at 0, so the result is relative to the content. Two lines of 20 in a height of
  // 100 at alignment 0.5 start at 30.
  return AlignRect(block, m_alignment, CRect(0, 0, content.width, content.height)).y;
}

int TextView::GetLineLeft(int line) const {
  const CRect& content = GetContentRect();
  const CVec2i size(m_lineWidths[static_cast<std::size_t>(line)], GetLineHeight());
  return AlignRect(size, m_alignment, CRect(0, 0, content.width, content.height)).x;
}

CRect TextView::GetLinkArea(int index) const {
  const LinkRect& link = m_linkRects[static_cast<std::size_t>(index)];
  const CRect& content = GetContentRect();
  // link.x counts from the left of its own line, link.y from the top of the block, hence the two
  // different offsets.
  return CRect(content.x + GetLineLeft(link.line) + link.x, content.y + GetBlockTop() + link.y, link.width,
               link.height);
}

int TextView::FindLinkAt(int x, int y) const {
  for (int i = 0; i < static_cast<int>(m_linkRects.size()); ++i) {
    const CRect area = GetLinkArea(i);
    if (area.x <= x && x < area.x + area.width && area.y <= y && y < area.y + area.height) return i;
  }
  return -1;
}

void TextView::DoMouseEvent(CMouseEvent& event) {
  CLookAndFeel& looks = CLookAndFeel::GetInstance();
  SetMouseCursor(looks.GetMouseCursor(kArrowCursor));
  if (m_linkRects.empty()) return;
  const int link = FindLinkAt(event.x, event.y);
  if (link >= 0) SetMouseCursor(looks.GetMouseCursor(kHandCursor));
  if (event.button != 0) return;
  if (event.type == MOUSE_PRESS) {
    // A press beside the links stores -1, so moving onto a link before the release does not click
    // it.
    m_pressedLink = link;
    if (link >= 0) event.handled = true;
  } else if (event.type == MOUSE_RELEASE) {
    const int pressed = m_pressedLink;
    m_pressedLink = -1;
    if (pressed < 0) return;
    event.handled = true;
    if (link == pressed) m_onLinkClicked(pressed);
  }
}

void TextView::DoRender(UIRenderer* renderer) {
  if (m_lines.empty()) return;
  for (int i = 0; i < static_cast<int>(m_linkRects.size()); ++i) {
    const CRect area = GetLinkArea(i);
    renderer->FillRect(kLinkBackground, CVec2i(area.x, area.y), CVec2i(area.x + area.width, area.y + area.height));
  }
  const int top = GetBlockTop();
  const int lh = GetLineHeight();
  for (std::size_t i = 0; i < m_lines.size(); ++i) {
    // DrawComponentText adds the content origin itself, whereas GetLinkArea has already added it.
    DrawComponentText(renderer, m_lines[i], GetLineLeft(static_cast<int>(i)), top + static_cast<int>(i) * lh, this);
  }
}

boost::signals2::connection TextView::ConnectLinkClicked(std::function<void(int)> slot) {
  return m_onLinkClicked.connect(std::move(slot));
}

}  // namespace UI
