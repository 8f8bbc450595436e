#pragma once
// Tests that draw UI (header-only; the test program links uirenderer and
// vandrelle_gltestsupport): the built game folder as the working directory (its
// fonts, shader programs and images), the program list read, a UI renderer, and a
// frame into a PixelTarget whose pixels are read in UI coordinates (origin top
// left). The program depends on the targets ui_fonts, shader_programs and
// sample_textures.

#include "lib/renderer/uirenderer/fontmanager.h"
#include "lib/renderer/uirenderer/uirenderer.h"

#include "game/engine/programmanager.h"
#include "gl_test_support.h"
#include "test_support.h"

#include <array>
#include <cstdint>
#include <memory>

namespace test_support {

// The built game folder as the working directory, for fonts without GL.
class GameFolderTest : public testing::Test {
 protected:
  ~GameFolderTest() override { UI::CFontManager::GetInstance().Clear(); }

  ScopedWorkingDir m_workingDir{GeneratedGameDir()};
};

class UiDrawTest : public GLTest {
 protected:
  UiDrawTest() {
    engine::ProgramManager::GetInstance().Init("res/shaders/", "res/shaders/shaders.txt");
    m_renderer = std::make_unique<UIRenderer>();
  }
  ~UiDrawTest() override {
    m_renderer.reset();
    UI::CFontManager::GetInstance().Clear();
    engine::ProgramManager::GetInstance().Clear();
  }

  // A black target of width x height pixels and a frame over all of it. The
  // target before goes first: it binds again what was bound when it was made.
  void BeginFrame(int width, int height) {
    m_target.reset();
    m_target = std::make_unique<PixelTarget>(width, height);
    m_height = height;
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    m_renderer->Clear();
    m_renderer->Prepare(UI::CRect(0, 0, width, height), height);
  }
  // The pixel at UI position (x, y) of the target.
  std::array<std::uint8_t, 4> Pixel(int x, int y) const { return m_target->ReadPixel(x, m_height - 1 - y); }
  bool IsLit(int x, int y) const {
    const auto p = Pixel(x, y);
    return p[0] != 0 || p[1] != 0 || p[2] != 0;
  }

  ScopedWorkingDir m_workingDir{GeneratedGameDir()};
  std::unique_ptr<UIRenderer> m_renderer;
  std::unique_ptr<PixelTarget> m_target;
  int m_height = 0;
};

}  // namespace test_support
