/*
 * Creates, replaces and tears down the SDL window with its OpenGL context, and passes window
 * requests on to SDL. Init must come first, then SetVideoMode, which picks a window mode, retries
 * with fewer samples until a context exists, loads the GL functions, prints the driver's data and
 * sets the standing GL state. DestroyWindow undoes this both before a new window is made and in
 * Release. The feature flags live in the instance, while the default vertex array and the
 * wide-line answer are globals that follow the current context.
 */
#include "game/engine/glcontext.h"

#include "lib/renderer/tex_util.h"
#include "lib/gl/util/debug_util.h"
#include "lib/util/sdl_surface_util.h"

#include <SDL.h>
#include <boost/algorithm/string/predicate.hpp>

#include <cstdlib>
#include <iostream>
#include <locale>
#include <memory>

GLuint g_defaultVao = 0;
// Set by InitExtensions for each new context. DestroyWindow does not reset it, so between windows
// it keeps the last answer.
bool g_wideLinesSupported = false;

namespace engine {

std::string screenshotFolder = "screenshots/";

namespace {

// These sizes serve twice: as the size used when none is given, and as the lower limit for
// resizing the window.
const int kMinWidth = 1024;
const int kMinHeight = 768;

[[noreturn]] void RaiseCreateContext(const std::string& message) {
  BOOST_THROW_EXCEPTION(CreateContextException() << error_infos::ErrorMessage(message));
}

// SDL reads these attributes when it creates the window and the context, so they must be set
// before both, and again for each new sample count.
void SetGLAttributes(int numSamples) {
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, numSamples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, numSamples);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
}

// A display whose bounds cannot be read is left out, so positions in the result need not match
// SDL's display indices. If the count fails, it is negative and the list stays empty.
std::vector<SDL_Rect> DisplayBounds() {
  std::vector<SDL_Rect> bounds;
  const int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    SDL_Rect rect{0, 0, 0, 0};
    if (SDL_GetDisplayBounds(i, &rect) == 0) bounds.push_back(rect);
  }
  return bounds;
}

int GLAttribute(SDL_GLattr attribute) {
  int value = 0;
  SDL_GL_GetAttribute(attribute, &value);
  return value;
}

