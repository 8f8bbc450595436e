#pragma once
// UI::CTextInputField: the one-line text editor of the toolkit.
//
// The text is UTF-8; the cursor and the other end of the selection (the anchor)
// are character positions 0 .. length, and the selection is the range between
// them. Typed text arrives as the core's text events; the editing keys through
// the key handler: Left, Right, Home and End (with Shift extending the
// selection), Backspace and Delete, Return and keypad Enter (the enter signal),
// Ctrl+C (copy), Ctrl+V and Shift+Insert (paste) through SDL's clipboard. Tab,
// Escape, F1 to F12, Pause, Page Up and Page Down are left unhandled, so they
// travel on; every other pressed key counts as handled. A left press places the
// cursor, a drag selects, a double click selects all.
//
// Every insertion (typed or pasted) first goes to the input filter, which sees
// only the inserted string and may reject it; it is also rejected whole when the
// text without the selection and the insertion would together exceed the maximum
// length, and then the text and the selection stay as they were. Every change by
// typing, deleting or pasting fires text-changed with the new text. Malformed
// UTF-8, set or typed or pasted, is repaired as Windows-1252 (EnsureUtf8).
//
// While focused the field shows its active style and a cursor that blinks with a
// period of one second, visible in the first half; edits, cursor moves and clicks
// restart the period. Without focus its selection is dropped at the next draw.
// The blink clock reads the UI core's clock counter.

#include "lib/ui/component.h"
#include "lib/ui/widgetsignal.h"
#include "lib/util/clock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace UI {

struct KeyEvent;
struct TextEvent;
class TextureFont;

class CTextInputField : public CComponent {
 public:
  static constexpr std::int64_t kBlinkPeriod = 1000000;

  // hint: shown in grey while the text is empty.
  explicit CTextInputField(std::string hint);
  ~CTextInputField() override;

  const std::string& GetText() const { return m_text; }
  // Nothing when the text is the current one; else the cursor and the anchor go
  // to its end and text-changed fires when notify.
  void SetText(const std::string& text, bool notify);
  // Selects the whole text (nothing for an empty text), focused or not.
  void SelectAll();
  // In characters; -1 is unlimited.
  void SetMaxLength(int maxLength) { m_maxLength = maxLength; }
  void SetInputFilter(std::function<bool(const std::string&)> filter) { m_filter = std::move(filter); }
  int GetCursorPos() const { return m_cursorPos; }
  int GetAnchorPos() const { return m_anchorPos; }

  boost::signals2::connection ConnectTextChanged(std::function<void(const std::string&)> slot);
  boost::signals2::connection ConnectEnter(std::function<void()> slot);

  void DoMouseEvent(CMouseEvent& event) override;
  void DoRender(UIRenderer* renderer) override;
  void DoValidate() override;

 private:
  bool HasSelection() const { return m_cursorPos != m_anchorPos; }
  int GetSelectionStart() const { return m_cursorPos < m_anchorPos ? m_cursorPos : m_anchorPos; }
  int GetSelectionEnd() const { return m_cursorPos < m_anchorPos ? m_anchorPos : m_cursorPos; }
  void DeleteSelected();
  void InsertText(const TextEvent& event);
  bool HandleKeyEvent(const KeyEvent& event);
  // Erases length characters from start, then reports the change.
  void Erase(int start, int length);
  void Paste();
  void Changed();
  void RestartBlink() { m_blinkStart = m_clock->GetTime(); }
  // The width of the text's first characters.
  int PrefixWidth(int characters, TextureFont* font) const;

  int m_maxLength = -1;
  std::string m_text;
  std::string m_hint;
  std::function<bool(const std::string&)> m_filter;
  std::unique_ptr<CClock> m_clock;
  std::int64_t m_blinkStart;
  int m_cursorPos = 0;
  int m_anchorPos = 0;
  bool m_selecting = false;
  WidgetSignal<void(const std::string&)> m_onTextChanged;
  WidgetSignal<void()> m_onEnter;
};

// Among the character boundaries 0 .. n of text, the one whose x position (the
// width of the text before it; 0 for the first) is nearest to x, tried from the
// left and stopping at the first that is farther than the one before it, so a
// tie goes to the right. A negative x gives 0.
int CharIndexAt(TextureFont* font, const std::string& text, int x);

}  // namespace UI
