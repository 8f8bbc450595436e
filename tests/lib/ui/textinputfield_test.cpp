/*
 * Exercises a single-line text field through simulated keys, text input, mouse and clipboard, and
 * through its drawn pixels. The fixture focuses the field, so that events reach it, records each
 * reported text, and lets the root log the keys the field leaves unhandled. Typing only queues
 * events, so the helpers pump them before a test looks at the text, the cursor or the anchor. The
 * cursor and the anchor are the two ends of the selection, counted in code points, and are equal
 * when nothing is selected. The drawing tests also set a test clock, since the cursor blinks.
 */
#include "lib/ui/textinputfield.h"

#include "lib/ui/ui_util.h"
#include "lib/util/utf8_util.h"
#include "placed_test_support.h"

#include <SDL_clipboard.h>
#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using test_support::TestClock;
using UI::CRect;
using UI::CTextInputField;

class TextInputFieldTest : public test_support::PlacedTest {
 protected:
  // The mouse is parked at x = 2000, far right of the field, so that it does not interfere until a
  // test moves it. The frame lays the field out before anything asks for its content rectangle.
  TextInputFieldTest() {
    TakeKeys(m_root, "root");  // what the field leaves unhandled
    m_field = Place(new CTextInputField("hint"), CRect(10, 10, 200, 24));
    m_field->ConnectTextChanged([this](const std::string& text) { m_changes.push_back(text); });
    Core().SetFocus(m_field);
    MoveMouse(2000, 0);
    Frame(0);
  }
  // Types the keys, each with its modifiers, and pumps them.
  void Keys(const std::vector<std::pair<int, int>>& keys) {
    for (const auto& key : keys) TypeKey(key.first, key.second);
    Core().ProcessEvents();
  }
  // The whole string arrives as one insertion, which is what the filter and length tests count on.
  void Type(const std::string& text) {
    TypeText(text);
    Core().ProcessEvents();
  }
  // The x of the boundary before character i of the field's text, in the window.
  int BoundaryX(int i) {
    // Text starts one pixel inside the content rectangle. The prefix is cut by code points, so i
    // has the same meaning as a cursor position even with multi-byte characters.
    const std::string before = GetUtf8Substr(m_field->GetText(), 0, i);
    return m_field->GetContentRect().x + 1 + (i == 0 ? 0 : UI::GetTextWidth(before, UI::GetFont(m_field)));
  }

  CTextInputField* m_field;
  std::vector<std::string> m_changes;
  std::int64_t m_time = 0;
};

const int kShift = KMOD_LSHIFT;
const int kCtrl = KMOD_LCTRL;

// The seven bytes are four characters, so the cursor starts at 4 and not 7. Backspace then removes
// the two bytes of the e acute at once, and Delete the three bytes of the euro sign.
TEST_F(TextInputFieldTest, PositionsCountCodePoints) {
  m_field->SetText(
      "a\xC3\xA9\xE2\x82\xAC"
      "b",
      false);  // a, e acute, euro, b: 7 bytes
  EXPECT_EQ(m_field->GetCursorPos(), 4);
  Keys({{SDLK_BACKSPACE, 0}});
  EXPECT_EQ(m_field->GetText(), "a\xC3\xA9\xE2\x82\xAC");
  Keys({{SDLK_LEFT, 0}, {SDLK_BACKSPACE, 0}});
  EXPECT_EQ(m_field->GetText(), "a\xE2\x82\xAC");
  EXPECT_EQ(m_field->GetCursorPos(), 1);
  Keys({{SDLK_DELETE, 0}});
  EXPECT_EQ(m_field->GetText(), "a");
  // Delete at the end and Backspace at the start leave the text alone and must not be reported, so
  // the list stays at three entries.
  Keys({{SDLK_DELETE, 0}, {SDLK_HOME, 0}, {SDLK_BACKSPACE, 0}});  // at the ends: nothing
  EXPECT_EQ(m_changes, (std::vector<std::string>{"a\xC3\xA9\xE2\x82\xAC", "a\xE2\x82\xAC", "a"}));
}

