/*
 * Checks that CalcLodDistanceScale follows the quality setting and the viewport height but not the
 * width. The fixture saves the global quality level and puts it back.
 */
#include "lib/renderer/model/technique/lod_scale.h"

#include "game/globalsettings.h"

#include <gtest/gtest.h>

namespace {

class LodScaleTest : public testing::Test {
 protected:
  // Runs after a failed expectation too, so no changed level leaks into other tests.
  ~LodScaleTest() override { GetAppConfig().geometryQuality = m_saved; }

  int m_saved = GetAppConfig().geometryQuality;
};

TEST_F(LodScaleTest, QualityAndViewportHeightGiveTheScale) {
  struct Case {
    int quality;
    int height;
    float scale;
  };
  // (height + 100) * q / 768; the levels other than 1, 2 and 3 count as 0.5.
  const Case cases[] = {{2, 668, 1.0f}, {1, 668, 0.75f}, {3, 668, 2.5f},  {0, 668, 0.5f},
                        {4, 668, 0.5f}, {-1, 668, 0.5f}, {2, 1436, 2.0f}, {2, 0, 100.0f / 768.0f}};
  // Height 668 gives 768 / 768, so the result is the level's own factor; 1436 doubles it.
  for (const Case& c : cases) {
    GetAppConfig().geometryQuality = c.quality;
    EXPECT_FLOAT_EQ(CalcLodDistanceScale(1024, c.height), c.scale)
        << "quality " << c.quality << ", height " << c.height;
  }
  GetAppConfig().geometryQuality = 2;
  EXPECT_EQ(CalcLodDistanceScale(1, 668), 1.0f) << "exactly 1, whatever the width";
  EXPECT_EQ(CalcLodDistanceScale(99999, 668), 1.0f);
}

}  // namespace
