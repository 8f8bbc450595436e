/*
 * Checks that markup becomes wrapped lines of text plus clickable link pieces. Show builds a view
 * from markup and lays it out, and ExpectedRects builds a plain TextView from the expected lines
 * and character ranges, so link positions are compared between two views and not with fixed pixel
 * numbers. ClickLink then clicks a piece, and the target it reports is collected in m_clicked.
 * Wrapping widths are measured with the font in use, which keeps the expected line breaks
 * independent of its metrics.
 */
#include "lib/ui/markuptextview.h"

#include "lib/renderer/uirenderer/texturefont.h"
#include "lib/ui/textview.h"
#include "lib/ui/ui_util.h"
#include "lib/util/lang_util.h"
#include "lib/util/markup.h"
#include "placed_test_support.h"

#include <boost/locale/generator.hpp>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using UI::CRect;
using UI::TextView;

class MarkupTextViewTest : public test_support::PlacedTest {
 protected:
  // Wrapping breaks lines by the locale that start-up installs.
  static void SetUpTestSuite() { lang_util::SetLocale(boost::locale::generator()("en_US.utf8")); }

  // A view filled from markup at a fixed place, laid out; clicked targets go to m_clicked.
  TextView* Show(const std::string& markup, int width, const UI::LinkTextFunction& linkTextFn = nullptr) {
    // The width only decides where lines break; the rectangle given to Place stays 600 x 300
    // whatever it is. The root's layout owns the view afterwards, so callers must not delete it.
    auto* view = static_cast<TextView*>(UI::CreateMarkupTextView(
        markup, width, [this](const std::string& target) { m_clicked.push_back(target); }, linkTextFn, ""));
    Place(view, CRect(0, 0, 600, 300));
    Frame(m_frameTime);
    return view;
  }
  // The link rectangles a view with exactly these lines and ranges has: what the
  // markup view must show.
  std::vector<TextView::LinkRect> ExpectedRects(const std::vector<std::string>& lines, const TextView::Links& links) {
    // Placed below the view under test, so that it does not cover the links to be clicked, and
    // with the same left edge and size, so that x and width can be compared.
    auto* expected = Place(new TextView(""), CRect(0, 300, 600, 300));
    expected->SetTextLines(lines, links);
    Frame(m_frameTime);
    return expected->GetLinkRects();
  }
  // index counts the pieces on the laid-out lines, not the links in the markup: a link wrapped
  // over three lines takes three indices.
  void ClickLink(const TextView* view, int index) {
    const CRect r = view->GetLinkArea(index);
    const int x = r.x + r.width / 2;
    const int y = r.y + r.height / 2;
    MoveMouse(x, y);
    Click(x, y);
    // The mouse events wait until a frame handles them. Moving the time on by a second keeps two
    // calls in a row from making a double click.
    Frame(m_frameTime += 1000000);
  }
  // A width (units, at scale 1) that holds text but not one more character.
  int WidthFor(const std::string& text) {
    TextView probe("");
    // The probe is never placed or laid out, so its style is updated by hand before its font is
    // read.
    probe.UpdateStyle();
    // Rounded up with one unit to spare: an advance of 52.3 gives 54.
    return static_cast<int>(std::ceil(UI::GetFont(&probe)->Advance(text))) + 1;
  }

  std::vector<std::string> m_clicked;
};

void ExpectSameRects(const std::vector<TextView::LinkRect>& actual, const std::vector<TextView::LinkRect>& expected) {
  // Stops here on different sizes, since the loop indexes both vectors by the size of the first.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_EQ(actual[i].line, expected[i].line) << i;
    EXPECT_EQ(actual[i].x, expected[i].x) << i;
    EXPECT_EQ(actual[i].width, expected[i].width) << i;
  }
}

TEST_F(MarkupTextViewTest, TextWithoutElementsIsWrappedWithoutLinks) {
  const int width = WidthFor("one two");
  TextView* view = Show("one two three four", width);
  EXPECT_EQ(view->GetLines(), (std::vector<std::string>{"one two", "three", "four"}));
  EXPECT_TRUE(view->GetLinkRects().empty());
  // A click inside the view but on no link must report no target.
  Click(5, 5);
  Frame(m_frameTime += 1000000);
  EXPECT_TRUE(m_clicked.empty());
}

TEST_F(MarkupTextViewTest, ALinkWrappedOverThreeLinesGivesThreePiecesWithOneTarget) {
  const int width = WidthFor("see alpha");
  TextView* view = Show("see [link=target/one]alpha beta gamma[/link] x", width);
  ASSERT_EQ(view->GetLines(), (std::vector<std::string>{"see alpha", "beta", "gamma x"}));
  // Ranges are start and length within a line: "see " puts alpha at 4 with length 5, while beta
  // and gamma start their lines at 0. The spaces lost at the breaks belong to no piece.
  ExpectSameRects(view->GetLinkRects(),
                  ExpectedRects(view->GetLines(), {{CVec2i(4, 5)}, {CVec2i(0, 4)}, {CVec2i(0, 5)}}));
  for (int i = 0; i < 3; ++i) ClickLink(view, i);
  EXPECT_EQ(m_clicked, (std::vector<std::string>(3, "target/one")));
}

