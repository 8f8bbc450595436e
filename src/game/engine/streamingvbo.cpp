/*
 * Keeps two ways of feeding vertices behind one set of calls, and the emptiness of m_staging tells
 * them apart in Map, Unmap and Draw. Map sets m_num or advances m_offset, and the later two rely
 * on that, so each batch must go through them in that order.
 */
#include "game/engine/streamingvbo.h"

#include "game/engine/glcontext.h"

#include <cstdint>

namespace {

StreamingVbo::Mode PreferredMode() {
  return engine::GLContext::GetInstance().PreferBufferMapping() ? StreamingVbo::Mode::MAPPING
                                                                : StreamingVbo::Mode::STAGING;
}

}  // namespace

StreamingVbo::StreamingVbo(int capacity, const Attributes& attributes)
    : StreamingVbo(capacity, attributes, PreferredMode()) {}

// m_offset starts at the capacity, so the first Map in mapping mode finds no room and allocates
// the store, which this constructor does only for staging.
StreamingVbo::StreamingVbo(int capacity, const Attributes& attributes, Mode mode)
    : m_size(capacity), m_offset(capacity) {
  VANDRELLE_ASSERT(capacity > 0);
  int floats = 0;
  for (const auto& attribute : attributes) floats += attribute.second;
  VANDRELLE_ASSERT(floats > 0);
  m_stride = 4 * floats;

  glGenBuffers(1, &m_vbo);
  // glVertexAttribPointer stores the currently bound array buffer in the vertex array, so both
  // must be bound before the attribute loop.
  glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
  glGenVertexArrays(1, &m_vao);
  glBindVertexArray(m_vao);
  // Counted in floats: attributes of 2 and 2 floats get byte offsets 0 and 8 in a stride of 16.
  int offset = 0;
  for (const auto& [location, count] : attributes) {
    glVertexAttribPointer(static_cast<GLuint>(location), count, GL_FLOAT, GL_FALSE, m_stride,
                          reinterpret_cast<const void*>(static_cast<std::uintptr_t>(4 * offset)));
    glEnableVertexAttribArray(static_cast<GLuint>(location));
    offset += count;
  }
  if (mode == Mode::STAGING) {
    m_staging.assign(static_cast<std::size_t>(capacity) * static_cast<std::size_t>(floats), 0.0f);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity) * m_stride, nullptr, GL_STREAM_DRAW);
  }
}

StreamingVbo::~StreamingVbo() {
  glDeleteVertexArrays(1, &m_vao);
  glDeleteBuffers(1, &m_vbo);
}

void StreamingVbo::BindVao() { glBindVertexArray(m_vao); }

void StreamingVbo::BindVbo() { glBindBuffer(GL_ARRAY_BUFFER, m_vbo); }

void* StreamingVbo::Map(int num) {
  VANDRELLE_ASSERT(num > 0);
  VANDRELLE_ASSERT(num <= m_size);
  if (!m_staging.empty()) {
    m_num = num;
    return m_staging.data();
  }
  // With capacity 100 and m_offset 60, a batch of 50 would end at 110, so it gets a new store and
  // starts at 0.
  if (m_size < m_offset + num) {
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_size) * m_stride, nullptr, GL_STREAM_DRAW);
    m_offset = 0;
  }
  void* ptr = glMapBufferRange(GL_ARRAY_BUFFER, static_cast<GLintptr>(m_offset) * m_stride,
                               static_cast<GLsizeiptr>(num) * m_stride, GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
  VANDRELLE_ASSERT(ptr != nullptr);
  m_offset += num;
  return ptr;
}

void StreamingVbo::Unmap() {
  if (m_staging.empty()) {
    glUnmapBuffer(GL_ARRAY_BUFFER);
    return;
  }
  VANDRELLE_ASSERT(m_num > 0);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(m_num) * m_stride, m_staging.data());
}

void StreamingVbo::Draw(GLenum mode, int num) {
  VANDRELLE_ASSERT(num > 0);
  if (m_staging.empty()) {
    VANDRELLE_ASSERT(num <= m_offset);
    // Map has already moved m_offset past the batch: 50 vertices mapped at 0 leave it at 50, and
    // the draw starts at 0.
    glDrawArrays(mode, m_offset - num, num);
    return;
  }
  VANDRELLE_ASSERT(num <= m_size);
  glDrawArrays(mode, 0, num);
}
