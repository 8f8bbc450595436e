/*
 * Runs frames until the exit code reaches QUIT. RunFrame handles events, steps by the elapsed
 * microseconds, then renders and swaps; Render draws back to front. UpdateHACK draws an extra
 * frame outside that cycle with the renderer that Run stored.
 */
#include "lib/ui/core.h"

#include "game/engine/glcontext.h"
#include "lib/core/assert.h"
#include "lib/renderer/uirenderer/fontmanager.h"
#include "lib/renderer/uirenderer/uirenderer.h"
#include "lib/ui/component.h"
#include "lib/ui/mousecursor.h"
#include "lib/ui/tooltip.h"
#include "lib/ui/ui_util.h"

#include <SDL_events.h>
#include <SDL_mouse.h>

// The frame loop and the frame it draws.

namespace UI {

namespace {

const int kDebugFontSize = 16;

}  // namespace

bool CCore::Run(UIRenderer* renderer) {
  m_uiRendererHack = renderer;
  VANDRELLE_ASSERT(m_delegate != NULL);
  VANDRELLE_ASSERT(m_pRootComp != NULL);
  const CClock clock(m_clockCounter);
  // Reset before the first frame, because RunFrame asserts that time never runs backwards.
  m_time = 0;
  m_exitCode = RUNNING;
  m_lastFpsTime = 0;
  m_framesCounted = 0;
  while (RunFrame(clock.GetTime(), renderer)) {
  }
  return m_exitCode == RESTART;
}

bool CCore::RunFrame(std::int64_t time, UIRenderer* renderer) {
  VANDRELLE_ASSERT(time >= m_time);
  const std::int64_t dt = time - m_time;
  m_time = time;
  if (time >= m_lastFpsTime + 1000000) {
    // 60 frames over 1000000 microseconds give 60 / 1.0 = 60.
    m_fps = static_cast<float>(m_framesCounted) / (static_cast<float>(time - m_lastFpsTime) * 0.000001f);
    m_lastFpsTime = time;
    m_framesCounted = 0;
  }
  ProcessEvents();
  // Tested after the events and again after the step, so a frame that ends the loop is not drawn.
  if (m_exitCode >= QUIT) return false;
  Step(dt);
  if (m_exitCode >= QUIT) return false;
  Render(renderer);
  engine::GLContext::GetInstance().SwapBuffers();
  ++m_framesCounted;
  return true;
}

void CCore::Render(UIRenderer* renderer) {
  VANDRELLE_ASSERT(m_delegate != NULL);
  VANDRELLE_ASSERT(m_pRootComp != NULL);
  renderer->SetScale(m_uiScale);
  renderer->Clear();
  const CRect& r = m_pRootComp->GetRect();
  renderer->Prepare(r, engine::GLContext::GetInstance().GetSize().y);
  if (m_pRootComp->IsVisible()) {
    m_pRootComp->Render(renderer);
    // The last child's clip is still the scissor box.
    renderer->ApplyClip();
  }
  m_tooltip->Render(renderer);
  RenderCursor(renderer);
  // A fade of 0.25 lays black at 0.75 opacity over the components, tooltip and drawn cursor. The
  // debug text comes afterwards and stays readable.
  if (m_fade < 1.0f) {
    renderer->FillRect(CVec4f(0.0f, 0.0f, 0.0f, 1.0f - m_fade), CVec2i(r.x, r.y),
                       CVec2i(r.x + r.width, r.y + r.height));
  }
  RenderDebugText(renderer);
  renderer->Finish();
}

// Only the hovered component itself is asked for a cursor, not its parents.
void CCore::RenderCursor(UIRenderer* renderer) {
  if (m_pHoverComp == nullptr) return;
  IMouseCursor* cursor = m_pHoverComp->GetMouseCursor();
  if (cursor == nullptr) return;
  if (m_systemCursor) {
    if (SDL_Cursor* sdlCursor = cursor->GetSdlCursor(renderer->GetScale())) SDL_SetCursor(sdlCursor);
  } else if (m_mouseInWindow) {
    // Where the mouse is now, not where the last motion event put it.
    SDL_PumpEvents();
    int x = 0;
    int y = 0;
    SDL_GetMouseState(&x, &y);
    cursor->Draw(x, y, renderer);
  }
}

void CCore::RenderDebugText(UIRenderer* renderer) {
  if (m_debugText.empty()) return;
  TextureFont* font = CFontManager::GetInstance().GetFont(*m_pRootComp->GetStyle().font, kDebugFontSize);
  const int tw = GetTextWidth(m_debugText, font);
  const int lh = GetFontHeight(font);
  const CRect& r = m_pRootComp->GetRect();
  const int right = r.x + r.width;
  const int bottom = r.y + r.height;
  // The box leaves 8 pixels around the text: with right at 800 and a width of 100 it starts at 684
  // and the text at 692.
  renderer->FillRect(CVec4f(0.75f, 0.0f, 0.0f, 1.0f), CVec2i(right - tw - 16, bottom - lh - 16), CVec2i(right, bottom));
  renderer->DrawText(m_debugText, right - tw - 8, bottom - lh - 8, font, CVec4f(1.0f, 1.0f, 1.0f, 1.0f));
}

// Needs Run to have been called first. It neither advances m_time nor calls Step, so timers run
// from here see the current frame's time.
void CCore::UpdateHACK(bool processEvents) {
  VANDRELLE_ASSERT(m_uiRendererHack != nullptr);
  if (processEvents) ProcessEvents();
  Render(m_uiRendererHack);
  engine::GLContext::GetInstance().SwapBuffers();
}

}  // namespace UI
