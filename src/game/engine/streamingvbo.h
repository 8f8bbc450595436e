#pragma once
// StreamingVbo: feeds small batches of vertices that change with every draw (UI
// rectangles, nine-patches, glyph runs) to GL through one array buffer and one
// vertex array of interleaved float attributes.
//
// A batch is Map(n), writing n vertices, Unmap, Draw(mode, n), with the buffer
// bound for Map and Unmap and the vertex array for Draw (none of them binds
// anything; the constructor leaves both bound). Two modes, chosen once:
// - staging (unless the GL context prefers buffer mapping): the batch is written
//   into CPU memory allocated once and uploaded to the start of the buffer;
// - mapping (Intel drivers): batches follow one another in the buffer, each
//   mapped unsynchronized; the batch that no longer fits orphans the whole buffer
//   and starts again at 0, so GL never waits for a range an earlier draw reads.
// No batch allocates. A count of 0 or above the capacity, a Draw of more than
// was mapped and a failed mapping are assertion failures; callers split larger
// batches.

#include "lib/core/assert.h"
#include "lib/gl/gl.h"

#include <cstring>
#include <utility>
#include <vector>

class StreamingVbo {
 public:
  enum class Mode { STAGING, MAPPING };
  // (attribute location, float count) per attribute, interleaved in list order.
  using Attributes = std::vector<std::pair<int, int>>;

  // The mode the GL context prefers.
  StreamingVbo(int capacity, const Attributes& attributes);
  // The given mode, whatever the context prefers (benchmarks and tests).
  StreamingVbo(int capacity, const Attributes& attributes, Mode mode);
  ~StreamingVbo();
  StreamingVbo(const StreamingVbo&) = delete;
  StreamingVbo& operator=(const StreamingVbo&) = delete;

  void BindVao();
  void BindVbo();

  // Room for num vertices.
  void* Map(int num);
  void Unmap();
  // Draws the num vertices of the batch just committed.
  void Draw(GLenum mode, int num);

  // Map, copy, Unmap and Draw of one batch; a vertex is one interleaved record.
  template <class Vertex>
  void StreamAndDraw(const Vertex* vertices, int num, GLenum mode) {
    VANDRELLE_ASSERT(static_cast<int>(sizeof(Vertex)) == m_stride);
    std::memcpy(Map(num), vertices, static_cast<std::size_t>(num) * sizeof(Vertex));
    Unmap();
    Draw(mode, num);
  }
  template <class Vertex, std::size_t N>
  void StreamAndDraw(const Vertex (&vertices)[N], GLenum mode) {
    StreamAndDraw(vertices, static_cast<int>(N), mode);
  }

  Mode GetMode() const { return m_staging.empty() ? Mode::MAPPING : Mode::STAGING; }

 private:
  int m_size;
  int m_stride = 0;
  GLuint m_vbo = 0;
  GLuint m_vao = 0;
  int m_offset;
  std::vector<float> m_staging;
  int m_num = 0;
};
