#pragma once
// ProgramScope: the editor's own drawing helpers bind a program and feed a few
// vertex attribute arrays from buffers of their own for one call. While the
// scope lives its program is current; at its end, exceptions included, no
// program, no array buffer and none of the arrays it enabled are left, and the
// GL context's default vertex array is bound again.

#include "game/engine/glcontext.h"
#include "game/engine/program.h"
#include "lib/gl/gl.h"
#include "lib/gl/vertexbufferobject.h"

#include <vector>

class ProgramScope {
 public:
  explicit ProgramScope(const engine::Program& program) { glUseProgram(program.GetId()); }
  ~ProgramScope() {
    for (GLint location : m_arrays) glDisableVertexAttribArray(static_cast<GLuint>(location));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(g_defaultVao);
    glUseProgram(0);
  }
  ProgramScope(const ProgramScope&) = delete;
  ProgramScope& operator=(const ProgramScope&) = delete;

  // Feeds location from the buffer's vertices and enables its array.
  template <class T>
  void Attribute(GLint location, const GL::VertexBufferObject<T>& buffer) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer.GetId());
    glEnableVertexAttribArray(static_cast<GLuint>(location));
    glVertexAttribPointer(static_cast<GLuint>(location), GL::VertexBufferObject<T>::kComponents, GL_FLOAT, GL_FALSE, 0,
                          nullptr);
    m_arrays.push_back(location);
  }

 private:
  std::vector<GLint> m_arrays;
};
