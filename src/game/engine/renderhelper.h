#pragma once
// engine::RenderHelper: what every program of one render pass gets per frame.
//
// A small value made on the caller's stack for one pass: the camera of the pass
// (the light camera in the shadow depth pass, the view camera otherwise) and the
// helpers that own the frame's inputs. It owns nothing; everything it points to
// must outlive it. Each setter sets the uniforms of its kind of pass on the
// program the caller has just made current; a uniform the program does not
// declare is skipped, so every setter works on any program. Setters that bind
// textures (SetUniforms: units 6 to 9) leave unit 0 active; the others leave the
// active unit alone.
//
//   main pass           SetUniforms: camera, light, shadow map, SSAO (without
//                       it "viewport" (-1, -1, -1, -1) and "ssaoTex" on unit 6,
//                       emptied), exposure, fog
//   emissive main pass  SetCameraUniforms, SetFogUniforms, SetExposureUniform
//   shadow depth pass   SetDepthPassUniforms: "projView", "camPos", "lightDir"
//   SSAO pass           SetSsaoPassUniforms: "proj", "view", "nearFar" (needs
//                       the SSAO helper: an assertion)
//   colour pass         SetColorPassUniforms: "projView", no fog
//   colour-blend mask   SetCblendPassUniforms: "projView"
//
// The fog ("fogDist", start and length) scales with the camera's far distance and
// the settings' geometryQuality, read at every call.

#include "lib/core/mat.h"

namespace engine {

class CHdrHelper;
class LightHelper;
class Program;
class ShadowMap;
class SsaoHelper;

class RenderHelper {
 public:
  // ssaoHelper is null while SSAO is off. Reads GL_SAMPLE_BUFFERS of the bound
  // framebuffer.
  RenderHelper(const View& camera, LightHelper* lightHelper, const CVec3f* fogColor, CHdrHelper* hdrHelper,
               ShadowMap* shadowMap, SsaoHelper* ssaoHelper);

  void SetCameraUniforms(Program& program) const;
  void SetFogUniforms(Program& program) const;
  void SetUniforms(Program& program) const;
  void SetDepthPassUniforms(Program& program) const;
  void SetSsaoPassUniforms(Program& program) const;
  void SetColorPassUniforms(Program& program) const;
  void SetCblendPassUniforms(Program& program) const;
  void SetExposureUniform(Program& program) const;

  const View& GetCamera() const { return *m_camera; }
  // Techniques multiply it into their "alphaScale"; 1.
  float GetAlphaScale() const { return m_alphaScale; }
  // Whether the framebuffer was multisampled when the helper was made: alpha-tested
  // techniques then use alpha to coverage.
  bool IsMultisampled() const { return m_multisampled; }

  // "fogDist" for a camera's far distance: (k f, f - k f), with f halved for
  // geometry quality 3 and k 0.45, 0.33 or 0.25 for quality 0 (or less), 1, 2 (or more).
  static CVec2f FogDistances(float zFar, int geometryQuality);

 private:
  const View* m_camera;
  LightHelper* m_lightHelper;
  const CVec3f* m_fogColor;
  CHdrHelper* m_hdrHelper;
  ShadowMap* m_shadowMap;
  SsaoHelper* m_ssaoHelper;
  float m_alphaScale = 1.0f;
  bool m_multisampled = false;
};

}  // namespace engine
