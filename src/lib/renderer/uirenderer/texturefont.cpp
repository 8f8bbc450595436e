/*
 * Measures UTF-8 text and lays it out as glyph quads with FreeType. Advance and Render walk the
 * code points alike: GetGlyph caches index and advance, kerning moves the pen, then the advance
 * does. Render also has Rasterise put missing images into the atlas, and uploads them once at the
 * end. FaceSize must succeed before text is measured or drawn, and it empties the glyph caches and
 * the atlas together.
 */
#include "lib/renderer/uirenderer/texturefont.h"

#include "lib/renderer/uirenderer/glyphbatch.h"
#include "lib/util/io/fileio.h"

#include <boost/locale/utf.hpp>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <iostream>

namespace UI {

namespace {

// Shared by measuring and rasterising, so that the advance and the image come from the same
// hinting.
constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT;
constexpr char32_t kReplacementCharacter = 0xFFFD;

// The process's FreeType library, made on first use and kept by every font, so
// that it outlives the fonts whatever the order of destruction at exit.
std::shared_ptr<FT_LibraryRec_> GetLibrary() {
  // A failed start is kept as well: the static then holds null, and later fonts report an error
  // without another try.
  static const std::shared_ptr<FT_LibraryRec_> library = [] {
    FT_Library raw = nullptr;
    return FT_Init_FreeType(&raw) == 0 ? std::shared_ptr<FT_LibraryRec_>(raw, FT_Done_FreeType) : nullptr;
  }();
  return library;
}

// Calls f with each code point of the UTF-8 text; a malformed byte is U+FFFD.
template <class F>
void ForEachCodePoint(const std::string& text, F f) {
  using Traits = boost::locale::utf::utf_traits<char>;
  auto it = text.begin();
  while (it != text.end()) {
    const auto start = it;
    const boost::locale::utf::code_point c = Traits::decode(it, text.end());
    if (c == boost::locale::utf::illegal || c == boost::locale::utf::incomplete) {
      // Decoding may have moved past several bytes, so it restarts one byte after the start. The
      // bytes E2 82 41 give U+FFFD twice and then A.
      it = start + 1;
      f(kReplacementCharacter);
    } else {
      f(static_cast<char32_t>(c));
    }
  }
}

// FreeType's 26.6 fixed point has 64 units to the pixel: 96 becomes 1.5.
float FromFixed(FT_Pos value) { return static_cast<float>(value) / 64.0f; }

}  // namespace

TextureFont::TextureFont(const std::string& path) {
  m_library = GetLibrary();
  if (m_library == nullptr) {
    m_error = FT_Err_Cannot_Open_Resource;
    return;
  }
  std::string reason;
  if (!io::ReadBytes(path, &m_file, &reason)) {
    std::cerr << path << ": " << reason << "\n";
    m_error = FT_Err_Cannot_Open_Resource;
    return;
  }
  m_error = FT_New_Memory_Face(m_library.get(), m_file.data(), static_cast<FT_Long>(m_file.size()), 0, &m_face);
  if (m_error != 0) {
    // A null face is what the other methods test to learn that the font did not open.
    m_face = nullptr;
    return;
  }
  m_hasKerning = FT_HAS_KERNING(m_face);
}

TextureFont::~TextureFont() {
  // This runs before the members are destroyed, so the library and the file bytes still exist
  // while the face closes.
  if (m_face != nullptr) FT_Done_Face(m_face);
}

bool TextureFont::FaceSize(int size, int resolution) {
  if (m_face == nullptr || size < 1 || size > 0xFFFF || resolution < 1) return false;
  // A width of 0 means the same as the height. Size 12 is passed as 768, which at 72 dpi gives 12
  // pixels.
  if (FT_Set_Char_Size(m_face, 0, static_cast<FT_F26Dot6>(size) * 64, static_cast<FT_UInt>(resolution),
                       static_cast<FT_UInt>(resolution)) != 0) {
    return false;
  }
  // Cached glyphs hold cells of atlas textures, so glyphs and atlas must go together. A refused
  // size returns above and keeps them.
  m_latin1.fill(Glyph());
  m_glyphs.clear();
  m_atlas.Clear();
  return true;
}

float TextureFont::Ascender() const { return m_face != nullptr ? FromFixed(m_face->size->metrics.ascender) : 0.0f; }

float TextureFont::Descender() const { return m_face != nullptr ? FromFixed(m_face->size->metrics.descender) : 0.0f; }

TextureFont::Glyph& TextureFont::GetGlyph(char32_t codePoint) {
  Glyph& glyph = codePoint < m_latin1.size() ? m_latin1[codePoint] : m_glyphs[codePoint];
  if (!glyph.loaded) {
    // Set before loading, so a glyph that fails is not tried again and keeps an advance of 0.
    glyph.loaded = true;
    glyph.index = FT_Get_Char_Index(m_face, codePoint);
    if (FT_Load_Glyph(m_face, glyph.index, kLoadFlags) == 0) glyph.advance = FromFixed(m_face->glyph->advance.x);
  }
  return glyph;
}

void TextureFont::Rasterise(Glyph& glyph) {
  glyph.rasterised = true;
  // The face has a single glyph slot, which later loads overwrite, so the glyph is loaded again
  // before rendering. An early return leaves width and height at 0, which makes its quad empty.
  if (FT_Load_Glyph(m_face, glyph.index, kLoadFlags) != 0) return;
  const FT_GlyphSlot slot = m_face->glyph;
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_LIGHT) != 0) return;
  const FT_Bitmap& bitmap = slot->bitmap;
  // Only anti-aliased images; a colour or one-bit image is drawn as none.
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0) return;
  const int width = static_cast<int>(bitmap.width);
  const int height = static_cast<int>(bitmap.rows);
  glyph.cell = m_atlas.Add(width, height, bitmap.buffer, bitmap.pitch);
  if (glyph.cell.texture == 0) return;
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  glyph.width = width;
  glyph.height = height;
}

