#pragma once
// GlyphBatch: the glyph quads of one laid-out string, as triangles, grouped into
// runs of consecutive glyphs on the same texture (an atlas page). A font fills it
// (UI::TextureFont::Render); the text renderer draws each run with one texture.
//
// TexVertex is the vertex of every textured UI draw: position x, y, then texture
// coordinate u, v, four floats tightly packed.

#include "lib/gl/gl.h"

#include <vector>

struct TexVertex {
  float x = 0.0f;
  float y = 0.0f;
  float u = 0.0f;
  float v = 0.0f;
};

class GlyphBatch {
 public:
  struct Run {
    int firstTriangle = 0;
    GLuint texture = 0;
  };

  // Appends the quad as the triangles (0, 1, 2) and (2, 3, 0) of its corners; a
  // texture other than the last run's starts a new run.
  void AddQuad(GLuint texture, const TexVertex (&corners)[4]);
  void Clear();

  const std::vector<TexVertex>& GetVertices() const { return m_vertices; }
  const std::vector<Run>& GetRuns() const { return m_runs; }
  // The texture of the last run; 0 while the batch is empty.
  GLuint GetLastTexture() const { return m_runs.empty() ? 0 : m_runs.back().texture; }
  // One past the last triangle of run i.
  int GetRunEnd(std::size_t i) const;

 private:
  std::vector<TexVertex> m_vertices;
  std::vector<Run> m_runs;
};
