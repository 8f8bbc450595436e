/*
 * Produces a half-size, blurred ambient occlusion texture for the main pass. Prepare redirects
 * drawing into a normal and depth target, the caller draws the scene there, and Finish computes
 * the occlusion from it, blurs it across and down, and puts the saved framebuffer and viewport
 * back. SetUniforms then hands the result to a program, together with the viewport that Prepare
 * saved. Prepare and Finish share that saved state and the near and far distances, so they belong
 * together in this order. ChangeSize gives the textures new storage under the same names, so the
 * framebuffers attached once in the constructor stay valid.
 */
#include "game/engine/ssaohelper.h"

#include "game/engine/program.h"
#include "game/engine/programmanager.h"
#include "lib/gl/util/error_check.h"
#include "lib/gl/util/memory_util.h"
#include "lib/gl/util/state_scope.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

const char* const kCategory = "Ssao helper";

// Nearest texels repeating across the target, never compressed.
engine::TextureDesc MakeNoiseDesc() {
  engine::TextureDesc desc;
  desc.fileName = "noise_ssao.tga";
  desc.compressionAllowed = false;
  return desc;
}

// Leaves the new texture bound and without storage until Specify runs. The filter must be one
// without mipmaps, since only level 0 is ever specified; clamping keeps samples beyond an edge
// from wrapping to the opposite one.
GLuint MakeTexture(GLint filter) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  memory_util::NoteTextureCreated(texture, kCategory);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return texture;
}

void Specify(GLuint texture, GLint internalFormat, int width, int height, GLenum format, GLenum type) {
  glBindTexture(GL_TEXTURE_2D, texture);
  // The null pointer allocates storage with undefined contents and drops whatever the texture held
  // before.
  glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, type, nullptr);
  memory_util::NoteTextureAllocd(texture, GL_TEXTURE_2D, false);
}

void DeleteTexture(GLuint texture) {
  // The ledger is told first, while the name still belongs to this texture; GL may hand it out
  // again after the deletion.
  memory_util::NoteTextureDestroyed(texture);
  glDeleteTextures(1, &texture);
}

void Attach(GLenum attachment, GLuint texture) {
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, 0);
}

// Maps the unit square to the whole viewport: (0, 0) goes to (-1, -1) and (1, 1) to (1, 1). The
// program must be current.
void SetQuadProjection(Program& program) {
  const CMat4f projection = CMat4f::Ortho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
  glUniformMatrix4fv(program.GetUniformLocation("projView"), 1, GL_FALSE, projection.m);
}

}  // namespace

// Sample offsets for the occlusion shader, all inside the unit sphere, with lengths from about
// 0.19 to 0.97. Finish uploads them in one call as packed floats with a literal count of 8, so a
// change of length must be made there too.
const CVec3f SsaoHelper::kKernel[8] = {
    CVec3f(0.186937f, 0.0f, 0.0f),
    CVec3f(0.677503f, 0.0f, 0.0f),
    CVec3f(-0.782832f, 0.128424f, 0.557187f),
    CVec3f(0.248064f, 0.460317f, -0.659755f),
    CVec3f(0.062892f, 0.918659f, 0.312829f),
    CVec3f(-0.241031f, -0.814826f, 0.224206f),
    CVec3f(-0.642866f, 0.132138f, -0.450160f),
    CVec3f(0.145727f, -0.590568f, -0.626141f),
};

SsaoHelper::SsaoHelper(const FileSystem* fs) : m_noise(tex_util::Load(fs, MakeNoiseDesc())) {
  {
    GL::TextureBindingScope texture(GL_TEXTURE_2D);
    // Linear filtering goes to the two textures read at another size than their own: the occlusion
    // by the half-size blur, and the final blur by the main pass. The other two are read by passes
    // of their own size.
    m_normalDepthTex = MakeTexture(GL_NEAREST);
    m_ssaoTex = MakeTexture(GL_LINEAR);
    m_blurTex0 = MakeTexture(GL_NEAREST);
    m_blurTex1 = MakeTexture(GL_LINEAR);
  }
  glGenRenderbuffers(1, &m_depthRenderbuffer);
  memory_util::NoteRenderbufferCreated(m_depthRenderbuffer, kCategory);
  // Storage has to exist before the status checks below, because an attachment without a size
  // makes a framebuffer incomplete.
  ChangeSize(64, 64);

  GL::FramebufferScope draw(GL_DRAW_FRAMEBUFFER);
  glGenFramebuffers(1, &m_normalDepthFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_normalDepthFbo);
  Attach(GL_COLOR_ATTACHMENT0, m_normalDepthTex);
  // This depth buffer serves the depth test only; the occlusion pass reads its input from the
  // colour texture.
  glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthRenderbuffer);
  GL::CheckFramebufferStatus(GL_DRAW_FRAMEBUFFER, __FILE__, __LINE__);
  glGenFramebuffers(1, &m_ssaoFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_ssaoFbo);
  Attach(GL_COLOR_ATTACHMENT0, m_ssaoTex);
  GL::CheckFramebufferStatus(GL_DRAW_FRAMEBUFFER, __FILE__, __LINE__);
  glGenFramebuffers(1, &m_blurFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_blurFbo);
  // Both blur targets share one framebuffer, and Finish picks between them with glDrawBuffer.
  Attach(GL_COLOR_ATTACHMENT0, m_blurTex0);
  Attach(GL_COLOR_ATTACHMENT1, m_blurTex1);
  GL::CheckFramebufferStatus(GL_DRAW_FRAMEBUFFER, __FILE__, __LINE__);
}

