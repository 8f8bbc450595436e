/*
 * Exercises the UI renderer by drawing small frames and reading single pixels back, and by
 * querying the GL state that draws and clipping leave behind. A frame is opened with BeginFrame or
 * Prepare and closed with Finish; clip entries are pushed, narrowed and popped between them.
 * Screen coordinates count y from the top while texture rows and scissor boxes count from the
 * bottom, and many expected values follow from that flip. The nine-patch geometry is also checked
 * on its own, from the vertex strip, without drawing.
 */
#include "lib/renderer/uirenderer/uirenderer.h"

#include "game/engine/glcontext.h"
#include "lib/renderer/tex_util.h"
#include "lib/renderer/uirenderer/fontmanager.h"
#include "lib/ui/style/stylesheet.h"

#include "ui_draw_test_support.h"

#include <functional>
#include <vector>

namespace {

using test_support::UiDrawTest;
using UI::CRect;

using Rgba = std::array<std::uint8_t, 4>;

const CVec4f kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// A GL_TEXTURE_2D of the given texels (rows bottom first), deleted with the object.
class TestTexture {
 public:
  TestTexture(int width, int height, GLint internalFormat, GLenum format, const std::vector<std::uint8_t>& texels) {
    glGenTextures(1, &m_id);
    glBindTexture(GL_TEXTURE_2D, m_id);
    // Rows are tightly packed: a 2 texel row of one byte each is 2 bytes long. With the default
    // alignment of 4, GL would expect padding after it and read beyond the vector.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE, texels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The default minifying filter needs mipmaps, and only level 0 exists here, so the texture
    // would be incomplete without this. NEAREST also keeps each texel's value unblended.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  ~TestTexture() { glDeleteTextures(1, &m_id); }
  // A copy would hold the same id, and the texture would be deleted twice.
  TestTexture(const TestTexture&) = delete;
  TestTexture& operator=(const TestTexture&) = delete;

  GLuint Id() const { return m_id; }

 private:
  GLuint m_id = 0;
};

// Compares red, green and blue only; the alpha in the expected value is ignored. The tolerance of
// 2 absorbs rounding in blending.
void ExpectNear(const Rgba& actual, const Rgba& expected, const char* where) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 2) << where << " channel " << i;
}

using UiRendererTest = UiDrawTest;

TEST_F(UiRendererTest, FillRectCoversItsCornersInEitherOrderAndBlends) {
  BeginFrame(64, 64);
  m_renderer->FillRect(CVec3f(1.0f, 0.0f, 0.0f), CVec2i(10, 10), CVec2i(30, 20));
  m_renderer->FillRect(CVec4f(0.0f, 0.0f, 1.0f, 1.0f), CVec2i(50, 40), CVec2i(40, 30));  // reversed
  // Half opaque green over black gives 0.5 * 255 = 127.5, checked below as 128.
  m_renderer->FillRect(CVec4f(0.0f, 1.0f, 0.0f, 0.5f), CVec2i(10, 40), CVec2i(20, 50));
  m_renderer->FillRect(kWhite, CVec2i(0, 0), CVec2i(0, 64));  // no width
  m_renderer->Finish();

  // The second corner is exclusive: the rectangle from 10 to 30 and 10 to 20 covers columns 10 to
  // 29 and rows 10 to 19, so 30 and 20 are the first pixels outside.
  ExpectNear(Pixel(10, 10), {255, 0, 0, 255}, "red top left");
  ExpectNear(Pixel(29, 19), {255, 0, 0, 255}, "red bottom right");
  ExpectNear(Pixel(30, 19), {0, 0, 0, 0}, "right of red");
  ExpectNear(Pixel(29, 20), {0, 0, 0, 0}, "below red");
  ExpectNear(Pixel(40, 30), {0, 0, 255, 255}, "blue");
  ExpectNear(Pixel(49, 39), {0, 0, 255, 255}, "blue");
  ExpectNear(Pixel(15, 45), {0, 128, 0, 255}, "half green over black");
  ExpectNear(Pixel(0, 5), {0, 0, 0, 0}, "empty rect");
}

