#pragma once
// UI::TextureFont: one FreeType face at one pixel size, the font every UI text is
// measured and drawn with.
//
// Construction reads the file through io::ReadBytes (only a regular file is
// read; one that cannot be read prints "<file>: <reason>" on the error stream)
// and opens the face over those bytes, which the font keeps as long as the face;
// Error() is FreeType's error code, 0 when it opened.
// FaceSize sets the pixel size (at 72 dpi a size in points is one in pixels) and
// forgets every glyph. Metrics need no GL context: Ascender, Descender and
// Advance load glyph outlines only. Render lays a string out into a GlyphBatch and
// rasterises each glyph on its first drawn use into the font's GlyphAtlas, so it
// needs the GL context; the font's destructor deletes the atlas textures.
//
// Text is UTF-8; a malformed sequence reads as U+FFFD, and a code point the face
// lacks as the face's missing-glyph image. Measuring and drawing share one layout:
// light hinting (advances on whole pixels) and the face's kerning table when it
// has one.

#include "lib/core/mat.h"
#include "lib/renderer/uirenderer/glyphatlas.h"

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class GlyphBatch;

struct FT_LibraryRec_;
typedef struct FT_FaceRec_* FT_Face;

namespace UI {

class TextureFont {
 public:
  explicit TextureFont(const std::string& path);
  ~TextureFont();
  TextureFont(const TextureFont&) = delete;
  TextureFont& operator=(const TextureFont&) = delete;

  int Error() const { return m_error; }
  // False when the face did not open or refuses the size (below 1 included).
  bool FaceSize(int size, int resolution = 72);

  // Above and below the baseline in pixels; the descender is negative.
  float Ascender() const;
  float Descender() const;
  // The pen's travel over the whole text.
  float Advance(const std::string& text);

  // Appends one quad per code point to batch, with the pen starting at position
  // in y-up coordinates, and returns the pen after the last glyph. A glyph quad
  // runs from (left, top) = floor(pen + bitmap offset) to left + width, top -
  // height; a glyph without an image gives a quad of zero size on the texture of
  // the batch's last run (or the atlas's current page).
  CVec2f Render(const std::string& text, const CVec2f& position, GlyphBatch& batch);

  const GlyphAtlas& GetAtlas() const { return m_atlas; }

 private:
  struct Glyph {
    bool loaded = false;
    bool rasterised = false;
    unsigned index = 0;  // FreeType's glyph index
    float advance = 0.0f;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    GlyphAtlas::Cell cell;
  };

  Glyph& GetGlyph(char32_t codePoint);
  void Rasterise(Glyph& glyph);
  float Kerning(unsigned previous, unsigned next) const;

  int m_error = 0;
  // The file the face reads from.
  std::vector<unsigned char> m_file;
  // Shared by every font; the last font to go (or the exit) closes it.
  std::shared_ptr<FT_LibraryRec_> m_library;
  FT_Face m_face = nullptr;
  bool m_hasKerning = false;
  // Latin-1 by code point, the rest in the map.
  std::array<Glyph, 256> m_latin1;
  std::unordered_map<char32_t, Glyph> m_glyphs;
  GlyphAtlas m_atlas;
};

}  // namespace UI
