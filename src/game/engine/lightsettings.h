#pragma once
// engine::LightSettings: the light of a scene, a plain record that its owner
// (the editor's scene) fills and may derive from. The light helper and the shadow
// map read it each time they bind or fit the light, so a change of lightDir or
// lightScale shows at the next pass; the cube-map names must not change while a
// light helper holds their textures.

#include "lib/core/mat.h"

#include <string>

namespace engine {

struct LightSettings {
  // Towards the light, of length 1; the sun shines along its negation.
  CVec3f lightDir;
  // Texture names of the two environment cube maps: the sky ("lightTex0") and
  // the sun ("lightTex1").
  std::string lightTex0;
  std::string lightTex1;
  // The shaders receive 1 / lightScale as "lightScale".
  float lightScale = 1.0f;
};

}  // namespace engine
