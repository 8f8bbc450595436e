/*
 * Draws the exposure and bloom passes. The constructor makes the GL names, ChangeSize gives them
 * storage, and DoPostProcess then runs once a frame: it copies the frame to m_frameTex, polls the
 * queries, measures one bin, adapts the exposure and, if asked, blurs and composes. One bin is
 * measured per call, so the histogram behind the target mixes counts of several frames. The passes
 * hand GL state to each other, above all the active unit and the bound textures, so their order
 * matters.
 */
#include "game/engine/hdrhelper.h"

#include "game/engine/program.h"
#include "game/engine/programmanager.h"
#include "lib/gl/util/error_check.h"
#include "lib/gl/util/memory_util.h"
#include "lib/gl/util/state_scope.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

const char* const kCategory = "Hdr helper";

Program& GetProgram(const char* name) { return *ProgramManager::GetInstance().GetProgram(name); }

// Leaves the texture bound; the constructor's scope puts the caller's back. GL's default min
// filter expects mipmaps, so a texture without a chain must get another one to be complete.
// Clamping keeps linear reads at the border from taking in the opposite edge.
void SetupTexture(GLuint texture, GLint minFilter, GLint magFilter) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Gives the texture RGBA8 storage of the size (with its mip chain when asked),
// notes it and attaches it as colour 0 of the framebuffer.
void Specify(GLuint texture, GLuint framebuffer, int width, int height, bool mipmapped) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // Allocates the lower levels now, so that the texture is complete before anything has been drawn
  // into it.
  if (mipmapped) glGenerateMipmap(GL_TEXTURE_2D);
  memory_util::NoteTextureAllocd(texture, GL_TEXTURE_2D, mipmapped);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  GL::CheckFramebufferStatus(GL_DRAW_FRAMEBUFFER, __FILE__, __LINE__);
}

void SetMatrix(Program& program, const char* name, const CMat4f& m) {
  glUniformMatrix4fv(program.GetUniformLocation(name), 1, GL_FALSE, m.m);
}

// Acts on the texture bound to the active unit, so callers bind or select that first.
void SetMagFilter(GLint filter) { glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter); }

}  // namespace

CHdrHelper::CHdrHelper() : CHdrHelper(CClock()) {}

