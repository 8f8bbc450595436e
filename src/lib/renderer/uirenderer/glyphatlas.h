#pragma once
// GlyphAtlas: the glyph images of one font, packed into single-channel GL_R8
// textures ("pages") of kPageSize x kPageSize texels, row by row on shelves, one
// texel apart.
//
// Add copies an image into a CPU copy of the current page (opening a new page
// when it does not fit) and returns where it lies; Upload then sends the rows
// that changed to GL, one upload per changed page. A glyph therefore costs texture
// uploads only when it is first added. An image too large for a page gets a page
// of its own; one too large for any GL texture is not stored.
//
// The atlas makes, binds and deletes GL textures: it is used with a current GL
// context, and the texture binding of GL_TEXTURE_2D on the active unit is
// restored after each call. Texture coordinates put the image's top row at v0.

#include "lib/gl/gl.h"

#include <vector>

class GlyphAtlas {
 public:
  static constexpr int kPageSize = 512;

  struct Cell {
    GLuint texture = 0;  // 0: the image is not stored
    float u0 = 0.0f;
    float v0 = 0.0f;  // the image's top row
    float u1 = 0.0f;
    float v1 = 0.0f;
  };

  GlyphAtlas() = default;
  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  // The image has width x height bytes, its rows from top to bottom pitch bytes
  // apart; both sizes are at least 1.
  Cell Add(int width, int height, const unsigned char* rows, int pitch);
  // The page that glyphs are being added to; makes the first page when there is none.
  GLuint GetCurrentTexture();
  // Sends every changed row to GL.
  void Upload();
  // Deletes every page.
  void Clear();

  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  // The number of texture uploads (page creations included) so far.
  int GetUploadCount() const { return m_uploads; }

 private:
  struct Page {
    GLuint texture = 0;
    int size = 0;
    std::vector<unsigned char> texels;  // size x size, row 0 at v = 0
    int shelfX = 1;
    int shelfY = 1;
    int shelfHeight = 0;
    int changedBegin = 0;  // rows [changedBegin, changedEnd) are not on GL yet
    int changedEnd = 0;
  };

  Page& AddPage(int size);
  // Finds room for width x height texels (with the gap) on the page's shelves.
  static bool Fit(Page& page, int width, int height, int* x, int* y);

  std::vector<Page> m_pages;
  int m_current = -1;      // the page glyphs go into
  bool m_changed = false;  // some page has rows that are not on GL yet
  int m_uploads = 0;
};
