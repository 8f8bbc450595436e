#pragma once
// The GL context of a GL test program, and helpers for tests that draw.
//
// A test program has one window and context, opened through
// engine::GLContextImpl by the first test that needs it, as the tool opens its
// own (1024 by 768, windowed, 4 samples, vertical sync), and released when the
// program ends. Under ctest every test runs in a process of its own, and a death
// test's child (threadsafe style) makes its own context.
//
// GLTest runs on SDL's offscreen (EGL) driver, which needs no X server.
// X11WindowTest is for tests of the window itself (position, fullscreen, resize
// events): it runs on the x11 driver under the X server of scripts/test and skips
// without DISPLAY. One test program uses one driver: put window tests in a program
// of their own. GLTest fails a test that leaves a GL error pending.

#include "lib/gl/shader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

enum class VideoDriver { OFFSCREEN, X11 };

// Opens the test program's window and context on first use; later calls check
// that the driver is the same.
void OpenTestContext(VideoDriver driver);

// Shutting SDL down unloads the GL driver, whose allocations would then show as
// leaks of an unknown module: every library loaded when this is called stays
// loaded until the process ends. OpenTestContext calls it once it has a context.
void KeepLoadedLibraries();

// Makes the test window and context anew with the settings above, for tests that
// replaced them through SetVideoMode.
void ReopenTestWindow();

class GLTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { OpenTestContext(VideoDriver::OFFSCREEN); }
  void TearDown() override;
};

class X11WindowTest : public testing::Test {
 protected:
  void SetUp() override;
};

// A linked program of two sources (each "#version 150 core" and the rest); a
// compile or link failure raises as GL::CompileShader / GL::LinkProgram do.
GL::ProgramPtr BuildProgram(const std::string& vertexSource, const std::string& fragmentSource);

// A vertex shader that puts "attrPosition" (vec2) at clip coordinates.
extern const char* const kPositionVertexSource;
// A fragment shader that writes white.
extern const char* const kWhiteFragmentSource;
// A program that draws "attrPosition" (vec2, clip coordinates) in "attrColor" (vec4).
GL::ProgramPtr BuildColorProgram();

// An RGBA8 framebuffer of width by height pixels (with a 24-bit depth buffer
// when asked), bound with a viewport covering it while the object lives; the
// previous framebuffer and viewport come back with its end. Pixels count from
// the bottom left.
class PixelTarget {
 public:
  PixelTarget(int width, int height, bool withDepth = false);
  ~PixelTarget();
  PixelTarget(const PixelTarget&) = delete;
  PixelTarget& operator=(const PixelTarget&) = delete;

  std::array<std::uint8_t, 4> ReadPixel(int x, int y) const;
  // Every pixel's RGBA, bottom row first.
  std::vector<std::uint8_t> ReadPixels() const;
  // Writes the target as a PNG, top row first, to look at it.
  void SavePng(const std::string& fileName) const;

 private:
  int m_width;
  int m_height;
  GLuint m_framebuffer = 0;
  GLuint m_colour = 0;
  GLuint m_depth = 0;
  GLint m_previousFramebuffer = 0;
  GLint m_previousViewport[4] = {0, 0, 0, 0};
};

}  // namespace test_support
