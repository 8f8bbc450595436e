/*
 * Estimates GPU memory per category. Creating an object adds an entry of 0 bytes under its GL
 * name; an allocation note queries GL for the bound object's format and dimensions and gives
 * Resize the new size; destruction resizes to 0 and drops the entry. Resize is the one place that
 * changes the category totals, which keeps each total in step with the sizes of its entries. The
 * state is global and the code takes no lock.
 */
#include "lib/gl/util/memory_util.h"

#include "lib/core/assert.h"

#include <unordered_map>

namespace memory_util {

namespace {

struct Info {
  int size = 0;
  std::string category;
};

// Textures and renderbuffers have separate name spaces in GL, so the same number may be live in
// both maps.
std::unordered_map<GLuint, Info> g_texId2info;
std::unordered_map<GLuint, Info> g_rbId2info;
std::map<std::string, unsigned> g_bytesByCategory;

// Bytes per element for a format of numBits bits: 24 bits count as 4 bytes.
int BytesPerElement(int numBits) {
  VANDRELLE_ASSERT(numBits == 8 || numBits == 16 || numBits == 24 || numBits == 32 || numBits == 64);
  return numBits == 24 ? 4 : numBits / 8;
}

GLint TexLevel0(GLenum target, GLenum name) {
  // GL leaves the output untouched when a query fails, so 0 stands for a value it did not give.
  GLint value = 0;
  glGetTexLevelParameteriv(target, 0, name, &value);
  return value;
}

GLint RenderbufferValue(GLenum target, GLenum name) {
  GLint value = 0;
  glGetRenderbufferParameteriv(target, name, &value);
  return value;
}

// The bytes of level 0 of the texture bound to target.
int GetTextureSize0(GLenum target) {
  if (TexLevel0(target, GL_TEXTURE_COMPRESSED) == GL_TRUE) return TexLevel0(target, GL_TEXTURE_COMPRESSED_IMAGE_SIZE);
  const int w = TexLevel0(target, GL_TEXTURE_WIDTH);
  const int h = TexLevel0(target, GL_TEXTURE_HEIGHT);
  const int depth = TexLevel0(target, GL_TEXTURE_DEPTH);
  const int r = TexLevel0(target, GL_TEXTURE_RED_SIZE);
  int g = TexLevel0(target, GL_TEXTURE_GREEN_SIZE);
  const int b = TexLevel0(target, GL_TEXTURE_BLUE_SIZE);
  const int a = TexLevel0(target, GL_TEXTURE_ALPHA_SIZE);
  const int e = TexLevel0(target, GL_TEXTURE_SHARED_SIZE);
  const int d = TexLevel0(target, GL_TEXTURE_DEPTH_SIZE);
  const int s = TexLevel0(target, GL_TEXTURE_STENCIL_SIZE);
  // Some drivers report a 5-6-5 format as 5-5-5.
  if (r == 5 && g == 5 && b == 5 && a == 0 && e == 0) g = 6;
  // Either colour or depth/stencil bits must be present, not both: RGBA8 gives 32 colour bits and
  // d + s = 0, while a texture without storage gives 0 for both and fails.
  VANDRELLE_ASSERT((d + s != 0) != (r + g + b + a + e != 0));
  const int numBits = r + g + b + a + e + d + s;
  return w * h * depth * BytesPerElement(numBits);
}

// The bytes of the renderbuffer bound to target.
int GetRenderbufferSize(GLenum target) {
  const int w = RenderbufferValue(target, GL_RENDERBUFFER_WIDTH);
  const int h = RenderbufferValue(target, GL_RENDERBUFFER_HEIGHT);
  const int r = RenderbufferValue(target, GL_RENDERBUFFER_RED_SIZE);
  const int g = RenderbufferValue(target, GL_RENDERBUFFER_GREEN_SIZE);
  const int b = RenderbufferValue(target, GL_RENDERBUFFER_BLUE_SIZE);
  const int a = RenderbufferValue(target, GL_RENDERBUFFER_ALPHA_SIZE);
  const int d = RenderbufferValue(target, GL_RENDERBUFFER_DEPTH_SIZE);
  const int s = RenderbufferValue(target, GL_RENDERBUFFER_STENCIL_SIZE);
  VANDRELLE_ASSERT((d + s != 0) != (r + g + b + a != 0));
  const int numBits = r + g + b + a + d + s;
  return w * h * BytesPerElement(numBits);
}

// Moves the category's total by the change of info's size to size.
void Resize(Info& info, int size) {
  // A shrinking object gives a negative difference, which wraps as unsigned and still subtracts: a
  // total of 1000 with one object going from 400 to 100 becomes 700.
  g_bytesByCategory[info.category] += static_cast<unsigned>(size - info.size);
  info.size = size;
}

}  // namespace

void NoteTextureCreated(GLuint texId, const std::string& category) {
  VANDRELLE_ASSERT(texId != 0);
  auto pr = g_texId2info.emplace(texId, Info{0, category});
  // A name that GL hands out again must first have been noted as destroyed, or emplace finds the
  // old entry and this fails.
  VANDRELLE_ASSERT(pr.second);
}

void NoteTextureCreated(int count, const GLuint* texIds, const std::string& category) {
  for (int i = 0; i < count; ++i) NoteTextureCreated(texIds[i], category);
}

void NoteTextureCreated(GLuint texId, const std::string& category, GLenum target, bool mipmapped) {
  NoteTextureCreated(texId, category);
  NoteTextureAllocd(texId, target, mipmapped);
}

void NoteTextureAllocd(GLuint texId, GLenum target, bool mipmapped) {
  VANDRELLE_ASSERT(texId != 0);
  int size = GetTextureSize0(target);
  // The smaller levels add about a third (1 + 1/4 + 1/16 + ...): 1024 bytes become 1365, against
  // 1364 for the full chain of a 16 x 16 RGBA8 texture.
  if (mipmapped) size = size * 4 / 3;
  auto it = g_texId2info.find(texId);
  VANDRELLE_ASSERT(it != g_texId2info.end());
  Resize(it->second, size);
}

void NoteTextureDestroyed(GLuint texId) {
  if (texId == 0) return;
  auto it = g_texId2info.find(texId);
  VANDRELLE_ASSERT(it != g_texId2info.end());
  // Takes the bytes out of the category's total while the entry still records them; the category
  // itself stays in the map.
  Resize(it->second, 0);
  g_texId2info.erase(it);
}

void NoteTextureDestroyed(int count, const GLuint* texIds) {
  for (int i = 0; i < count; ++i) NoteTextureDestroyed(texIds[i]);
}

void NoteRenderbufferCreated(GLuint id, const std::string& category) {
  VANDRELLE_ASSERT(id != 0);
  auto pr = g_rbId2info.emplace(id, Info{0, category});
  VANDRELLE_ASSERT(pr.second);
}

void NoteRenderbufferAllocd(GLuint id) {
  VANDRELLE_ASSERT(id != 0);
  const int size = GetRenderbufferSize(GL_RENDERBUFFER);
  auto it = g_rbId2info.find(id);
  VANDRELLE_ASSERT(it != g_rbId2info.end());
  Resize(it->second, size);
}

void NoteRenderbufferDestroyed(GLuint id) {
  VANDRELLE_ASSERT(id != 0);
  auto it = g_rbId2info.find(id);
  VANDRELLE_ASSERT(it != g_rbId2info.end());
  Resize(it->second, 0);
  g_rbId2info.erase(it);
}

const std::map<std::string, unsigned>& GetBytesByCategory() { return g_bytesByCategory; }

}  // namespace memory_util
