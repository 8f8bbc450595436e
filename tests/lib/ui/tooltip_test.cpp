/*
 * Drives a Tooltip directly: Show takes an anchor, a text and a position code, and the tests check
 * the lines, size, place and pixels that result. The fixture sets a 400 x 300 screen, and Width
 * and Height measure the current box, so expected places derive from the font instead of fixed
 * numbers. Showing the same text again keeps the old place, which is why a test that moves an
 * unchanged text calls Hide first.
 */
#include "lib/ui/tooltip.h"

#include "lib/renderer/uirenderer/uirenderer.h"
#include "lib/ui/core.h"
#include "lib/ui/lookandfeel.h"
#include "lib/ui/ui_util.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

namespace {

using UI::Tooltip;

class TooltipTest : public test_support::UiTest {
 protected:
  // The base class is constructed before m_tooltip, so Core() can already supply the font name.
  TooltipTest() : m_tooltip(Core().GetStyleSheetRep().GetRegularFontName()) {
    m_tooltip.SetScreenSize(CVec2i(400, 300));
  }
  int Width() const { return m_tooltip.GetWidth(m_tooltip.GetFont()); }
  int Height() const { return m_tooltip.GetHeight(m_tooltip.GetFont()); }

  Tooltip m_tooltip;
};

TEST_F(TooltipTest, TheBoxFitsItsLinesInTheFourteenPixelFont) {
  UI::TextureFont* font = m_tooltip.GetFont();
  m_tooltip.Show(10, 10, "a wide first line\nsecond", 0);
  EXPECT_EQ(m_tooltip.GetLines(), (std::vector<std::string>{"a wide first line", "second"}));
  // The box adds 4 pixels in total to the text's width, and likewise to its height.
  EXPECT_EQ(Width(), UI::GetTextWidth("a wide first line", font) + 4);
  EXPECT_EQ(Height(), 2 * UI::GetFontHeight(font) + 4);
  EXPECT_EQ(m_tooltip.GetPosition(), CVec2i(10, 10));
  // An empty text hides a box that was showing.
  m_tooltip.Show(10, 10, "", 0);
  EXPECT_FALSE(m_tooltip.IsShown());
}

TEST_F(TooltipTest, ThePositionPlacesTheBoxAroundTheAnchor) {
  // An offset of -2 shifts by the whole size, -1 by half of it. Position 1 lies left of the anchor
  // and 2 right of it, both centred vertically; 3 lies below and 4 above, centred horizontally. 0
  // and the unlisted 9 put the top left corner on the anchor.
  struct Case {
    int position;
    int dx;  // in units of the width, halved where 1
    int dy;
  };
  for (const Case& c :
       {Case{1, -2, -1}, Case{2, 0, -1}, Case{3, -1, 0}, Case{4, -1, -2}, Case{0, 0, 0}, Case{9, 0, 0}}) {
    // Without this the repeated "tip" would stay where the previous case put it.
    m_tooltip.Hide();
    m_tooltip.Show(200, 150, "tip", c.position);
    const int w = Width();
    const int h = Height();
    const int x = 200 + (c.dx == -2 ? -w : c.dx == -1 ? -(w / 2) : 0);
    const int y = 150 + (c.dy == -2 ? -h : c.dy == -1 ? -(h / 2) : 0);
    EXPECT_EQ(m_tooltip.GetPosition(), CVec2i(x, y)) << c.position;
  }
}

TEST_F(TooltipTest, TheSameTextKeepsItsPlaceUntilHidden) {
  m_tooltip.Show(10, 10, "tip", 0);
  m_tooltip.Show(50, 60, "tip", 0);
  EXPECT_EQ(m_tooltip.GetPosition(), CVec2i(10, 10));
  m_tooltip.Hide();
  EXPECT_FALSE(m_tooltip.IsShown());
  m_tooltip.Show(50, 60, "tip", 0);
  EXPECT_EQ(m_tooltip.GetPosition(), CVec2i(50, 60));
}

TEST_F(TooltipTest, TheBoxStaysOnTheScreenAndALargerOneSticksToTheTopLeft) {
  // Would overrun the right and bottom edges, so the box is pushed back until it just touches
  // them.
  m_tooltip.Show(390, 295, "tip", 0);
  EXPECT_EQ(m_tooltip.GetPosition(), CVec2i(400 - Width(), 300 - Height()));
  // The text differs from the one showing, so it is placed anew without Hide. Position 4 asks for
  // y = 5 - Height(), which is negative and becomes 0.
  m_tooltip.Show(5, 5, "a tip", 4);
  EXPECT_EQ(m_tooltip.GetPosition(), CVec2i(0, 0));
  // Fitting the far edges would now need negative coordinates. The top left limit wins.
  m_tooltip.SetScreenSize(CVec2i(20, 10));
  m_tooltip.Show(15, 8, "a tip far wider than the screen", 0);
  EXPECT_EQ(m_tooltip.GetPosition(), CVec2i(0, 0));
}

TEST_F(TooltipTest, RenderDrawsTheBorderTheFillAndTheTextInTheLookAndFeelsColours) {
  m_tooltip.Show(20, 30, "Tip", 0);
  test_support::PixelTarget target(400, 300);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  Renderer().Clear();
  Renderer().Prepare(UI::CRect(0, 0, 400, 300), 300);
  Renderer().Finish();
  m_tooltip.Render(&Renderer());
  Tooltip hidden(Core().GetStyleSheetRep().GetRegularFontName());
  hidden.Render(&Renderer());
  // ReadPixel counts rows from the bottom, the tooltip from the top: row 30 is read at 269.
  auto pixel = [&](int x, int y) { return target.ReadPixel(x, 299 - y); };
  auto rgb = [](const CVec4f& c) {
    return std::array<int, 3>{static_cast<int>(c.x * 255 + 0.5f), static_cast<int>(c.y * 255 + 0.5f),
                              static_cast<int>(c.z * 255 + 0.5f)};
  };
  const UI::CLookAndFeel& looks = UI::CLookAndFeel::GetInstance();
  auto expect = [&](int x, int y, const CVec4f& colour) {
    const auto p = pixel(x, y);
    EXPECT_EQ((std::array<int, 3>{p[0], p[1], p[2]}), rgb(colour)) << x << "," << y;
  };
  expect(20, 30, looks.GetColor(2, 3));
  // The last column and row of the box are still border. One pixel past the width, checked below,
  // keeps the clear colour.
  expect(20 + Width() - 1, 30 + Height() - 1, looks.GetColor(2, 3));
  expect(21, 31, looks.GetColor(1, 3));
  expect(20 + Width(), 30, CVec4f(0, 0, 0, 0));
  // The text: some pixel of the line differs from the fill.
  bool text = false;
  // Starts 2 pixels in on every side, so the border cannot be mistaken for text.
  for (int x = 22; x < 20 + Width() - 2; ++x) {
    for (int y = 32; y < 30 + Height() - 2; ++y) {
      const auto p = pixel(x, y);
      text = text || std::array<int, 3>{p[0], p[1], p[2]} != rgb(looks.GetColor(1, 3));
    }
  }
  EXPECT_TRUE(text);
}

}  // namespace
