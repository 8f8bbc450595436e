#pragma once
// engine::ShadowMap: the one depth texture of the sun and the light camera that
// fills it.
//
// Per frame: Prepare fits the light's projection around the part of the view
// frustum near enough to carry visible shadows (a plain orthographic box, or a
// trapezoidal warp that gives the region near the camera more texels), fills the
// caller's light camera and binds the shadow framebuffer for the depth pass,
// cleared, with depth test and culling on and scissoring off; the techniques draw
// the depth pass on the light camera; End turns culling and depth test off,
// scissoring on, and brings back the viewport and draw framebuffer of before
// Prepare. Prepare and End always come in pairs, even when nothing is drawn.
// The main pass gets the map with SetUniforms ("depthTex" on unit 7, a shadow
// sampler comparing with GL_LEQUAL; "lightMat", light projection times light
// view, possibly projective).
//
// The texture is square, 64 texels on a side until ChangeSize; the GPU memory
// ledger knows it as "Shadow map". Nothing here raises; an incomplete framebuffer
// is reported on standard output.

#include "game/engine/lightsettings.h"
#include "lib/core/mat.h"
#include "lib/gl/gl.h"
#include "lib/gl/util/state_scope.h"

namespace engine {

class Program;

class ShadowMap {
 public:
  ShadowMap();
  ~ShadowMap();
  ShadowMap(const ShadowMap&) = delete;
  ShadowMap& operator=(const ShadowMap&) = delete;

  // The size for a window (CalcSize with the GL maximum), then SetSize.
  void ChangeSize(int width, int height, int quality);
  void SetSize(int size);

  // corners, zNear and zFar are those CalcFrustumCorners gives for the view
  // camera (only the four near corners are read); returns lightCamera, a copy of
  // view with the light's projection and view matrices.
  CCamera& Prepare(CCamera& lightCamera, const LightSettings& light, const CVec3f corners[8], float zNear, float zFar,
                   bool trapezoid, const CCamera& view);
  void End();

  void SetUniforms(Program& program) const;

  // A diagnostic view into the rectangle (x, y, width, height) of the screen
  // projection: the depth map in grey ("showDepth"), the eight corners projected
  // through the light matrix joined as a frustum in red and, with trapezoid, the
  // trapezoid fitted to the eight corners in green with its apex ("stdCol").
  void DrawDebug(const CMat4f& screenProjection, float x, float y, float width, float height,
                 const LightSettings& light, const CVec3f corners[8], float zNear, bool trapezoid);

  int GetSize() const { return m_size; }
  GLuint GetDepthTexture() const { return m_depthTex; }
  const CMat4f& GetLightMat() const { return m_lightMat; }

  // ---------------------------------------------------------------------------
  // The fitting, as pure functions.

  // The smallest power of two, at least 64, not below 1.5 times either side;
  // halved for quality 0, doubled for each level
  // above 1; at most maxTextureSize.
  static int CalcSize(int width, int height, int quality, int maxTextureSize);

  // How far from the eye the shadowed region reaches: 8 / (t + 0.01) * max(near,
  // 8) with t how much the view looks along the light's travel, at most far.
  static float CalcShadowDistance(const CVec3f& lightDir, const CVec3f& viewDir, float zNear, float zFar);

  // Looks from the origin along -lightDir with up (-1, 0, 0); (0, 0, 1) when the
  // light is nearly parallel to that.
  static CMat4f CalcLightView(const CVec3f& lightDir);

  // A trapezoid in the x-y plane of light space: the apex of its sides and its
  // corners; the near edge is the short one.
  struct Trapezoid {
    CVec2f apex;
    CVec2f farNegative;
    CVec2f farPositive;
    CVec2f nearPositive;
    CVec2f nearNegative;
  };

  // The trapezoid around the eight points (four of the near section, four of the
  // far one) whose centre line runs from near to far where the light crosses the
  // view (sine 1) and along the normal of the nearest far edge where it runs along
  // it (sine 0); focus is the fraction of the way from the near to the far section
  // that the warp maps to 80 % of the map's height.
  static Trapezoid FitTrapezoid(const CVec2f q[8], float focus, float sine);

  // The plane projective map sending nearNegative to (-1, 1), the near edge's
  // other end to (1, 1), farNegative to (-1, -1), the far edge's other end to
  // (1, -1) and the apex to infinity; z passes unchanged.
  static CMat4f TrapezoidToSquare(const CVec2f& apex, const CVec2f& farNegative, const CVec2f& nearPositive,
                                  const CVec2f& nearNegative);

  // The light's projection and view for the shadowed region of the view camera.
  struct LightFit {
    CMat4f proj;
    CMat4f view;
  };
  static LightFit FitLight(const CVec3f& lightDir, const CVec3f corners[8], float zNear, float zFar, bool trapezoid,
                           const CCamera& view);

 private:
  int m_maxTextureSize = 0;
  int m_size = 64;
  GLuint m_depthTex = 0;
  GLuint m_framebuffer = 0;
  GL::SavedTarget m_saved;  // the draw framebuffer and viewport of before Prepare
  CMat4f m_lightMat = CMat4f::Identity();
};

}  // namespace engine
