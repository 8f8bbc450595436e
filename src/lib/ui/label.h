#pragma once
// UI::CLabel: a static or live text of one or more lines, aligned left, centred
// or right as a block (the lines share the left edge of the widest).
//
// The text is split at each "\n" (no lines for an empty text, a last empty line
// after a trailing "\n"). The label prefers its widest line + 2 by the lines'
// height + 2. A live label sets its text to its prefix followed by its
// function's result at every step; an unchanged text costs no layout. A
// left-aligned text wider than the content rectangle scrolls back and forth, one
// pixel per 40,000 microseconds of one clock that every label shares, resting at
// both ends.

#include "lib/ui/component.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace UI {

class CLabel : public CComponent {
 public:
  // alignment: 0 left, 1 centred, 2 right.
  CLabel(const std::string& text, int alignment);
  CLabel(const std::string& prefix, const std::function<std::string()>& textFunction, int alignment);
  ~CLabel() override;

  void DoStep(std::int64_t time, std::int64_t dt) override;
  void DoRender(UIRenderer* renderer) override;
  void DoValidate() override;
  virtual void SetText(const std::string& text);

  const std::string& GetText() const { return m_text; }
  const std::vector<std::string>& GetLines() const { return m_lines; }
  // The widest line + 2, or 0 without lines; computed by validation.
  int GetTextWidth() const { return m_textWidth; }

 private:
  std::string m_text;
  std::string m_prefix;
  std::function<std::string()> m_textFunction;
  std::vector<std::string> m_lines;
  int m_alignment;
  int m_textWidth = 0;
};

// Where a label draws its lines, relative to its content rectangle: left 1, or
// while the text is wider than the content 1 - f, f moving one pixel per step
// between 0 and the overflow o and resting about o / 5 steps at each end (a cycle
// of o x 12 / 5 steps); centred (width - text width) / 2; right width - text
// width (integer halves truncated, as in all the label's sums).
int GetLabelTextX(int alignment, int contentWidth, int textWidth, std::int64_t step);

}  // namespace UI