SsaoHelper::~SsaoHelper() {
  glDeleteFramebuffers(1, &m_blurFbo);
  glDeleteFramebuffers(1, &m_ssaoFbo);
  glDeleteFramebuffers(1, &m_normalDepthFbo);
  DeleteTexture(m_blurTex1);
  DeleteTexture(m_blurTex0);
  DeleteTexture(m_ssaoTex);
  memory_util::NoteRenderbufferDestroyed(m_depthRenderbuffer);
  glDeleteRenderbuffers(1, &m_depthRenderbuffer);
  DeleteTexture(m_normalDepthTex);
  m_noise.Release();
}

void SsaoHelper::ChangeSize(int width, int height) {
  // A frame of less than 2 pixels (a flat orthographic shot) gets the targets of
  // 2, so that the half-size blur has a pixel.
  width = std::max(width, 2);
  height = std::max(height, 2);
  GL::TextureBindingScope texture(GL_TEXTURE_2D);
  // The format is unsigned and normalised, so values written outside 0 to 1 are clamped.
  Specify(m_normalDepthTex, GL_RGBA16, width, height, GL_RGBA, GL_FLOAT);
  glBindRenderbuffer(GL_RENDERBUFFER, m_depthRenderbuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  memory_util::NoteRenderbufferAllocd(m_depthRenderbuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  Specify(m_ssaoTex, GL_R8, width, height, GL_RGB, GL_UNSIGNED_BYTE);
  // The halves round down, so a width of 801 gives 400. Finish repeats the same division for its
  // viewport and blur step, and the two must agree.
  Specify(m_blurTex0, GL_R8, width / 2, height / 2, GL_RGB, GL_UNSIGNED_BYTE);
  Specify(m_blurTex1, GL_R8, width / 2, height / 2, GL_RGB, GL_UNSIGNED_BYTE);
  // The clamped size is stored, not the requested one, so that Finish works with the real storage
  // and never divides by 0.
  m_width = width;
  m_height = height;
}

void SsaoHelper::Prepare(float zNear, float zFar) {
  // Must come before the framebuffer and viewport change, or Finish would restore this pass's own
  // target.
  m_saved.Save();
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_normalDepthFbo);
  glViewport(0, 0, m_width, m_height);
  // glClear obeys the scissor box, so the test has to be off for the whole target to be cleared.
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  {
    GL::ClearColorScope clearColor;
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  m_near = zNear;
  m_far = zFar;
}

void SsaoHelper::Finish(float fovy) {
  Program* ssaoProg = ProgramManager::GetInstance().GetProgram("ssao");
  Program* hBlurProg = ProgramManager::GetInstance().GetProgram("hdrBlurH");
  Program* vBlurProg = ProgramManager::GetInstance().GetProgram("hdrBlurV");
  // The quad is drawn with its positions on attribute 0, so each of the three programs must have
  // "attrPosition" there.
  VANDRELLE_ASSERT(ssaoProg->GetAttribLocation("attrPosition") == 0);
  VANDRELLE_ASSERT(hBlurProg->GetAttribLocation("attrPosition") == 0);
  VANDRELLE_ASSERT(vBlurProg->GetAttribLocation("attrPosition") == 0);

  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  // The full-size viewport and the disabled scissor test are carried over from Prepare.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_ssaoFbo);
  // Unit 1 is filled first so that unit 0 ends up active; the blur loop binds its sources without
  // choosing a unit.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, m_normalDepthTex);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(m_noise.target, m_noise.id);
  glUseProgram(ssaoProg->GetId());
  SetQuadProjection(*ssaoProg);
  glUniform1i(ssaoProg->GetUniformLocation("rnm"), 0);
  glUniform1i(ssaoProg->GetUniformLocation("normalMap"), 1);
  // Repeats the noise so that one of its texels covers one pixel: a target 1280 wide with noise 64
  // wide gives 20 repeats.
  glUniform2f(ssaoProg->GetUniformLocation("tcScale"), static_cast<float>(m_width) / static_cast<float>(m_noise.width),
              static_cast<float>(m_height) / static_cast<float>(m_noise.height));
  glUniform2f(ssaoProg->GetUniformLocation("normalMapRes1"), 1.0f / static_cast<float>(m_width),
              1.0f / static_cast<float>(m_height));
  glUniform3fv(ssaoProg->GetUniformLocation("randSphereVector"), 8, &kKernel[0].x);
  glUniform1i(ssaoProg->GetUniformLocation("samples"), 8);
  // Here the second value is the far distance itself, unlike the "nearFar" of SetUniformsSsaoPass,
  // which holds a reciprocal.
  glUniform2f(ssaoProg->GetUniformLocation("nearFar"), m_near, m_far);
  const float fovx = CalcFovX(fovy, m_width, m_height);
  // Half the width and height of the near plane, with angles in radians: a near distance of 0.1
  // and a fovy of 1.5708 give a half height of 0.1.
  glUniform2f(ssaoProg->GetUniformLocation("nearPlaneHalfSize"), m_near * std::tan(fovx / 2.0f),
              m_near * std::tan(fovy / 2.0f));
  m_quad.Draw({0});

  // The blur at half size: across into colour 0, then down into colour 1.
  struct Pass {
    Program* program;
    GLenum drawBuffer;
    GLuint source;
    // Target pixels along the blur direction. The step "ofs" is 1 / size: for a target 1280 wide
    // it is 1/640, which is two texels of the full-size occlusion texture but one texel of a
    // half-size one.
    int size;
  };
  const Pass passes[2] = {{hBlurProg, GL_COLOR_ATTACHMENT0, m_ssaoTex, m_width / 2},
                          {vBlurProg, GL_COLOR_ATTACHMENT1, m_blurTex0, m_height / 2}};
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_blurFbo);
  glViewport(0, 0, m_width / 2, m_height / 2);
  for (const Pass& pass : passes) {
    // The draw buffer is stored in the framebuffer object, so the first pass would otherwise
    // inherit colour 1 from the previous Finish.
    glDrawBuffer(pass.drawBuffer);
    glBindTexture(GL_TEXTURE_2D, pass.source);
    glUseProgram(pass.program->GetId());
    SetQuadProjection(*pass.program);
    glUniform1i(pass.program->GetUniformLocation("tex"), 0);
    glUniform1f(pass.program->GetUniformLocation("ofs"), 1.0f / static_cast<float>(pass.size));
    m_quad.Draw({0});
  }

  glUseProgram(0);
  // Turned on whatever its state was before Prepare, so callers have to expect scissoring
  // afterwards.
  glEnable(GL_SCISSOR_TEST);
  m_saved.Restore();
}

void SsaoHelper::SetUniformsSsaoPass(Program& program) const {
  // With these two values (d - x) * y runs from 0 at the near distance to 1 at the far one: near 1
  // and far 101 give y = 0.01, so d = 51 becomes 0.5. Near and far must differ.
  glUniform2f(program.GetUniformLocation("nearFar"), m_near, 1.0f / (m_far - m_near));
}

void SsaoHelper::SetUniforms(Program& program) const {
  glActiveTexture(GL_TEXTURE0 + kUnit);
  glBindTexture(GL_TEXTURE_2D, m_blurTex1);
  glActiveTexture(GL_TEXTURE0);
  glUniform1i(program.GetUniformLocation("ssaoTex"), kUnit);
  // The saved viewport outlives Finish, and it is the caller's own, not the one of the occlusion
  // targets.
  const CVec4f viewport = ViewportUniform(m_saved.GetViewport());
  glUniform4fv(program.GetUniformLocation("viewport"), 1, &viewport.x);
}

CVec4f SsaoHelper::ViewportUniform(const GLint viewport[4]) {
  // Before the first Prepare there is no viewport yet; an empty one would divide by 0.
  const float w = static_cast<float>(std::max(viewport[2], 1));
  const float h = static_cast<float>(std::max(viewport[3], 1));
  // Scale in x and y, offset in z and w, turning window pixels into 0 to 1 across the viewport.
  // For a viewport at x = 100 and 800 wide, pixel 500 gives 500/800 - 100/800 = 0.5. The scales
  // are always positive, which tells them from the -1 that RenderHelper sends without SSAO.
  return CVec4f(1.0f / w, 1.0f / h, -static_cast<float>(viewport[0]) / w, -static_cast<float>(viewport[1]) / h);
}

void DrawTextureRect(GLuint texture, const CMat4f& projection, float x, float y, float width, float height) {
  DrawTexturedRect(*ProgramManager::GetInstance().GetProgram("stdTex"), "tex", texture, projection, x, y, width,
                   height);
  // Leaves no program current, so a caller has to select its own again before setting uniforms.
  glUseProgram(0);
}

}  // namespace engine
