#pragma once
// engine::CHdrHelper: automatic exposure and bloom for the frame of the main pass.
//
// The main pass draws with the exposure this helper publishes (SetUniforms,
// "exposure"); then DoPostProcess, with depth testing off, copies the frame out
// of the bound read framebuffer (the viewport's rectangle), measures one bin of
// a 16-bin luminance histogram with an occlusion query over the inner 60 % of
// the frame, moves the exposure towards its target by the time since the last
// adaptation (the gap shrinks by 0.97 per 1/30 s), and composes the frame with a
// four-level bloom into the bound draw framebuffer and viewport. Query results
// are polled: a bin whose result has not arrived keeps its last count and is not
// measured again; nothing waits for the GPU.
//
// ChangeSize must run before the first DoPostProcess; sizes below 2 count as 2.
// A manual exposure (SetExposure, 0 or more) replaces the adapted one in the main
// pass and the bloom while the adaptation goes on. Afterwards scissoring is on,
// unit 0 is active, no program is bound, and framebuffer and viewport are as
// before. The ten textures are in the GPU memory ledger as "Hdr helper".
// Programs: "hdrHistogram", "hdrLum", "hdrScale", "hdrBlurH", "hdrBlurV",
// "hdrBlurCompose" and "hdrCompose"; their "attrPosition" must share one
// location (an assertion).

#include "game/engine/passquad.h"
#include "lib/core/mat.h"
#include "lib/gl/gl.h"
#include "lib/util/clock.h"

#include <cstdint>

namespace engine {

class Program;

class CHdrHelper {
 public:
  static constexpr int kBins = 16;
  static constexpr int kLevels = 4;

  CHdrHelper();
  // With the clock that times the adaptation (tests hand in one of their own).
  explicit CHdrHelper(const CClock& clock);
  ~CHdrHelper();
  CHdrHelper(const CHdrHelper&) = delete;
  CHdrHelper& operator=(const CHdrHelper&) = delete;

  void ChangeSize(int width, int height);

  // "exposure" = the exposure in use.
  void SetUniforms(Program& program) const;
  // A fixed exposure; a negative one returns to automatic exposure.
  void SetExposure(float exposure);
  // The manual exposure when set, else the adapted one.
  float GetExposure() const { return m_manualExposure >= 0.0f ? m_manualExposure : m_exposure; }
  float GetAdaptedExposure() const { return m_exposure; }

  // With enabled false: the adapted exposure becomes 1.0 and nothing else happens.
  void DoPostProcess(bool enabled, bool compose);

  // The steps of DoPostProcess. CreateBlurredTex leaves the bloom in the first
  // level's second texture; it needs the viewport at (0, 0) and the frame's size.
  void CreateBlurredTex(const CMat4f& projection);
  void MeasureHistogramBin();
  float AdaptExposure(int width, int height);

  int GetBlurWidth(int level) const { return m_blurWidth[level]; }
  int GetBlurHeight(int level) const { return m_blurHeight[level]; }
  std::int64_t GetQueryResult(int bin) const { return m_queryResult[bin]; }
  bool IsQueryPending(int bin) const { return m_queryPending[bin]; }

  // ---------------------------------------------------------------------------
  // The numbers, as pure functions.

  // Bin i covers exposed luminance [BinLow(i), BinHigh(i)): from (1.6^i - 1) / 100
  // to (1.6^(i+1) - 1) / 100, the last bin up to 1e6; BinValue stands for it.
  static float BinLow(int bin);
  static float BinHigh(int bin);
  static float BinValue(int bin);
  // sqrt(0.1 / average luminance) within [0.25, 4]; the average is 0.1 while the
  // bins hold no more than an eighth of the frame's pixels.
  static float TargetExposure(const std::int64_t results[kBins], int width, int height);
  static float Adapt(float exposure, float target, std::int64_t elapsedMicroseconds);
  // Bloom level i is 256 / 2^i rows high and as wide as the frame's aspect says.
  static int BlurHeight(int level);
  static int BlurWidth(int level, int width, int height);

 private:
  void CollectQueryResults();

  CClock m_clock;
  std::int64_t m_lastTime = 0;
  GLuint m_frameTex = 0;
  GLuint m_frameFbo = 0;
  GLuint m_lumTex = 0;
  GLuint m_lumFbo = 0;
  GLuint m_blurTex[2 * kLevels] = {};
  GLuint m_blurFbo[2 * kLevels] = {};
  int m_blurWidth[kLevels] = {};
  int m_blurHeight[kLevels] = {};
  GLuint m_queries[kBins] = {};
  bool m_queryPending[kBins] = {};
  std::int64_t m_queryResult[kBins] = {};
  int m_queryIndex = 0;
  float m_exposure = 1.0f;
  float m_manualExposure = -1.0f;
  PassQuad m_quad;
  PassQuad m_innerQuad{0.2f, 0.8f};
};

}  // namespace engine
