/*
 * Draws a box-shaped room and the coordinate axes from small vertex buffers filled anew at each
 * call. The constructor fixes eight corners, and the room's drawing methods pick faces from them
 * by index. A ProgramScope is opened before uniforms are set, because glUniform calls act on the
 * current program, and its end undoes the bindings. Switching depth testing and culling on or off
 * is left to the caller.
 */
#include "renderer/environmentrenderer.h"

#include "renderer/programscope.h"
#include "game/engine/program.h"
#include "game/engine/programmanager.h"
#include "game/engine/renderhelper.h"
#include "lib/gl/gl.h"
#include "lib/gl/vertexarrayobject.h"
#include "lib/gl/vertexbufferobject.h"

#include <vector>

namespace {

engine::Program& Get(const char* name) { return *engine::ProgramManager::GetInstance().GetProgram(name); }

}  // namespace

// Corner i + 4 stands above corner i: for a box from (-250, -250, 0) to (250, 250, 250), corner 2
// is (250, 250, 0) and corner 6 is (250, 250, 250). The strips below rely on this numbering.
EnvironmentRenderer::EnvironmentRenderer(const CVec3f& min, const CVec3f& max)
    : m_corners{CVec3f(min.x, min.y, min.z), CVec3f(max.x, min.y, min.z), CVec3f(max.x, max.y, min.z),
                CVec3f(min.x, max.y, min.z), CVec3f(min.x, min.y, max.z), CVec3f(max.x, min.y, max.z),
                CVec3f(max.x, max.y, max.z), CVec3f(min.x, max.y, max.z)} {}

void EnvironmentRenderer::RenderMain(const engine::RenderHelper& rh) const {
  if (m_renderEnvironment) RenderRoom(rh);
  if (m_renderAxes) RenderAxes(rh);
}

void EnvironmentRenderer::RenderDepth(const engine::RenderHelper& rh) const { (void)rh; }

void EnvironmentRenderer::RenderRoom(const engine::RenderHelper& rh) const {
  const CVec3f floor(0.42f, 0.42f, 0.42f);
  const CVec3f wallA(0.27f, 0.45f, 0.6f);
  const CVec3f wallB(0.33f, 0.48f, 0.6f);
  // The strips wind counter-clockwise as seen from inside the room, so with GL's default culling a
  // wall seen from outside disappears and leaves the view in open.
  const CVec3f* c = m_corners;
  // Each face as a triangle strip.
  const struct {
    CVec3f color;
    CVec3f strip[4];
  } faces[] = {
      {floor, {c[0], c[1], c[3], c[2]}},  // the floor
      {wallA, {c[1], c[0], c[5], c[4]}},  // y = min
      {wallB, {c[2], c[1], c[6], c[5]}},  // x = max
      {wallA, {c[3], c[2], c[7], c[6]}},  // y = max
      {wallB, {c[0], c[3], c[4], c[7]}},  // x = min
  };

  engine::Program& program = Get("noTexture");
  ProgramScope scope(program);
  rh.SetUniforms(program);
  const GLfloat matCoeff[4] = {1.0f, 1.0f, 0.25f, 20.0f};
  glUniform4fv(program.GetUniformLocation("matCoeff"), 1, matCoeff);
  // Every face, the walls too, is lit as if it faced up.
  glVertexAttrib3f(static_cast<GLuint>(program.GetAttribLocation("attrNormal")), 0.0f, 0.0f, 1.0f);
  const GLint color = program.GetUniformLocation("color");

  GL::VertexBufferObject<CVec3f> positions;
  // The attribute pointer refers to the buffer, not to its contents, so this one call serves every
  // refill in the loop.
  scope.Attribute(program.GetAttribLocation("attrPosAmbient"), positions);
  for (const auto& face : faces) {
    positions.BufferData(4, face.strip, GL_STATIC_DRAW);
    glUniform3fv(color, 1, &face.color.x);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }
}

void EnvironmentRenderer::RenderAxes(const engine::RenderHelper& rh) const {
  const CVec3f o(0, 0, 0);
  // Two vertices per line, coloured by the same index in colors: entries 2 and 3 are the green y
  // axis.
  const std::vector<CVec3f> positions = {o, CVec3f(10, 0, 0), o, CVec3f(0, 10, 0), o, CVec3f(0, 0, 10)};
  const CVec3f red(0.9f, 0, 0);
  const CVec3f green(0, 0.9f, 0);
  const CVec3f blue(0, 0, 0.9f);
  const std::vector<CVec3f> colors = {red, red, green, green, blue, blue};

  engine::Program& program = Get("stdCol");
  ProgramScope scope(program);
  glDepthFunc(GL_ALWAYS);
  glUniformMatrix4fv(program.GetUniformLocation("projView"), 1, GL_FALSE, rh.GetCamera().viewProj.m);
  // Opaque: the UI's colour program scales its alpha.
  glUniform1f(program.GetUniformLocation("alphaScale"), 1.0f);
  GL::VertexArrayObject2<CVec3f, CVec3f> lines;
  lines.vbo0.BufferData(positions, GL_STATIC_DRAW);
  lines.vbo1.BufferData(colors, GL_STATIC_DRAW);
  lines.SetLocations(program.GetAttribLocation("attrPosition"), program.GetAttribLocation("attrColor"));
  lines.Draw(GL_LINES);
  // ProgramScope does not restore the depth function, and the models drawn next need the nearest
  // surface to win.
  glDepthFunc(GL_LESS);
}

void EnvironmentRenderer::RenderSsao(const engine::RenderHelper& rh) const {
  if (!m_renderEnvironment) return;
  engine::Program& program = Get("noTextureSsao");
  ProgramScope scope(program);
  rh.SetSsaoPassUniforms(program);
  glVertexAttrib3f(static_cast<GLuint>(program.GetAttribLocation("attrNormal")), 0.0f, 0.0f, 1.0f);
  // The model matrix, column by column on four consecutive locations.
  const GLuint model = static_cast<GLuint>(program.GetAttribLocation("instAttrModel"));
  // Constant attribute values replace a per-instance array; identity, because the corners are
  // already world positions. Column 3 starts at m[12].
  const CMat4f identity = CMat4f::Identity();
  for (GLuint column = 0; column < 4; ++column) glVertexAttrib4fv(model + column, &identity.m[column * 4]);

  const CVec3f* c = m_corners;
  // The same order as the floor in RenderRoom, so it faces up and passes the culling that DrawPass
  // turns on.
  const CVec3f strip[4] = {c[0], c[1], c[3], c[2]};
  GL::VertexBufferObject<CVec3f> positions;
  positions.BufferData(4, strip, GL_STATIC_DRAW);
  scope.Attribute(program.GetAttribLocation("attrPosition"), positions);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}