// An arrow without shift does not step while something is selected: it goes to the end of the
// selection on its side and drops the selection.
TEST_F(TextInputFieldTest, ShiftSelectsAndArrowsCollapseTheSelectionToItsEnds) {
  m_field->SetText("hello", false);
  struct Step {
    std::vector<std::pair<int, int>> keys;
    int cursor;
    int anchor;
  };
  // The steps build on each other, starting with cursor and anchor at 5. In the fourth, Right with
  // 0 to 2 selected ends at 2, not 3. In the sixth the cursor is at 1 and the anchor at 2, and
  // Right again ends at 2, so the side counts and not the cursor.
  const Step steps[] = {
      {{{SDLK_HOME, kShift}}, 0, 5},
      {{{SDLK_LEFT, 0}}, 0, 0},
      {{{SDLK_RIGHT, kShift}, {SDLK_RIGHT, kShift}}, 2, 0},
      {{{SDLK_RIGHT, 0}}, 2, 2},
      {{{SDLK_LEFT, kShift}}, 1, 2},
      {{{SDLK_RIGHT, 0}}, 2, 2},
      {{{SDLK_END, kShift}}, 5, 2},
      {{{SDLK_LEFT, 0}}, 2, 2},
      {{{SDLK_END, 0}, {SDLK_RIGHT, 0}}, 5, 5},
      {{{SDLK_HOME, 0}, {SDLK_LEFT, kShift}}, 0, 0},
  };
  int i = 0;
  for (const Step& step : steps) {
    Keys(step.keys);
    EXPECT_EQ(m_field->GetCursorPos(), step.cursor) << "step " << i;
    EXPECT_EQ(m_field->GetAnchorPos(), step.anchor) << "step " << i;
    ++i;
  }
  // Moving and selecting are not changes of the text.
  EXPECT_TRUE(m_changes.empty());
}

// Three steps left with shift select "two". The insertion removes it and adds two characters, so
// the cursor ends at 4 + 2 = 6, and listeners never see the intermediate "one ".
TEST_F(TextInputFieldTest, TypingReplacesTheSelectionAndReportsOnceAfterTheInsertion) {
  m_field->SetText("one two", false);
  Keys({{SDLK_LEFT, kShift}, {SDLK_LEFT, kShift}, {SDLK_LEFT, kShift}});
  Type("\xE2\x82\xAC!");
  EXPECT_EQ(m_field->GetText(), "one \xE2\x82\xAC!");
  EXPECT_EQ(m_changes, (std::vector<std::string>{"one \xE2\x82\xAC!"}));
  EXPECT_EQ(m_field->GetCursorPos(), 6);
  // Selected and deleted: one report.
  Keys({{SDLK_HOME, kShift}, {SDLK_DELETE, 0}});
  EXPECT_EQ(m_field->GetText(), "");
  EXPECT_EQ(m_changes.size(), 2u);
}

// The filter gets the piece to be inserted, not the resulting text, and refuses it by returning
// false. Pasting goes through it as typing does, while Backspace leaves no entry in the list.
TEST_F(TextInputFieldTest, TheFilterSeesOnlyTheInsertedStringAndDeletionsPassIt) {
  std::vector<std::string> seen;
  m_field->SetInputFilter([&](const std::string& text) {
    seen.push_back(text);
    return text.find('x') == std::string::npos;
  });
  Type("ab");
  Type("x");
  Type("c");
  EXPECT_EQ(m_field->GetText(), "abc");
  Keys({{SDLK_BACKSPACE, 0}});
  EXPECT_EQ(m_field->GetText(), "ab");
  SDL_SetClipboardText("zz");
  Keys({{SDLK_v, kCtrl}});
  EXPECT_EQ(seen, (std::vector<std::string>{"ab", "x", "c", "zz"}));
  EXPECT_EQ(m_field->GetText(), "abzz");
}

// The length is checked against the result, with the selection already taken off. An insertion
// that does not fit is refused whole instead of being cut short, and the selection it would have
// replaced survives.
TEST_F(TextInputFieldTest, AnInsertionBeyondTheMaximumLengthKeepsTheTextAndTheSelection) {
  m_field->SetMaxLength(5);
  m_field->SetText("abcde", false);
  Keys({{SDLK_LEFT, 0}, {SDLK_LEFT, kShift}, {SDLK_LEFT, kShift}, {SDLK_LEFT, kShift}});  // "bcd"
  Type("wxyz");                                                                           // 2 kept + 4 > 5
  EXPECT_EQ(m_field->GetText(), "abcde");
  // One step left of 5 put the anchor at 4, and three more with shift took the cursor to 1.
  EXPECT_EQ(m_field->GetCursorPos(), 1);
  EXPECT_EQ(m_field->GetAnchorPos(), 4);
  EXPECT_TRUE(m_changes.empty());
  Type("xyz");  // exactly 5
  EXPECT_EQ(m_field->GetText(), "axyze");
  Type("!");
  EXPECT_EQ(m_field->GetText(), "axyze");
  EXPECT_EQ(m_changes, (std::vector<std::string>{"axyze"}));
}

