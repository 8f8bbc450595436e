#pragma once
// GL::VertexBufferObject<T>: one GL array buffer of tightly packed float vectors
// (CVec2f, CVec3f, CVec4f) with a CPU-side list of pending vertices.
//
// A batch is Begin, appending to dataTmp, End(usage): End uploads the pending
// vertices as the buffer's whole new store and empties the list (its capacity
// stays). Begin while vertices are pending is an assertion failure. The buffer is
// generated with the object and deleted with it, through the buffer-name guard.

#include "lib/core/assert.h"
#include "lib/gl/gl.h"

#include <vector>

namespace GL {

template <class T>
class VertexBufferObject {
 public:
  // The number of floats in one vertex.
  static constexpr int kComponents = static_cast<int>(sizeof(T) / sizeof(float));
  static_assert(sizeof(T) == kComponents * sizeof(float), "a vertex is a packed float vector");

  VertexBufferObject() { glGenBuffers(1, &m_id); }
  ~VertexBufferObject() { glDeleteBuffers(1, &m_id); }
  VertexBufferObject(const VertexBufferObject&) = delete;
  VertexBufferObject& operator=(const VertexBufferObject&) = delete;

  void Begin() { VANDRELLE_ASSERT(dataTmp.empty()); }
  void End(GLenum usage) {
    BufferData(dataTmp, usage);
    dataTmp.clear();
  }

  void BufferData(const std::vector<T>& vertices, GLenum usage) {
    BufferData(static_cast<int>(vertices.size()), vertices.data(), usage);
  }
  void BufferData(int count, const T* vertices, GLenum usage) {
    glBindBuffer(GL_ARRAY_BUFFER, m_id);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * static_cast<GLsizeiptr>(sizeof(T)), vertices, usage);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_size = count;
  }

  // The vertex count of the last upload.
  int GetSize() const { return m_size; }
  GLuint GetId() const { return m_id; }

  // The vertices added since the last upload.
  std::vector<T> dataTmp;

 private:
  int m_size = 0;
  GLuint m_id = 0;
};

}  // namespace GL
