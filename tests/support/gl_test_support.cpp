/*
 * Opens the one window and GL context that the tests of a program share, builds small shader
 * programs, and gives tests a framebuffer to draw into and read back. OpenTestContext has to run
 * before the helpers that call GL, and g_open and g_driver let its later calls return early. A
 * drawing test builds a program, creates a PixelTarget, which binds itself, draws, and reads
 * pixels back or saves them as a picture.
 */
#include "gl_test_support.h"

#include "game/engine/glcontext.h"
#include "lib/util/io/png_util.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace test_support {

namespace {

// Set once and not cleared again, even by the release at exit. g_driver says which driver is in
// use only while this is true.
bool g_open = false;
VideoDriver g_driver = VideoDriver::OFFSCREEN;

void OpenTestWindow() {
  engine::GLContext::GetInstance().SetVideoMode("Vandrelle tests", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                                1024, 768, false, 4, true);
}

// Callback of dl_iterate_phdr. RTLD_NOLOAD makes dlopen find a library that is already loaded
// instead of loading one, and RTLD_NODELETE then keeps it mapped whatever is closed later. Entries
// without an absolute path, such as the main program with its empty name, are passed over.
int PinLibrary(dl_phdr_info* info, size_t, void*) {
  if (info->dlpi_name != nullptr && info->dlpi_name[0] == '/') {
    dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
  }
  // Any value other than zero would stop the walk at this library.
  return 0;
}

void ReleaseTestContext() { engine::GLContext::GetInstance().Release(); }

}  // namespace

void OpenTestContext(VideoDriver driver) {
  if (g_open) {
    // A failed ASSERT_EQ returns from the enclosing function, so OpenTestContext has to return
    // void.
    ASSERT_EQ(driver, g_driver) << "one test program runs on one video driver";
    return;
  }
  // SDL reads this variable when its video part starts, so it is set before the context is made.
  // The last argument replaces a value inherited from the shell.
  setenv("SDL_VIDEODRIVER", driver == VideoDriver::X11 ? "x11" : "offscreen", 1);
  engine::GLContextImpl& context = engine::GLContext::GetInstance();
  context.Init();
  // Exit handlers and destructors of statics run in reverse order of registration, so statics
  // constructed by the two calls above are still alive when the release runs.
  std::atexit(ReleaseTestContext);
  g_open = true;
  g_driver = driver;
  OpenTestWindow();
  // Comes after the window, because a library loaded later would not be in the list that is
  // walked.
  KeepLoadedLibraries();
}

void ReopenTestWindow() { OpenTestWindow(); }

void KeepLoadedLibraries() { dl_iterate_phdr(PinLibrary, nullptr); }

// Reading the error also clears it, so a test that provokes one on purpose has to call glGetError
// itself before it ends.
void GLTest::TearDown() { EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "a GL error is pending"; }

void X11WindowTest::SetUp() {
  // GTEST_SKIP returns from SetUp, so no context is opened and the test body does not run.
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X server (scripts/test runs one)";
  OpenTestContext(VideoDriver::X11);
}

const char* const kPositionVertexSource =
    "#version 150 core\n"
    "in vec2 attrPosition;\n"
    "void main() { gl_Position = vec4(attrPosition, 0.0, 1.0); }\n";

const char* const kWhiteFragmentSource =
    "#version 150 core\n"
    "out vec4 colour;\n"
    "void main() { colour = vec4(1.0); }\n";

GL::ProgramPtr BuildColorProgram() {
  return BuildProgram(
      "#version 150 core\n"
      "in vec2 attrPosition;\n"
      "in vec4 attrColor;\n"
      "out vec4 color;\n"
      "void main() { color = attrColor; gl_Position = vec4(attrPosition, 0.0, 1.0); }\n",
      "#version 150 core\n"
      "in vec4 color;\n"
      "out vec4 fragColor;\n"
      "void main() { fragColor = color; }\n");
}

// Both stages are compiled before the program is created, so a source that does not compile raises
// before there is anything to link.
GL::ProgramPtr BuildProgram(const std::string& vertexSource, const std::string& fragmentSource) {
  GL::ShaderPtr vertex = GL::CreateShader(GL_VERTEX_SHADER);
  GL::CompileShader(*vertex, vertexSource);
  GL::ShaderPtr fragment = GL::CreateShader(GL_FRAGMENT_SHADER);
  GL::CompileShader(*fragment, fragmentSource);
  GL::ProgramPtr program = GL::CreateProgram({vertex, fragment});
  GL::LinkProgram(*program);
  return program;
}

PixelTarget::PixelTarget(int width, int height, bool withDepth) : m_width(width), m_height(height) {
  // The old state is read before anything is bound, since the destructor restores exactly these
  // values.
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &m_previousFramebuffer);
  glGetIntegerv(GL_VIEWPORT, m_previousViewport);
  glGenRenderbuffers(1, &m_colour);
  glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glGenFramebuffers(1, &m_framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
  // Without a depth buffer m_depth stays 0 and the depth test passes for every fragment, so draw
  // order alone decides what is seen.
  if (withDepth) {
    glGenRenderbuffers(1, &m_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
  }
  glViewport(0, 0, width, height);
}

// Targets that overlap in time have to end in reverse order of creation, or a framebuffer that is
// already deleted would be bound again.
PixelTarget::~PixelTarget() {
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_previousFramebuffer));
  glViewport(m_previousViewport[0], m_previousViewport[1], m_previousViewport[2], m_previousViewport[3]);
  glDeleteFramebuffers(1, &m_framebuffer);
  glDeleteRenderbuffers(1, &m_colour);
  if (m_depth != 0) glDeleteRenderbuffers(1, &m_depth);
}

std::array<std::uint8_t, 4> PixelTarget::ReadPixel(int x, int y) const {
  std::array<std::uint8_t, 4> pixel{};
  // Moves the read binding alone, so reading in the middle of a test leaves the draw framebuffer
  // as it was.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
  return pixel;
}

std::vector<std::uint8_t> PixelTarget::ReadPixels() const {
  // The cast widens the product before it can overflow an int. Four bytes per pixel keep each row
  // a multiple of 4, so GL's default pack alignment adds no padding: 3 pixels take 12 bytes.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(m_width) * m_height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
  glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

void PixelTarget::SavePng(const std::string& fileName) const {
  const std::size_t row = static_cast<std::size_t>(m_width) * 4;
  const std::vector<std::uint8_t> pixels = ReadPixels();
  std::vector<unsigned char> flipped(pixels.size());
  // GL's first row is the bottom one and a PNG's is the top one. With a height of 4, output row 0
  // comes from row 3 and output row 3 from row 0.
  for (int y = 0; y < m_height; ++y) {
    std::copy_n(&pixels[static_cast<std::size_t>(m_height - 1 - y) * row], row,
                &flipped[static_cast<std::size_t>(y) * row]);
  }
  png_util::SaveFile(fileName, flipped, png_util::ColorType::RGBA, 8, m_width, m_height);
}

}  // namespace test_support
