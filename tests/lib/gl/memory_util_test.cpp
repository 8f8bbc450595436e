/*
 * Checks the byte totals that memory_util keeps per category for textures and renderbuffers. A
 * test creates a real GL object, notes its creation under a category, notes each allocation and
 * its destruction, and reads the total back through Total. The fixture remembers the textures in
 * m_textures and takes them off the books at the end, because the totals are not part of the
 * fixture and would outlive the test.
 */
#include "lib/gl/util/memory_util.h"

#include "gl_test_support.h"

#include <unistd.h>

#include <string>
#include <vector>

namespace {

using test_support::GLTest;

class MemoryUtilTest : public GLTest {
 protected:
  ~MemoryUtilTest() override {
    // Noted before the delete, while the names still belong to these textures; GL may hand a
    // deleted name out again, and noting a known name asserts.
    for (GLuint texture : m_textures) memory_util::NoteTextureDestroyed(texture);
    glDeleteTextures(static_cast<GLsizei>(m_textures.size()), m_textures.data());
  }

  // A new texture of category, bound to GL_TEXTURE_2D, with level 0 allocated.
  GLuint MakeTexture(const std::string& category, GLenum internalFormat, int size, GLenum format, GLenum type) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    m_textures.push_back(texture);
    // Noted before there is any storage, so a test that wants the bytes counted calls
    // NoteTextureAllocd after this helper.
    memory_util::NoteTextureCreated(texture, category);
    Allocate(texture, internalFormat, size, format, type);
    return texture;
  }

  static void Allocate(GLuint texture, GLenum internalFormat, int size, GLenum format, GLenum type) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), size, size, 0, format, type, nullptr);
  }

  static unsigned Total(const std::string& category) {
    const auto& totals = memory_util::GetBytesByCategory();
    auto it = totals.find(category);
    // A category without an entry reads as 0, the same as one whose textures are all gone.
    return it != totals.end() ? it->second : 0;
  }

  std::vector<GLuint> m_textures;
};

TEST_F(MemoryUtilTest, CountsTheBytesOfLevelZeroByFormat) {
  struct Case {
    const char* what;
    GLenum internalFormat;
    int size;
    GLenum format;
    GLenum type;
    bool mipmapped;
    unsigned bytes;
  };
  // The plain RGB8 row is 256 * 256 * 4 = 262144 bytes; its mip chain adds a third, 349525 after
  // truncation. DXT5 stores 16 bytes per 4 x 4 block, so 64 x 64 gives 256 blocks and 4096 bytes.
  const Case cases[] = {
      {"RGB8, 24 bits counted as 4 bytes", GL_RGB8, 256, GL_RGB, GL_UNSIGNED_BYTE, false, 262144},
      {"RGB8 with a mip chain", GL_RGB8, 256, GL_RGB, GL_UNSIGNED_BYTE, true, 349525},
      {"RGB565", GL_RGB565, 64, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, false, 64 * 64 * 2},
      {"RGBA16F", GL_RGBA16F, 16, GL_RGBA, GL_FLOAT, false, 16 * 16 * 8},
      {"DEPTH24_STENCIL8", GL_DEPTH24_STENCIL8, 32, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, false, 32 * 32 * 4},
      {"DXT5, compressed", GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 64, GL_RGBA, GL_UNSIGNED_BYTE, false, 4096},
  };
  for (const Case& c : cases) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    m_textures.push_back(texture);
    Allocate(texture, c.internalFormat, c.size, c.format, c.type);
    // Here the storage exists already, so the creation call alone must count it. Each row is its
    // own category, which keeps the totals apart.
    memory_util::NoteTextureCreated(texture, c.what, GL_TEXTURE_2D, c.mipmapped);
    EXPECT_EQ(Total(c.what), c.bytes) << c.what;
  }
}

TEST_F(MemoryUtilTest, ReallocationMovesTheTotalByTheDifferenceAndDestructionTakesItOff) {
  const GLuint a = MakeTexture("realloc", GL_RGBA8, 32, GL_RGBA, GL_UNSIGNED_BYTE);
  memory_util::NoteTextureAllocd(a, GL_TEXTURE_2D, false);
  const GLuint b = MakeTexture("realloc", GL_RGBA8, 16, GL_RGBA, GL_UNSIGNED_BYTE);
  memory_util::NoteTextureAllocd(b, GL_TEXTURE_2D, false);
  EXPECT_EQ(Total("realloc"), 32u * 32 * 4 + 16 * 16 * 4);

  Allocate(a, GL_RGBA8, 64, GL_RGBA, GL_UNSIGNED_BYTE);
  memory_util::NoteTextureAllocd(a, GL_TEXTURE_2D, false);
  // Texture a goes from 4096 to 16384 bytes while b stays at 1024, so the total moves from 5120 to
  // 17408; adding without taking off the old size would give 21504.
  EXPECT_EQ(Total("realloc"), 64u * 64 * 4 + 16 * 16 * 4);

  memory_util::NoteTextureDestroyed(1, &a);
  EXPECT_EQ(Total("realloc"), 16u * 16 * 4);
  // Texture a was made first, so it is the front entry; left in, the destructor would note its
  // destruction a second time.
  m_textures.erase(m_textures.begin());
  glDeleteTextures(1, &a);
}

TEST_F(MemoryUtilTest, RenderbuffersCountTheirStorageWithoutSamples) {
  GLuint renderbuffer = 0;
  glGenRenderbuffers(1, &renderbuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
  memory_util::NoteRenderbufferCreated(renderbuffer, "renderbuffer");
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_RGBA8, 32, 16);
  memory_util::NoteRenderbufferAllocd(renderbuffer);
  // 2048 bytes: the four samples are not multiplied in.
  EXPECT_EQ(Total("renderbuffer"), 32u * 16 * 4);
  memory_util::NoteRenderbufferDestroyed(renderbuffer);
  EXPECT_EQ(Total("renderbuffer"), 0u);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glDeleteRenderbuffers(1, &renderbuffer);
}

TEST_F(MemoryUtilTest, NameZeroIsSkippedForTexturesAndRefusedForRenderbuffers) {
  const GLuint names[2] = {0, 0};
  memory_util::NoteTextureDestroyed(0);
  memory_util::NoteTextureDestroyed(2, names);
  EXPECT_DEATH((dup2(2, 1), memory_util::NoteRenderbufferDestroyed(0)), "Assertion `id != 0' failed.");
}

TEST_F(MemoryUtilTest, NotingATextureTwiceEndsTheProgram) {
  // MakeTexture has already noted this name once, so the call below is the second.
  const GLuint texture = MakeTexture("twice", GL_RGBA8, 4, GL_RGBA, GL_UNSIGNED_BYTE);
  EXPECT_DEATH((dup2(2, 1), memory_util::NoteTextureCreated(texture, "twice")), "Assertion `pr.second' failed.");
}

}  // namespace
