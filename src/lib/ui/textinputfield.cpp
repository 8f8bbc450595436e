/*
 * Edits one line of text as a string plus two character positions, m_cursorPos and m_anchorPos,
 * which are equal when nothing is selected. Typed and pasted text both pass through InsertText,
 * deletions through DeleteSelected or Erase, and these edits end in Changed, which notifies,
 * requests layout and restarts the blink. Keys and mouse otherwise only move the two positions,
 * and DoRender draws from them. Positions count characters, not bytes, so the string is cut with
 * GetUtf8Substr throughout.
 */
#include "lib/ui/textinputfield.h"

#include "lib/core/assert.h"
#include "lib/renderer/uirenderer/uirenderer.h"
#include "lib/ui/core.h"
#include "lib/ui/event.h"
#include "lib/ui/lookandfeel.h"
#include "lib/ui/ui_util.h"
#include "lib/util/utf8_util.h"

#include <SDL_clipboard.h>
#include <SDL_keyboard.h>
#include <SDL_stdinc.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace UI {

namespace {

const int kTextCursor = 1;
const CVec4f kSelectionColour(0.51f, 0.608f, 0.686f, 0.5f);
// SDL's key codes for letters are the lower-case character codes, whether or not Shift is held.
const char kKeyC = 99;
const char kKeyV = 118;

// The colour moved three quarters of the way towards opaque grey.
CVec4f HintColour(const CVec4f& c) {
  // For example, a channel of 1.0 becomes 0.625, and an alpha of 0.2 becomes 0.8.
  const auto toward = [](float v, float target) { return v + (target - v) * 0.75f; };
  return CVec4f(toward(c.x, 0.5f), toward(c.y, 0.5f), toward(c.z, 0.5f), toward(c.w, 1.0f));
}

bool TravelsOn(int key) {
  switch (key) {
    case SDLK_TAB:
    case SDLK_ESCAPE:
    case SDLK_PAUSE:
    case SDLK_PAGEUP:
    case SDLK_PAGEDOWN:
      return true;
    default:
      // SDL numbers F1 to F12 consecutively, so a range test covers them.
      return key >= SDLK_F1 && key <= SDLK_F12;
  }
}

}  // namespace

// With boundaries at 0, 10 and 20 and x = 15 the distances are 15, 5 and 5, so the result is 2.
// Stopping early works because prefixes get wider as they get longer; an x beyond the end gives n.
int CharIndexAt(TextureFont* font, const std::string& text, int x) {
  if (x < 0) return 0;
  const int n = utf8_util::GetLength(text);
  int best = 0;
  int bestDistance = std::abs(x);
  for (int i = 1; i <= n; ++i) {
    const int distance = std::abs(GetTextWidth(GetUtf8Substr(text, 0, i), font) - x);
    if (distance > bestDistance) break;
    best = i;
    bestDistance = distance;
  }
  return best;
}

// m_blinkStart reads m_clock, so the clock must stay declared before it in the class: members are
// initialised in declaration order.
CTextInputField::CTextInputField(std::string hint)
    : CComponent("TextInputField", ""),
      m_hint(std::move(hint)),
      m_clock(std::make_unique<CClock>(GetCore()->GetClockCounter())),
      m_blinkStart(m_clock->GetTime()) {
  SetMouseCursor(CLookAndFeel::GetInstance().GetMouseCursor(kTextCursor));
  SetKeyHandler([this](const KeyEvent& event) { return HandleKeyEvent(event); });
  SetTextHandler([this](const TextEvent& event) { InsertText(event); });
  // Focus is polled at each step, so the active style follows it without a separate focus event.
  AddStepCallback([this](std::int64_t, std::int64_t) { SetComponentFlag(ACTIVE, HasFocus()); });
}

CTextInputField::~CTextInputField() = default;

// The comparison uses the repaired text, so setting the same malformed string twice changes
// nothing the second time. Neither the filter nor the maximum length applies here.
void CTextInputField::SetText(const std::string& text, bool notify) {
  std::string repaired = EnsureUtf8(text);
  if (repaired == m_text) return;
  m_text = std::move(repaired);
  m_cursorPos = m_anchorPos = utf8_util::GetLength(m_text);
  if (notify) m_onTextChanged(m_text);
  InvalidateUpward(this);
}

void CTextInputField::SelectAll() {
  if (m_text.empty()) return;
  m_anchorPos = 0;
  m_cursorPos = utf8_util::GetLength(m_text);
  InvalidateUpward(this);
  RestartBlink();
}

// Does not report the change; callers finish the edit and then call Changed, so a replacement
// fires one signal. Deleting 2 to 4 in "abcdef" leaves "abef" with both positions at 2.
void CTextInputField::DeleteSelected() {
  if (!HasSelection()) return;
  const int startPos = GetSelectionStart();
  const int endPos = GetSelectionEnd();
  VANDRELLE_ASSERT(startPos >= 0);
  VANDRELLE_ASSERT(endPos <= utf8_util::GetLength(m_text));
  m_text = GetUtf8Substr(m_text, 0, startPos) + GetUtf8Substr(m_text, endPos, utf8_util::GetLength(m_text) - endPos);
  m_cursorPos = m_anchorPos = startPos;
}