float TextureFont::Kerning(unsigned previous, unsigned next) const {
  FT_Vector delta{0, 0};
  if (FT_Get_Kerning(m_face, previous, next, FT_KERNING_DEFAULT, &delta) != 0) return 0.0f;
  return FromFixed(delta.x);
}

float TextureFont::Advance(const std::string& text) {
  if (m_face == nullptr) return 0.0f;
  float x = 0.0f;
  unsigned previous = 0;
  ForEachCodePoint(text, [&](char32_t c) {
    const Glyph& glyph = GetGlyph(c);
    // Index 0 is both the start of the text and the missing glyph, so no kerning follows either.
    if (m_hasKerning && previous != 0) x += Kerning(previous, glyph.index);
    x += glyph.advance;
    previous = glyph.index;
  });
  return x;
}

CVec2f TextureFont::Render(const std::string& text, const CVec2f& position, GlyphBatch& batch) {
  if (m_face == nullptr) return position;
  CVec2f pen = position;
  unsigned previous = 0;
  ForEachCodePoint(text, [&](char32_t c) {
    Glyph& glyph = GetGlyph(c);
    if (m_hasKerning && previous != 0) pen.x += Kerning(previous, glyph.index);
    if (!glyph.rasterised) Rasterise(glyph);
    GLuint texture = glyph.cell.texture;
    // An empty quad borrows the last run's texture so that it does not split the run.
    if (texture == 0) texture = batch.GetLastTexture() != 0 ? batch.GetLastTexture() : m_atlas.GetCurrentTexture();
    const float left = std::floor(pen.x + static_cast<float>(glyph.left));
    // With y up, top counts from the baseline to the image's first row: pen.y 20, top 9 and height
    // 12 span 29 down to 17.
    const float top = std::floor(pen.y + static_cast<float>(glyph.top));
    const float right = left + static_cast<float>(glyph.width);
    const float bottom = top - static_cast<float>(glyph.height);
    const GlyphAtlas::Cell& cell = glyph.cell;
    const TexVertex corners[4] = {{left, top, cell.u0, cell.v0},
                                  {left, bottom, cell.u0, cell.v1},
                                  {right, bottom, cell.u1, cell.v1},
                                  {right, top, cell.u1, cell.v0}};
    batch.AddQuad(texture, corners);
    pen.x += glyph.advance;
    previous = glyph.index;
  });
  // Sent after the whole string, so new glyphs on one page share an upload, and before the caller
  // can draw the batch.
  m_atlas.Upload();
  return pen;
}

}  // namespace UI
