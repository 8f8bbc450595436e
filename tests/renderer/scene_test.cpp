#include "renderer/scene.h"

#include <gtest/gtest.h>

namespace {

TEST(SceneTest, DefaultsAreTheSunAtSixtyDegreesInAGreyFogWithoutAModel) {
  const Scene scene;
  EXPECT_NEAR(scene.lightDir.x, 0.3213938f, 1e-6f);
  EXPECT_NEAR(scene.lightDir.y, 0.5566704f, 1e-6f);
  EXPECT_NEAR(scene.lightDir.z, 0.7660444f, 1e-6f);
  EXPECT_EQ(scene.lightTex0, "env/shadow.hdr");
  EXPECT_EQ(scene.lightTex1, "env/sun.hdr");
  EXPECT_EQ(scene.lightScale, 2.4f);
  EXPECT_EQ(scene.fogColor, CVec3f(0.5f, 0.5f, 0.5f));
  EXPECT_EQ(scene.mainInstance.modelId, -1);
  EXPECT_TRUE(scene.extraInstances.empty());
  // The light helper and the shadow map take the scene as their light record.
  const engine::LightSettings& light = scene;
  EXPECT_EQ(&light.lightDir, &scene.lightDir);
}

}  // namespace