void CTextInputField::InsertText(const TextEvent& event) {
  const std::string typed = EnsureUtf8(event.text);
  if (m_filter && !m_filter(typed)) return;
  const int typedLength = utf8_util::GetLength(typed);
  // What a replacement would leave in place. With 8 characters, 3 of them selected, and a maximum
  // of 10, typing 4 gives 5 + 4 = 9 and is accepted.
  const int kept = utf8_util::GetLength(m_text) - (GetSelectionEnd() - GetSelectionStart());
  // Tested before anything is deleted: a rejected insertion leaves the selection.
  if (m_maxLength >= 0 && kept + typedLength > m_maxLength) return;
  // An empty insertion over a selection still goes on and deletes it.
  if (typed.empty() && !HasSelection()) return;
  DeleteSelected();
  const int length = utf8_util::GetLength(m_text);
  // DeleteSelected has moved the cursor to the start of the former selection, so the new text goes
  // in there.
  m_text = GetUtf8Substr(m_text, 0, m_cursorPos) + typed + GetUtf8Substr(m_text, m_cursorPos, length - m_cursorPos);
  m_cursorPos = m_anchorPos = m_cursorPos + typedLength;
  Changed();
}

// Slots run first, so text and positions must already be consistent when this is called.
void CTextInputField::Changed() {
  m_onTextChanged(m_text);
  InvalidateUpward(this);
  RestartBlink();
}

// Leaves the cursor alone; the caller must have it at a position valid for the shortened text.
void CTextInputField::Erase(int start, int length) {
  const int total = utf8_util::GetLength(m_text);
  m_text = GetUtf8Substr(m_text, 0, start) + GetUtf8Substr(m_text, start + length, total - start - length);
  Changed();
}

void CTextInputField::Paste() {
  char* clipboard = SDL_GetClipboardText();
  // SDL hands over an allocated buffer, so it is copied and then released with SDL_free, which
  // accepts null.
  const std::string text = clipboard != nullptr ? clipboard : "";
  SDL_free(clipboard);
  // An empty clipboard stops here, as InsertText would otherwise delete the selection.
  if (!text.empty()) InsertText(TextEvent(this, text));
}

bool CTextInputField::HandleKeyEvent(const KeyEvent& event) {
  if (!event.pressed) return false;
  VANDRELLE_ASSERT(m_cursorPos >= 0);
  VANDRELLE_ASSERT(m_cursorPos <= utf8_util::GetLength(m_text));
  const bool shift = (event.modifiers & KMOD_SHIFT) != 0;
  const bool ctrl = (event.modifiers & KMOD_CTRL) != 0;
  const int length = utf8_util::GetLength(m_text);
  switch (event.key) {
    case SDLK_LEFT:
      // With Shift only the cursor moves and the anchor stays. Without it, an existing selection
      // collapses to its left end instead of stepping: cursor 4 and anchor 1 both become 1, while
      // Shift+Left gives cursor 3 and anchor 1.
      if (shift || !HasSelection()) {
        if (m_cursorPos > 0) --m_cursorPos;
        if (!shift) m_anchorPos = m_cursorPos;
      } else {
        m_cursorPos = m_anchorPos = GetSelectionStart();
      }
      RestartBlink();
      return true;
    case SDLK_RIGHT:
      if (shift || !HasSelection()) {
        if (m_cursorPos < length) ++m_cursorPos;
        if (!shift) m_anchorPos = m_cursorPos;
      } else {
        m_cursorPos = m_anchorPos = GetSelectionEnd();
      }
      RestartBlink();
      return true;
    case SDLK_HOME:
    case SDLK_END:
      m_cursorPos = event.key == SDLK_HOME ? 0 : length;
      if (!shift) m_anchorPos = m_cursorPos;
      RestartBlink();
      return true;
    case SDLK_BACKSPACE:
      if (HasSelection()) {
        DeleteSelected();
        Changed();
      } else if (m_cursorPos > 0) {
        // The cursor steps back before Erase, because Erase notifies; at the end of the text the
        // old position would lie past the shortened string.
        m_cursorPos = m_anchorPos = m_cursorPos - 1;
        Erase(m_cursorPos, 1);
      }
      return true;
    case SDLK_DELETE:
      if (HasSelection()) {
        DeleteSelected();
        Changed();
      } else if (m_cursorPos < length) {
        Erase(m_cursorPos, 1);
      }
      return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      m_onEnter();
      return true;
    case SDLK_INSERT:
      if (shift) Paste();
      return true;
    default:
      break;
  }
  if (ctrl && event.key == kKeyC) {
    // Without a selection the clipboard keeps its content, but the key still counts as handled.
    if (HasSelection()) {
      const std::string selected = GetUtf8Substr(m_text, GetSelectionStart(), GetSelectionEnd() - GetSelectionStart());
      SDL_SetClipboardText(selected.c_str());
    }
    return true;
  }
  if (ctrl && event.key == kKeyV) {
    Paste();
    return true;
  }
  // Letter keys are claimed here although their characters arrive separately, as text events.
  return !TravelsOn(event.key);
}

