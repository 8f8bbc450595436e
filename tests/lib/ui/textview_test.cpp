/*
 * Checks a read-only text view: splitting into lines, preferred size, links inside the text, mouse
 * cursor, alignment and drawing. A link is given per line as a byte offset and a byte length, and
 * links are numbered through the whole text from 0. Link rectangles come from the layout, so a
 * frame is run after the text is set and before they are read. GetLinkRects is relative to the
 * text, while GetLinkArea gives the place in the window, where the tests aim the mouse and read
 * pixels.
 */
#include "lib/ui/textview.h"

#include "lib/ui/imagemousecursor.h"
#include "lib/ui/lookandfeel.h"
#include "lib/ui/ui_util.h"
#include "placed_test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

using test_support::ExpectPixel;
using UI::CRect;
using UI::TextView;

class TextViewTest : public test_support::PlacedTest {
 protected:
  // The font height and a text's width in the view's font.
  int FontHeight(const TextView* view) { return UI::GetFontHeight(UI::GetFont(view)); }
  int Width(const TextView* view, const std::string& text) { return UI::GetTextWidth(text, UI::GetFont(view)); }
  // Presses at one point and releases at another, with the moves between.
  void PressAndRelease(const CVec2i& press, const CVec2i& release) {
    // The moves come before the button events so that the view knows which link the mouse is over,
    // and the frame afterwards completes the handling.
    MoveMouse(press.x, press.y);
    PressButton(press.x, press.y);
    MoveMouse(release.x, release.y);
    ReleaseButton(release.x, release.y);
    Frame(m_time += 1000000);
  }
  static CVec2i Centre(const CRect& r) { return CVec2i(r.x + r.width / 2, r.y + r.height / 2); }

  std::int64_t m_time = 0;
};

// A final newline opens one more, empty line, so the text has three. The empty text has none at
// all and prefers 0 x 0, without the 2 that is otherwise added to the width.
TEST_F(TextViewTest, ATextIsSplitIntoLinesThatSizeTheView) {
  auto* view = Place(new TextView("a\nbb\n"), CRect(0, 0, 200, 100));
  Frame(0);
  EXPECT_EQ(view->GetName(), "TextView");
  EXPECT_EQ(view->GetLines(), (std::vector<std::string>{"a", "bb", ""}));
  const int fh = FontHeight(view);
  EXPECT_EQ(view->GetPreferredSize(), CVec2i(Width(view, "bb") + 2, 3 * fh));
  view->SetLineSpacing(1.5f);
  Frame(1);
  // The line height is cut to a whole number before it is multiplied: with a font height of 15 it
  // is 3 x 22 = 66, not 67.
  EXPECT_EQ(view->GetPreferredSize().y, 3 * static_cast<int>(fh * 1.5f));
  view->SetText("");
  Frame(2);
  EXPECT_TRUE(view->GetLines().empty());
  EXPECT_EQ(view->GetPreferredSize(), CVec2i(0, 0));
}

// A setter that changes nothing must leave the view valid, which spares it a new layout. Links are
// part of the comparison in SetTextLines, but SetText with the same text keeps the existing ones.
TEST_F(TextViewTest, TheSameTextOrTheSameLinesAndLinksChangeNothing) {
  auto* view = Place(new TextView("one\ntwo"), CRect(0, 0, 200, 100));
  view->SetTextLines({"one", "two"}, {{CVec2i(0, 3)}, {}});
  Frame(0);
  ASSERT_EQ(view->GetLinkRects().size(), 1u);
  view->SetText("one\ntwo");
  view->SetTextLines({"one", "two"}, {{CVec2i(0, 3)}, {}});
  EXPECT_TRUE(view->IsValid());
  Frame(1);
  EXPECT_EQ(view->GetLinkRects().size(), 1u);
  // The same lines without links drop the links.
  view->SetTextLines({"one", "two"}, {});
  EXPECT_FALSE(view->IsValid());
  Frame(2);
  EXPECT_TRUE(view->GetLinkRects().empty());
  view->SetTextLines({"one", "two"}, {});
  EXPECT_TRUE(view->IsValid());
  view->SetTextLines({"one", "three"}, {});
  EXPECT_EQ(view->GetText(), "one\nthree");
}

// Offsets count bytes: the e acute takes two, so the first link is 5 long, and "docs" starts at 14
// instead of 13. Each rectangle is one pixel wider than its text on either side.
TEST_F(TextViewTest, LinkRectanglesFrameTheLinksBytesAndCountAcrossLines) {
  auto* view = Place(new TextView(""), CRect(0, 0, 300, 100));
  const std::string line0 = "see caf\xC3\xA9 and docs";
  view->SetTextLines({line0, "then here"}, {{CVec2i(4, 5), CVec2i(14, 4)}, {CVec2i(5, 4)}});
  Frame(0);
  const int fh = FontHeight(view);
  const std::vector<TextView::LinkRect>& rects = view->GetLinkRects();
  ASSERT_EQ(rects.size(), 3u);
  struct Case {
    int line;
    std::string before;
    std::string link;
  };
  const Case cases[] = {{0, "see ", "caf\xC3\xA9"}, {0, "see caf\xC3\xA9 and ", "docs"}, {1, "then ", "here"}};
  for (int i = 0; i < 3; ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(rects[i].line, c.line) << i;
    EXPECT_EQ(rects[i].x, Width(view, c.before) - 1) << i;
    EXPECT_EQ(rects[i].y, c.line * fh) << i;
    EXPECT_EQ(rects[i].width, Width(view, c.link) + 2) << i;
    EXPECT_EQ(rects[i].height, fh) << i;
  }
}

