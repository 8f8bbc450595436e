/*
 * Draws the scene through a borrowed renderer and feeds mouse input to an orbit controller. Mouse
 * events change only the controller or the model rotation and may set m_cameraDirty; DoStep later
 * copies the controller's pose into the camera, which DoRender then uses. The screenshot methods
 * work with that same camera and renderer at another size, so each one sets up a scope guard that
 * gives the renderer its view size back, also when rendering throws.
 */
#include "ui/viewport.h"

#include "ui/cameracontroller.h"
#include "renderer/renderer.h"
#include "lib/ui/core.h"
#include "lib/ui/event.h"
#include "lib/ui/ui_util.h"
#include "lib/renderer/uirenderer/uirenderer.h"
#include "game/engine/glcontext.h"
#include "lib/gl/util/state_scope.h"
#include "lib/gl/gl.h"

#include <SDL.h>
#include <boost/format.hpp>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace UI {

namespace {

// The smallest camera size on either side, in pixels.
constexpr int kMinimumSize = 16;

// The numbered shots of this run: img_0, img_1, ...
int g_numberedShots = 0;

// Black one pixel down and right, then white on top.
void DrawShadowedText(const std::string& text, int x, int y, UIRenderer* renderer, const CComponent* component) {
  TextureFont* font = GetFont(component);
  const CRect& rect = component->GetContentRect();
  renderer->DrawText(text, rect.x + x + 1, rect.y + y + 1, font, CVec4f(0, 0, 0, 1));
  renderer->DrawText(text, rect.x + x, rect.y + y, font, CVec4f(1, 1, 1, 1));
}

// Asks SDL for the modifier state at the time of the call; KMOD_CTRL covers the left and the right
// key.
bool CtrlHeld() { return (SDL_GetModState() & KMOD_CTRL) != 0; }

// Runs its function when the scope ends, exceptions included.
template <class F>
class OnScopeExit {
 public:
  explicit OnScopeExit(F f) : m_f(std::move(f)) {}
  ~OnScopeExit() { m_f(); }
  // A copy would run the function a second time, so copying is ruled out.
  OnScopeExit(const OnScopeExit&) = delete;
  OnScopeExit& operator=(const OnScopeExit&) = delete;

 private:
  F m_f;
};

}  // namespace

// The controller is built from *m_camera, so m_camera has to stay declared before m_controller in
// the class.
Viewport::Viewport(Renderer* renderer)
    : CComponent("Viewport", ""),
      m_camera(std::make_unique<engine::View>(640, 480, 0.5235988f, 1.0f, 5000.0f, CVec3f(-50, -50, 50),
                                              CVec3f(0, 0, 0), CVec3f(0, 0, 1))),
      m_renderer(renderer),
      m_controller(std::make_unique<CameraController>(*m_camera)) {
  SetExpanding(0, 2);
  SetExpanding(1, 2);
  SetMinimumSize(CVec2i(80, 60));
}

// Defined here because the header only forward-declares CameraController, and unique_ptr needs the
// complete type to delete it.
Viewport::~Viewport() = default;

void Viewport::DoResize(const CVec2i& oldSize, const CVec2i& newSize) {
  (void)oldSize;
  // The clamp also keeps the divisions below away from zero: a view collapsed to width 0 counts as
  // 16 pixels, a pixelScale.x of 0.0625.
  const int width = std::max(newSize.x, kMinimumSize);
  const int height = std::max(newSize.y, kMinimumSize);
  m_camera->width = width;
  m_camera->height = height;
  m_camera->UpdateProjection();
  m_controller->pixelScale = CVec2f(1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height));
  m_cameraDirty = true;
  m_renderer->Resize(width, height);
}

CVec2i Viewport::ToViewCoordinates(int x, int y) const {
  const CRect& rect = GetContentRect();
  // Window y grows downwards, view y upwards. With rect.y = 100 and height 200, event y 299
  // becomes 0 and event y 100 becomes 199.
  return CVec2i(x - rect.x, rect.y + rect.height - 1 - y);
}