CHdrHelper::CHdrHelper(const CClock& clock) : m_clock(clock) {
  GL::TextureBindingScope texture(GL_TEXTURE_2D);
  glGenTextures(1, &m_frameTex);
  glGenTextures(1, &m_lumTex);
  // Level i owns the pair 2 * i and 2 * i + 1, in the textures as in the framebuffers.
  glGenTextures(2 * kLevels, m_blurTex);
  memory_util::NoteTextureCreated(m_frameTex, kCategory);
  memory_util::NoteTextureCreated(m_lumTex, kCategory);
  memory_util::NoteTextureCreated(2 * kLevels, m_blurTex, kCategory);
  SetupTexture(m_frameTex, GL_NEAREST, GL_NEAREST);
  SetupTexture(m_lumTex, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
  for (GLuint blur : m_blurTex) SetupTexture(blur, GL_NEAREST, GL_NEAREST);
  glGenFramebuffers(1, &m_frameFbo);
  glGenFramebuffers(1, &m_lumFbo);
  glGenFramebuffers(2 * kLevels, m_blurFbo);
  glGenQueries(kBins, m_queries);
}

CHdrHelper::~CHdrHelper() {
  glDeleteQueries(kBins, m_queries);
  // The ledger is told before the delete, since GL may hand a deleted name out again.
  memory_util::NoteTextureDestroyed(m_frameTex);
  glDeleteTextures(1, &m_frameTex);
  glDeleteFramebuffers(1, &m_frameFbo);
  memory_util::NoteTextureDestroyed(m_lumTex);
  glDeleteTextures(1, &m_lumTex);
  glDeleteFramebuffers(1, &m_lumFbo);
  memory_util::NoteTextureDestroyed(2 * kLevels, m_blurTex);
  glDeleteTextures(2 * kLevels, m_blurTex);
  glDeleteFramebuffers(2 * kLevels, m_blurFbo);
}

void CHdrHelper::ChangeSize(int width, int height) {
  // A frame of less than 2 pixels (a flat orthographic shot) gets the targets of
  // 2, so that no size below is 0.
  width = std::max(width, 2);
  height = std::max(height, 2);
  GL::FramebufferScope draw(GL_DRAW_FRAMEBUFFER);
  GL::TextureBindingScope texture(GL_TEXTURE_2D);
  Specify(m_frameTex, m_frameFbo, width, height, true);
  Specify(m_lumTex, m_lumFbo, width, height, true);
  GLint maxTextureSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
  for (int i = 0; i < kLevels; ++i) {
    m_blurHeight[i] = BlurHeight(i);
    // A 1920 x 1080 frame gets widths 455, 228, 114 and 57 for heights 256, 128, 64 and 32. A very
    // wide, flat frame would ask for more than GL allows, hence the cap.
    m_blurWidth[i] = std::min(BlurWidth(i, width, height), maxTextureSize);
    for (int k = 2 * i; k < 2 * i + 2; ++k) Specify(m_blurTex[k], m_blurFbo[k], m_blurWidth[i], m_blurHeight[i], false);
  }
}

void CHdrHelper::SetUniforms(Program& program) const {
  // glUniform1f writes to the program in use, so the caller must have made this one current.
  glUniform1f(program.GetUniformLocation("exposure"), GetExposure());
}

void CHdrHelper::SetExposure(float exposure) { m_manualExposure = exposure; }

void CHdrHelper::DoPostProcess(bool enabled, bool compose) {
  if (!enabled) {
    // m_lastTime is left alone, so the next enabled call adapts over the whole pause.
    m_exposure = 1.0f;
    return;
  }
  GL::CapabilityScope scissor(GL_SCISSOR_TEST, true);
  GL::BoxScope viewportScope(GL_VIEWPORT);
  // The scissor box would clip the blit and the quads of every pass.
  glDisable(GL_SCISSOR_TEST);
  // The passes bind their textures on unit 0 (the main pass normally leaves it active).
  glActiveTexture(GL_TEXTURE0);
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  const int x = viewport[0];
  const int y = viewport[1];
  const int w = viewport[2];
  const int h = viewport[3];
  {
    GL::FramebufferScope draw(GL_DRAW_FRAMEBUFFER);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_frameFbo);
    // Source and target rectangles are equal in size, so pixels are copied one to one into the
    // lower left of m_frameTex. The scope ends here because the histogram and compose passes draw
    // into the caller's framebuffer.
    glBlitFramebuffer(x, y, x + w, y + h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  // Polling comes first, so a bin whose count has just arrived can be measured again in this same
  // call.
  CollectQueryResults();
  MeasureHistogramBin();
  // Moves on even if the bin was still pending; that bin waits for its next turn, kBins calls
  // later.
  m_queryIndex = (m_queryIndex + 1) % kBins;
  AdaptExposure(w, h);
  if (!compose) return;

  const CMat4f projection = CMat4f::Ortho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
  glViewport(0, 0, w, h);
  CreateBlurredTex(projection);
  // CreateBlurredTex leaves the viewport at the size of level 0, and the compose pass needs the
  // caller's rectangle.
  glViewport(x, y, w, h);
  Program& program = GetProgram("hdrCompose");
  // Lands on unit 0, which the last loop of CreateBlurredTex left active.
  glBindTexture(GL_TEXTURE_2D, m_frameTex);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, m_blurTex[1]);
  SetMagFilter(GL_LINEAR);
  glUseProgram(program.GetId());
  SetMatrix(program, "projView", projection);
  glUniform1i(program.GetUniformLocation("texFramebuf"), 0);
  glUniform1i(program.GetUniformLocation("texBlurred"), 1);
  m_quad.Draw({program.GetAttribLocation("attrPosition"), program.GetAttribLocation("attrTexCoord")});
  // Unit 1 is still active here, so this resets the bloom texture; it must come before the switch
  // to unit 0.
  SetMagFilter(GL_NEAREST);
  glActiveTexture(GL_TEXTURE0);
  glUseProgram(0);
}

void CHdrHelper::CollectQueryResults() {
  for (int i = 0; i < kBins; ++i) {
    if (!m_queryPending[i]) continue;
    GLint available = GL_FALSE;
    glGetQueryObjectiv(m_queries[i], GL_QUERY_RESULT_AVAILABLE, &available);
    // Asking for the result before it is available would stall until the GPU is done.
    if (available == GL_FALSE) continue;
    GLuint samples = 0;
    glGetQueryObjectuiv(m_queries[i], GL_QUERY_RESULT, &samples);
    m_queryResult[i] = samples;
    m_queryPending[i] = false;
  }
}

void CHdrHelper::MeasureHistogramBin() {
  const int bin = m_queryIndex;
  if (m_queryPending[bin]) return;
  Program& program = GetProgram("hdrHistogram");
  const GLint position = program.GetAttribLocation("attrPosition");
  const GLint texCoord = program.GetAttribLocation("attrTexCoord");
  // Only the sample count is wanted, and the quad goes to the caller's framebuffer, whose colours
  // must survive.
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glUseProgram(program.GetId());
  SetMatrix(program, "projView", CMat4f::Ortho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f));
  glUniform1i(program.GetUniformLocation("texFramebuf"), 0);
  glUniform2f(program.GetUniformLocation("range"), BinLow(bin), BinHigh(bin));
  // The adapted exposure, not GetExposure(), so a manual exposure does not disturb the
  // measurement.
  glUniform1f(program.GetUniformLocation("exposure"), m_exposure);
  glBeginQuery(GL_SAMPLES_PASSED, m_queries[bin]);
  glBindTexture(GL_TEXTURE_2D, m_frameTex);
  m_innerQuad.Draw({position, texCoord});
  glEndQuery(GL_SAMPLES_PASSED);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  m_queryPending[bin] = true;
}