// glGetString returns null on an error, and a std::string must not be built from null, so that
// case becomes an empty text.
std::string GLString(GLenum name) {
  const GLubyte* text = glGetString(name);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

// SDL_WINDOW_FULLSCREEN_DESKTOP contains the SDL_WINDOW_FULLSCREEN bit, so a nonzero overlap
// recognises both kinds of fullscreen.
bool IsFullscreenFlags(Uint32 flags) { return (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

}  // namespace

WindowMode ChooseWindowMode(int x, int y, int width, int height, bool fullscreen,
                            const std::vector<SDL_Rect>& displayBounds) {
  WindowMode mode;
  if (width == 0 || height == 0) {
    mode.width = kMinWidth;
    mode.height = kMinHeight;
    mode.fullscreen = true;
    mode.fullscreenKind = SDL_WINDOW_FULLSCREEN_DESKTOP;
    return mode;
  }
  mode.width = width;
  mode.height = height;
  mode.fullscreen = fullscreen;
  if (!fullscreen) return mode;
  mode.fullscreenKind = SDL_WINDOW_FULLSCREEN;
  // Position and size must both match. With a display at (1920, 0) of 1920 by 1080, that exact
  // rectangle gives desktop fullscreen, but 1280 by 720 at the same origin keeps the real mode
  // change.
  for (const SDL_Rect& bounds : displayBounds) {
    if (bounds.x == x && bounds.y == y && bounds.w == width && bounds.h == height) {
      mode.fullscreenKind = SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
  }
  return mode;
}

void UpdateContextFeatures(const GL::Extensions& extensions, const std::string& vendor, const AppConfig& config,
                           ContextFeatures* features) {
  features->hasArbInstancedArrays = extensions.ARB_instanced_arrays;
  features->hasArbBaseInstance = extensions.ARB_base_instance;
  if (!extensions.EXT_texture_compression_s3tc) RaiseCreateContext("EXT_texture_compression_s3tc not available");
  if (!extensions.EXT_texture_filter_anisotropic) RaiseCreateContext("EXT_texture_filter_anisotropic not available");
  if (config.macGraphicsMode == AppConfig::ON) features->flushAfterDraw = true;
  if (boost::algorithm::icontains(vendor, "intel", std::locale())) features->preferBufferMapping = true;
}

void WriteContextInfo(std::ostream& out, const ContextInfo& info) {
  const std::string ruler(60, '=');
  // The shift turns KiB into MB, so 8388608 is printed as 8192. The -1 that stands for unknown
  // memory stays -1 under an arithmetic shift.
  out << "\ndouble buffering: " << info.doubleBuffering << "\n"
      << "sample buffers: " << info.sampleBuffers << "\n"
      << "samples: " << info.samples << " (" << info.glSamples << ")\n"
      << "swap interval: " << info.swapInterval << "\n"
      << "video memory: " << (info.dedicatedVideoMemoryKiB >> 10) << " MB\n"
      << "\n"
      << ruler << "\n\n"
      << "OpenGL version: " << info.version << "\n"
      << "Renderer (vendor): " << info.renderer << " (" << info.vendor << ")\n"
      << "Shading language version: " << info.shadingLanguageVersion << "\n\n"
      << ruler << "\n"
      << std::endl;
}

void GLAPIENTRY PrintDebugMessage(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei /*length*/,
                                  const GLchar* message, const void* /*userParam*/) {
  std::cout << "GL DEBUG (source " << source << ", type " << type << ", id " << id << ", severity " << severity
            << "): " << message << std::endl;
}

// The instance is a function-local static, so this runs at process exit and asserts that Release
// came before it.
GLContextImpl::~GLContextImpl() { VANDRELLE_ASSERT(!m_initialized); }

void GLContextImpl::Init() {
  VANDRELLE_ASSERT(!m_initialized);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::cerr << "Unable to initialize SDL: " << SDL_GetError() << std::endl;
    std::exit(1);
  }
  // Set only after SDL has started: std::exit above destroys the static instance too, and its
  // destructor asserts that this flag is false.
  m_initialized = true;
}

void GLContextImpl::SetVideoMode(const char* title, int x, int y, int width, int height, bool fullscreen,
                                 int numSamples, bool vsync) {
  VANDRELLE_ASSERT(m_initialized);
  VANDRELLE_ASSERT(width >= 0 && height >= 0);
  VANDRELLE_ASSERT(numSamples >= 0);
  // The old context goes first, which also sets g_defaultVao back to 0 before the new one is made.
  DestroyWindow();

  const WindowMode mode = ChooseWindowMode(x, y, width, height, fullscreen, DisplayBounds());
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
  if (mode.fullscreen) flags |= SDL_WINDOW_INPUT_GRABBED | mode.fullscreenKind;

  // Drivers offer only so many samples (Mesa at most 4): ask for half as many
  // until a window and its context can be made, down to none.
  int samples = numSamples;
  // A request for 8 samples tries 8, 4, 2, 1 and 0. Only a failure at 0 raises, with SDL's error
  // for that last attempt.
  for (;;) {
    SetGLAttributes(samples);
    m_window = SDL_CreateWindow(title, x, y, mode.width, mode.height, flags);
    if (m_window != nullptr) {
      SDL_SetWindowMinimumSize(m_window, kMinWidth, kMinHeight);
      m_glContext = SDL_GL_CreateContext(m_window);
      if (m_glContext != nullptr) break;
    }
    // The text is copied before the clean-up, whose own SDL calls could replace it. The window is
    // destroyed even if only the context failed, because its pixel format was fixed with the old
    // sample count.
    const std::string error = SDL_GetError();
    DestroyWindow();
    if (samples == 0) RaiseCreateContext(error);
    samples /= 2;
  }
  if (samples != numSamples) {
    std::cout << "SetVideoMode: " << numSamples << " samples are not available, using " << samples << std::endl;
  }
  // Remembered for ToggleFullscreen, which has no earlier windowed size to return to when the
  // window began as fullscreen.
  m_createdFullscreen = mode.fullscreen;
  SDL_GL_SetSwapInterval(vsync ? 1 : 0);

  // No GL function may be called before this succeeds. If it raises, the window and context stay
  // in the members until the next DestroyWindow.
  if (ogl_LoadFunctions() != ogl_LOAD_SUCCEEDED) RaiseCreateContext("ogl_LoadFunctions failed");
  debug_util::Install();

  ContextInfo info;
  info.doubleBuffering = GLAttribute(SDL_GL_DOUBLEBUFFER);
  info.sampleBuffers = GLAttribute(SDL_GL_MULTISAMPLEBUFFERS);
  info.samples = GLAttribute(SDL_GL_MULTISAMPLESAMPLES);
  glGetIntegerv(GL_SAMPLES, &info.glSamples);
  // Read back rather than taken from vsync, since the driver may refuse the interval asked for.
  info.swapInterval = SDL_GL_GetSwapInterval();
  info.dedicatedVideoMemoryKiB = GetVideoMemory().y;
  info.version = GLString(GL_VERSION);
  info.renderer = GLString(GL_RENDERER);
  info.vendor = GLString(GL_VENDOR);
  info.shadingLanguageVersion = GLString(GL_SHADING_LANGUAGE_VERSION);
  WriteContextInfo(std::cout, info);
  const float settingsAnisotropy = GetAppConfig().maxDegreeOfAnisotropy;
  if (tex_util::AppliedAnisotropy() < settingsAnisotropy) {
    std::cout << "Anisotropic filtering off: " << info.renderer << " is a software rasteriser (maxDegreeOfAnisotropy "
              << settingsAnisotropy << " applies on other drivers)" << std::endl;
  }

  // This can raise for a missing extension. The information block is already printed by then, so
  // the output still names the driver.
  InitExtensions();
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
  // A core profile has no usable vertex array 0, so drawing needs a real one bound.
  glGenVertexArrays(1, &g_defaultVao);
  glBindVertexArray(g_defaultVao);
}

void GLContextImpl::InitExtensions() {
  UpdateContextFeatures(GL::LoadedExtensions(), GLString(GL_VENDOR), GetAppConfig(), &m_features);
  // Clears a pending error so that the check below reports on glLineWidth alone. A core context
  // may reject widths above 1, and the width is put back to 1 afterwards.
  glGetError();
  glLineWidth(4.0f);
  g_wideLinesSupported = glGetError() == GL_NO_ERROR;
  glLineWidth(1.0f);
}

// Copes with a half-made state, such as a window without a context, and with repeated calls, since
// each handle is cleared once freed. The context is made current first because deleting the vertex
// array acts on the current context, and it is deleted before its window.
void GLContextImpl::DestroyWindow() {
  if (m_glContext != nullptr) {
    SDL_GL_MakeCurrent(m_window, m_glContext);
    if (g_defaultVao != 0) glDeleteVertexArrays(1, &g_defaultVao);
    g_defaultVao = 0;
    debug_util::Uninstall();
    SDL_GL_DeleteContext(m_glContext);
    m_glContext = nullptr;
  }
  if (m_window != nullptr) SDL_DestroyWindow(m_window);
  m_window = nullptr;
}

void GLContextImpl::Release() {
  VANDRELLE_ASSERT(m_initialized);
  DestroyWindow();
  SDL_Quit();
  m_initialized = false;
}

void GLContextImpl::SwapBuffers() {
  VANDRELLE_ASSERT(m_window != nullptr);
  SDL_GL_SwapWindow(m_window);
}

CVec2i GLContextImpl::GetSize() const {
  VANDRELLE_ASSERT(m_window != nullptr);
  CVec2i size;
  SDL_GetWindowSize(m_window, &size.x, &size.y);
  return size;
}

CVec2i GLContextImpl::GetPos() const {
  VANDRELLE_ASSERT(m_window != nullptr);
  CVec2i pos;
  if (IsFullscreenFlags(SDL_GetWindowFlags(m_window))) {
    // Starts at zero, so a failed query reports the origin (0, 0).
    SDL_Rect bounds{0, 0, 0, 0};
    SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(m_window), &bounds);
    return CVec2i(bounds.x, bounds.y);
  }
  SDL_GetWindowPosition(m_window, &pos.x, &pos.y);
  return pos;
}

bool GLContextImpl::IsFullScreen() const {
  VANDRELLE_ASSERT(m_window != nullptr);
  return IsFullscreenFlags(SDL_GetWindowFlags(m_window));
}

void GLContextImpl::ChangeSize(int width, int height) {
  VANDRELLE_ASSERT(m_window != nullptr);
  glViewport(0, 0, width, height);
}

void GLContextImpl::SetWindowSize(int width, int height) {
  VANDRELLE_ASSERT(m_window != nullptr);
  SDL_SetWindowSize(m_window, width, height);
  // SDL sends the RESIZED event for changes from outside, not for SDL_SetWindowSize, so it is
  // queued by hand to let the event loop treat both alike. The size is read back because SDL
  // applies the minimum: 800 by 600 is reported as 1024 by 768.
  SDL_Event event;
  SDL_zero(event);
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_RESIZED;
  event.window.windowID = SDL_GetWindowID(m_window);
  SDL_GetWindowSize(m_window, &event.window.data1, &event.window.data2);
  SDL_PushEvent(&event);
}

void GLContextImpl::ToggleFullscreen() {
  VANDRELLE_ASSERT(m_window != nullptr);
  const bool going = !IsFullscreenFlags(SDL_GetWindowFlags(m_window));
  SDL_SetWindowFullscreen(m_window, going ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_SetWindowGrab(m_window, going ? SDL_TRUE : SDL_FALSE);
  // Only the first exit from a window created fullscreen goes on to choose a size and place. In
  // the other cases SDL restores the earlier windowed one.
  if (going || !m_createdFullscreen) return;
  // The display rectangle: its origin from the bounds, its size from the desktop mode.
  const int display = SDL_GetWindowDisplayIndex(m_window);
  SDL_Rect bounds{0, 0, 0, 0};
  SDL_GetDisplayBounds(display, &bounds);
  SDL_DisplayMode desktop;
  SDL_zero(desktop);
  SDL_GetDesktopDisplayMode(display, &desktop);
  SetWindowSize(desktop.w * 3 / 4, desktop.h * 3 / 4);
  // Centred with the size the window got (it is never below the minimum size).
  const CVec2i size = GetSize();
  // On a 1920 by 1080 desktop the window gets 1440 by 810 and lies 240 right of and 135 below the
  // display's origin.
  SDL_SetWindowPosition(m_window, bounds.x + (desktop.w - size.x) / 2, bounds.y + (desktop.h - size.y) / 2);
  m_createdFullscreen = false;
}

void GLContextImpl::SetWindowIcon(const std::string& fileName) {
  VANDRELLE_ASSERT(m_window != nullptr);
  const std::shared_ptr<SDL_Surface> icon = CreateSdlSurfaceFromFile(fileName, false);
  // SDL keeps its own converted copy of the icon, so the surface may be freed when this method
  // returns.
  SDL_SetWindowIcon(m_window, icon.get());
}

CVec2i GLContextImpl::GetVideoMemory() const {
  if (!GL::LoadedExtensions().NVX_gpu_memory_info) return CVec2i(-1, -1);
  GLint available = 0;
  GLint dedicated = 0;
  glGetIntegerv(GL_GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX, &available);
  glGetIntegerv(GL_GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX, &dedicated);
  // A negative reading of the available memory becomes 0, so -1 there means only that the
  // extension is absent.
  return CVec2i(available < 0 ? 0 : available, dedicated);
}

GLContextImpl& GLContext::GetInstance() {
  static GLContextImpl instance;
  return instance;
}

}  // namespace engine