// A report needs both a true second argument and a different text, so the repeated "abc" and the
// silent "def" add nothing.
TEST_F(TextInputFieldTest, SetTextReportsOnlyRealChangesWhenAskedAndRepairsMalformedText) {
  m_field->SetText("abc", true);
  m_field->SetText("abc", true);
  m_field->SetText("def", false);
  EXPECT_EQ(m_changes, (std::vector<std::string>{"abc"}));
  // A lone byte E9 is not valid UTF-8. It is turned into the character with that code, C3 A9, and
  // FF likewise into C3 BF, so the field always holds countable characters here.
  m_field->SetText("caf\xE9", true);
  EXPECT_EQ(m_field->GetText(), "caf\xC3\xA9");
  EXPECT_EQ(m_field->GetCursorPos(), 4);
  Type("\xFF");  // typed malformed, repaired the same way
  EXPECT_EQ(m_field->GetText(), "caf\xC3\xA9\xC3\xBF");
}

// Copying without a selection must not empty the clipboard. Ctrl+V and Shift+Insert both paste,
// with one report each, and pasting an empty clipboard reports nothing.
TEST_F(TextInputFieldTest, TheClipboardCopiesTheSelectionAndPastesAtTheCursor) {
  SDL_SetClipboardText("before");
  m_field->SetText("na\xC3\xAFve", false);
  Keys({{SDLK_c, kCtrl}});  // nothing selected: the clipboard stays
  char* kept = SDL_GetClipboardText();
  EXPECT_EQ(std::string(kept), "before");
  // SDL hands out its own allocation, which the caller has to release with SDL_free, so the text
  // is compared before this call.
  SDL_free(kept);
  // Three characters are selected, which are four bytes because of the i with diaeresis.
  Keys({{SDLK_HOME, 0}, {SDLK_RIGHT, kShift}, {SDLK_RIGHT, kShift}, {SDLK_RIGHT, kShift}, {SDLK_c, kCtrl}});
  char* copied = SDL_GetClipboardText();
  EXPECT_EQ(std::string(copied), "na\xC3\xAF");
  SDL_free(copied);
  Keys({{SDLK_END, 0}, {SDLK_v, kCtrl}, {SDLK_INSERT, kShift}});
  EXPECT_EQ(m_field->GetText(), "na\xC3\xAFvena\xC3\xAFna\xC3\xAF");
  SDL_SetClipboardText("");
  Keys({{SDLK_v, kCtrl}});
  EXPECT_EQ(m_changes.size(), 2u);
  // Plain c and v are handled and change nothing: their text comes as text events.
  TakeLog();
  for (int key : {SDLK_c, SDLK_v, SDLK_INSERT}) KeyDown(key);
  Core().ProcessEvents();
  EXPECT_EQ(m_changes.size(), 2u);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{});
}

// Both Return keys fire the signal and insert nothing.
TEST_F(TextInputFieldTest, ReturnFiresEnterAndTheNavigationKeysTravelOn) {
  int enters = 0;
  m_field->ConnectEnter([&] { ++enters; });
  m_field->SetText("x", false);
  Keys({{SDLK_RETURN, 0}, {SDLK_KP_ENTER, 0}});
  EXPECT_EQ(enters, 2);
  EXPECT_EQ(m_field->GetText(), "x");
  TakeLog();
  const int travelling[] = {SDLK_ESCAPE, SDLK_F1, SDLK_F7, SDLK_F12, SDLK_PAUSE, SDLK_PAGEUP, SDLK_PAGEDOWN};
  // F13 is kept by the field although F1, F7 and F12 travel on. These keys go first, so one that
  // got through would stand at the front of the log and break the comparison.
  const int handled[] = {SDLK_a, SDLK_UP, SDLK_DOWN, SDLK_F13, SDLK_SPACE, SDLK_LSHIFT};
  for (int key : handled) KeyDown(key);
  for (int key : travelling) KeyDown(key);
  Core().ProcessEvents();
  std::vector<std::string> expected;
  for (int key : travelling) expected.push_back("root:key " + std::to_string(key) + " down");
  EXPECT_EQ(TakeLog(), expected);
  // Tab is left to the core, which moves the focus on.
  UI::CComponent* next = KeyProbe("next", CRect(300, 10, 50, 20));
  // The focus has to be on the field for Tab to lead from it to the new component.
  Core().SetFocus(m_field);
  Keys({{SDLK_TAB, 0}});
  EXPECT_EQ(Core().GetFocus(), next);
}

