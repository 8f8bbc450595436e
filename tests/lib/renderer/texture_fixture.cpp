/*
 * Reads textures back from GL for the tests and produces compressed reference bytes. The readers
 * bind the texture through a scope object, query the driver and leave the target unbound, so a
 * test that relies on its own binding must bind again afterwards. The functions need a current GL
 * context.
 */
#include "texture_fixture.h"

#include <algorithm>

namespace texture_test {

namespace {

// Binds a texture for the length of a scope. The target is stored because the destructor needs it;
// it binds 0 and doesn't bring back what was bound before.
class Bound {
 public:
  explicit Bound(const Texture& texture) : m_target(texture.target) { glBindTexture(m_target, texture.id); }
  ~Bound() { glBindTexture(m_target, 0); }

 private:
  GLenum m_target;
};

}  // namespace

// GL answers level queries for a cube map per face, so a cube needs the face argument. An array
// returns its layers in one call, hence the depth in the buffer size: 4 by 4 with 2 layers takes 4
// * 4 * 2 * 4 = 128 bytes.
std::vector<unsigned char> TextureTest::ReadLevel(const Texture& texture, int level, GLenum face) {
  Bound bound(texture);
  const GLenum target = face != 0 ? face : texture.target;
  GLint w = 0, h = 0, d = 1;
  glGetTexLevelParameteriv(target, level, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(target, level, GL_TEXTURE_HEIGHT, &h);
  if (texture.target == GL_TEXTURE_2D_ARRAY) glGetTexLevelParameteriv(target, level, GL_TEXTURE_DEPTH, &d);
  std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * h * d * 4);
  // Rows are packed without padding, to match the buffer size computed above; 4 is GL's default
  // and is put back afterwards.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(target, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  return pixels;
}

GLint TextureTest::LevelParameter(const Texture& texture, int level, GLenum parameter, GLenum face) {
  Bound bound(texture);
  GLint value = 0;
  glGetTexLevelParameteriv(face != 0 ? face : texture.target, level, parameter, &value);
  return value;
}

GLint TextureTest::TextureParameter(const Texture& texture, GLenum parameter) {
  Bound bound(texture);
  GLint value = 0;
  glGetTexParameteriv(texture.target, parameter, &value);
  return value;
}

// The colour must have four bytes, since GL reads the pixels as RGBA.
std::vector<std::string> CompressedLevels(GLenum format, int width, int height, int levels,
                                          const std::vector<unsigned char>& rgba) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  std::vector<std::string> out;
  for (int level = 0; level < levels; ++level) {
    const int w = std::max(width >> level, 1), h = std::max(height >> level, 1);
    std::vector<unsigned char> pixels;
    for (int i = 0; i < w * h; ++i) pixels.insert(pixels.end(), rgba.begin(), rgba.end());
    // Each size goes to level 0 of the same texture, replacing the one before, so no complete
    // mipmap chain is needed. For 8 by 2 the sizes are 8 by 2, 4 by 1 and 2 by 1.
    glTexImage2D(GL_TEXTURE_2D, 0, format, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    GLint size = 0;
    // The driver is asked for the size because compressed formats store whole blocks, so small
    // levels take more than their texels suggest.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &size);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    glGetCompressedTexImage(GL_TEXTURE_2D, 0, &bytes[0]);
    out.push_back(bytes);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  glDeleteTextures(1, &id);
  return out;
}

}  // namespace texture_test