// Every draw leaves blending off, no program, the default vertex array, unit 0.
TEST_F(UiRendererTest, EveryDrawRestoresTheSharedGlState) {
  TestTexture mask(2, 2, GL_R8, GL_RED, {255, 255, 255, 255});
  UI::TextureFont* font = UI::CFontManager::GetInstance().GetFont("Lato-Regular.ttf", 12);
  const std::pair<const char*, std::function<void()>> draws[] = {
      {"FillRect", [&] { m_renderer->FillRect(kWhite, CVec2i(0, 0), CVec2i(4, 4)); }},
      {"DrawTexture",
       [&] { m_renderer->DrawTexture(mask.Id(), kWhite, CVec2i(0, 0), CVec2i(4, 4), CVec2f(0, 0), CVec2f(1, 1)); }},
      {"DrawMaskedTexture",
       [&] {
         m_renderer->DrawMaskedTexture(mask.Id(), kWhite, CVec2i(0, 0), CVec2i(4, 4), CVec2f(0, 0), CVec2f(1, 1));
       }},
      {"DrawPrimitives",
       [&] {
         m_renderer->BeginPrimitives();
         m_renderer->Vertex(CVec2i(0, 0));
         m_renderer->Color(kWhite);
         m_renderer->DrawPrimitives(UIRenderer::POINTS);
       }},
      {"DrawText", [&] { m_renderer->DrawText("Ag", 0, 0, font, kWhite); }},
  };
  BeginFrame(16, 16);
  for (const auto& [name, draw] : draws) {
    // Blending is switched on before each draw, so finding it off afterwards shows that the draw
    // itself turned it off.
    glEnable(GL_BLEND);
    draw();
    EXPECT_FALSE(glIsEnabled(GL_BLEND)) << name;
    // Starting from -1 keeps a query that writes nothing from passing as the expected 0.
    GLint value = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &value);
    EXPECT_EQ(value, 0) << name;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &value);
    EXPECT_EQ(static_cast<GLuint>(value), g_defaultVao) << name;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &value);
    EXPECT_EQ(value, 0) << name;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
    EXPECT_EQ(value, GL_TEXTURE0) << name;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << name;
  }
  m_renderer->Finish();
}

TEST_F(UiRendererTest, ClipRectangleBecomesAScissorBoxCountedFromTheBottom) {
  m_renderer->Prepare(CRect(0, 0, 1024, 768), 768);
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  m_renderer->PushClip();
  EXPECT_TRUE(m_renderer->IntersectClip(CRect(0, 0, 100, 50)));
  GLint box[4] = {};
  glGetIntegerv(GL_SCISSOR_BOX, box);
  // The box's lower edge is 768 - (0 + 50) = 718, counted from the bottom of the 768 pixel high
  // frame.
  EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{0, 718, 100, 50}));
  m_renderer->PopClip();
  m_renderer->Finish();
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(UiRendererTest, ClippingOnlyNarrowsAndAnEmptyEntryHidesEverythingUntilPopped) {
  m_renderer->Prepare(CRect(0, 0, 200, 100), 100);
  m_renderer->PushClip();
  // This entry covers 10 up to, but not including, 60 on both axes; the checks below probe those
  // edges.
  ASSERT_TRUE(m_renderer->IntersectClip(CRect(10, 10, 50, 50)));
  // A child larger than its parent is cut to the parent.
  m_renderer->PushClip();
  ASSERT_TRUE(m_renderer->IntersectClip(CRect(0, 0, 500, 500)));
  // The rectangle begins at x = 60, where the clip ends. It would lie inside the child's own 500
  // by 500 area, so the refusal shows that the parent's limit still applies.
  EXPECT_FALSE(m_renderer->CheckClip(CRect(60, 10, 10, 10)));
  // This form takes two corners, not a position and a size: 59 is the last column and row inside
  // the clip, so one pixel overlaps.
  EXPECT_TRUE(m_renderer->CheckClip(CVec2i(59, 59), CVec2i(70, 70)));
  EXPECT_FALSE(m_renderer->CheckClip(CVec2i(0, 0), CVec2i(10, 100))) << "touching is no overlap";

  // A rectangle outside leaves an empty entry and the scissor box as it was.
  m_renderer->PushClip();
  GLint before[4] = {};
  glGetIntegerv(GL_SCISSOR_BOX, before);
  EXPECT_FALSE(m_renderer->IntersectClip(CRect(100, 0, 20, 20)));
  GLint after[4] = {};
  glGetIntegerv(GL_SCISSOR_BOX, after);
  EXPECT_EQ(std::vector<GLint>(after, after + 4), std::vector<GLint>(before, before + 4));
  EXPECT_FALSE(m_renderer->CheckClip(CRect(10, 10, 50, 50)));
  // Intersecting an empty entry again, even with the parent's full area, cannot make it visible;
  // only popping it does.
  EXPECT_FALSE(m_renderer->IntersectClip(CRect(10, 10, 50, 50)));
  m_renderer->ApplyClip();  // an empty entry scissors nothing in
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  m_renderer->PopClip();
  // The parent's area counts again once the empty entry is gone.
  EXPECT_TRUE(m_renderer->CheckClip(CRect(10, 10, 50, 50)));

  m_renderer->SetClipEnabled(false);
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  // The rectangle lies inside the frame but outside the 10 to 60 clip, so it passes only while
  // clipping is off. Switching it back on brings the same entries into force.
  EXPECT_TRUE(m_renderer->CheckClip(CRect(150, 80, 10, 10)));
  m_renderer->SetClipEnabled(true);
  EXPECT_FALSE(m_renderer->CheckClip(CRect(150, 80, 10, 10)));
  // Three entries were pushed and one is already popped, so two pops remain before the frame ends.
  m_renderer->PopClip();
  m_renderer->PopClip();
  m_renderer->Finish();
  EXPECT_TRUE(m_renderer->CheckClip(CRect(-50, -50, 1, 1))) << "outside a frame";
}

