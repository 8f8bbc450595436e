#pragma once
// UITextRenderer: draws lines of text with program "one_mask_alpha", owned by
// the UI renderer.
//
// A line is laid out by the font into the glyph batch and drawn run by run, one
// draw call per run (a run: consecutive glyphs on one atlas page), through one
// streaming buffer of kStreamCapacity vertices; a run longer than that is drawn
// in pieces of whole triangles. An empty text draws nothing.
//
// Two placements:
//   - UI space (Render with uiSpace true, what the UI draws with): (x, y) is the
//     top-left corner of the line in the UI's y-down space. The glyphs' y-up
//     coordinates are mirrored about the baseline at floor(ascender + y + 0.5),
//     and the advance is ceil(pen x).
//   - The font's own y-up space (uiSpace false, and the batched calls): (x, y) is
//     the pen's start on the baseline and projView is used as it is; the advance
//     is ceil(pen x) - x.
// Render sets the GL state up and restores it for every line. Begin ... End sets
// it up once for several RenderBatched lines: Begin takes the program, blending
// and the stream's buffers, End releases them as Render does; RenderBatched
// outside them is an assertion failure.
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

  int Render(const std::string& text, int x, int y, UI::TextureFont* font, const CVec4f& colour, const CMat4f& projView,
             bool uiSpace);

  void Begin(const CMat4f& projView);
  int RenderBatched(const std::string& text, int x, int y, UI::TextureFont* font, const CVec4f& colour);
  void End();

  // The batch of the last line drawn.
  const GlyphBatch& GetBatch() const { return m_batch; }

 private:
  // Lays the text out with the pen starting at position; the pen after it.
  float Layout(const std::string& text, const CVec2f& position, UI::TextureFont* font);
  void DrawRuns();

  GlyphBatch m_batch;
  StreamingVbo m_stream;
  // The location of "attrColor" between Begin and End, else -1.
  int m_colorLocation = -1;
};