// A click puts cursor and anchor on the nearest boundary. In a drag the anchor stays where the
// press was, and the cursor follows the mouse.
TEST_F(TextInputFieldTest, TheMousePlacesTheCursorSelectsByDraggingAndAllOnADoubleClick) {
  m_field->SetText("abcdef", false);
  Frame(1);
  const int y = 20;
  MoveMouse(BoundaryX(0), y);
  struct Case {
    int x;
    int cursor;
  };
  // Left of the text in the field's padding, on the first character, on a
  // boundary, far beyond the last.
  for (const Case& c :
       {Case{BoundaryX(0) - 1, 0}, Case{BoundaryX(0) + 1, 0}, Case{BoundaryX(3), 3}, Case{BoundaryX(6) + 30, 6}}) {
    MoveMouse(c.x, y);
    Click(c.x, y);
    // The time jumps by 1000000 after each single click, whereas the two clicks at the end share
    // one frame and count as a double click.
    Frame(m_time += 1000000);
    EXPECT_EQ(m_field->GetCursorPos(), c.cursor) << c.x;
    EXPECT_EQ(m_field->GetAnchorPos(), c.cursor) << c.x;
  }
  MoveMouse(BoundaryX(1), y);
  PressButton(BoundaryX(1), y);
  MoveMouse(BoundaryX(4), y);
  ReleaseButton(BoundaryX(4), y);
  Frame(m_time += 1000000);
  EXPECT_EQ(m_field->GetAnchorPos(), 1);
  EXPECT_EQ(m_field->GetCursorPos(), 4);
  MoveMouse(BoundaryX(2), y);
  Click(BoundaryX(2), y);
  Click(BoundaryX(2), y);
  Frame(m_time += 1000000);
  EXPECT_EQ(m_field->GetAnchorPos(), 0);
  EXPECT_EQ(m_field->GetCursorPos(), 6);
}

// Points left of the text give 0 and points beyond it the number of characters. With an "a" 8
// pixels wide, x = 4 is equally far from 0 and 8 and gives 1.
TEST_F(TextInputFieldTest, CharIndexAtTakesTheNearestBoundaryAndTheRightOneOnATie) {
  UI::TextureFont* font = UI::GetFont(m_field);
  const int a = UI::GetTextWidth("a", font);
  const int ab = UI::GetTextWidth("ab", font);
  EXPECT_EQ(UI::CharIndexAt(font, "ab", -5), 0);
  EXPECT_EQ(UI::CharIndexAt(font, "ab", 0), 0);
  EXPECT_EQ(UI::CharIndexAt(font, "ab", a - 1), 1);
  EXPECT_EQ(UI::CharIndexAt(font, "ab", ab + 100), 2);
  // An odd width has no whole pixel in the middle, so there is no tie to check.
  if (a % 2 == 0) {
    EXPECT_EQ(UI::CharIndexAt(font, "ab", a / 2), 1);  // the tie goes right
  }
  EXPECT_EQ(UI::CharIndexAt(font, "", 10), 0);
}

class TextInputFieldDrawTest : public TextInputFieldTest {
 protected:
  // Dark in every state (the game style's active text is white on white).
  TextInputFieldDrawTest() { m_field->GetInstanceStyle().color = CVec4f(0.0f, 0.0f, 0.0f, 1.0f); }
  // Whether the cursor's column right after character i is drawn dark at its
  // top, above the lower-case letters.
  bool CursorShownAt(int i) {
    // Draws a new frame on each call, so the answer belongs to the clock value set just before.
    DrawFrame();
    const CRect& r = m_field->GetContentRect();
    // The text is centred vertically, so half of the spare height lies above it. Two pixels
    // further down is inside the cursor but still above the small letters.
    const int dy = (r.height - UI::GetFontHeight(UI::GetFont(m_field))) / 2;
    return Pixel(BoundaryX(i) + 1, r.y + dy + 2)[0] < 128;
  }
};

