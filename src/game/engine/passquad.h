#pragma once
// engine::PassQuad: the quad of a full-screen pass, four corners (lo, lo),
// (hi, lo), (lo, hi), (hi, hi) in one GL_STATIC_DRAW buffer, drawn as a
// triangle strip with the corners feeding every attribute location given (the
// position and, where a program asks for it, the texture coordinate). Draw
// leaves the attribute arrays disabled and no array buffer bound; it uses the
// vertex array that is bound (the context's default one).
//
// DrawTexturedRect draws a 2D texture into a rectangle of a screen projection
// for the diagnostic views: it binds the program (and leaves it bound) with
// "projView" = the projection and the named sampler on the active unit, binds the
// texture there for the draw (the unit's binding comes back after it), and draws
// "attrPosition" at the rectangle's corners and "attrTexCoord" from (0, 0) to
// (1, 1) through a two-attribute vertex array made for the draw.

#include "game/engine/program.h"
#include "lib/core/mat.h"
#include "lib/gl/util/state_scope.h"
#include "lib/gl/vertexarrayobject.h"
#include "lib/gl/vertexbufferobject.h"

#include <initializer_list>

namespace engine {

class PassQuad {
 public:
  explicit PassQuad(float lo = 0.0f, float hi = 1.0f) {
    const CVec2f corners[4] = {CVec2f(lo, lo), CVec2f(hi, lo), CVec2f(lo, hi), CVec2f(hi, hi)};
    m_corners.BufferData(4, corners, GL_STATIC_DRAW);
  }

  void Draw(std::initializer_list<GLint> locations) const {
    glBindBuffer(GL_ARRAY_BUFFER, m_corners.GetId());
    for (GLint location : locations) {
      glEnableVertexAttribArray(static_cast<GLuint>(location));
      glVertexAttribPointer(static_cast<GLuint>(location), 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    for (GLint location : locations) glDisableVertexAttribArray(static_cast<GLuint>(location));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }

 private:
  GL::VertexBufferObject<CVec2f> m_corners;
};

inline void DrawTexturedRect(Program& program, const char* sampler, GLuint texture, const CMat4f& projection, float x,
                             float y, float width, float height) {
  glUseProgram(program.GetId());
  glUniformMatrix4fv(program.GetUniformLocation("projView"), 1, GL_FALSE, projection.m);
  GLint unit = GL_TEXTURE0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
  glUniform1i(program.GetUniformLocation(sampler), unit - GL_TEXTURE0);
  GL::TextureBindingScope bound(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  GL::VertexArrayObject2<CVec2f, CVec2f> rect;
  rect.Begin();
  rect.vbo0.dataTmp = {CVec2f(x, y), CVec2f(x + width, y), CVec2f(x, y + height), CVec2f(x + width, y + height)};
  rect.vbo1.dataTmp = {CVec2f(0, 0), CVec2f(1, 0), CVec2f(0, 1), CVec2f(1, 1)};
  rect.End(GL_STREAM_DRAW);
  rect.SetLocations(program.GetAttribLocation("attrPosition"), program.GetAttribLocation("attrTexCoord"));
  rect.Draw(GL_TRIANGLE_STRIP);
}

}  // namespace engine
