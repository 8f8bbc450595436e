#pragma once
// UITextRenderer: draws one line of text with program "one_mask_alpha", owned by
// the UI renderer.
//
// Render lays the text out with the font into its glyph batch and draws the runs,
// one draw call per run (a run: consecutive glyphs on one atlas page), through
// one streaming buffer of kStreamCapacity vertices; a run longer than that is
// drawn in pieces of whole triangles. (x, y) is the top-left corner of the line:
// the glyphs' y-up coordinates are mirrored about the baseline at
// floor(ascender + y + 0.5). It returns the advance, ceil(pen x); an empty text
// draws nothing and returns 0.
//
// Needs the current GL context with the program manager's list read; the
// constructor takes the program (compiling it on first use).

#include "game/engine/streamingvbo.h"
#include "lib/core/mat.h"
#include "lib/renderer/uirenderer/glyphbatch.h"

#include <string>

namespace UI {
class TextureFont;
}

class UITextRenderer {
 public:
  static constexpr int kStreamCapacity = 65536;

  UITextRenderer();
  UITextRenderer(const UITextRenderer&) = delete;
  UITextRenderer& operator=(const UITextRenderer&) = delete;

  int Render(const std::string& text, int x, int y, UI::TextureFont* font, const CVec4f& colour,
             const CMat4f& projView);

  // The batch of the last Render.
  const GlyphBatch& GetBatch() const { return m_batch; }

 private:
  GlyphBatch m_batch;
  StreamingVbo m_stream;
};
