#pragma once
// UIRenderer: the UI's 2D drawing on the GL 3.2 core context, in window pixels
// with the origin at the top left and y growing downwards.
//
// A frame is Prepare(rect, window height) ... Finish. Prepare maps rect onto the
// viewport, makes it the root of the clip stack and turns the scissor test on;
// Finish turns it off and drops the root. Between them, clipping works on the top
// entry of the stack: PushClip pushes a copy of it, IntersectClip narrows it in
// place (false when nothing is left; an empty entry stays until popped), PopClip
// drops it without touching the scissor box, ApplyClip sets the scissor box from
// it again. Scissor boxes are flipped to GL's bottom-up rows with the window
// height given to Prepare. CheckClip tells whether a box overlaps the top entry;
// with clipping off (outside a frame, after SetClipEnabled(false)) every box does.
//
// Every draw is one GL draw call (a text: one per atlas page it uses). It takes
// its program from the program manager by name, enables blending for its own
// duration and leaves it off, releases the program, leaves texture unit 0 active
// (it never changes the active unit) and binds the context's default vertex
// array again. Colours are red, green, blue, alpha in 0..1. The UI scale enters
// only the nine-patch slices and the drawn cursor; positions arrive in pixels.
//
// Programs: "stdCol" draws FillRect and the primitive batch, "stdTexCol"
// DrawTexture and nine-patches of 2 to 4 bytes per pixel (the texture times the
// colour), "one_mask_alpha" DrawMaskedTexture, one-byte nine-patches and text (the
// colour with its alpha from the texture's red channel). The constructor needs the
// current GL context and the program list read (ProgramManagerImpl::Init).
//
// Fatal assertions: Prepare with clip entries left over, CheckClip with clipping
// on and an empty stack, GetMode of an unknown mode, BeginPrimitives while
// vertices are pending, DrawPrimitives with unequal numbers of positions and
// colours.

#include "game/engine/streamingvbo.h"
#include "lib/core/mat.h"
#include "lib/gl/vertexarrayobject.h"
#include "lib/renderer/uirenderer/glyphbatch.h"
#include "lib/renderer/uirenderer/rect.h"
#include "lib/renderer/uirenderer/uitextrenderer.h"

#include <array>
#include <string>
#include <vector>

struct Texture;

namespace UI {
struct NinePatch;
class TextureFont;
}  // namespace UI

// The vertex of the coloured draws: position x, y, then red, green, blue, alpha.
struct ColorVertex {
  float x = 0.0f;
  float y = 0.0f;
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;
};

// The 28 vertices of a nine-patch as one triangle strip, for a texture of
// textureWidth x textureHeight pixels at the UI scale. With R(v) = (int)floor(v x
// scale + 0.5) in single precision, the column edges are rect.x, rect.x + R(x1) -
// R(x0), right - (R(x3) - R(x2)) and right, the rows alike; u = R(xi) / R(width)
// and v = 1 - R(yi) / R(height) (slice rows count from the image's top, t from its
// first stored row, the bottom one). Degenerate triangles join the three rows.
std::array<TexVertex, 28> MakeNinePatchStrip(const UI::CRect& rect, const UI::NinePatch& patch, float scale,
                                             int textureWidth, int textureHeight);

class UIRenderer {
 public:
  enum PrimitiveMode { POINTS, LINE_STRIP, LINE_LOOP, LINES, TRIANGLE_STRIP, TRIANGLE_FAN, TRIANGLES };

  static constexpr int kStreamCapacity = 16384;

  UIRenderer();
  ~UIRenderer();
  UIRenderer(const UIRenderer&) = delete;
  UIRenderer& operator=(const UIRenderer&) = delete;

  void SetScale(float scale) { m_uiScale = scale; }
  float GetScale() const { return m_uiScale; }
  // The projection of the last Prepare (identity before the first).
  const CMat4f& GetProjection() const { return m_projView; }
  UITextRenderer& GetTextRenderer() { return m_textRenderer; }

  // glClear of the colour buffer with the current clear colour.
  void Clear();
  void Prepare(const UI::CRect& rect, int windowHeight);
  void Finish();

  void PushClip();
  bool IntersectClip(const UI::CRect& rect);
  void PopClip();
  void ApplyClip();
  void SetClipEnabled(bool enabled);
  bool CheckClip(const CVec2i& min, const CVec2i& max) const;
  bool CheckClip(const UI::CRect& rect) const;

  // The rectangle between two opposite corners, in either order; nothing when the
  // corners share an x or a y.
  void FillRect(const CVec4f& colour, const CVec2i& min, const CVec2i& max);
  void FillRect(const CVec3f& colour, const CVec2i& min, const CVec2i& max);
  // The texture cut as the patch says over rect (MakeNinePatchStrip), times the
  // colour; a texture of one byte per pixel is a mask, as in DrawMaskedTexture.
  void DrawNinePatch(const Texture& texture, const UI::CRect& rect, const UI::NinePatch& patch, const CVec4f& colour);
  // A quad from min to max with texture coordinates tcMin at min and tcMax at max
  // (the other two corners mixed); nothing when the corners share an x or a y.
  void DrawTexture(GLuint texture, const CVec4f& colour, const CVec2i& min, const CVec2i& max, const CVec2f& tcMin,
                   const CVec2f& tcMax);
  // The same for a one-channel texture, whose red channel is the alpha.
  void DrawMaskedTexture(GLuint texture, const CVec4f& colour, const CVec2i& min, const CVec2i& max,
                         const CVec2f& tcMin, const CVec2f& tcMax);

  // The coloured-primitive batch: positions and colours pair up by index.
  void BeginPrimitives();
  void Vertex(const CVec2f& position);
  void Vertex(const CVec2i& position);
  void Color(const CVec4f& colour);
  void Color(const CVec3f& colour);
  // Draws every pending vertex and empties the batch.
  void DrawPrimitives(PrimitiveMode mode);
  void DrawPrimitives(GLenum mode);
  static GLenum GetMode(PrimitiveMode mode);
  // Passed to GL only where the context accepts wide lines.
  void SetLineWidth(float width);

  // One line whose top-left corner is (x, y); returns its advance in pixels.
  int DrawText(const std::string& text, int x, int y, UI::TextureFont* font, const CVec4f& colour);

 private:
  // The scissor box of a clip entry; an empty entry gives a box of no pixels.
  void Scissor(const UI::CRect& rect) const;
  void DrawTexturedQuad(bool mask, GLuint texture, const CVec4f& colour, const CVec2i& min, const CVec2i& max,
                        const CVec2f& tcMin, const CVec2f& tcMax);
  void DrawTextured(bool mask, GLuint texture, const CVec4f& colour, const TexVertex* vertices, int count, GLenum mode);

  StreamingVbo m_colorStream;
  StreamingVbo m_texStream;
  StreamingVbo m_maskStream;
  GL::VertexArrayObject2<CVec2f, CVec4f> m_primitives;
  UITextRenderer m_textRenderer;
  float m_uiScale = 1.0f;
  CMat4f m_projView = CMat4f::Identity();
  std::vector<UI::CRect> m_clipStack;
  bool m_clipEnabled = false;
  int m_windowHeight = 0;
};
