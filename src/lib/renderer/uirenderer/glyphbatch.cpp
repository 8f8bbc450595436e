/*
 * Collects glyph quads as triangles and stores just the first triangle of each run, so a run ends
 * where the next begins or the vertices stop.
 */
#include "lib/renderer/uirenderer/glyphbatch.h"

void GlyphBatch::AddQuad(GLuint texture, const TexVertex (&corners)[4]) {
  if (m_runs.empty() || m_runs.back().texture != texture) {
    m_runs.push_back(Run{static_cast<int>(m_vertices.size() / 3), texture});
  }
  for (int corner : {0, 1, 2, 2, 3, 0}) m_vertices.push_back(corners[corner]);
}

void GlyphBatch::Clear() {
  m_vertices.clear();
  m_runs.clear();
}

int GlyphBatch::GetRunEnd(std::size_t i) const {
  return i + 1 < m_runs.size() ? m_runs[i + 1].firstTriangle : static_cast<int>(m_vertices.size() / 3);
}
