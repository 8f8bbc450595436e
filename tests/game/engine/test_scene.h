#pragma once
// A small scene for the render-pass tests, drawn by test programs of each pass
// that read what the passes publish, as the model programs of the renderer do:
// a floor of 40 x 40 units at z = 0 and a box of 8 units standing on it, seen
// from above and the side, lit by the editor's sun.

#include "game/engine/program.h"
#include "game/engine/renderhelper.h"

#include "gl_test_support.h"

#include <memory>
#include <vector>

namespace render_pass_test {

class TestScene {
 public:
  TestScene();
  ~TestScene();
  TestScene(const TestScene&) = delete;
  TestScene& operator=(const TestScene&) = delete;

  // The passes: each binds its program, sets the pass's uniforms through the
  // helper, draws the floor and the box, and unbinds the program.
  void DrawDepthPass(const engine::RenderHelper& helper);
  void DrawSsaoPass(const engine::RenderHelper& helper);
  void DrawMainPass(const engine::RenderHelper& helper);

  engine::Program& GetMainProgram() { return *m_main; }

  // The view camera of the scene at the size, and the editor's light direction.
  static CCamera MakeCamera(int width, int height);
  static CVec3f LightDir();

 private:
  void Draw(engine::Program& program, bool withNormals);

  std::unique_ptr<engine::Program> m_depth;
  std::unique_ptr<engine::Program> m_ssao;
  std::unique_ptr<engine::Program> m_main;
  GLuint m_vertices = 0;
  int m_floorVertices = 0;
  int m_boxVertices = 0;
};

}  // namespace render_pass_test
