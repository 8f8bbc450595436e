#include "lib/ui/core.h"

#include "game/engine/glcontext.h"
#include "lib/core/assert.h"
#include "lib/renderer/uirenderer/uirenderer.h"
#include "lib/ui/component.h"

// The frame loop and the frame it draws.

namespace UI {

bool CCore::Run(UIRenderer* renderer) {
  m_uiRendererHack = renderer;
  VANDRELLE_ASSERT(m_delegate != NULL);
  VANDRELLE_ASSERT(m_pRootComp != NULL);
  const CClock clock(m_clockCounter);
  m_time = 0;
  m_exitCode = RUNNING;
  std::int64_t lastFpsTime = 0;
  int frames = 0;
  for (;;) {
    const std::int64_t time = clock.GetTime();
    VANDRELLE_ASSERT(time >= m_time);
    const std::int64_t dt = time - m_time;
    m_time = time;
    if (time >= lastFpsTime + 1000000) {
      m_fps = static_cast<float>(frames) / (static_cast<float>(time - lastFpsTime) * 0.000001f);
      lastFpsTime = time;
      frames = 0;
    }
    ProcessEvents();
    if (m_exitCode >= QUIT) break;
    Step(dt);
    if (m_exitCode >= QUIT) break;
    Render(renderer);
    engine::GLContext::GetInstance().SwapBuffers();
    ++frames;
  }
  return m_exitCode == RESTART;
}

void CCore::Render(UIRenderer* renderer) {
  VANDRELLE_ASSERT(m_delegate != NULL);
  VANDRELLE_ASSERT(m_pRootComp != NULL);
  renderer->SetScale(m_uiScale);
  renderer->Clear();
  if (m_pRootComp->IsVisible()) {
    renderer->Prepare(m_pRootComp->GetRect(), engine::GLContext::GetInstance().GetSize().y);
    m_pRootComp->Render(renderer);
    renderer->Finish();
  }
}

void CCore::UpdateHACK(bool processEvents) {
  VANDRELLE_ASSERT(m_uiRendererHack != nullptr);
  if (processEvents) ProcessEvents();
  Render(m_uiRendererHack);
  engine::GLContext::GetInstance().SwapBuffers();
}

}  // namespace UI
