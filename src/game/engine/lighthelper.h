#pragma once
// engine::LightHelper: the two environment cube maps of the light and the light
// uniforms of the main pass.
//
// It takes one texture-manager reference on each cube map named by the light
// record (lightTex0 the sky, lightTex1 the sun) when it is made and gives the
// same two references back when it goes; a cube map that cannot be loaded is the
// texture manager's fallback. lightDir and lightScale are read at every bind, so
// changes show at the next pass. The texture manager and the light record must
// outlive the helper.

#include "game/engine/lightsettings.h"
#include "lib/renderer/tex_util.h"
#include "lib/renderer/texturedesc.h"

#include <string>

class TextureManager;

namespace engine {

class Program;

class LightHelper {
 public:
  LightHelper(TextureManager* textureManager, const LightSettings* settings);
  ~LightHelper();
  LightHelper(const LightHelper&) = delete;
  LightHelper& operator=(const LightHelper&) = delete;

  // "lightDir"; the sky on unit 8 ("lightTex0") and the sun on unit 9
  // ("lightTex1") as cube maps, unit 0 active again; "lightScale" = 1 / lightScale.
  void SetUniforms(Program& program) const;
  // "lightDir" only.
  void SetLightDirUniform(Program& program) const;

  const Texture& GetLightTex0() const { return m_lightTex0; }
  const Texture& GetLightTex1() const { return m_lightTex1; }

  // How an environment cube map is loaded and sampled: linear, mipmapped,
  // clamped, compression allowed.
  static TextureDesc MakeCubeMapDesc(const std::string& fileName);

 private:
  TextureManager* m_textureManager;
  const LightSettings* m_settings;
  // The descriptions the references were taken with.
  TextureDesc m_desc0;
  TextureDesc m_desc1;
  Texture m_lightTex0;
  Texture m_lightTex1;
};

}  // namespace engine
