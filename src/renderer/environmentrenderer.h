#pragma once
// EnvironmentRenderer: the open room around the origin (a floor and four walls,
// no ceiling) and the three coordinate axes, drawn with the editor's own
// programs ("noTexture" for the room's main pass, "noTextureSsao" for its SSAO
// input, "stdCol" for the axes).
//
// The room is lit like the models (light, shadow, SSAO, exposure, fog of the
// pass) with every face taking the normal (0, 0, 1); only the floor writes SSAO
// input; it casts no shadow. The axes, 10 units long in red, green and blue, are
// drawn over everything (depth function GL_ALWAYS, GL_LESS again afterwards).
// Each call makes its vertex buffers, draws and deletes them, and leaves no
// program, no array buffer and no vertex attribute array enabled. A program that
// fails to build raises from the program manager before anything is drawn.

#include "lib/core/mat.h"

namespace engine {
class RenderHelper;
}

class EnvironmentRenderer {
 public:
  // The room's box: its floor at min.z, its walls up to max.z.
  EnvironmentRenderer(const CVec3f& min, const CVec3f& max);

  // The room, then the axes, each while switched on.
  void RenderMain(const engine::RenderHelper& rh) const;
  // The floor's SSAO input, while the room is on.
  void RenderSsao(const engine::RenderHelper& rh) const;
  // Nothing: the room casts no shadow.
  void RenderDepth(const engine::RenderHelper& rh) const;

  void SetRenderEnvironment(bool on) { m_renderEnvironment = on; }
  void SetRenderAxes(bool on) { m_renderAxes = on; }

 private:
  void RenderRoom(const engine::RenderHelper& rh) const;
  void RenderAxes(const engine::RenderHelper& rh) const;

  // Bottom face counter-clockwise from min, then the top face above it.
  CVec3f m_corners[8];
  bool m_renderEnvironment = true;
  bool m_renderAxes = true;
};
