/*
 * Supplies the default light and grey fog of a new scene.
 */
#include "renderer/scene.h"

#include <cmath>

namespace {

CVec3f DefaultLightDir() {
  // About (0.5, 0.866, 1.192) with length 1.556, so the unit result is about (0.321, 0.557,
  // 0.766).
  const CVec3f dir(std::cos(1.0471976f), std::sin(1.0471976f), std::tan(0.87266463f));
  const float length = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
  return CVec3f(dir.x / length, dir.y / length, dir.z / length);
}

}  // namespace

const CVec3f kDefaultLightDir = DefaultLightDir();

Scene::Scene() : fogColor(0.5f, 0.5f, 0.5f) {
  lightDir = kDefaultLightDir;
  lightTex0 = "env/shadow.hdr";
  lightTex1 = "env/sun.hdr";
  lightScale = 2.4f;
}