TEST_F(MarkupTextViewTest, WhiteSpaceThatABreakDropsMakesNoPiece) {
  const int width = WidthFor("aaa");
  // The link starts on the second of the two spaces at the break.
  TextView* view = Show("aaa [link=x] bbb[/link]", width);
  ASSERT_EQ(view->GetLines(), (std::vector<std::string>{"aaa", "bbb"}));
  // The link text is " bbb", but its space goes with the break, leaving 3 characters at 0. The
  // first line has no range, so piece 0 is on the second line.
  ExpectSameRects(view->GetLinkRects(), ExpectedRects(view->GetLines(), {{}, {CVec2i(0, 3)}}));
  ClickLink(view, 0);
  EXPECT_EQ(m_clicked, (std::vector<std::string>{"x"}));
}

TEST_F(MarkupTextViewTest, PiecesAreNumberedLineByLine) {
  const int width = WidthFor("ab cd ef");
  TextView* view = Show("[link=a]ab[/link] [link=b]cd[/link] ef [link=c]gh[/link]", width);
  ASSERT_EQ(view->GetLines(), (std::vector<std::string>{"ab cd ef", "gh"}));
  ExpectSameRects(view->GetLinkRects(),
                  ExpectedRects(view->GetLines(), {{CVec2i(0, 2), CVec2i(3, 2)}, {CVec2i(0, 2)}}));
  // Piece 2 is gh on the second line and piece 1 is cd; clicking them in reverse shows that each
  // keeps its own target.
  ClickLink(view, 2);
  ClickLink(view, 1);
  EXPECT_EQ(m_clicked, (std::vector<std::string>{"c", "b"}));
}

TEST_F(MarkupTextViewTest, AnEmptyLinkTakesItsTextFromTheLinkTextFunctionAndMovesLaterLinks) {
  std::vector<std::string> asked;
  TextView* view = Show("x [link=id7][/link] y [link=z]zz[/link]", 2000, [&](const std::string& target) {
    asked.push_back(target);
    return std::string("Name");
  });
  // Only the empty link is asked about; the other one has text of its own.
  EXPECT_EQ(asked, (std::vector<std::string>{"id7"}));
  ASSERT_EQ(view->GetLines(), (std::vector<std::string>{"x Name y zz"}));
  // "Name" fills 2 to 5, so "x Name y " is 9 characters long and zz starts at 9; without the
  // inserted name it would start at 5.
  ExpectSameRects(view->GetLinkRects(), ExpectedRects(view->GetLines(), {{CVec2i(2, 4), CVec2i(9, 2)}}));
  ClickLink(view, 0);
  ClickLink(view, 1);
  EXPECT_EQ(m_clicked, (std::vector<std::string>{"id7", "z"}));
}

TEST_F(MarkupTextViewTest, MarkupThatDoesNotParseShowsAsPlainWrappedText) {
  const std::string broken = "see [link=a]this";
  MarkupText unused;
  // Makes sure that the missing closing tag is really rejected, as otherwise the fallback to plain
  // text would not be tested.
  ASSERT_FALSE(ParseMarkup(broken, &unused));
  TextView* view = Show(broken, 2000);
  EXPECT_EQ(view->GetLines(), (std::vector<std::string>{broken}));
  EXPECT_TRUE(view->GetLinkRects().empty());
}

TEST_F(MarkupTextViewTest, WrappingWidthsAreScaledByTheUiScale) {
  TextView probe("");
  probe.UpdateStyle();
  UI::TextureFont* font = UI::GetFont(&probe);
  const int width = WidthFor("one two");
  std::vector<int> trimmed;
  EXPECT_EQ(UI::WrapTextLines("one two three", font, width, &trimmed), (std::vector<std::string>{"one two", "three"}));
  // One count for each line of the white space dropped at its end: the space after "one two", and
  // nothing after "three".
  EXPECT_EQ(trimmed, (std::vector<int>{1, 0}));
  Core().SetUiScale(2.0f);
  // The font fetched at scale 1 is used again, so the doubled scale only widens the limit and all
  // three words fit. The counts are optional: null is accepted.
  EXPECT_EQ(UI::WrapTextLines("one two three", font, width, nullptr), (std::vector<std::string>{"one two three"}));
  Core().SetUiScale(1.0f);
}

TEST_F(MarkupTextViewTest, AWrappedTextViewTakesItsStyleClassFirst) {
  auto* view = static_cast<TextView*>(UI::CreateWrappedTextView("a [link=b]c[/link]", 2000, "window-title"));
  Place(view, CRect(0, 0, 300, 100));
  Frame(0);
  EXPECT_EQ(view->GetStyleClasses(), (std::vector<std::string>{"window-title"}));
  // This function does not parse markup, so the tags stay in the text and no link is made.
  EXPECT_EQ(view->GetLines(), (std::vector<std::string>{"a [link=b]c[/link]"}));
  EXPECT_TRUE(view->GetLinkRects().empty());
}

using MarkupTextViewDeathTest = MarkupTextViewTest;

TEST_F(MarkupTextViewDeathTest, AnEmptyLinkNeedsALinkTextFunctionThatAnswers) {
  // The view is built in the child process only. Without a function the assertion names
  // linkTextFn; with one that returns an empty string, the check on the name fails instead.
  EXPECT_DEATH((dup2(2, 1), Show("[link=a][/link]", 200)), "linkTextFn");
  EXPECT_DEATH((dup2(2, 1), Show("[link=a][/link]", 200, [](const std::string&) { return std::string(); })),
               "!name.empty\\(\\)");
}

}  // namespace
