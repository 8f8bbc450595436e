/*
 * Turns a string into textured triangles and draws them with a single shader program. Render and
 * RenderBatched both go through Layout, which refills the shared glyph batch and yields the final
 * pen position, and then DrawRuns, which streams that batch with one texture bound per run. They
 * differ in who prepares GL: Render does it within its own scope, while batched lines use the
 * program, uniforms and buffers that Begin left bound, so Begin comes first and End last.
 */
#include "lib/renderer/uirenderer/uitextrenderer.h"

#include "game/engine/programmanager.h"
#include "lib/core/assert.h"
#include "lib/renderer/uirenderer/drawscope.h"
#include "lib/renderer/uirenderer/texturefont.h"
#include "lib/renderer/uirenderer/uiprograms.h"

#include <algorithm>
#include <cmath>

namespace {

namespace programs = UI::programs;

// The most vertices of whole triangles that one streamed draw takes.
constexpr int kPiece = UITextRenderer::kStreamCapacity / 3 * 3;

engine::Program& MaskProgram() { return *engine::ProgramManager::GetInstance().GetProgram(programs::kMask); }

StreamingVbo::Attributes TexAttributes(engine::Program& program) {
  return {{program.GetAttribLocation(programs::kAttrPosition), 2},
          {program.GetAttribLocation(programs::kAttrTexCoord), 2}};
}

// The uniforms of a text draw with the current program.
void SetUniforms(engine::Program& program, const CMat4f& projView) {
  const CMat4f identity = CMat4f::Identity();
  glUniformMatrix4fv(program.GetUniformLocation(programs::kProjView), 1, GL_FALSE, projView.m);
  glUniformMatrix4fv(program.GetUniformLocation(programs::kTextureMatrix), 1, GL_FALSE, identity.m);
  // DrawRuns binds its textures without choosing a unit, so unit 0 has to be the active one for
  // the sampler to see them.
  glUniform1i(program.GetUniformLocation(programs::kMaskSampler), 0);
  glUniform1f(program.GetUniformLocation(programs::kAlphaScale), 1.0f);
}

// Rounds the end of the pen, not the distance: a line from x 100 with the pen at 110.2 gives 111 -
// 100 = 11.
int CeilAdvance(float pen, int x) { return static_cast<int>(std::ceil(pen)) - x; }

}  // namespace

UITextRenderer::UITextRenderer() : m_stream(kStreamCapacity, TexAttributes(MaskProgram())) {
  // Leaves the default vertex array current, whatever the stream's setup bound, so later attribute
  // calls do not change the stream's layout.
  glBindVertexArray(g_defaultVao);
}

int UITextRenderer::Render(const std::string& text, int x, int y, UI::TextureFont* font, const CVec4f& colour,
                           const CMat4f& projView, bool uiSpace) {
  VANDRELLE_ASSERT(font != nullptr);
  engine::Program& program = MaskProgram();
  // In UI space the pen starts at 0 and the matrix below does the moving, so the pen's end is
  // already the advance and nothing is subtracted from it.
  const CVec2f start = uiSpace ? CVec2f(0.0f, 0.0f) : CVec2f(static_cast<float>(x), static_cast<float>(y));
  const int advance = CeilAdvance(Layout(text, start, font), uiSpace ? 0 : x);
  // Returning before the scope opens leaves the GL state untouched, and the caller still gets the
  // pen's advance.
  if (m_batch.GetVertices().empty()) return advance;

  CMat4f projection = projView;
  if (uiSpace) {
    // Glyphs are laid out y-up about the baseline: mirror them into the UI's
    // y-down space with the baseline on a whole pixel.
    CMat4f placement = CMat4f::Identity();
    // Elements 5, 12 and 13 are the y scale and the x and y translation of a column-major matrix.
    // With ascender 12.3 and y 20 the baseline is floor(32.8) = 32, so a point 10 above it lands
    // at 22.
    placement[5] = -1.0f;
    placement[12] = static_cast<float>(x);
    placement[13] = std::floor(font->Ascender() + static_cast<float>(y) + 0.5f);
    projection = projView * placement;
  }
  UI::DrawScope scope(program);
  SetUniforms(program, projection);
  // The stream supplies only position and texture coordinates, so the colour is a constant
  // attribute shared by all vertices of the line.
  glVertexAttrib4fv(static_cast<GLuint>(program.GetAttribLocation(programs::kAttrColor)), &colour.x);
  m_stream.BindVao();
  m_stream.BindVbo();
  DrawRuns();
  return advance;
}

void UITextRenderer::Begin(const CMat4f& projView) {
  engine::Program& program = MaskProgram();
  m_colorLocation = program.GetAttribLocation(programs::kAttrColor);
  // The scope is entered before the uniforms are set because glUniform calls act on the program in
  // use.
  UI::DrawScope::Enter(program);
  SetUniforms(program, projView);
  m_stream.BindVao();
  m_stream.BindVbo();
}

int UITextRenderer::RenderBatched(const std::string& text, int x, int y, UI::TextureFont* font, const CVec4f& colour) {
  VANDRELLE_ASSERT(m_colorLocation >= 0);
  VANDRELLE_ASSERT(font != nullptr);
  const float pen = Layout(text, CVec2f(static_cast<float>(x), static_cast<float>(y)), font);
  glVertexAttrib4fv(static_cast<GLuint>(m_colorLocation), &colour.x);
  DrawRuns();
  return CeilAdvance(pen, x);
}

void UITextRenderer::End() {
  // The location doubles as the mark of an open batch, so a RenderBatched after this trips its
  // assertion.
  m_colorLocation = -1;
  UI::DrawScope::Leave();
}

float UITextRenderer::Layout(const std::string& text, const CVec2f& position, UI::TextureFont* font) {
  m_batch.Clear();
  return font->Render(text, position, m_batch).x;
}

void UITextRenderer::DrawRuns() {
  const std::vector<TexVertex>& vertices = m_batch.GetVertices();
  const std::vector<GlyphBatch::Run>& runs = m_batch.GetRuns();
  for (std::size_t i = 0; i < runs.size(); ++i) {
    glBindTexture(GL_TEXTURE_2D, runs[i].texture);
    const int end = 3 * m_batch.GetRunEnd(i);
    // Runs count triangles, the stream counts vertices, hence the factor 3. kPiece is 65535, so a
    // run of 30000 triangles (90000 vertices) goes out as 65535 and then 24465, with no triangle
    // split.
    for (int first = 3 * runs[i].firstTriangle; first < end; first += kPiece) {
      m_stream.StreamAndDraw(&vertices[static_cast<std::size_t>(first)], std::min(kPiece, end - first), GL_TRIANGLES);
    }
  }
}
