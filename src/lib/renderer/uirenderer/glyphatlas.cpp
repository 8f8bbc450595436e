/*
 * Packs glyph images into square pages, each a GL texture paired with a CPU copy of its texels.
 * Add picks a place through Fit, writes the CPU copy and widens the page's range of changed rows.
 * Upload later sends those ranges, so a cell from Add shows its image once Upload has run.
 */
#include "lib/renderer/uirenderer/glyphatlas.h"

#include "lib/gl/util/state_scope.h"

#include <algorithm>
#include <cstring>

namespace {

int NextPowerOfTwo(int value) {
  int size = 1;
  while (size < value) size *= 2;
  return size;
}

}  // namespace

GlyphAtlas::~GlyphAtlas() { Clear(); }

// Cells handed out earlier name deleted textures after this, so their holder must forget them too.
// The upload count runs on.
void GlyphAtlas::Clear() {
  for (const Page& page : m_pages) glDeleteTextures(1, &page.texture);
  m_pages.clear();
  m_current = -1;
  m_changed = false;
}

GlyphAtlas::Page& GlyphAtlas::AddPage(int size) {
  GL::TextureBindingScope binding(GL_TEXTURE_2D);
  Page page;
  page.size = size;
  page.texels.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0);
  glGenTextures(1, &page.texture);
  glBindTexture(GL_TEXTURE_2D, page.texture);
  // Without mipmaps the default minifying filter would leave the texture incomplete, so a filter
  // that reads level 0 alone is set.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Rows of a power of two of at least 4 bytes suit every unpack alignment.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, page.texels.data());
  ++m_uploads;
  m_pages.push_back(std::move(page));
  return m_pages.back();
}

GLuint GlyphAtlas::GetCurrentTexture() {
  if (m_current < 0) {
    AddPage(kPageSize);
    m_current = 0;
  }
  return m_pages[static_cast<std::size_t>(m_current)].texture;
}

bool GlyphAtlas::Fit(Page& page, int width, int height, int* x, int* y) {
  // The extra 1 keeps a blank texel after the image: on a 512 page, width 10 fits at shelfX 501
  // but at 502 opens a new shelf. After a shelf at y 1 of height 12 the next starts at 14.
  if (page.shelfX + width + 1 > page.size) {
    page.shelfY += page.shelfHeight + 1;
    page.shelfX = 1;
    page.shelfHeight = 0;
  }
  if (page.shelfX + width + 1 > page.size || page.shelfY + height + 1 > page.size) return false;
  *x = page.shelfX;
  *y = page.shelfY;
  page.shelfX += width + 1;
  page.shelfHeight = std::max(page.shelfHeight, height);
  return true;
}

GlyphAtlas::Cell GlyphAtlas::Add(int width, int height, const unsigned char* rows, int pitch) {
  GetCurrentTexture();
  int x = 0;
  int y = 0;
  // AddPage may reallocate m_pages and leave this pointer dangling, so both branches below replace
  // it.
  Page* page = &m_pages[static_cast<std::size_t>(m_current)];
  if (!Fit(*page, width, height, &x, &y)) {
    // One blank texel on each side: 510 needs 512 and fits an ordinary page, 511 needs 513 and
    // gets a page of 1024.
    const int needed = std::max(width, height) + 2;
    if (needed > kPageSize) {
      // A page of its own; the current page keeps taking the ordinary glyphs.
      GLint maxSize = 0;
      glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
      if (NextPowerOfTwo(needed) > maxSize) return Cell();
      page = &AddPage(NextPowerOfTwo(needed));
    } else {
      page = &AddPage(kPageSize);
      m_current = static_cast<int>(m_pages.size()) - 1;
    }
    // Cannot fail: a new page starts at (1, 1) and is at least needed texels wide and high.
    Fit(*page, width, height, &x, &y);
  }
  for (int row = 0; row < height; ++row) {
    std::memcpy(&page->texels[static_cast<std::size_t>(y + row) * static_cast<std::size_t>(page->size) +
                              static_cast<std::size_t>(x)],
                rows + static_cast<std::ptrdiff_t>(row) * pitch, static_cast<std::size_t>(width));
  }
  if (page->changedBegin == page->changedEnd) {
    page->changedBegin = y;
    page->changedEnd = y + height;
  } else {
    page->changedBegin = std::min(page->changedBegin, y);
    page->changedEnd = std::max(page->changedEnd, y + height);
  }
  m_changed = true;
  const float size = static_cast<float>(page->size);
  return Cell{page->texture, x / size, y / size, (x + width) / size, (y + height) / size};
}

void GlyphAtlas::Upload() {
  if (!m_changed) return;
  m_changed = false;
  GL::TextureBindingScope binding(GL_TEXTURE_2D);
  for (Page& page : m_pages) {
    if (page.changedBegin == page.changedEnd) continue;
    glBindTexture(GL_TEXTURE_2D, page.texture);
    // Whole rows are sent, so the source is contiguous and needs no row length setting.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, page.changedBegin, page.size, page.changedEnd - page.changedBegin, GL_RED,
                    GL_UNSIGNED_BYTE, &page.texels[static_cast<std::size_t>(page.changedBegin) * page.size]);
    ++m_uploads;
    page.changedBegin = page.changedEnd = 0;
  }
}
