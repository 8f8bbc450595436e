/*
 * Checks the opening of the game's GL window and context at two levels. Plain tests hand numbers,
 * vendor names and extension sets to free functions that choose the window mode, fill the feature
 * flags and print the info block, so they need no window. The GLContextTest cases go through the
 * GLContext singleton and read the resulting state back from GL. A case that opens a window of its
 * own marks the fixture, whose destructor then reopens the test window for the cases that follow.
 */
#include "game/engine/glcontext.h"

#include "gl_test_support.h"

#include <boost/exception/get_error_info.hpp>

#include <sstream>

namespace {

using engine::GLContext;
using test_support::GLTest;

TEST(WindowModeTest, SizeZeroIsDesktopFullscreenAndMatchingBoundsAreToo) {
  const std::vector<SDL_Rect> displays = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  struct Case {
    int x, y, width, height;
    bool fullscreen;
    engine::WindowMode mode;
  };
  // A zero in either dimension wins over the fullscreen argument: the first row asks for a window
  // and still gets desktop fullscreen, at 1024x768 whatever the other dimension was. With a real
  // size, origin and size must both match one display: 1280x1024 at 1920,0 is the second display,
  // while the same size at 0,0 matches none and becomes a real mode switch.
  const Case cases[] = {
      {0, 0, 0, 768, false, {1024, 768, true, SDL_WINDOW_FULLSCREEN_DESKTOP}},
      {5, 5, 800, 0, true, {1024, 768, true, SDL_WINDOW_FULLSCREEN_DESKTOP}},
      {100, 50, 1024, 768, false, {1024, 768, false, 0}},
      {0, 0, 1920, 1080, true, {1920, 1080, true, SDL_WINDOW_FULLSCREEN_DESKTOP}},
      {1920, 0, 1280, 1024, true, {1280, 1024, true, SDL_WINDOW_FULLSCREEN_DESKTOP}},
      {0, 0, 1280, 1024, true, {1280, 1024, true, SDL_WINDOW_FULLSCREEN}},
      {0, 0, 1024, 768, true, {1024, 768, true, SDL_WINDOW_FULLSCREEN}},
  };
  for (const Case& c : cases) {
    const engine::WindowMode mode = engine::ChooseWindowMode(c.x, c.y, c.width, c.height, c.fullscreen, displays);
    EXPECT_EQ(mode.width, c.mode.width) << c.x << "," << c.y << " " << c.width << "x" << c.height;
    EXPECT_EQ(mode.height, c.mode.height) << c.x << "," << c.y << " " << c.width << "x" << c.height;
    EXPECT_EQ(mode.fullscreen, c.mode.fullscreen) << c.x << "," << c.y << " " << c.width << "x" << c.height;
    EXPECT_EQ(mode.fullscreenKind, c.mode.fullscreenKind) << c.x << "," << c.y << " " << c.width << "x" << c.height;
  }
}

// The fields not set here keep their defaults, which is how the feature test gets extensions
// without base instance support. Compression and anisotropy must both be on, or
// UpdateContextFeatures throws.
GL::Extensions FullExtensions() {
  GL::Extensions extensions;
  extensions.ARB_instanced_arrays = true;
  extensions.EXT_texture_compression_s3tc = true;
  extensions.EXT_texture_filter_anisotropic = true;
  return extensions;
}

TEST(ContextFeaturesTest, IntelInAnyCaseAndMacModeOnSetTheirFlags) {
  struct Case {
    const char* vendor;
    AppConfig::AutoOnOff macGraphicsMode;
    bool preferBufferMapping;
    bool flushAfterDraw;
  };
  // The vendor decides about buffer mapping and the mac mode about flushing, independently of one
  // another. AUTO leaves flushing off for these vendors, as OFF does.
  const Case cases[] = {
      {"Intel Open Source Technology Center", AppConfig::AUTO, true, false},
      {"INTEL", AppConfig::OFF, true, false},
      {"Mesa", AppConfig::ON, false, true},
      {"NVIDIA Corporation", AppConfig::AUTO, false, false},
  };
  for (const Case& c : cases) {
    AppConfig config;
    config.macGraphicsMode = c.macGraphicsMode;
    engine::ContextFeatures features;
    engine::UpdateContextFeatures(FullExtensions(), c.vendor, config, &features);
    EXPECT_EQ(features.preferBufferMapping, c.preferBufferMapping) << c.vendor;
    EXPECT_EQ(features.flushAfterDraw, c.flushAfterDraw) << c.vendor;
    EXPECT_TRUE(features.hasArbInstancedArrays);
    EXPECT_FALSE(features.hasArbBaseInstance);
  }
}

TEST(ContextFeaturesTest, MissingS3tcIsReportedBeforeMissingAnisotropy) {
  struct Case {
    bool s3tc;
    bool anisotropic;
    const char* message;
  };
  // The first row lacks both extensions, so its message shows which of the two is checked first.
  const Case cases[] = {
      {false, false, "EXT_texture_compression_s3tc not available"},
      {false, true, "EXT_texture_compression_s3tc not available"},
      {true, false, "EXT_texture_filter_anisotropic not available"},
  };
  for (const Case& c : cases) {
    GL::Extensions extensions = FullExtensions();
    extensions.EXT_texture_compression_s3tc = c.s3tc;
    extensions.EXT_texture_filter_anisotropic = c.anisotropic;
    engine::ContextFeatures features;
    try {
      engine::UpdateContextFeatures(extensions, "Mesa", AppConfig(), &features);
      // Records a failure without leaving the loop, so the remaining rows still run.
      ADD_FAILURE() << "no exception for " << c.message;
    } catch (const engine::CreateContextException& e) {
      const std::string* message = boost::get_error_info<error_infos::ErrorMessage>(e);
      ASSERT_NE(message, nullptr);
      EXPECT_EQ(*message, c.message);
    }
  }
}

TEST(ContextInfoTest, BlockListsTheValuesLineByLine) {
  engine::ContextInfo info;
  info.doubleBuffering = 1;
  info.sampleBuffers = 1;
  info.samples = 4;
  info.glSamples = 4;
  info.swapInterval = 1;
  // Given in KiB and printed in MB: 2097152 / 1024 = 2048.
  info.dedicatedVideoMemoryKiB = 2097152;
  info.version = "4.5 (Core Profile) Mesa";
  info.renderer = "llvmpipe";
  info.vendor = "Mesa";
  info.shadingLanguageVersion = "4.50";
  const std::string ruler(60, '=');
  std::ostringstream out;
  engine::WriteContextInfo(out, info);
  EXPECT_EQ(out.str(),
            "\ndouble buffering: 1\nsample buffers: 1\nsamples: 4 (4)\nswap interval: 1\nvideo memory: 2048 MB\n\n" +
                ruler + "\n\nOpenGL version: 4.5 (Core Profile) Mesa\nRenderer (vendor): llvmpipe (Mesa)\n" +
                "Shading language version: 4.50\n\n" + ruler + "\n\n");

  // An unknown amount has to come out as -1: dividing it like a real one would give -1 / 1024 = 0,
  // which reads as no memory.
  info.dedicatedVideoMemoryKiB = -1;
  std::ostringstream unknown;
  engine::WriteContextInfo(unknown, info);
  EXPECT_NE(unknown.str().find("\nvideo memory: -1 MB\n"), std::string::npos);
}

TEST(DebugMessageTest, MessageIsPrintedWithItsNumbers) {
  testing::internal::CaptureStdout();
  // The numbers are printed in decimal: 0x8246 is 33350, 0x824C is 33356 and 0x9146 is 37190. The
  // length of -1 does not cut the text, which is printed up to its terminator.
  engine::PrintDebugMessage(0x8246, 0x824C, 1280, 0x9146, -1, "something broke", nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "GL DEBUG (source 33350, type 33356, id 1280, severity 37190): something broke\n");
}

TEST(GLContextInitTest, SdlThatCannotStartEndsTheProcessWithCode1) {
  // Runs in a child process, so neither the changed environment variable nor the exit reaches the
  // other tests. The pattern is matched against the child's stderr.
  EXPECT_EXIT(
      {
        setenv("SDL_VIDEODRIVER", "no_such_driver", 1);
        engine::GLContextImpl context;
        context.Init();
      },
      testing::ExitedWithCode(1), "^Unable to initialize SDL: ");
}

class GLContextTest : public GLTest {
 protected:
  ~GLContextTest() override {
    if (m_replaced) test_support::ReopenTestWindow();
  }

