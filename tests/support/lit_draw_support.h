#pragma once
// Drawing models with the game's own programs, lit by the real render passes:
// the light helper over cube maps of known uniform radiance written by the test,
// the shadow map, SSAO and a fixed exposure, on llvmpipe at 128 x 128.
//
// The fixture works in a copy of the build's game folder (its shaders and
// textures) as the working directory, with the game's program list in the
// program manager. Its camera looks straight down on the x-y plane from
// (0, 0, 10): the square from (-4, -4) to (4, 4) at z = 0 fills most of the
// picture. Technique tests of the lit families (physically based, reflective,
// transparent, ...) draw their fixture quads with it.

#include "model_draw_support.h"

#include "game/engine/hdrhelper.h"
#include "game/engine/lighthelper.h"
#include "game/engine/lightsettings.h"
#include "game/engine/shadowmap.h"
#include "game/engine/ssaohelper.h"
#include "lib/renderer/texturemanager.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace test_support {

// A mesh of AddQuadMesh that also has tangents (1, 0, 0, handedness 1) and a
// second texture coordinate equal to the first, for techniques that read them.
int AddSurfaceQuadMesh(ModelData& data, const std::string& name, const std::vector<Quad>& quads);

typedef std::array<std::uint8_t, 4> Pixel;

class LitDrawTest : public ModelDrawTest {
 protected:
  static constexpr int kSize = 128;

  // Everything (camera, HDR, shadow and SSAO targets) size x size pixels.
  explicit LitDrawTest(int size = kSize);
  ~LitDrawTest() override;

  // A uniform sky (lightTex0) and a uniform sun (lightTex1) of these radiances,
  // the sun shining along -lightDir (lightDir towards it, normalised here).
  void SetLight(const CVec3f& sky, const CVec3f& sun, const CVec3f& lightDir = CVec3f(0, 0, 1));

  // A TGA (bytes of test_support::TgaBytes) written as res/textures/<name>,
  // described as a material map (linear filters, mipmapped, repeating).
  engine::TextureDesc AddTexture(const std::string& name, const std::string& tga);
  // A solid 4 x 4 texture of the colour (RGB or RGBA) under AddTexture, named
  // test/solid_<r>_<g>_<b>[_<a>].tga.
  engine::TextureDesc Solid(const std::vector<unsigned char>& colour);
  // Linear from a display value of 0..255, as the programs decode colour maps.
  static float Linear(int value);
  // Takes a texture reference on every map of the material, as opening a model
  // does (an unset map gets the fallback image); given back at the end.
  void ReferenceMaps(const Material& material);
  // A material of the type from the factory, its maps referenced, kept to the end.
  Material* FactoryMaterial(MaterialType type);

  // The techniques of one frame, rows indexed by material type; null: the pass
  // is not drawn (without an SSAO row the main pass has no SSAO).
  struct Rows {
    ITechnique* const* main = nullptr;
    ITechnique* const* depth = nullptr;
    ITechnique* const* ssao = nullptr;
  };
  // The frame of the renderer's collection as the editor draws it: the shadow
  // map (its depth pass, empty without a depth row), the SSAO pass, then the main
  // pass into target (which needs a depth buffer), cleared to (0, 0, 0, 0).
  void DrawFrame(PixelTarget& target, const Rows& rows);
  // A render helper of the fixture's camera over the light, shadow map, exposure
  // and, when asked, SSAO (the SSAO pass needs it).
  engine::RenderHelper PassHelper(bool withSsao);
  // A render helper of the fixture's camera for the flat passes (COLOR, CBLEND).
  engine::RenderHelper FlatHelper() const;

  // The window pixel of a world point seen by the fixture's camera.
  CVec2f PixelOf(const CVec3f& world) const;
  Pixel At(const PixelTarget& target, const CVec3f& world) const;
  // The radiance a main-pass colour stands for: the output encoding inverted
  // (exposure 1, no fog).
  static CVec3f Radiance(const Pixel& pixel);
  // The RGBA of the SSAO input texture at a world point, after DrawFrame.
  std::array<float, 4> SsaoInputAt(const CVec3f& world) const;

  int m_size;
  engine::View m_view;
  engine::LightSettings m_light;

 private:
  TempDir m_game;
  ScopedWorkingDir m_inGame;

 protected:
  TextureManager m_textures;
  engine::CHdrHelper m_hdr;
  engine::ShadowMap m_shadow;
  engine::SsaoHelper m_ssao;

 private:
  std::unique_ptr<engine::LightHelper> m_lightHelper;
  std::vector<engine::TextureDesc> m_references;
  std::vector<std::unique_ptr<Material>> m_materials;
  int m_lights = 0;
};

}  // namespace test_support
