/*
 * Draws the UI's rectangles, textured quads, nine-patches, primitives and text, and keeps the clip
 * stack behind the scissor box. Prepare sets the projection that the draws pass to their programs,
 * so it comes before them. Filled rectangles stream their own vertices, textured shapes meet in
 * DrawTextured, primitives collect in a batch until DrawPrimitives, and text goes to the text
 * renderer. Clip entries change apart from GL's scissor box, so after PopClip a caller needs
 * ApplyClip to bring the two together.
 */
#include "lib/renderer/uirenderer/uirenderer.h"

#include "game/engine/glcontext.h"
#include "game/engine/programmanager.h"
#include "lib/core/assert.h"
#include "lib/renderer/tex_util.h"
#include "lib/renderer/uirenderer/drawscope.h"
#include "lib/renderer/uirenderer/uiprograms.h"
#include "lib/ui/style/stylesheet.h"

#include <algorithm>
#include <cmath>

namespace {

namespace programs = UI::programs;

engine::Program& GetProgram(const char* name) { return *engine::ProgramManager::GetInstance().GetProgram(name); }

// Two floats of "attrPosition", then count floats of the second attribute.
StreamingVbo::Attributes Attributes(const char* program, const char* second, int count) {
  engine::Program& p = GetProgram(program);
  return {{p.GetAttribLocation(programs::kAttrPosition), 2}, {p.GetAttribLocation(second), count}};
}

// Halves round upwards, for negative values too: at scale 1.5, 3 gives 5 and -3 gives -4.
int Scaled(int value, float scale) { return static_cast<int>(std::floor(static_cast<float>(value) * scale + 0.5f)); }

void SetProjection(engine::Program& program, const CMat4f& projView) {
  glUniformMatrix4fv(program.GetUniformLocation(programs::kProjView), 1, GL_FALSE, projView.m);
}

}  // namespace

std::array<TexVertex, 28> MakeNinePatchStrip(const UI::CRect& rect, const UI::NinePatch& patch, float scale,
                                             int textureWidth, int textureHeight) {
  int sx[4];
  int sy[4];
  for (int i = 0; i < 4; ++i) {
    sx[i] = Scaled(patch.x[static_cast<std::size_t>(i)], scale);
    sy[i] = Scaled(patch.y[static_cast<std::size_t>(i)], scale);
  }
  // Rounded like the slices, so a slice on the texture's far edge gets a coordinate of exactly 1.
  const float tw = static_cast<float>(Scaled(textureWidth, scale));
  const float th = static_cast<float>(Scaled(textureHeight, scale));
  const int right = rect.x + rect.width;
  const int bottom = rect.y + rect.height;
  // The outer columns keep their scaled size and the middle one takes the rest. Slices 0, 8, 24,
  // 32 at scale 1.5 become 0, 12, 36, 48; a rect at x 10 of width 100 then has edges 10, 22, 98,
  // 110, with u 0, 0.25, 0.75, 1 for a texture 32 wide. A rect narrower than both outer columns
  // makes the middle edges cross.
  const float xs[4] = {float(rect.x), float(rect.x + sx[1] - sx[0]), float(right - (sx[3] - sx[2])), float(right)};
  const float ys[4] = {float(rect.y), float(rect.y + sy[1] - sy[0]), float(bottom - (sy[3] - sy[2])), float(bottom)};
  float us[4];
  float vs[4];
  for (int i = 0; i < 4; ++i) {
    us[i] = static_cast<float>(sx[i]) / tw;
    vs[i] = 1.0f - static_cast<float>(sy[i]) / th;
  }
  std::array<TexVertex, 28> strip;
  std::size_t n = 0;
  // Each row takes 8 vertices. Repeating the last vertex of a row and the first of the next adds 2
  // at each of the two joins, which makes 28. The joining triangles have no area, and the even
  // number added keeps the winding the same in each row.
  for (int r = 0; r < 3; ++r) {
    if (r > 0) strip[n++] = {xs[0], ys[r], us[0], vs[r]};
    for (int j = 0; j < 4; ++j) {
      strip[n++] = {xs[j], ys[r], us[j], vs[r]};
      strip[n++] = {xs[j], ys[r + 1], us[j], vs[r + 1]};
    }
    if (r < 2) strip[n++] = {xs[3], ys[r + 1], us[3], vs[r + 1]};
  }
  return strip;
}