TEST_F(UiRendererTest, DrawsStayInsideTheClip) {
  BeginFrame(64, 64);
  m_renderer->PushClip();
  // The clip spans columns 16 to 35 and rows 8 to 17; the pixels checked are its extreme corners
  // and their neighbours outside.
  m_renderer->IntersectClip(CRect(16, 8, 20, 10));
  m_renderer->FillRect(kWhite, CVec2i(0, 0), CVec2i(64, 64));
  m_renderer->PopClip();
  m_renderer->Finish();
  EXPECT_TRUE(IsLit(16, 8));
  EXPECT_TRUE(IsLit(35, 17));
  EXPECT_FALSE(IsLit(15, 8));
  EXPECT_FALSE(IsLit(36, 17));
  EXPECT_FALSE(IsLit(16, 7));
  EXPECT_FALSE(IsLit(16, 18));
}

TEST_F(UiRendererTest, MaskTakesTheColourWithTheAlphaOfItsRedChannel) {
  // Two columns, bottom row first: opaque and half on the left, clear and a quarter on the right.
  TestTexture mask(2, 2, GL_R8, GL_RED, {255, 0, 128, 64});
  BeginFrame(32, 32);
  m_renderer->FillRect(CVec3f(0.0f, 0.0f, 1.0f), CVec2i(0, 0), CVec2i(32, 32));
  // The first corner is the bottom left of the screen area and takes texture coordinate (0, 0), so
  // the mask's first row lands at the bottom.
  m_renderer->DrawMaskedTexture(mask.Id(), CVec4f(1.0f, 1.0f, 0.0f, 1.0f), CVec2i(0, 32), CVec2i(32, 0), CVec2f(0, 0),
                                CVec2f(1, 1));
  m_renderer->Finish();
  ExpectNear(Pixel(8, 24), {255, 255, 0, 255}, "opaque: the colour");
  ExpectNear(Pixel(24, 24), {0, 0, 255, 255}, "clear: the background");
  // Yellow at 128/255 over blue leaves 128 in red and green and 255 - 128 = 127 in blue; the
  // quarter below works alike, with 64 and 255 - 64 = 191.
  ExpectNear(Pixel(8, 8), {128, 128, 127, 255}, "half");
  ExpectNear(Pixel(24, 8), {64, 64, 191, 255}, "a quarter");
}

