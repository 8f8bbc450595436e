#pragma once
// UI::DrawScope: the GL state of one UI draw. It enables blending (with the
// standing blend function of the GL context) and makes the program current; when
// it ends, exceptions included, it releases the program, unbinds GL_ARRAY_BUFFER,
// binds the context's default vertex array again and disables blending.
//
// Enter and Leave are the two halves, for a draw that spans several calls (the
// text renderer's Begin ... End).

#include "game/engine/glcontext.h"
#include "game/engine/program.h"

namespace UI {

class DrawScope {
 public:
  explicit DrawScope(const engine::Program& program) { Enter(program); }
  ~DrawScope() { Leave(); }
  DrawScope(const DrawScope&) = delete;
  DrawScope& operator=(const DrawScope&) = delete;

  static void Enter(const engine::Program& program) {
    glEnable(GL_BLEND);
    glUseProgram(program.GetId());
  }
  static void Leave() {
    glUseProgram(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(g_defaultVao);
    glDisable(GL_BLEND);
  }
};

}  // namespace UI
