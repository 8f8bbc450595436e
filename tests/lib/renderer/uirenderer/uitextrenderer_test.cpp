#include "lib/renderer/uirenderer/uitextrenderer.h"

#include "game/engine/glcontext.h"
#include "lib/renderer/uirenderer/fontmanager.h"

#include "ui_draw_test_support.h"

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using test_support::UiDrawTest;

const CVec4f kWhite(1.0f, 1.0f, 1.0f, 1.0f);

class UiTextTest : public UiDrawTest {
 protected:
  static UI::TextureFont* Font(int size) { return UI::CFontManager::GetInstance().GetFont("Lato-Regular.ttf", size); }

  // The box of the lit pixels in the frame: left, top, right, bottom (exclusive);
  // all -1 when nothing is lit.
  std::array<int, 4> LitBox(int width, int height) const {
    std::array<int, 4> box{-1, -1, -1, -1};
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (!IsLit(x, y)) continue;
        if (box[0] < 0) box = {x, y, x + 1, y + 1};
        box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x + 1), std::max(box[3], y + 1)};
      }
    }
    return box;
  }

  // A projection of the frame with the origin at the bottom left and y up, the
  // font's own space.
  static CMat4f YUp(int width, int height) {
    return CMat4f::Ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 1.0f);
  }

  // What a text draw leaves behind: the state the UI renderer's other draws
  // start from.
  static void ExpectStateRestored() {
    GLint program = -1, buffer = -1, vao = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    EXPECT_EQ(program, 0);
    EXPECT_EQ(buffer, 0);
    EXPECT_EQ(static_cast<GLuint>(vao), g_defaultVao);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }

  std::vector<std::uint8_t> Frame() const { return m_target->ReadPixels(); }
};

TEST_F(UiTextTest, HelloLiesInsideItsMeasuredBoxOnTheBaseline) {
  UI::TextureFont* font = Font(20);
  BeginFrame(128, 64);
  const int advance = m_renderer->DrawText("Hello", 20, 10, font, kWhite);
  m_renderer->Finish();

  EXPECT_EQ(advance, static_cast<int>(std::ceil(font->Advance("Hello"))));
  const int lineHeight = static_cast<int>(std::floor(font->Ascender() - font->Descender() + 0.5f));
  const int baseline = static_cast<int>(std::floor(font->Ascender() + 10 + 0.5f));
  const std::array<int, 4> lit = LitBox(128, 64);
  EXPECT_GE(lit[0], 20);
  EXPECT_LE(lit[2], 20 + advance);
  EXPECT_GE(lit[1], 10);
  EXPECT_LE(lit[3], 10 + lineHeight);
  // No descender in "Hello": the letters stand on the baseline, the "H" as tall as
  // the capitals (about 0.7 of the size for this face).
  EXPECT_EQ(lit[3], baseline);
  EXPECT_NEAR(lit[3] - lit[1], 14, 2);
  // The "H": both stems lit half-way up, the gap between them not at the top.
  EXPECT_TRUE(IsLit(lit[0] + 1, lit[1] + 2));
}

TEST_F(UiTextTest, ColourTintsTheGlyphsAndTheirAlphaBlends) {
  UI::TextureFont* font = Font(40);
  BeginFrame(64, 64);
  m_renderer->DrawText("I", 10, 0, font, CVec4f(0.0f, 1.0f, 0.0f, 0.5f));
  m_renderer->Finish();
  const std::array<int, 4> lit = LitBox(64, 64);
  ASSERT_GE(lit[0], 0);
  const auto centre = Pixel((lit[0] + lit[2]) / 2, (lit[1] + lit[3]) / 2);
  EXPECT_EQ(centre[0], 0);
  EXPECT_NEAR(centre[1], 128, 2);
  EXPECT_EQ(centre[2], 0);
}

TEST_F(UiTextTest, EmptyTextDrawsNothingAndSpacesOnlyAdvance) {
  UI::TextureFont* font = Font(20);
  BeginFrame(64, 32);
  EXPECT_EQ(m_renderer->DrawText("", 0, 0, font, kWhite), 0);
  EXPECT_EQ(m_renderer->DrawText("   ", 0, 0, font, kWhite), static_cast<int>(font->Advance("   ")));
  m_renderer->Finish();
  EXPECT_EQ(LitBox(64, 32)[0], -1);
}

TEST_F(UiTextTest, GlyphsOnTwoPagesDrawAsTwoRunsAndUploadOnlyOnFirstUse) {
  UI::TextureFont* font = Font(160);
  // Rasterise the alphabet: at this size one page holds about sixteen letters.
  GlyphBatch scratch;
  font->Render("ABCDEFGHIJKLMNOPQRSTUVWXYZ", CVec2f(), scratch);
  ASSERT_EQ(font->GetAtlas().GetPageCount(), 2);
  const int uploads = font->GetAtlas().GetUploadCount();

  BeginFrame(256, 192);
  m_renderer->DrawText("AZ", 0, 0, font, kWhite);
  m_renderer->Finish();
  const GlyphBatch& batch = m_renderer->GetTextRenderer().GetBatch();
  ASSERT_EQ(batch.GetRuns().size(), 2u);
  EXPECT_EQ(batch.GetRuns()[0].firstTriangle, 0);
  EXPECT_EQ(batch.GetRuns()[1].firstTriangle, 2);
  EXPECT_NE(batch.GetRuns()[0].texture, batch.GetRuns()[1].texture);
  EXPECT_EQ(font->GetAtlas().GetUploadCount(), uploads);

  // Both letters show: "A" at its apex column, "Z" along its bottom bar.
  const int zLeft = static_cast<int>(font->Advance("A"));
  bool aLit = false;
  bool zLit = false;
  for (int y = 0; y < 192; ++y) {
    aLit = aLit || IsLit(zLeft / 2, y);
    zLit = zLit || IsLit(zLeft + static_cast<int>(font->Advance("Z")) / 2, y);
  }
  EXPECT_TRUE(aLit);
  EXPECT_TRUE(zLit);
}