void Viewport::DoMouseEvent(CMouseEvent& event) {
  const CVec2i p = ToViewCoordinates(event.x, event.y);
  switch (event.type) {
    case MOUSE_PRESS:
      // Ctrl counts only at the press; letting go of it during the drag does not change the mode.
      if (event.button == 0 && CtrlHeld()) {
        if (!m_panning && !m_orbiting) {
          // The model turn uses mirrored x and a constant y, so vertical movement has no effect.
          // The MOUSE_MOVE branch must pass coordinates in the same form, or the model would jump
          // at the first move.
          m_controller->BeginRotate(-p.x, 0);
          m_turningModel = true;
        }
      } else if (event.button == 0) {
        if (!m_panning && !m_turningModel) {
          m_controller->BeginRotate(p.x, p.y);
          m_orbiting = true;
        }
      } else if (event.button == 2) {
        if (!m_orbiting && !m_turningModel) {
          m_controller->BeginPan(p.x, p.y);
          m_panning = true;
        }
      }
      break;
    case MOUSE_RELEASE:
      // Either mode may have been started with this button, so both flags are cleared without
      // looking at Ctrl again.
      if (event.button == 0) {
        m_orbiting = false;
        m_turningModel = false;
      } else if (event.button == 2) {
        m_panning = false;
      }
      break;
    case MOUSE_MOVE:
      if (m_orbiting) {
        m_controller->Rotate(p.x, p.y, nullptr);
        m_cameraDirty = true;
      } else if (m_turningModel) {
        // With the matrix passed in, the turn goes to the model and the camera stays put, hence no
        // m_cameraDirty here.
        m_controller->Rotate(-p.x, 0, &m_modelRotation);
      } else if (m_panning) {
        m_controller->Pan(p.x, p.y);
        m_cameraDirty = true;
      }
      break;
    case MOUSE_WHEEL:
      if (event.dy != 0) {
        m_controller->Zoom(p.x, p.y, static_cast<float>(event.dy));
        m_cameraDirty = true;
      }
      break;
    default:
      break;
  }
}

void Viewport::DoStep(std::int64_t time, std::int64_t dt) {
  (void)time;
  // Step stands first in the condition so that it runs on every call; with the operands swapped, a
  // dirty camera would skip the controller's own step.
  if (!m_controller->Step(dt) && !m_cameraDirty) return;
  m_camera->eye = m_controller->eye;
  m_camera->target = m_controller->target;
  m_camera->up = m_controller->up;
  m_camera->UpdateView();
  m_cameraDirty = false;
}

void Viewport::DoRender(UIRenderer* renderer) {
  const CRect& rect = GetContentRect();
  const int windowHeight = engine::GLContext::GetInstance().GetSize().y;
  {
    const GL::BoxScope viewport(GL_VIEWPORT);
    // OpenGL counts y from the bottom of the window: at window height 600, a rectangle with y = 50
    // and height 400 starts at 150.
    glViewport(rect.x, windowHeight - rect.y - rect.height, rect.width, rect.height);
    // Only depth is cleared, so the colour already drawn stays behind the scene. glClear is not
    // limited by the viewport.
    glClear(GL_DEPTH_BUFFER_BIT);
    m_renderer->Render(*m_camera);
  }

  DrawShadowedText((boost::format("%.1f fps") % GetCore()->GetFps()).str(), 10, 10, renderer, this);
  const std::vector<std::string> lines = m_renderer->GetDebugText(*m_camera);
  // Lines start below the frame rate and are 20 pixels apart: the third one is at y = 70.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    DrawShadowedText(lines[i], 10, 30 + 20 * static_cast<int>(i), renderer, this);
  }
}

void Viewport::RestoreCameraSize(int width, int height) {
  m_renderer->Resize(width, height);
  m_camera->width = width;
  m_camera->height = height;
  m_camera->UpdateProjection();
  m_camera->UpdateView();
}

void Viewport::TakeScreenshot(int width, int height, int samples, const CVec3f& eye, const CVec3f& target, float fovy,
                              const std::string& name) {
  const int keptWidth = m_camera->width;
  const int keptHeight = m_camera->height;
  // The controller keeps its own pose, so eye and target hold only until DoStep next copies it.
  // DoStep does not copy fovy, which therefore stays.
  m_camera->eye = eye;
  m_camera->target = target;
  m_camera->fovy = fovy;
  m_camera->width = width;
  m_camera->height = height;
  m_camera->UpdateProjection();
  m_camera->UpdateView();
  m_renderer->Resize(width, height);
  const OnScopeExit restore([this, keptWidth, keptHeight] { RestoreCameraSize(keptWidth, keptHeight); });
  const auto render = [this] {
    glClear(GL_DEPTH_BUFFER_BIT);
    m_renderer->Render(*m_camera);
  };
  screenshot_util::Screenshot(width, height, samples, true, true, true, false, m_camera->near, m_camera->far,
                              engine::screenshotFolder, name, true, false, render, nullptr);
}