float CHdrHelper::AdaptExposure(int width, int height) {
  const float target = TargetExposure(m_queryResult, width, height);
  const std::int64_t now = m_clock.GetTime();
  // m_lastTime starts at 0, so the first step spans the clock's full reading. With no counts yet
  // the target is sqrt(0.1 / 0.1) = 1, equal to the initial exposure, so that step changes
  // nothing.
  const std::int64_t elapsed = now - m_lastTime;
  m_lastTime = now;
  m_exposure = Adapt(m_exposure, target, elapsed);
  return m_exposure;
}

void CHdrHelper::CreateBlurredTex(const CMat4f& projection) {
  Program& lumProg = GetProgram("hdrLum");
  Program& scaleProg = GetProgram("hdrScale");
  Program& blurHProg = GetProgram("hdrBlurH");
  Program& blurVProg = GetProgram("hdrBlurV");
  Program& blurComposeProg = GetProgram("hdrBlurCompose");
  // One location serves all five programs, which is why the others are asserted to match.
  const GLint locPos = lumProg.GetAttribLocation("attrPosition");
  VANDRELLE_ASSERT(scaleProg.GetAttribLocation("attrPosition") == locPos);
  VANDRELLE_ASSERT(blurHProg.GetAttribLocation("attrPosition") == locPos);
  VANDRELLE_ASSERT(blurVProg.GetAttribLocation("attrPosition") == locPos);
  VANDRELLE_ASSERT(blurComposeProg.GetAttribLocation("attrPosition") == locPos);
  GL::FramebufferScope draw(GL_DRAW_FRAMEBUFFER);
  const float exposure = GetExposure();

  // Bright pass, then its mip chain for the down-scaling.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_lumFbo);
  glBindTexture(GL_TEXTURE_2D, m_frameTex);
  glUseProgram(lumProg.GetId());
  SetMatrix(lumProg, "projView", projection);
  glUniform1f(lumProg.GetUniformLocation("exposure"), exposure);
  glUniform1i(lumProg.GetUniformLocation("tex"), 0);
  m_quad.Draw({locPos});
  glBindTexture(GL_TEXTURE_2D, m_lumTex);
  // The chain lets the min filter average many pixels: going from 1080 rows to 256 is a factor of
  // 4.2, read between mip levels 2 and 3.
  glGenerateMipmap(GL_TEXTURE_2D);

  glUseProgram(scaleProg.GetId());
  SetMatrix(scaleProg, "projView", projection);
  glUniform1i(scaleProg.GetUniformLocation("tex"), 0);
  for (int i = 0; i < kLevels; ++i) {
    glViewport(0, 0, m_blurWidth[i], m_blurHeight[i]);
    // m_lumTex stays bound as the source while each level's first texture is filled.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_blurFbo[2 * i]);
    m_quad.Draw({locPos});
  }

  // Each level blurred across into its second texture and back down into its first.
  struct Pass {
    Program* program;
    int from;  // 0: the level's first texture, 1: its second
    bool horizontal;
  };
  const Pass passes[2] = {{&blurHProg, 0, true}, {&blurVProg, 1, false}};
  for (int i = 0; i < kLevels; ++i) {
    glViewport(0, 0, m_blurWidth[i], m_blurHeight[i]);
    for (const Pass& pass : passes) {
      // Writes the partner of the texture being read, as sampling a texture while drawing into it
      // is undefined: from 0 goes to 2 * i + 1, from 1 back to 2 * i.
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_blurFbo[2 * i + 1 - pass.from]);
      glBindTexture(GL_TEXTURE_2D, m_blurTex[2 * i + pass.from]);
      glUseProgram(pass.program->GetId());
      SetMatrix(*pass.program, "projView", projection);
      glUniform1i(pass.program->GetUniformLocation("tex"), 0);
      // One texel along the blur direction, for instance 1/455 across and 1/256 down.
      glUniform1f(pass.program->GetUniformLocation("ofs"),
                  1.0f / static_cast<float>(pass.horizontal ? m_blurWidth[i] : m_blurHeight[i]));
      m_quad.Draw({locPos});
    }
  }

  glViewport(0, 0, m_blurWidth[0], m_blurHeight[0]);
  // After the vertical passes the results sit in the even textures, so texture 1 is free to take
  // the sum without being read.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_blurFbo[1]);
  for (int i = 0; i < kLevels; ++i) {
    glActiveTexture(GL_TEXTURE0 + i);
    glBindTexture(GL_TEXTURE_2D, m_blurTex[2 * i]);
    // The smaller levels are enlarged to the size of level 0, which needs linear filtering.
    SetMagFilter(GL_LINEAR);
  }
  // Needs one name per level. Literals suit the location cache, which is keyed by address.
  static const char* const kLevelTextures[kLevels] = {"tex0", "tex1", "tex2", "tex3"};
  glUseProgram(blurComposeProg.GetId());
  SetMatrix(blurComposeProg, "projView", projection);
  glUniform1f(blurComposeProg.GetUniformLocation("exposure"), exposure);
  for (int i = 0; i < kLevels; ++i) glUniform1i(blurComposeProg.GetUniformLocation(kLevelTextures[i]), i);
  m_quad.Draw({locPos});
  // Counts down so that unit 0 is the active one at the end.
  for (int i = kLevels - 1; i >= 0; --i) {
    glActiveTexture(GL_TEXTURE0 + i);
    SetMagFilter(GL_NEAREST);
  }
}

