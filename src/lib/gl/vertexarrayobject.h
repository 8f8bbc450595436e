#pragma once
// GL::VertexArrayObject2<A, B>: two GL::VertexBufferObject that feed two float
// vertex attributes of one draw, vertex for vertex.
//
// Despite the name it makes no GL vertex array: Bind sets the two attribute
// pointers on whichever vertex array is bound (normally g_defaultVao of the GL
// context). A batch is Begin, appending to vbo0.dataTmp and vbo1.dataTmp in step,
// End(usage) (both lists must hold as many vertices: an assertion), then Draw,
// which leaves both attribute arrays disabled and no array buffer bound.

#include "lib/gl/vertexbufferobject.h"

namespace GL {

template <class A, class B>
class VertexArrayObject2 {
 public:
  void Begin() {
    vbo0.Begin();
    vbo1.Begin();
  }
  void End(GLenum usage) {
    vbo1.End(usage);
    vbo0.End(usage);
    VANDRELLE_ASSERT(vbo0.GetSize() == vbo1.GetSize());
  }

  // The attribute locations that Bind() and Draw use; both -1 until set.
  void SetLocations(int location0, int location1) {
    m_location0 = location0;
    m_location1 = location1;
  }

  // Points location0 at the first buffer and location1 at the second and enables
  // both; the second buffer stays bound to GL_ARRAY_BUFFER.
  void Bind(int location0, int location1) {
    BindOne(vbo0, location0);
    BindOne(vbo1, location1);
  }
  void Bind() { Bind(m_location0, m_location1); }

  void Draw(GLenum mode) {
    Bind();
    glDrawArrays(mode, 0, vbo0.GetSize());
    glDisableVertexAttribArray(static_cast<GLuint>(m_location1));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableVertexAttribArray(static_cast<GLuint>(m_location0));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }

  VertexBufferObject<A> vbo0;
  VertexBufferObject<B> vbo1;

 private:
  template <class T>
  static void BindOne(const VertexBufferObject<T>& vbo, int location) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo.GetId());
    glEnableVertexAttribArray(static_cast<GLuint>(location));
    glVertexAttribPointer(static_cast<GLuint>(location), VertexBufferObject<T>::kComponents, GL_FLOAT, GL_FALSE, 0,
                          nullptr);
  }

  int m_location0 = -1;
  int m_location1 = -1;
};

}  // namespace GL