// The attribute sizes must match the vertex structs: 2 + 4 floats for ColorVertex, 2 + 2 for
// TexVertex. Locations are looked up once, here, so the programs must be available by then.
UIRenderer::UIRenderer()
    : m_colorStream(kStreamCapacity, Attributes(programs::kColor, programs::kAttrColor, 4)),
      m_texStream(kStreamCapacity, Attributes(programs::kTexture, programs::kAttrTexCoord, 2)),
      m_maskStream(kStreamCapacity, Attributes(programs::kMask, programs::kAttrTexCoord, 2)) {
  glBindVertexArray(g_defaultVao);
}

UIRenderer::~UIRenderer() = default;

void UIRenderer::Clear() { glClear(GL_COLOR_BUFFER_BIT); }

void UIRenderer::Prepare(const UI::CRect& rect, int windowHeight) {
  VANDRELLE_ASSERT(m_clipStack.empty());
  // Bottom and top are passed swapped, which makes y grow downwards on screen.
  m_projView = CMat4f::Ortho(static_cast<float>(rect.x), static_cast<float>(rect.x + rect.width),
                             static_cast<float>(rect.y + rect.height), static_cast<float>(rect.y), -1.0f, 1.0f);
  m_clipStack.push_back(rect);
  // Scissor reads this height, so it must be stored before the call below.
  m_windowHeight = windowHeight;
  Scissor(rect);
  glEnable(GL_SCISSOR_TEST);
  m_clipEnabled = true;
}

void UIRenderer::Finish() {
  m_clipEnabled = false;
  glDisable(GL_SCISSOR_TEST);
  // Drops one entry. A PushClip left without its PopClip therefore stays on the stack and trips
  // the assertion in the next Prepare.
  if (!m_clipStack.empty()) m_clipStack.pop_back();
}

void UIRenderer::Scissor(const UI::CRect& rect) const {
  // GL counts from the window's bottom: in a window 600 high, a rect at y 10 of height 50 starts
  // at 540. Sizes are held at 0 because glScissor rejects negative ones and would keep the old
  // box.
  glScissor(rect.x, m_windowHeight - (rect.y + rect.height), std::max(rect.width, 0), std::max(rect.height, 0));
}

void UIRenderer::PushClip() {
  VANDRELLE_ASSERT(!m_clipStack.empty());
  m_clipStack.push_back(m_clipStack.back());
}

bool UIRenderer::IntersectClip(const UI::CRect& rect) {
  VANDRELLE_ASSERT(!m_clipStack.empty());
  UI::CRect& top = m_clipStack.back();
  const int left = std::max(top.x, rect.x);
  const int upper = std::max(top.y, rect.y);
  const int right = std::min(top.x + top.width, rect.x + rect.width);
  const int lower = std::min(top.y + top.height, rect.y + rect.height);
  // The entry is overwritten even when nothing is left, while the scissor box then keeps its
  // former value. Callers pair this with PushClip to get the wider entry back. Spans 0 to 100 and
  // 80 to 150 leave x 80, width 20.
  top = UI::CRect(left, upper, right - left, lower - upper);
  if (top.width < 1 || top.height < 1) return false;
  Scissor(top);
  return true;
}

void UIRenderer::PopClip() {
  if (!m_clipStack.empty()) m_clipStack.pop_back();
}

void UIRenderer::ApplyClip() {
  VANDRELLE_ASSERT(!m_clipStack.empty());
  Scissor(m_clipStack.back());
}