TEST_F(UiRendererTest, TextureIsMultipliedByTheColourWithItsCoordinatesAtTheCorners) {
  // Red bottom left, green bottom right, blue top left, white top right.
  TestTexture image(2, 2, GL_RGBA8, GL_RGBA, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
  BeginFrame(32, 32);
  // (0, 0) at the bottom left corner of the quad: the image stands upright.
  m_renderer->DrawTexture(image.Id(), CVec4f(1.0f, 1.0f, 0.5f, 1.0f), CVec2i(0, 32), CVec2i(32, 0), CVec2f(0, 0),
                          CVec2f(1, 1));
  m_renderer->Finish();
  ExpectNear(Pixel(8, 24), {255, 0, 0, 255}, "bottom left");
  ExpectNear(Pixel(24, 24), {0, 255, 0, 255}, "bottom right");
  ExpectNear(Pixel(8, 8), {0, 0, 128, 255}, "top left, blue halved");
  ExpectNear(Pixel(24, 8), {255, 255, 128, 255}, "top right");
}

TEST_F(UiRendererTest, PrimitiveBatchDrawsWhatWasAddedAndEmptiesItself) {
  BeginFrame(32, 32);
  m_renderer->BeginPrimitives();
  m_renderer->DrawPrimitives(UIRenderer::TRIANGLES);  // empty: nothing
  m_renderer->BeginPrimitives();
  for (const CVec2i corner : {CVec2i(0, 0), CVec2i(32, 0), CVec2i(0, 32)}) {
    // The colour follows its vertex: each corner is added as a position and then a colour.
    m_renderer->Vertex(corner);
    m_renderer->Color(CVec3f(0.0f, 1.0f, 0.0f));
  }
  m_renderer->DrawPrimitives(UIRenderer::TRIANGLES);
  m_renderer->BeginPrimitives();
  m_renderer->SetLineWidth(2.0f);
  m_renderer->Finish();
  // The slanted edge runs where x + y = 32, so (4, 4) with sum 8 is inside and (28, 28) with sum
  // 56 is outside.
  ExpectNear(Pixel(4, 4), {0, 255, 0, 255}, "inside the triangle");
  ExpectNear(Pixel(28, 28), {0, 0, 0, 0}, "outside it");

  GLfloat width = 0.0f;
  glGetFloatv(GL_LINE_WIDTH, &width);
  // Where wide lines are not supported the width stays at 1 instead of taking the requested 2.
  EXPECT_EQ(width, g_wideLinesSupported ? 2.0f : 1.0f);
  // The order here must match the values 0 to 6 of PrimitiveMode, since the loop turns the index
  // into the enumerator.
  const GLenum modes[] = {GL_POINTS,         GL_LINE_STRIP,   GL_LINE_LOOP, GL_LINES,
                          GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_TRIANGLES};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(UIRenderer::GetMode(UIRenderer::PrimitiveMode(i)), modes[i]);
}

// The generated 32 x 32 checker of 8-pixel squares, red at the bottom left,
// sampled NEAREST so that every pixel shows one texel.
Texture LoadChecker(const char* name) {
  // The caller owns the loaded texture and releases it after drawing.
  engine::TextureDesc desc = engine::MakeTextureDesc(name, false);
  desc.magFilter = engine::MagFilterMode::NEAREST;
  desc.minFilter = engine::MinFilterMode::NEAREST;
  const Texture texture = tex_util::Load(nullptr, desc);
  // llvmpipe's anisotropic filtering blends texels even with NEAREST filters.
  glBindTexture(GL_TEXTURE_2D, texture.id);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

// The checker's texel (x, y), y from the bottom row: true for the first colour.
bool FirstColourAt(int x, int y) { return (x / 8 + y / 8) % 2 == 0; }

TEST_F(UiRendererTest, NinePatchKeepsItsCornersAndStretchesTheMiddleUpright) {
  const Texture texture = LoadChecker("ui/test/checker.tga");
  // The edges at 8 and 24 and the expected texels hold only for an image 32 wide, so the test
  // stops here otherwise.
  ASSERT_EQ(texture.width, 32);
  BeginFrame(128, 96);
  m_renderer->DrawNinePatch(texture, CRect(10, 20, 100, 60), UI::NinePatch("", {0, 8, 24, 32}, {0, 8, 24, 32}), kWhite);
  m_renderer->Finish();
  texture.Release();

  // Along the top row band (the image's top rows, texel row 29): column edges at
  // 10, 18, 102 and 110, the middle's 16 texels stretched over 84 pixels.
  struct Case {
    // Pixel centres decide the texel. The middle stretches each texel over 84 / 16 = 5.25 pixels:
    // column 59 gives (59.5 - 18) / 5.25 = 7.9, texel 8 + 7 = 15, while column 60 gives 8.1 and so
    // texel 16.
    int x;
    int texel;  // -1: outside
  };
  const Case cases[] = {{9, -1},  {10, 0},   {17, 7},   {18, 8},   {59, 15},
                        {60, 16}, {101, 23}, {102, 24}, {109, 31}, {110, -1}};
  for (const Case& c : cases) {
    const Rgba expected = c.texel < 0                  ? Rgba{0, 0, 0, 0}
                          : FirstColourAt(c.texel, 29) ? Rgba{255, 0, 0, 255}
                                                       : Rgba{0, 0, 255, 255};
    // Row 22 is 2 below the top edge at 20, which is texel row 31 - 2 = 29 counted from the
    // bottom.
    ExpectNear(Pixel(c.x, 22), expected, ("top band x " + std::to_string(c.x)).c_str());
  }
  // The bottom band shows the image's bottom rows: red at the bottom left.
  ExpectNear(Pixel(10, 79), {255, 0, 0, 255}, "bottom left");
  // The patch starts at 20 and is 60 high, so row 79 is its last.
  ExpectNear(Pixel(10, 80), {0, 0, 0, 0}, "below");
}

TEST_F(UiRendererTest, NinePatchOfOneBytePerPixelIsATintedMask) {
  const Texture texture = LoadChecker("ui/test/checker_mask.tga");
  // One byte per pixel is what selects the masked drawing, so the colours below mean nothing for
  // another format.
  ASSERT_EQ(texture.bytesPerPixel, 1);
  BeginFrame(64, 64);
  m_renderer->DrawNinePatch(texture, CRect(0, 0, 32, 32), UI::NinePatch("", {0, 8, 24, 32}, {0, 8, 24, 32}),
                            CVec4f(0.0f, 1.0f, 0.0f, 1.0f));
  m_renderer->Finish();
  texture.Release();
  // Drawn at its own size, screen row 30 shows texel row 31 - 30 = 1. Square (0, 0) of the checker
  // is opaque there, and the next square to the right is clear.
  ExpectNear(Pixel(2, 30), {0, 255, 0, 255}, "texel (2, 1): opaque, in the colour");
  ExpectNear(Pixel(10, 30), {0, 0, 0, 0}, "texel (10, 1): clear");
}

TEST(NinePatchStripTest, SlicesKeepTheirScaledSizeAndTheMiddleStretches) {
  const UI::NinePatch patch("", {0, 8, 24, 32}, {0, 8, 24, 32});
  struct Case {
    float scale;
    float columns[4];
    float u[4];
  };
  const Case cases[] = {
      {1.0f, {10, 18, 102, 110}, {0.0f, 0.25f, 0.75f, 1.0f}},
      {1.5f, {10, 22, 98, 110}, {0.0f, 0.25f, 0.75f, 1.0f}},  // slices 0, 12, 36, 48 of 48
  };
  for (const Case& c : cases) {
    // At scale 1.5 the cuts 8, 24 and 32 become 12, 36 and 48. The left slice ends at 10 + 12 =
    // 22, the right one begins at 110 - (48 - 36) = 98, and u stays 12 / 48 = 0.25 and 36 / 48 =
    // 0.75.
    const auto strip = MakeNinePatchStrip(CRect(10, 20, 100, 60), patch, c.scale, 32, 32);
    // The top row's pairs: vertices 0, 2, 4, 6 lie on the top edge.
    for (int j = 0; j < 4; ++j) {
      EXPECT_EQ(strip[2 * j].x, c.columns[j]) << c.scale << " column " << j;
      EXPECT_EQ(strip[2 * j].u, c.u[j]) << c.scale << " column " << j;
      EXPECT_EQ(strip[2 * j].y, 20.0f);
      EXPECT_EQ(strip[2 * j].v, 1.0f) << "the image's top row is the texture's last";
    }
  }
  // Halves go up: 5 and 7 at 1.5 are 8 and 11; the texture 10 wide is 15.
  const auto strip =
      MakeNinePatchStrip(CRect(0, 0, 50, 50), UI::NinePatch("", {0, 5, 7, 10}, {0, 5, 7, 10}), 1.5f, 10, 10);
  // The coordinates are divided by the rounded size 15, not by the unrounded source cuts, so u is
  // 11 / 15 rather than 7 / 10.
  EXPECT_EQ(strip[2].x, 8.0f);
  EXPECT_EQ(strip[4].x, 50.0f - (15 - 11));
  EXPECT_FLOAT_EQ(strip[4].u, 11.0f / 15.0f);
  // Odd vertices lie on the lower edge of their row; v falls from 1 at the top by the rounded
  // first slice, 8 / 15.
  EXPECT_FLOAT_EQ(strip[1].v, 1.0f - 8.0f / 15.0f);
}

TEST(NinePatchStripTest, RowsJoinThroughDegenerateTriangles) {
  const auto strip =
      MakeNinePatchStrip(CRect(0, 0, 40, 40), UI::NinePatch("", {0, 4, 6, 10}, {0, 4, 6, 10}), 1.0f, 10, 10);
  // Row 0 ends with a repeat of its last vertex, row 1 starts with a repeat of its first.
  EXPECT_EQ(strip[8].x, strip[7].x);
  // The repeated vertices give triangles without area, so the strip moves from the right end of
  // one row to the left end of the next without drawing anything between.
  EXPECT_EQ(strip[8].y, strip[7].y);
  EXPECT_EQ(strip[9].x, 0.0f);
  EXPECT_EQ(strip[9].y, 4.0f);
  EXPECT_EQ(strip[10].x, strip[9].x);
  EXPECT_EQ(strip[10].y, strip[9].y);
  // Three rows of 8 vertices with two joins of 2 make 28, so index 27 is the last vertex: the
  // bottom right corner, at the image's bottom row.
  EXPECT_EQ(strip[27].x, 40.0f);
  EXPECT_EQ(strip[27].y, 40.0f);
  EXPECT_EQ(strip[27].v, 0.0f);
}

}  // namespace