  // The standard output of a SetVideoMode of the test window with numSamples.
  std::string OpenWithSamples(int numSamples) {
    // Set before the call, so the test window is reopened even when SetVideoMode throws.
    m_replaced = true;
    testing::internal::CaptureStdout();
    GLContext::GetInstance().SetVideoMode("Vandrelle tests", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1024,
                                          768, false, numSamples, true);
    return testing::internal::GetCapturedStdout();
  }

  static GLint Integer(GLenum name) {
    // Starts at -1 because a failed query leaves the value untouched, and a 0 would look like a
    // real answer.
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
  }

  bool m_replaced = false;
};

TEST_F(GLContextTest, NewContextHasTheStandingStateAndTheDefaultVertexArrayBound) {
  EXPECT_NE(g_defaultVao, 0u);
  EXPECT_EQ(Integer(GL_VERTEX_ARRAY_BINDING), static_cast<GLint>(g_defaultVao));
  EXPECT_EQ(Integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
  EXPECT_EQ(Integer(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
  EXPECT_EQ(glIsEnabled(GL_TEXTURE_CUBE_MAP_SEAMLESS), GL_TRUE);
  GLfloat lineWidth = 0.0f;
  glGetFloatv(GL_LINE_WIDTH, &lineWidth);
  EXPECT_EQ(lineWidth, 1.0f);
  EXPECT_EQ(GLContext::GetInstance().GetSize(), CVec2i(1024, 768));
  EXPECT_FALSE(GLContext::GetInstance().IsFullScreen());
}

TEST_F(GLContextTest, NoSamplesGiveNoSampleBuffers) {
  const std::string out = OpenWithSamples(0);
  EXPECT_NE(out.find("\nsample buffers: 0\nsamples: 0 (0)\n"), std::string::npos) << out;
  EXPECT_EQ(Integer(GL_SAMPLES), 0);
}

TEST_F(GLContextTest, MoreSamplesThanTheDriverOffersFallBackByHalves) {
  const std::string out = OpenWithSamples(16);
  // Halving takes 16 to 8 and then to 4, the count this case expects the driver to offer. Position
  // 0 means that the notice comes before the info block and that no separate notice for 8 precedes
  // it.
  EXPECT_EQ(out.find("SetVideoMode: 16 samples are not available, using 4\n"), 0u) << out;
  EXPECT_EQ(Integer(GL_SAMPLES), 4);
}

TEST_F(GLContextTest, ASoftwareRasteriserSaysItsTexturesGoWithoutAnisotropy) {
  const std::string out = OpenWithSamples(4);
  const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string line = "Anisotropic filtering off: " + renderer +
                           " is a software rasteriser (maxDegreeOfAnisotropy 4 applies on other drivers)\n";
  // Compares two booleans, so the case also holds on a hardware driver, where the line must be
  // absent.
  EXPECT_EQ(out.find(line) != std::string::npos, GL::LoadedSoftwareRasterizer()) << out;
}

TEST_F(GLContextTest, NewContextMayHandOutTheOldContextsBufferNamesAgain) {
  GLuint left = 0;
  glGenBuffers(1, &left);  // still live when its context goes
  // Replaces the context without deleting left. From here on that number stands for whatever the
  // new context gives it to, so a name kept from before would reach a different buffer.
  OpenWithSamples(4);
  GLuint again = 0;
  glGenBuffers(1, &again);
  EXPECT_EQ(again, left);
  glDeleteBuffers(1, &again);
}

TEST_F(GLContextTest, ChangeSizeSetsTheViewport) {
  GLContext::GetInstance().ChangeSize(640, 480);
  GLint viewport[4] = {-1, -1, -1, -1};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 0);
  EXPECT_EQ(viewport[1], 0);
  EXPECT_EQ(viewport[2], 640);
  EXPECT_EQ(viewport[3], 480);
}

}  // namespace
