// The HDR post-process: bloom sizes, histogram bins and the exposure's target
// and adaptation as numbers; the ledger, the histogram measured on real frames,
// the composition and the GL state it leaves.

#include "game/engine/hdrhelper.h"

#include "game/engine/program.h"

#include "render_pass_test_util.h"

#include <cmath>

namespace {

using engine::CHdrHelper;
using render_pass_test::GetBox;
using render_pass_test::GetInteger;
using render_pass_test::LedgerBytes;
using render_pass_test::ManualClock;

// The display colour the main pass writes for an exposed radiance x.
float Encode(float x) { return std::pow(x / (1.0f + x), 1.0f / 2.2f); }

TEST(HdrNumbersTest, BloomLevelsAre256RowsHalvedWithTheFramesAspect) {
  struct Case {
    int width, height;
    int widths[4];
  };
  // Each width is rounded from its own height, not halved from the level above: at 4:3 the second
  // is 128 * 4 / 3 = 170.67, so 171, and the third 64 * 4 / 3 = 85.33, so 85. An empty frame
  // counts as square.
  const Case cases[] = {{1024, 768, {341, 171, 85, 43}},
                        {800, 600, {341, 171, 85, 43}},
                        {1920, 1080, {455, 228, 114, 57}},
                        {0, 0, {256, 128, 64, 32}}};
  for (const Case& c : cases) {
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(CHdrHelper::BlurHeight(i), 256 >> i);
      EXPECT_EQ(CHdrHelper::BlurWidth(i, c.width, c.height), c.widths[i]) << c.width << " x " << c.height << " " << i;
    }
  }
}

TEST(HdrNumbersTest, BinsGrowByAFactorOf1Point6) {
  EXPECT_EQ(CHdrHelper::BinLow(0), 0.0f);
  EXPECT_NEAR(CHdrHelper::BinHigh(14), 11.519f, 1e-3);
  // Neighbours share their edge, so no radiance falls between these two bins. The last bin reaches
  // up to a million, but its value stays near its lower edge; the middle of so wide a bin would
  // let a small bright spot rule the average.
  EXPECT_EQ(CHdrHelper::BinLow(15), CHdrHelper::BinHigh(14));
  EXPECT_EQ(CHdrHelper::BinHigh(15), 1000000.0f);
  EXPECT_NEAR(CHdrHelper::BinValue(4), 0.0729f, 1e-4);
  EXPECT_NEAR(CHdrHelper::BinValue(15), 14.57f, 1e-2);
}

TEST(HdrNumbersTest, TargetExposureBringsTheAverageTowardsATenth) {
  struct Case {
    const char* what;
    int bin;
    std::int64_t count;
    float target;
  };
  // The target is the square root of 0.1 over the average: sqrt(0.1 / 0.0729) = 1.171 for bin 4,
  // and sqrt(0.1 / 14.57) = 0.083 for bin 15, which is raised to the lower limit 0.25. In the last
  // row an eighth of 64 x 48 is exactly 384 pixels, still too few, so the average is taken as 0.1
  // and the target is 1.
  const Case cases[] = {
      {"all in bin 4", 4, 1000, 1.171f},
      {"all in bin 0: clamped", 0, 1000, 4.0f},
      {"all in bin 15: clamped", 15, 1000, 0.25f},
      {"no more than an eighth of the pixels: the average counts as 0.1", 15, 384, 1.0f},
  };
  for (const Case& c : cases) {
    std::int64_t results[CHdrHelper::kBins] = {};
    results[c.bin] = c.count;
    EXPECT_NEAR(CHdrHelper::TargetExposure(results, 64, 48), c.target, 1e-3) << c.what;
  }
}

TEST(HdrNumbersTest, GapToTheTargetShrinksByPoint97PerThirtiethOfASecond) {
  // The factor is 0.97 to the power of the elapsed thirtieths of a second: half a step gives
  // sqrt(0.97) = 0.98489, a whole second 0.97^30 = 0.401. That keeps the speed independent of the
  // frame rate. Times are in microseconds.
  EXPECT_NEAR(CHdrHelper::Adapt(2.0f, 1.0f, 1000000 / 30), 1.0f + 0.97f, 1e-4);
  EXPECT_NEAR(CHdrHelper::Adapt(2.0f, 1.0f, 1000000 / 60), 1.0f + 0.98489f, 1e-4);
  EXPECT_NEAR(CHdrHelper::Adapt(2.0f, 1.0f, 1000000), 1.0f + 0.401f, 1e-3);
  EXPECT_EQ(CHdrHelper::Adapt(2.0f, 1.0f, 0), 2.0f);
}