// Switches the test alone: the stack and the scissor box stay as they are, and CheckClip follows
// the flag.
void UIRenderer::SetClipEnabled(bool enabled) {
  if (enabled) {
    glEnable(GL_SCISSOR_TEST);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  m_clipEnabled = enabled;
}

bool UIRenderer::CheckClip(const CVec2i& min, const CVec2i& max) const {
  if (!m_clipEnabled) return true;
  VANDRELLE_ASSERT(!m_clipStack.empty());
  const UI::CRect& k = m_clipStack.back();
  // Strict comparisons, so boxes that merely touch do not overlap: 100 to 120 against a clip of 0
  // to 100 compares 100 < 100. An empty clip entry or an empty box gives false as well.
  return std::max(min.x, k.x) < std::min(max.x, k.x + k.width) &&
         std::max(min.y, k.y) < std::min(max.y, k.y + k.height);
}

bool UIRenderer::CheckClip(const UI::CRect& rect) const {
  return CheckClip(CVec2i(rect.x, rect.y), CVec2i(rect.x + rect.width, rect.y + rect.height));
}

void UIRenderer::FillRect(const CVec4f& colour, const CVec2i& min, const CVec2i& max) {
  // A negative extent passes this test, since the corners may come in either order.
  if (min.x == max.x || min.y == max.y) return;
  const float x0 = static_cast<float>(min.x);
  const float y0 = static_cast<float>(min.y);
  const float x1 = static_cast<float>(max.x);
  const float y1 = static_cast<float>(max.y);
  const float r = colour.x, g = colour.y, b = colour.z, a = colour.w;
  const ColorVertex vertices[4] = {{x0, y0, r, g, b, a},
                                   {x1, y0, r, g, b, a},
                                   {x1, y1, r, g, b, a},
                                   {x0, y1, r, g, b, a}};
  engine::Program& program = GetProgram(programs::kColor);
  // glUniform calls act on the program in use, so the uniforms are set inside the scope.
  UI::DrawScope scope(program);
  SetProjection(program, m_projView);
  glUniform1f(program.GetUniformLocation(programs::kAlphaScale), 1.0f);
  m_colorStream.BindVao();
  m_colorStream.BindVbo();
  m_colorStream.StreamAndDraw(vertices, GL_TRIANGLE_FAN);
}

void UIRenderer::FillRect(const CVec3f& colour, const CVec2i& min, const CVec2i& max) {
  FillRect(CVec4f(colour, 1.0f), min, max);
}

// The shared path of nine-patches and textured quads. The mask flag must pick program and stream
// together, because each stream was built with its own program's attribute locations.
void UIRenderer::DrawTextured(bool mask, GLuint texture, const CVec4f& colour, const TexVertex* vertices, int count,
                              GLenum mode) {
  engine::Program& program = GetProgram(mask ? programs::kMask : programs::kTexture);
  StreamingVbo& stream = mask ? m_maskStream : m_texStream;
  glBindTexture(GL_TEXTURE_2D, texture);
  UI::DrawScope scope(program);
  const CMat4f identity = CMat4f::Identity();
  SetProjection(program, m_projView);
  glUniformMatrix4fv(program.GetUniformLocation(programs::kTextureMatrix), 1, GL_FALSE, identity.m);
  if (mask) {
    // The sampler reads unit 0, while the texture was bound to the active unit, so unit 0 must be
    // the active one here.
    glUniform1i(program.GetUniformLocation(programs::kMaskSampler), 0);
    glUniform1f(program.GetUniformLocation(programs::kAlphaScale), 1.0f);
  }
  // The stream supplies no colour array, so each vertex takes this constant value. It belongs to
  // the context and not to the vertex array, so it may be set before BindVao.
  glVertexAttrib4fv(static_cast<GLuint>(program.GetAttribLocation(programs::kAttrColor)), &colour.x);
  stream.BindVao();
  stream.BindVbo();
  stream.StreamAndDraw(vertices, count, mode);
}

void UIRenderer::DrawNinePatch(const Texture& texture, const UI::CRect& rect, const UI::NinePatch& patch,
                               const CVec4f& colour) {
  // The UI scale sizes the slices but not rect, which is already in pixels.
  const std::array<TexVertex, 28> strip = MakeNinePatchStrip(rect, patch, m_uiScale, texture.width, texture.height);
  DrawTextured(texture.bytesPerPixel == 1, texture.id, colour, strip.data(), static_cast<int>(strip.size()),
               GL_TRIANGLE_STRIP);
}

void UIRenderer::DrawTexturedQuad(bool mask, GLuint texture, const CVec4f& colour, const CVec2i& min, const CVec2i& max,
                                  const CVec2f& tcMin, const CVec2f& tcMax) {
  if (min.x == max.x || min.y == max.y) return;
  const float x0 = static_cast<float>(min.x);
  const float y0 = static_cast<float>(min.y);
  const float x1 = static_cast<float>(max.x);
  const float y1 = static_cast<float>(max.y);
  // The corners go round the quad in order, as the triangle fan needs, with the texture
  // coordinates following the same corners.
  const TexVertex vertices[4] = {{x0, y0, tcMin.x, tcMin.y},
                                 {x1, y0, tcMax.x, tcMin.y},
                                 {x1, y1, tcMax.x, tcMax.y},
                                 {x0, y1, tcMin.x, tcMax.y}};
  DrawTextured(mask, texture, colour, vertices, 4, GL_TRIANGLE_FAN);
}

void UIRenderer::DrawTexture(GLuint texture, const CVec4f& colour, const CVec2i& min, const CVec2i& max,
                             const CVec2f& tcMin, const CVec2f& tcMax) {
  DrawTexturedQuad(false, texture, colour, min, max, tcMin, tcMax);
}

void UIRenderer::DrawMaskedTexture(GLuint texture, const CVec4f& colour, const CVec2i& min, const CVec2i& max,
                                   const CVec2f& tcMin, const CVec2f& tcMax) {
  DrawTexturedQuad(true, texture, colour, min, max, tcMin, tcMax);
}

void UIRenderer::BeginPrimitives() { m_primitives.Begin(); }

// Positions and colours go into separate lists, so a Vertex call needs a matching Color call.
// Their order within a pair does not matter.
void UIRenderer::Vertex(const CVec2f& position) { m_primitives.vbo0.dataTmp.push_back(position); }

void UIRenderer::Vertex(const CVec2i& position) {
  Vertex(CVec2f(static_cast<float>(position.x), static_cast<float>(position.y)));
}

void UIRenderer::Color(const CVec4f& colour) { m_primitives.vbo1.dataTmp.push_back(colour); }

void UIRenderer::Color(const CVec3f& colour) { Color(CVec4f(colour, 1.0f)); }

void UIRenderer::DrawPrimitives(PrimitiveMode mode) { DrawPrimitives(GetMode(mode)); }

void UIRenderer::DrawPrimitives(GLenum mode) {
  engine::Program& program = GetProgram(programs::kColor);
  m_primitives.End(GL_STREAM_DRAW);
  UI::DrawScope scope(program);
  SetProjection(program, m_projView);
  glUniform1f(program.GetUniformLocation(programs::kAlphaScale), 1.0f);
  // The locations come from the program at each draw, unlike those of the streams, which are fixed
  // at construction.
  m_primitives.SetLocations(program.GetAttribLocation(programs::kAttrPosition),
                            program.GetAttribLocation(programs::kAttrColor));
  m_primitives.Draw(mode);
}

GLenum UIRenderer::GetMode(PrimitiveMode mode) {
  // Indexed by PrimitiveMode, so the order must follow the enum: LINES is 3 and finds GL_LINES. A
  // new mode needs an entry here and a higher bound below.
  static const GLenum kModes[] = {GL_POINTS,         GL_LINE_STRIP,   GL_LINE_LOOP, GL_LINES,
                                  GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_TRIANGLES};
  const int index = static_cast<int>(mode);
  VANDRELLE_ASSERT(index >= 0 && index < 7);
  return kModes[index];
}

void UIRenderer::SetLineWidth(float width) {
  // Contexts without wide lines may answer a width above 1 with a GL error, so there the call does
  // nothing.
  if (g_wideLinesSupported) glLineWidth(width);
}

int UIRenderer::DrawText(const std::string& text, int x, int y, UI::TextureFont* font, const CVec4f& colour) {
  // Text takes the projection of the last Prepare, so x and y are in the same pixels as the other
  // draws.
  return m_textRenderer.Render(text, x, y, font, colour, m_projView, true);
}
