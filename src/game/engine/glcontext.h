#pragma once
// engine::GLContextImpl: the one SDL window of the process and its OpenGL 3.2
// core-profile context, reached through engine::GLContext::GetInstance.
//
// The application calls Init once, SetVideoMode at the start of every window
// cycle (it replaces the window and the context) and Release once at the end;
// the instance must be released before the process exits. Window operations need
// a window (an assertion). SetVideoMode raises engine::CreateContextException
// when no window or context can be made (it retries with half the sample count
// first, down to 0), when the context is older than 3.2 ("ogl_LoadFunctions
// failed") or lacks a required extension.
//
// A new context comes with this state: the GL entry points loaded and the
// buffer-name guard installed (GL/util/debug_util.h); the blend function
// (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), which stays the standing one;
// seamless cube maps; g_defaultVao bound. Code that binds a vertex array of its
// own binds g_defaultVao again when it is done. A block of GL information goes to
// standard output, followed on a software rasteriser by the line that says that
// textures are sampled without anisotropic filtering (tex_util::AppliedAnisotropy).

#include "game/globalsettings.h"
#include "lib/core/exception.h"
#include "lib/core/mat.h"
#include "lib/gl/gl.h"

#include <SDL_video.h>

#include <iosfwd>
#include <string>
#include <vector>

// The vertex array bound when the context was made; 0 without a context.
extern GLuint g_defaultVao;
// Whether the context accepts glLineWidth(4.0) without an error.
extern bool g_wideLinesSupported;

namespace engine {

struct CreateContextException : virtual Exception {};

// The folder that screenshots are written to, ending in "/"; "screenshots/" by default.
extern std::string screenshotFolder;

// How SetVideoMode makes its window of the asked size: a size of 0 in either
// direction is desktop fullscreen at 1024 by 768 whatever was asked; a fullscreen
// rectangle equal to the bounds of one of the displays is desktop fullscreen,
// any other is a real mode change.
struct WindowMode {
  int width = 0;
  int height = 0;
  bool fullscreen = false;
  // 0, SDL_WINDOW_FULLSCREEN_DESKTOP or SDL_WINDOW_FULLSCREEN.
  Uint32 fullscreenKind = 0;
};
WindowMode ChooseWindowMode(int x, int y, int width, int height, bool fullscreen,
                            const std::vector<SDL_Rect>& displayBounds);

// The flags that other code reads from the context.
struct ContextFeatures {
  bool hasArbInstancedArrays = false;
  bool hasArbBaseInstance = false;
  bool flushAfterDraw = false;
  bool preferBufferMapping = false;
};
// Sets the features of a context from its extensions, its GL_VENDOR and the
// settings: instancing flags from the extensions; flushAfterDraw when
// macGraphicsMode is ON and preferBufferMapping for a vendor that contains
// "intel" in any case (neither is ever cleared here). Raises
// CreateContextException "EXT_texture_compression_s3tc not available", then
// "EXT_texture_filter_anisotropic not available", when those are missing.
void UpdateContextFeatures(const GL::Extensions& extensions, const std::string& vendor, const AppConfig& config,
                           ContextFeatures* features);

// The values of the information block.
struct ContextInfo {
  int doubleBuffering = 0;
  int sampleBuffers = 0;
  int samples = 0;    // asked of SDL
  int glSamples = 0;  // GL_SAMPLES of the default framebuffer
  int swapInterval = 0;
  int dedicatedVideoMemoryKiB = -1;
  std::string version;
  std::string renderer;
  std::string vendor;
  std::string shadingLanguageVersion;
};
void WriteContextInfo(std::ostream& out, const ContextInfo& info);

// A GL debug-output callback that prints each message to standard output:
// "GL DEBUG (source S, type T, id I, severity V): <message>".
void GLAPIENTRY PrintDebugMessage(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
                                  const GLchar* message, const void* userParam);

class GLContextImpl {
 public:
  GLContextImpl() = default;
  ~GLContextImpl();
  GLContextImpl(const GLContextImpl&) = delete;
  GLContextImpl& operator=(const GLContextImpl&) = delete;

  // Starts SDL's video subsystem; when it cannot start, writes "Unable to
  // initialize SDL: <error>" to standard error and exits with code 1.
  void Init();
  void SetVideoMode(const char* title, int x, int y, int width, int height, bool fullscreen, int numSamples,
                    bool vsync);
  // Destroys the context and the window and shuts SDL down.
  void Release();

  void SwapBuffers();
  CVec2i GetSize() const;
  // The display's origin while fullscreen, else the window's position.
  CVec2i GetPos() const;
  bool IsFullScreen() const;
  // Sets the GL viewport to the whole new window size (called after a resize).
  void ChangeSize(int width, int height);
  // Resizes the window and queues SDL_WINDOWEVENT_RESIZED with the size it got.
  void SetWindowSize(int width, int height);
  // Between windowed and desktop fullscreen, the input grabbed while fullscreen.
  // A window made fullscreen becomes three quarters of the display, centred, the
  // first time it leaves fullscreen.
  void ToggleFullscreen();
  void SetWindowIcon(const std::string& fileName);

  bool HasArbInstancedArrays() const { return m_features.hasArbInstancedArrays; }
  bool HasArbBaseInstance() const { return m_features.hasArbBaseInstance; }
  bool FlushAfterDraw() const { return m_features.flushAfterDraw; }
  bool PreferBufferMapping() const { return m_features.preferBufferMapping; }
  // The four flags together. Tests replace them to take the paths of drivers
  // that lack an extension; nothing else sets them outside SetVideoMode.
  const ContextFeatures& GetFeatures() const { return m_features; }
  void SetFeatures(const ContextFeatures& features) { m_features = features; }

  // (available, dedicated) video memory in KiB; (-1, -1) without GL_NVX_gpu_memory_info.
  CVec2i GetVideoMemory() const;

 private:
  void InitExtensions();
  void DestroyWindow();

  bool m_initialized = false;
  SDL_Window* m_window = nullptr;
  bool m_createdFullscreen = false;
  SDL_GLContext m_glContext = nullptr;
  ContextFeatures m_features;
};

class GLContext {
 public:
  static GLContextImpl& GetInstance();
};

}  // namespace engine