// A click counts when press and release hit the same link. The reported index runs on across
// lines, so the link of the second line is 2.
TEST_F(TextViewTest, APressAndReleaseOnOneLinkReportsItsIndex) {
  auto* view = Place(new TextView(""), CRect(10, 10, 300, 100));
  view->SetTextLines({"aa link bb more", "line link"}, {{CVec2i(3, 4), CVec2i(11, 4)}, {CVec2i(5, 4)}});
  std::vector<int> clicked;
  view->ConnectLinkClicked([&](int index) { clicked.push_back(index); });
  Frame(0);
  const CVec2i link0 = Centre(view->GetLinkArea(0));
  const CVec2i link2 = Centre(view->GetLinkArea(2));
  // Five pixels left of the first link is still inside the view, over the plain "aa ".
  const CVec2i plain(view->GetLinkArea(0).x - 5, link0.y);
  PressAndRelease(link2, link2);
  PressAndRelease(link0, link0);
  PressAndRelease(link0, plain);  // off the link before the release
  PressAndRelease(plain, link0);  // pressed outside every link
  PressAndRelease(link0, link2);  // another link
  EXPECT_EQ(clicked, (std::vector<int>{2, 0}));
}

// The hand is looked up under number 2. While nothing is registered there, the view falls back to
// the arrow, number 0.
TEST_F(TextViewTest, ALinkUnderTheMouseShowsTheHandCursorOrTheArrowWithoutOne) {
  auto* view = Place(new TextView(""), CRect(0, 0, 300, 100));
  view->SetTextLines({"a link"}, {{CVec2i(2, 4)}});
  Frame(0);
  UI::CLookAndFeel& looks = UI::CLookAndFeel::GetInstance();
  const CVec2i link = Centre(view->GetLinkArea(0));
  MoveMouse(link.x, link.y);
  Frame(1);
  EXPECT_EQ(view->GetMouseCursor(), looks.GetMouseCursor(0));
  auto* hand = new UI::CImageMouseCursor("ui/test/cursor.tga", 0, 0);
  looks.RegisterMouseCursor(2, hand);
  // One pixel further is still on the link, and the movement makes the view choose its cursor
  // again, now that the hand exists.
  MoveMouse(link.x + 1, link.y);
  Frame(2);
  EXPECT_EQ(view->GetMouseCursor(), hand);
  MoveMouse(250, link.y);
  Frame(3);
  EXPECT_EQ(view->GetMouseCursor(), looks.GetMouseCursor(0));
}

// Each line is shifted by its own spare width, but the lines move down together by the spare
// height of the whole block.
TEST_F(TextViewTest, LinesAreAlignedOneByOneAndTheBlockAsAWholeAndLinksAreDrawnLight) {
  auto* view = Place(new TextView(""), CRect(0, 0, 300, 100));
  view->GetInstanceStyle().color = CVec4f(1.0f, 1.0f, 1.0f, 1.0f);
  view->SetTextLines({"a short link", "a much longer line of text"}, {{CVec2i(8, 4)}, {}});
  view->SetTextAlignment(CVec2f(0.5f, 0.5f));
  Frame(0);
  const int fh = FontHeight(view);
  const std::vector<int>& widths = view->GetLineWidths();
  const CRect area = view->GetLinkArea(0);
  const int left0 = static_cast<int>(std::floor((300 - widths[0]) * 0.5f + 0.5f));
  EXPECT_EQ(area.x, left0 + Width(view, "a short ") - 1);
  EXPECT_EQ(area.y, static_cast<int>(std::floor((100 - 2 * fh) * 0.5f + 0.5f)));
  DrawFrame();
  SaveFrame("vandrelle_text_view.png");
  // The link's background where no glyph is: white at a quarter.
  ExpectPixel(Pixel(area.x, area.y + 1), {64, 64, 64, 16}, "link background");
  ExpectPixel(Pixel(area.x - 2, area.y + 1), {0, 0, 0, 0}, "beside the link");
  // Glyph shapes are not known here, so a single bright pixel halfway down the second line is
  // enough to show that it was drawn.
  bool lit = false;
  for (int x = 0; x < 300; ++x) lit = lit || Pixel(x, area.y + fh + fh / 2)[0] > 128;
  EXPECT_TRUE(lit);
}

using TextViewDeathTest = TextViewTest;

// The links must be empty or have one entry per line. Here one entry meets two lines; a line
// without links needs an empty entry of its own.
TEST_F(TextViewDeathTest, LinksForSomeLinesOnlyAreABrokenPrecondition) {
  TextView view("");
  EXPECT_DEATH((dup2(2, 1), view.SetTextLines({"a", "b"}, {{}})),
               "Assertion `links.empty\\(\\) \\|\\| links.size\\(\\) == lines.size\\(\\)' failed");
}

}  // namespace