void Viewport::TakeNumberedScreenshot(int factor, int samples) {
  // Evaluated from left to right: factor 2 and width 641 give 1282, then 320 after the integer
  // division, then 1280.
  const int width = factor * m_camera->width / 4 * 4;
  const int height = factor * m_camera->height / 4 * 4;
  m_renderer->Resize(width, height);
  // The camera itself is not resized here, so its fields still hold the view size to go back to.
  const OnScopeExit restore([this] { m_renderer->Resize(m_camera->width, m_camera->height); });
  const auto render = [this] {
    glClear(GL_DEPTH_BUFFER_BIT);
    m_renderer->Render(*m_camera);
  };
  // The counter moves on before the shot is taken, so a shot that fails still uses up its number.
  const std::string name = "img_" + std::to_string(g_numberedShots++);
  screenshot_util::Screenshot(width, height, samples, true, true, false, true, m_camera->near, m_camera->far,
                              engine::screenshotFolder, name, true, false, render, nullptr);
}

void Viewport::TakeOrthoScreenshots(int axis, const Box3& box, float scale, int samples, const std::string& name,
                                    const screenshot_util::PixelFilter& pixelFunction) {
  const int keptWidth = m_camera->width;
  const int keptHeight = m_camera->height;
  // The picture's horizontal, vertical and depth axes.
  const int magnitude = std::abs(axis);
  // Axis 1 gives y across, z up and x as depth; axis 2 gives x, z and y; axis 3 gives x, y and z.
  const int h = magnitude == 1 ? 1 : 0;
  const int u = magnitude == 3 ? 1 : 2;
  const int d = magnitude == 1 ? 0 : magnitude == 2 ? 1 : 2;
  const float h0 = box.min[h];
  const float h1 = box.max[h];
  const float u0 = box.min[u];
  const float u1 = box.max[u];
  const float d0 = box.min[d];
  const float d1 = box.max[d];

  // Rounds to the nearest multiple of 4: 10.5 units at scale 10 are 105 pixels, 26.25 blocks, so
  // 26 blocks or 104 pixels.
  const int width = 4 * static_cast<int>(std::floor((h1 - h0) * 0.25f * scale + 0.5f));
  const int height = 4 * static_cast<int>(std::floor((u1 - u0) * 0.25f * scale + 0.5f));
  m_renderer->Resize(width, height);
  // The camera's size fields are not changed below, but its matrices are; the guard is needed to
  // rebuild them from the camera's own fields.
  const OnScopeExit restore([this, keptWidth, keptHeight] { RestoreCameraSize(keptWidth, keptHeight); });

  const float s = axis > 0 ? 100.0f : -100.0f;
  const CMat4f projection = axis < 0 ? CMat4f::Ortho(h0, h1, u0, u1, (d0 - 10.0f) + 100.0f, (d1 + 10.0f) + 100.0f)
                                     : CMat4f::Ortho(-h1, -h0, u0, u1, 100.0f - (d1 + 10.0f), 100.0f - (d0 - 10.0f));
  const CVec3f eye = magnitude == 1 ? CVec3f(-s, 0, 0) : magnitude == 2 ? CVec3f(0, s, 0) : CVec3f(0, 0, s);
  const CVec3f up = magnitude == 3 ? CVec3f(0, -1, 0) : CVec3f(0, 0, 1);
  m_camera->SetMatrices(projection, CMat4f::LookAt(eye, CVec3f(0, 0, 0), up));

  const auto picture = [this] {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_renderer->Render(*m_camera);
  };
  const auto mask = [this] {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_renderer->RenderColorBlend(*m_camera);
  };
  // Transparent where nothing is drawn, whatever colour the window clears with.
  const GL::ClearColorScope clearColor;
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  screenshot_util::Screenshot(width, height, samples, true, false, false, false, d0 - 10.0f, d1 + 10.0f,
                              engine::screenshotFolder, name, true, false, picture, pixelFunction);
  screenshot_util::Screenshot(width, height, samples, true, false, false, false, d0 - 10.0f, d1 + 10.0f,
                              engine::screenshotFolder, name + "_cblend", true, true, mask, pixelFunction);
}

}  // namespace UI
