/*
 * Computes the stretch factor from viewport height and quality setting; height 980 at quality 3
 * gives 1080 * 2.5 / 768 = 3.515625.
 */
#include "lib/renderer/model/technique/lod_scale.h"

#include "game/globalsettings.h"

namespace {

float QualityFactor(int geometryQuality) {
  switch (geometryQuality) {
    case 1:
      return 0.75f;
    case 2:
      return 1.0f;
    case 3:
      return 2.5f;
    default:
      return 0.5f;
  }
}

}  // namespace

float CalcLodDistanceScale(int /*width*/, int height) {
  return (static_cast<float>(height) + 100.0f) * QualityFactor(GetAppConfig().geometryQuality) / 768.0f;
}
