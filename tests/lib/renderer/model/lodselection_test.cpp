#include "lib/renderer/model/lodselection.h"

#include "model_draw_support.h"

#include "game/globalsettings.h"
#include "lib/model/metadatamap.h"
#include "lib/model/model.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

// A model whose box is the unit cube at the origin, with levels in the order
// given (which must already be by visibleTo, largest first).
std::unique_ptr<Model> ModelOf(const std::vector<std::pair<float, float>>& ranges) {
  std::vector<ModelLod> lods;
  for (const auto& range : ranges) {
    ModelLod lod;
    lod.visibleFrom = range.first;
    lod.visibleTo = range.second;
    lods.push_back(lod);
  }
  return std::make_unique<Model>(lods, new MetadataMap, new BoundingInfo{CVec3f(0, 0, 0), CVec3f(1, 1, 1)}, Collider());
}

// A camera 668 pixels high (scale 1 at quality 2) with its eye at eye.
engine::View CameraAt(const CVec3f& eye, int height = 668) {
  return engine::View(1000, height, 1.0f, 1.0f, 10000.0f, eye, CVec3f(0.5f, 0.5f, 0.5f), CVec3f(0, 0, 1));
}

std::vector<int> Visible(const Model& model, const engine::View& view, const CMat4f& transf = CMat4f::Identity()) {
  std::vector<int> out = {7, 7, 7, 7, 7, 7};
  render_util::GetVisibleLods(model, transf, view, out);
  return out;
}

class LodSelectionTest : public testing::Test {
 protected:
  ~LodSelectionTest() override { GetAppConfig().geometryQuality = m_saved; }

  int m_saved = GetAppConfig().geometryQuality;
};

TEST_F(LodSelectionTest, LevelsAreVisibleFromTheirStartUpToBeforeTheirEnd) {
  GetAppConfig().geometryQuality = 2;
  // Far first: 100..1000, then 10..100, then an overlapping 0..50, then one never shown.
  const std::unique_ptr<Model> model = ModelOf({{100, 1000}, {10, 100}, {0, 50}, {0, 0}});
  struct Case {
    float distance;
    std::vector<int> visible;
  };
  // Distances along x from the box's face at x = 1.
  const Case cases[] = {{5, {-1, -1, 2, -1}},   {10, {-1, 1, 2, -1}},   {49.9f, {-1, 1, 2, -1}}, {50, {-1, 1, -1, -1}},
                        {100, {0, -1, -1, -1}}, {999, {0, -1, -1, -1}}, {1000, {-1, -1, -1, -1}}};
  for (const Case& c : cases) {
    EXPECT_EQ(Visible(*model, CameraAt(CVec3f(1 + c.distance, 0.5f, 0.5f))), c.visible) << "at " << c.distance;
  }
  EXPECT_EQ(Visible(*model, CameraAt(CVec3f(0.5f, 0.5f, 0.5f))), (std::vector<int>{-1, -1, 2, -1})) << "inside";
}

TEST_F(LodSelectionTest, TheInstanceMatrixMovesTheBoxAndTheViewportHeightStretchesTheRanges) {
  GetAppConfig().geometryQuality = 2;
  const std::unique_ptr<Model> model = ModelOf({{0, 100}});
  const CVec3f eye(150.5f, 0.5f, 0.5f);
  EXPECT_EQ(Visible(*model, CameraAt(eye)), std::vector<int>{-1});
  // Moved 60 towards the eye: 89.5 away.
  EXPECT_EQ(Visible(*model, CameraAt(eye), test_support::ScaleMove(1, 1, 1, 60, 0, 0)), std::vector<int>{0});
  // 1436 pixels high: twice the distances.
  EXPECT_EQ(Visible(*model, CameraAt(eye, 1436)), std::vector<int>{0});
  GetAppConfig().geometryQuality = 0;
  EXPECT_EQ(Visible(*model, CameraAt(eye, 1436)), std::vector<int>{-1});
}

TEST_F(LodSelectionTest, NothingIsVisibleAtANanDistanceOrWithoutLevels) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(Visible(*ModelOf({{0, 100000}}), CameraAt(CVec3f(nan, 0, 0))), std::vector<int>{-1});
  Model empty(std::vector<ModelLod>(), new MetadataMap, new BoundingInfo(), Collider());
  EXPECT_TRUE(Visible(empty, CameraAt(CVec3f(0, 0, 0))).empty());
}

}  // namespace
