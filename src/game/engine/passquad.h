#pragma once
// engine::PassQuad: the quad of a full-screen pass, four corners (lo, lo),
// (hi, lo), (lo, hi), (hi, hi) in one GL_STATIC_DRAW buffer, drawn as a
// triangle strip with the corners feeding every attribute location given (the
// position and, where a program asks for it, the texture coordinate). Draw
// leaves the attribute arrays disabled and no array buffer bound; it uses the
// vertex array that is bound (the context's default one).

#include "lib/core/mat.h"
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

}  // namespace engine