// ---------------------------------------------------------------------------

float CHdrHelper::BinLow(int bin) { return (std::pow(1.6f, static_cast<float>(bin)) - 1.0f) * 0.01f; }

// Neighbouring bins share an edge, so there are no gaps: bin 0 is [0, 0.006), bin 1 ends at
// 0.0156, and bin 15 starts near 11.5.
float CHdrHelper::BinHigh(int bin) { return bin == kBins - 1 ? 1000000.0f : BinLow(bin + 1); }

// Half a step up in the exponent: bin 5 runs from about 0.095 to 0.158 and counts as 0.123.
float CHdrHelper::BinValue(int bin) { return (std::pow(1.6f, static_cast<float>(bin) + 0.5f) - 1.0f) * 0.01f; }

// With every sample in bin 5 the result is sqrt(0.1 / 0.123), about 0.90; all in bin 0 would give
// 6.1 and is held at 4.
float CHdrHelper::TargetExposure(const std::int64_t results[kBins], int width, int height) {
  std::int64_t total = 0;
  double weighted = 0.0;
  for (int i = 0; i < kBins; ++i) {
    total += results[i];
    weighted += static_cast<double>(BinValue(i)) * static_cast<double>(results[i]);
  }
  const std::int64_t pixels = static_cast<std::int64_t>(width) * height;
  // The strict comparison also keeps total above 0 for the division. The inner quad covers 0.6 *
  // 0.6 = 36 % of the frame, so a filled histogram passes the eighth easily.
  const double average = total > pixels / 8 ? weighted / static_cast<double>(total) : 0.1;
  return std::min(std::max(static_cast<float>(std::sqrt(0.1 / average)), 0.25f), 4.0f);
}

float CHdrHelper::Adapt(float exposure, float target, std::int64_t elapsedMicroseconds) {
  const double thirtieths = static_cast<double>(elapsedMicroseconds) * 1e-6 * 30.0;
  // The power makes the result independent of the frame rate: two steps of 1/60 s equal one of
  // 1/30 s. From 1 towards 2, one second leaves 0.97^30 = 0.40 of the gap, giving 1.6.
  return target + (exposure - target) * static_cast<float>(std::pow(0.97, thirtieths));
}

int CHdrHelper::BlurHeight(int level) { return 256 >> level; }

int CHdrHelper::BlurWidth(int level, int width, int height) {
  const float aspect = static_cast<float>(std::max(width, 2)) / static_cast<float>(std::max(height, 2));
  // Adding 0.5 before the floor rounds to the nearest width.
  return static_cast<int>(std::floor(static_cast<float>(BlurHeight(level)) * aspect + 0.5f));
}

}  // namespace engine