class HdrHelperTest : public render_pass_test::GameFolderTest {
 protected:
  // Fills the bound frame with the display colour of radiance x and alpha a.
  static void Clear(float x, float a = 1.0f) {
    const float c = Encode(x);
    glClearColor(c, c, c, a);
    // Obeys the scissor test, which lets a case paint a small box into a frame already filled.
    glClear(GL_COLOR_BUFFER_BIT);
    // The clear colour is GL state that outlives this call, so it goes back to zero for the clears
    // that follow.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  }
};

TEST_F(HdrHelperTest, LedgerHoldsTheTenTexturesWhileTheHelperLives) {
  test_support::PixelTarget frame(8, 8);
  const GLint frameBuffer = GetInteger(GL_DRAW_FRAMEBUFFER_BINDING);
  {
    CHdrHelper hdr;
    EXPECT_EQ(LedgerBytes("Hdr helper"), 0u) << "no storage before ChangeSize";
    hdr.ChangeSize(64, 48);
    EXPECT_EQ(GetInteger(GL_DRAW_FRAMEBUFFER_BINDING), frameBuffer);
    // Two textures of the frame's size at 4 bytes a pixel, times 4 / 3 for a mip chain: 64 * 48 *
    // 4 * 4 / 3 = 16384 bytes apiece. The other eight are a pair for each blur level, without that
    // factor.
    unsigned expected = 2 * (64 * 48 * 4 * 4 / 3);
    for (int i = 0; i < 4; ++i) expected += 2 * hdr.GetBlurWidth(i) * hdr.GetBlurHeight(i) * 4;
    EXPECT_EQ(LedgerBytes("Hdr helper"), expected);
  }
  EXPECT_EQ(LedgerBytes("Hdr helper"), 0u);
}

TEST_F(HdrHelperTest, HistogramOfAFrameSetsTheTargetAndTheClockTheStep) {
  CHdrHelper hdr(ManualClock::Make());
  hdr.ChangeSize(64, 48);
  test_support::PixelTarget frame(64, 48);
  Clear(0.08f);  // bin 4
  // One bin a frame; the test lets each result arrive before the next frame.
  for (int i = 0; i < CHdrHelper::kBins + 1; ++i) {
    hdr.DoPostProcess(true, false);
    glFinish();
  }
  for (int bin = 0; bin < CHdrHelper::kBins; ++bin) {
    EXPECT_FALSE(hdr.IsQueryPending(bin) && bin != 0) << bin;
    // 64 * 0.6 is about 38 and 48 * 0.6 about 29, so 1102 pixels, give or take one row and one
    // column. That is above the eighth of the frame, 384, which TargetExposure needs before it
    // uses the measured average.
    if (bin == 4) {
      // The inner 60 % of the frame in each direction.
      EXPECT_NEAR(hdr.GetQueryResult(bin), 38 * 29, 38 + 29);
    } else {
      EXPECT_EQ(hdr.GetQueryResult(bin), 0) << bin;
    }
  }
  EXPECT_EQ(hdr.GetAdaptedExposure(), 1.0f) << "no time has passed";

  const float target = std::sqrt(0.1f / CHdrHelper::BinValue(4));
  ManualClock::Advance(1000000 / 30);
  // The adaptation starts from 1: with a target of 1.171 one thirtieth of a second gives 1.171 -
  // 0.171 * 0.97 = 1.005.
  EXPECT_NEAR(hdr.AdaptExposure(64, 48), target + (1.0f - target) * 0.97f, 1e-4);
  // A manual exposure wins in the main pass while the adaptation goes on.
  hdr.SetExposure(1.0f);
  // A hundred seconds are 3000 steps, and 0.97^3000 leaves no measurable gap to the target.
  ManualClock::Advance(100000000);
  hdr.DoPostProcess(true, false);
  EXPECT_EQ(hdr.GetExposure(), 1.0f);
  EXPECT_NEAR(hdr.GetAdaptedExposure(), target, 1e-3);
  hdr.SetExposure(-1.0f);
  EXPECT_NEAR(hdr.GetExposure(), target, 1e-3);

  // Off: the adapted exposure is 1, the manual one still wins, and no GL state moves.
  hdr.SetExposure(0.5f);
  // The passes above left the scissor test on. With it off and an odd viewport set, a disabled
  // helper that touched either would be noticed.
  glDisable(GL_SCISSOR_TEST);
  glViewport(1, 2, 30, 20);
  hdr.DoPostProcess(false, true);
  EXPECT_EQ(hdr.GetAdaptedExposure(), 1.0f);
  EXPECT_EQ(hdr.GetExposure(), 0.5f);
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_EQ(GetBox(GL_VIEWPORT), (std::array<GLint, 4>{1, 2, 30, 20}));
  glViewport(0, 0, 64, 48);
}

TEST_F(HdrHelperTest, ComposeGivesTheFrameBackWithBloomAroundTheBrightPart) {
  CHdrHelper hdr(ManualClock::Make());
  hdr.ChangeSize(128, 96);
  test_support::PixelTarget frame(128, 96);
  const GLint frameBuffer = GetInteger(GL_DRAW_FRAMEBUFFER_BINDING);
  Clear(0.3f, 0.5f);
  glEnable(GL_SCISSOR_TEST);
  // Covers x 60 to 67 and y 44 to 51, so 63,47 lies inside the bright box and 71,48 is the fourth
  // pixel beyond its edge. Radiance 50 encodes to about 253 of 255, hence the limit of 250 below.
  glScissor(60, 44, 8, 8);
  Clear(50.0f);
  glDisable(GL_SCISSOR_TEST);
  const std::uint8_t background = frame.ReadPixel(2, 2)[0];
  const std::uint8_t beside = frame.ReadPixel(71, 48)[0];
  glActiveTexture(GL_TEXTURE2);

  hdr.DoPostProcess(true, true);
  EXPECT_NEAR(frame.ReadPixel(2, 2)[0], background, 2) << "far from the bright part the frame is as it was";
  EXPECT_NEAR(frame.ReadPixel(2, 2)[3], 128, 1) << "its alpha stays";
  EXPECT_GT(frame.ReadPixel(71, 48)[0], beside + 10) << "beside it the bloom adds light";
  EXPECT_GT(frame.ReadPixel(63, 47)[0], 250);

  // DoPostProcess turns the scissor test on and leaves it on, so the case has to switch it off
  // again at its end.
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_EQ(GetBox(GL_VIEWPORT), (std::array<GLint, 4>{0, 0, 128, 96}));
  EXPECT_EQ(GetInteger(GL_DRAW_FRAMEBUFFER_BINDING), frameBuffer);
  EXPECT_EQ(GetInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
  EXPECT_EQ(GetInteger(GL_CURRENT_PROGRAM), 0);
  glDisable(GL_SCISSOR_TEST);
}

TEST_F(HdrHelperTest, EmptyFrameIsTreatedAsTwoByTwo) {
  CHdrHelper hdr(ManualClock::Make());
  hdr.ChangeSize(0, 0);
  EXPECT_EQ(hdr.GetBlurWidth(0), 256);
  test_support::PixelTarget frame(4, 4);
  glViewport(0, 0, 0, 0);
  hdr.DoPostProcess(true, true);
  EXPECT_TRUE(std::isfinite(hdr.GetExposure()));
  glDisable(GL_SCISSOR_TEST);
}

TEST_F(HdrHelperTest, SetUniformsGivesTheExposureInUse) {
  engine::Program program(test_support::BuildProgram(test_support::kPositionVertexSource,
                                                     "#version 150 core\n"
                                                     "uniform float exposure;\n"
                                                     "out vec4 color;\n"
                                                     "void main() { color = vec4(exposure); }\n"));
  CHdrHelper hdr;
  // glUniform calls write to the program in use, so this one must be current before SetUniforms.
  glUseProgram(program.GetId());
  float exposure = 0.0f;
  hdr.SetUniforms(program);
  glGetUniformfv(program.GetId(), program.GetUniformLocation("exposure"), &exposure);
  EXPECT_EQ(exposure, 1.0f);
  hdr.SetExposure(2.5f);
  hdr.SetUniforms(program);
  glGetUniformfv(program.GetId(), program.GetUniformLocation("exposure"), &exposure);
  EXPECT_EQ(exposure, 2.5f);
  glUseProgram(0);
}

}  // namespace