// The cursor is shown for the first 500000 of each 1000000 clock units since the last edit or
// move: at 2100000 it is 100000 into a period and visible.
TEST_F(TextInputFieldDrawTest, TheCursorBlinksEachSecondFromTheLastEditWhileFocused) {
  TestClock::Set(0);
  m_field->SetText("ab", false);
  Type("c");
  Frame(1);
  EXPECT_TRUE(m_field->GetComponentFlag(UI::ACTIVE));
  EXPECT_TRUE(CursorShownAt(3));
  SaveFrame("vandrelle_text_field.png");
  TestClock::Set(499999);
  EXPECT_TRUE(CursorShownAt(3));
  TestClock::Set(500000);
  EXPECT_FALSE(CursorShownAt(3));
  TestClock::Set(2100000);
  EXPECT_TRUE(CursorShownAt(3));
  // After the move at 2700000, 3300000 is 600000 into the new period and hidden. Counted from the
  // start it would be 300000 into one and visible, so this proves the restart.
  TestClock::Set(2700000);
  Keys({{SDLK_LEFT, 0}});  // a move restarts it
  TestClock::Set(3100000);
  EXPECT_TRUE(CursorShownAt(2));
  TestClock::Set(3300000);
  EXPECT_FALSE(CursorShownAt(2));
}

// Drawing, not the loss of focus, drops the selection. The anchor moves to the cursor at 3, not
// the other way round.
TEST_F(TextInputFieldDrawTest, AnUnfocusedFieldDropsItsSelectionAtTheNextDrawAndShowsNoCursor) {
  m_field->SetText("abc", false);
  Core().SetFocus(m_root);
  m_field->SelectAll();  // whatever the focus
  EXPECT_EQ(m_field->GetAnchorPos(), 0);
  EXPECT_EQ(m_field->GetCursorPos(), 3);
  DrawFrame();
  EXPECT_FALSE(m_field->GetComponentFlag(UI::ACTIVE));
  EXPECT_EQ(m_field->GetAnchorPos(), 3);
  EXPECT_FALSE(CursorShownAt(3));
}

TEST_F(TextInputFieldTest, ASelectionIsShadedAndAnEmptyFieldShowsItsHintInGrey) {
  m_field->SetText("selected", false);
  Keys({{SDLK_HOME, kShift}});
  auto* empty = Place(new CTextInputField("the hint"), CRect(10, 50, 200, 24));
  Core().SetFocus(m_field);  // no cursor in the empty one
  DrawFrame();
  SaveFrame("vandrelle_text_fields.png");
  // For red, half of 0.51 plus half of white is 0.755, which is 193 of 255.
  const CRect& r = m_field->GetContentRect();
  // Left of the letters, inside the shade: (0.51, 0.608, 0.686) at half over white.
  test_support::ExpectPixel(Pixel(r.x, r.y + r.height / 2), {193, 205, 215, 191}, "selection");
  // The hint's darkest pixel: the text colour (58) three quarters towards 127.5.
  const CRect& e = empty->GetContentRect();
  // Glyph edges are blended and lighter than their cores, so the darkest pixel is the one closest
  // to the true colour: 58 + 0.75 x 69.5 is about 110.
  int darkest = 255;
  for (int x = e.x; x < e.x + e.width; ++x) {
    for (int y = e.y; y < e.y + e.height; ++y) darkest = std::min<int>(darkest, Pixel(x, y)[0]);
  }
  EXPECT_NEAR(darkest, 110, 12);
}

// While the field is empty the hint sets the width, and later the longer text does. The 2 is added
// to the text's width in both cases.
TEST_F(TextInputFieldTest, TheFieldPrefersTheWiderOfTextAndHintByTheFontHeight) {
  UI::TextureFont* font = UI::GetFont(m_field);
  EXPECT_EQ(m_field->GetContentSize(true), CVec2i(UI::GetTextWidth("hint", font) + 2, UI::GetFontHeight(font)));
  m_field->SetText("a longer text", false);
  Frame(1);
  EXPECT_EQ(m_field->GetContentSize(true).x, UI::GetTextWidth("a longer text", font) + 2);
  EXPECT_EQ(m_field->GetName(), "TextInputField");
}

}  // namespace