// In the font's own space (x, y) is the pen's start on the baseline and the
// glyphs stand upright on a y-up projection: the same picture as the UI's line
// whose baseline falls on that row.
TEST_F(UiTextTest, TheFontsOwnSpaceDrawsTheLineUprightFromThePenOnItsBaseline) {
  constexpr int kWidth = 128, kHeight = 64;
  UI::TextureFont* font = Font(24);
  UITextRenderer& text = m_renderer->GetTextRenderer();
  BeginFrame(kWidth, kHeight);
  const int uiAdvance = text.Render("Vg", 20, 10, font, kWhite, m_renderer->GetProjection(), true);
  m_renderer->Finish();
  const std::vector<std::uint8_t> uiSpace = Frame();
  const std::array<int, 4> lit = LitBox(kWidth, kHeight);
  const int baseline = static_cast<int>(std::floor(font->Ascender() + 10 + 0.5f));
  // The "g" hangs below the baseline, the "V" stands above it.
  ASSERT_LT(lit[1], baseline);
  ASSERT_GT(lit[3], baseline);

  BeginFrame(kWidth, kHeight);
  const int advance = text.Render("Vg", 20, kHeight - baseline, font, kWhite, YUp(kWidth, kHeight), false);
  m_renderer->Finish();
  m_target->SavePng(test_support::TempFilePath("vandrelle_ui_text_font_space.png"));
  ExpectStateRestored();
  EXPECT_EQ(advance, uiAdvance);
  EXPECT_EQ(advance, static_cast<int>(std::ceil(20 + font->Advance("Vg"))) - 20);
  EXPECT_TRUE(Frame() == uiSpace) << "the same pixels as the line in UI space";
  EXPECT_EQ(text.Render("", 20, 5, font, kWhite, YUp(kWidth, kHeight), false), 0);
}

// Begin ... End draws several lines in the font's space with one set-up, each in
// its own colour, as Render would draw them one by one.
TEST_F(UiTextTest, BatchedLinesDrawAsSingleLinesInTheirColours) {
  constexpr int kWidth = 96, kHeight = 64;
  UI::TextureFont* font = Font(20);
  UITextRenderer& text = m_renderer->GetTextRenderer();
  const CVec4f red(1.0f, 0.0f, 0.0f, 1.0f), green(0.0f, 1.0f, 0.0f, 1.0f);
  BeginFrame(kWidth, kHeight);
  const int first = text.Render("Ab", 4, 40, font, red, YUp(kWidth, kHeight), false);
  const int second = text.Render("Ab", 9, 10, font, green, YUp(kWidth, kHeight), false);
  m_renderer->Finish();
  const std::vector<std::uint8_t> single = Frame();

  BeginFrame(kWidth, kHeight);
  text.Begin(YUp(kWidth, kHeight));
  EXPECT_EQ(text.RenderBatched("Ab", 4, 40, font, red), first);
  EXPECT_EQ(text.RenderBatched("Ab", 9, 10, font, green), second);
  EXPECT_EQ(text.RenderBatched("", 9, 10, font, green), 0);
  text.End();
  m_renderer->Finish();
  ExpectStateRestored();
  m_target->SavePng(test_support::TempFilePath("vandrelle_ui_text_batched.png"));
  EXPECT_TRUE(Frame() == single) << "the same pixels as the lines drawn one by one";
  // The upper line red, the lower green (UI rows count from the top).
  bool redAbove = false, greenBelow = false;
  for (int x = 0; x < kWidth; ++x) {
    for (int y = 0; y < kHeight; ++y) {
      const auto p = Pixel(x, y);
      redAbove = redAbove || (y < kHeight - 40 && p[0] > 200 && p[1] == 0);
      greenBelow = greenBelow || (y >= kHeight - 40 && p[1] > 200 && p[0] == 0);
    }
  }
  EXPECT_TRUE(redAbove);
  EXPECT_TRUE(greenBelow);
}

TEST_F(UiTextTest, ABatchedLineOutsideBeginAndEndIsABrokenPrecondition) {
  UI::TextureFont* font = Font(20);
  EXPECT_DEATH((dup2(2, 1), m_renderer->GetTextRenderer().RenderBatched("A", 0, 0, font, kWhite)),
               "Assertion `m_colorLocation >= 0' failed");
}

// A run of more vertices than the stream holds is drawn in pieces, to its end.
TEST_F(UiTextTest, RunLongerThanTheStreamIsDrawnToItsLastGlyph) {
  UI::TextureFont* font = Font(20);
  const std::string dots(11000, '.');
  const std::string text = dots + "H";
  ASSERT_GT(6 * static_cast<int>(text.size()), UITextRenderer::kStreamCapacity);
  BeginFrame(64, 32);
  // Shift the line left so that only the final "H" lands in the frame.
  const int x = 10 - static_cast<int>(font->Advance(dots));
  m_renderer->DrawText(text, x, 0, font, kWhite);
  m_renderer->Finish();
  // The dots end left of x = 10; the H's two stems stand right of it.
  int litColumns = 0;
  for (int column = 10; column < 10 + static_cast<int>(font->Advance("H")); ++column) {
    bool lit = false;
    for (int y = 0; y < 32; ++y) lit = lit || IsLit(column, y);
    litColumns += lit ? 1 : 0;
  }
  EXPECT_GE(litColumns, 6) << "the final H is drawn";
  ASSERT_EQ(m_renderer->GetTextRenderer().GetBatch().GetRuns().size(), 1u);
}

}  // namespace