void CTextInputField::DoMouseEvent(CMouseEvent& event) {
  if (event.button != 0) return;
  // DoRender starts the text one pixel inside the content rectangle, hence the -1.
  const int x = event.x - GetContentRect().x - 1;
  switch (event.type) {
    case MOUSE_PRESS:
      if (!HitTest(event.x, event.y)) return;
      event.handled = true;
      if (m_text.empty()) return;
      m_cursorPos = m_anchorPos = CharIndexAt(GetFont(this), m_text, x);
      RestartBlink();
      m_selecting = true;
      break;
    case MOUSE_MOVE:
      // There is no hit test during a drag, so it goes on outside the field: left of the text the
      // cursor goes to 0, right of it to the end.
      if (!m_selecting) return;
      event.handled = true;
      if (m_text.empty()) return;
      m_cursorPos = CharIndexAt(GetFont(this), m_text, x);
      RestartBlink();
      break;
    case MOUSE_RELEASE:
      m_selecting = false;
      event.handled = true;
      break;
    case MOUSE_DOUBLE_CLICK:
      if (!HitTest(event.x, event.y)) return;
      event.handled = true;
      if (m_text.empty()) return;
      SelectAll();
      // Moving on before the release shrinks the selection from the right, since SelectAll put the
      // anchor at 0.
      m_selecting = true;
      break;
    default:
      break;
  }
}

int CTextInputField::PrefixWidth(int characters, TextureFont* font) const {
  return characters == 0 ? 0 : GetTextWidth(GetUtf8Substr(m_text, 0, characters), font);
}

void CTextInputField::DoValidate() {
  TextureFont* font = GetFont(this);
  // Measuring the hint as well keeps the size hint from dropping below the hint's width while
  // short text is entered. The extra 2 includes the one-pixel inset of the text.
  const int width = std::max(GetTextWidth(m_text, font), GetTextWidth(m_hint, font));
  SetScaledSizeHint(CVec2i(width + 2, GetFontHeight(font)));
}

void CTextInputField::DoRender(UIRenderer* renderer) {
  VANDRELLE_ASSERT(m_cursorPos <= utf8_util::GetLength(m_text));
  TextureFont* font = GetFont(this);
  const CRect& r = GetContentRect();
  const int fh = GetFontHeight(font);
  const int dy = (r.height - fh) / 2;
  const CVec4f& colour = GetStyle().color;
  // Drawn before the text, so that the characters lie on top of the selection colour.
  if (HasSelection()) {
    const int w1 = PrefixWidth(GetSelectionStart(), font);
    const int w2 = PrefixWidth(GetSelectionEnd(), font);
    renderer->FillRect(kSelectionColour, CVec2i(r.x + w1, r.y + dy - 1), CVec2i(r.x + w2 + 3, r.y + dy + fh + 2));
  }
  if (!m_text.empty()) {
    renderer->DrawText(m_text, r.x + 1, r.y + dy, font, colour);
  } else {
    renderer->DrawText(m_hint, r.x + 1, r.y + dy, font, HintColour(colour));
  }
  const std::int64_t now = m_clock->GetTime();
  // The selection was already painted above, so dropping it here shows from the next draw on.
  // Holding the blink start at the present time makes the cursor visible as soon as focus returns.
  if (!HasFocus()) {
    m_anchorPos = m_cursorPos;
    m_blinkStart = now;
    return;
  }
  // Integer division moves the start on by whole periods and keeps the phase. After 2,300,000 it
  // advances by 2,000,000; the remaining 300,000 is below 500,000, so the cursor is drawn.
  m_blinkStart += (now - m_blinkStart) / kBlinkPeriod * kBlinkPeriod;
  if (now - m_blinkStart < kBlinkPeriod / 2) {
    const int wc = PrefixWidth(m_cursorPos, font);
    renderer->FillRect(colour, CVec2i(r.x + wc + 1, r.y + dy), CVec2i(r.x + wc + 3, r.y + dy + fh));
  }
}

boost::signals2::connection CTextInputField::ConnectTextChanged(std::function<void(const std::string&)> slot) {
  return m_onTextChanged.connect(std::move(slot));
}

boost::signals2::connection CTextInputField::ConnectEnter(std::function<void()> slot) {
  return m_onEnter.connect(std::move(slot));
}

}  // namespace UI
