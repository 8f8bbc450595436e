#pragma once
// engine::SsaoHelper: screen-space ambient occlusion for the main pass.
//
// Per frame: Prepare binds the helper's target (RGBA16 normal and depth, with a
// depth buffer), cleared to (0.5, 0.5, 0.5, 1), "no surface", with depth test and
// culling on and scissoring off; the techniques draw the SSAO pass into it (their
// programs get "proj", "view" and "nearFar" = (near, 1 / (far - near)));
// Finish turns it into occlusion with program "ssao", blurs that at half size
// ("hdrBlurH", "hdrBlurV"), leaves culling and depth test off and scissoring on,
// and brings back the viewport and draw framebuffer of before Prepare. The main
// pass gets the result with SetUniforms ("ssaoTex" on unit 6, and "viewport",
// which maps a window position to the result's texture coordinate). The clear
// colour is left as it was.
//
// Sizes below 2 count as 2; the targets are 64 x 64 until ChangeSize. The five
// textures and the renderbuffer are in the GPU memory ledger as "Ssao helper".
// The three programs must have "attrPosition" at location 0 (an assertion).
// Loading the noise texture "noise_ssao.tga" fails as tex_util::Load does (which
// gives a fallback image for a missing file).

#include "game/engine/passquad.h"
#include "lib/core/mat.h"
#include "lib/gl/gl.h"
#include "lib/gl/util/state_scope.h"
#include "lib/renderer/tex_util.h"

class FileSystem;

namespace engine {

class Program;

class SsaoHelper {
 public:
  // The eight fixed sample vectors of "randSphereVector".
  static const CVec3f kKernel[8];
  // The texture unit of the main pass's "ssaoTex".
  static constexpr int kUnit = 6;

  // fs resolves the noise texture (null: the texture folder of the working directory).
  explicit SsaoHelper(const FileSystem* fs);
  ~SsaoHelper();
  SsaoHelper(const SsaoHelper&) = delete;
  SsaoHelper& operator=(const SsaoHelper&) = delete;

  void ChangeSize(int width, int height);
  // The view camera's near and far distances.
  void Prepare(float zNear, float zFar);
  // fovy: the view camera's vertical field of view in radians.
  void Finish(float fovy);

  // "nearFar" of the techniques' SSAO-pass programs.
  void SetUniformsSsaoPass(Program& program) const;
  // The main pass's "ssaoTex" and "viewport".
  void SetUniforms(Program& program) const;

  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  GLuint GetNormalDepthTexture() const { return m_normalDepthTex; }
  GLuint GetResultTexture() const { return m_blurTex1; }

  // The "viewport" uniform for the viewport (x, y, w, h) the main pass draws in:
  // (1/w, 1/h, -x/w, -y/h).
  static CVec4f ViewportUniform(const GLint viewport[4]);

 private:
  Texture m_noise;
  GLuint m_normalDepthTex = 0;
  GLuint m_depthRenderbuffer = 0;
  GLuint m_ssaoTex = 0;
  GLuint m_blurTex0 = 0;
  GLuint m_blurTex1 = 0;
  GLuint m_normalDepthFbo = 0;
  GLuint m_ssaoFbo = 0;
  GLuint m_blurFbo = 0;
  int m_width = 64;
  int m_height = 64;
  GL::SavedTarget m_saved;  // the draw framebuffer and viewport of before Prepare
  float m_near = 1.0f;
  float m_far = 2.0f;
  PassQuad m_quad;
};

// Draws the 2D texture into the rectangle of the screen projection with program
// "stdTex"; a diagnostic view.
void DrawTextureRect(GLuint texture, const CMat4f& projection, float x, float y, float width, float height);

}  // namespace engine
