// What the physically based techniques draw with the game's programs through the
// real render passes, read back on llvmpipe: fixture quads with generated
// textures under a light of known radiance, and the sample bus. Each test writes
// its pictures as physical_<name>.png into the working directory.
#include "lib/renderer/model/technique/physicaltechnique.h"

#include "lib/model/model.h"
#include "lib/model/model_util.h"
#include "lib/renderer/model/instancevisitors.h"
#include "lib/renderer/model/texturerefvisitor.h"
#include "lib/renderer/tex_util.h"
#include "lit_draw_support.h"
#include "physical_members.h"
#include "texture_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace {

using physical_test::PassRow;
using test_support::LitDrawTest;
using test_support::Pixel;
using test_support::PixelTarget;
using test_support::Quad;
using test_support::SolidTga;
using test_support::TgaBytes;
typedef std::vector<unsigned char> Bytes;

class PhysicalDrawTest : public LitDrawTest {
 protected:
  PhysicalDrawTest()
      : m_main(RenderPass::MAIN, &m_textures),
        m_depth(RenderPass::DEPTH, &m_textures),
        m_ssaoRow(RenderPass::SSAO, &m_textures),
        m_color(RenderPass::COLOR, &m_textures),
        m_cblend(RenderPass::CBLEND, &m_textures) {}

  // An 8 x 1 texture, the left half of one colour and the right of the other.
  engine::TextureDesc Halves(const std::string& name, const Bytes& left, const Bytes& right) {
    Bytes pixels;
    for (int x = 0; x < 8; ++x)
      pixels.insert(pixels.end(), x < 4 ? left.begin() : right.begin(), x < 4 ? left.end() : right.end());
    engine::TextureDesc desc = AddTexture("test/" + name + ".tga", TgaBytes(8, 1, 3, pixels));
    desc.minFilter = engine::MinFilterMode::NEAREST;
    desc.magFilter = engine::MagFilterMode::NEAREST;
    return desc;
  }
  // A 2D array of solid RGBA layers, registered as a texture the program makes.
  engine::TextureDesc LogoArray(const std::vector<Bytes>& layers) {
    std::vector<std::string> files;
    for (std::size_t i = 0; i < layers.size(); ++i) {
      files.push_back("res/textures/test/logo_" + std::to_string(m_logos) + "_" + std::to_string(i) + ".tga");
      test_support::WriteFile(files.back(), SolidTga(4, 4, layers[i]));
    }
    engine::TextureDesc desc;
    desc.type = engine::TexType::TWOD_ARRAY;
    desc.fileName = "?test-logo-" + std::to_string(m_logos++);
    m_textures.AddCustom(desc, tex_util::Load2DArray(nullptr, files, engine::MagFilterMode::LINEAR,
                                                     engine::MinFilterMode::LINEAR, engine::WrapMode::CLAMP_TO_EDGE,
                                                     engine::WrapMode::CLAMP_TO_EDGE, false, false, false));
    return desc;
  }

  // A material of the type whose maps are neutral (white albedo, matte
  // dielectric, flat normals, no masks, a transparent logo), changed by setup,
  // added to the model data with its textures referenced.
  int MakeMaterial(MaterialType type, const std::function<void(Material&)>& setup = {}, int order = 0) {
    Material* material = physical_test::MakeMaterial(type);
    if (order != 0) material = new Material(type, std::unique_ptr<Material>(material)->GetProperties(), order);
    for (auto& property : material->GetProperties()) {
      prop::Map* map = boost::get<prop::Map>(&property.second);
      if (map == nullptr) continue;
      const std::string& key = property.first;
      if (key == "map_albedo" || key == "map_op_1" || key == "map_op_2" || key == "map_ao") {
        map->td = Solid({255, 255, 255});
      } else if (key == "map_albedo_gloss") {
        map->td = Solid({255, 255, 255, 0});
      } else if (key == "map_metal_gloss_ao") {
        map->td = Solid({0, 0, 255});
      } else if (key == "map_dirt" || key == "map_rust") {
        map->td = Solid({128, 128, 128});
      } else if (key == "map_logo") {
        map->td = m_clearLogo.fileName.empty() ? (m_clearLogo = LogoArray({{0, 0, 0, 0}})) : m_clearLogo;
      } else if (key.size() > 7 && key.compare(key.size() - 7, 7, "_normal") == 0) {
        map->td = Solid({128, 128, 255});
        map->td.redGreen = true;
      } else {
        map->td = Solid({0, 0, 0});  // the masks
      }
    }
    if (setup) setup(*material);
    ReferenceMaps(*material);
    return m_data.materials.Add("material" + std::to_string(m_data.materials.Size()), material);
  }

  static void SetMap(Material& material, const char* key, const engine::TextureDesc& desc) {
    material.GetProperty<prop::Map>(key).td = desc;
  }
  // The albedo map of any physically based type (the gloss-only types keep their gloss 0).
  void SetAlbedo(Material& material, const Bytes& rgb) {
    if (material.GetProperties().count("map_albedo_gloss") != 0) {
      SetMap(material, "map_albedo_gloss", Solid({rgb[0], rgb[1], rgb[2], 0}));
    } else {
      SetMap(material, "map_albedo", Solid(rgb));
    }
  }

  // A quad of the material in the next frames, with the instance's attribute slots.
  void Place(int material, float x0, float y0, float x1, float y1, float z, const ModelInstance& slots = {},
             const CMat4f& transf = CMat4f::Identity()) {
    const int mesh = test_support::AddSurfaceQuadMesh(m_data, "quad" + std::to_string(m_data.meshes.Size()),
                                                      {Quad{x0, y0, x1, y1, z, {material}}});
    ModelInstance instance = slots;
    instance.transf = transf;
    m_placed.push_back({mesh, instance});
  }
  // A new frame's collection with the placed quads.
  void AddPlaced() {
    m_renderer.Clear();
    for (const Placed& p : m_placed)
      m_renderer.Add(p.mesh, 0, &p.instance.transf, &p.instance.attrPos, &p.instance.attr);
  }
  void Collect() {
    AddPlaced();
    m_renderer.Sort();
  }
  // The main pass (and the depth and SSAO passes as asked) of what is placed.
  void Draw(PixelTarget& target, bool depth = false, bool ssao = false) {
    Collect();
    Rows rows;
    rows.main = m_main.Get();
    if (depth) rows.depth = m_depth.Get();
    if (ssao) rows.ssao = m_ssaoRow.Get();
    DrawFrame(target, rows);
  }
  // One flat pass (COLOR or CBLEND) of what is placed, cleared to (0, 0, 0, 0).
  void DrawFlat(const PassRow& row) {
    Collect();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    RenderPass(FlatHelper(), row.Get());
  }

  static ModelInstance Slot(int slot, const std::vector<float>& values) {
    ModelInstance instance;
    instance.SetInstAttr(slot, values.data(), static_cast<int>(values.size()));
    return instance;
  }
  static int CountOpaque(const PixelTarget& target) {
    const std::vector<std::uint8_t> rgba = target.ReadPixels();
    int count = 0;
    for (std::size_t i = 3; i < rgba.size(); i += 4) count += rgba[i] == 255 ? 1 : 0;
    return count;
  }

  struct Placed {
    int mesh;
    ModelInstance instance;
  };
  PassRow m_main;
  PassRow m_depth;
  PassRow m_ssaoRow;
  PassRow m_color;
  PassRow m_cblend;
  std::deque<Placed> m_placed;
  engine::TextureDesc m_clearLogo;
  int m_logos = 0;
};

MATCHER_P2(RadianceNear, expected, tolerance, "") {
  const CVec3f& r = arg;
  *result_listener << "radiance (" << r.x << ", " << r.y << ", " << r.z << ")";
  return std::abs(r.x - expected.x) <= tolerance * expected.x + 0.01f &&
         std::abs(r.y - expected.y) <= tolerance * expected.y + 0.01f &&
         std::abs(r.z - expected.z) <= tolerance * expected.z + 0.01f;
}

struct TypeCase {
  MaterialType type;
  const char* name;
};
const TypeCase kTypes[] = {
    {MaterialType::PHYSICAL, "phys"},
    {MaterialType::PHYSICAL_OP, "op"},
    {MaterialType::PHYSICAL_NRML_MAP, "nrml_map"},
    {MaterialType::PHYSICAL_NRML_MAP_CBLEND, "cblend"},
    {MaterialType::PHYSICAL_NRML_MAP_CBLEND_DIRT, "cblend_dirt"},
    {MaterialType::PHYSICAL_NRML_MAP_CBLEND_DIRT_LOGO, "cblend_dirt_logo"},
    {MaterialType::PHYSICAL_NRML_MAP_OP, "nrml_map_op"},
    {MaterialType::PHYSICAL_NRML_MAP_CBLEND_OP, "cblend_op"},
    {MaterialType::PHYSICAL_NRML_MAP_UV1_AO, "uv1_ao"},
    {MaterialType::PHYSICAL_NRML_MAP_OP_UV1_AO, "op_uv1_ao"},
    {MaterialType::PHYSICAL_GLOSS_ONLY, "gloss_only"},
    {MaterialType::PHYSICAL_OP_GLOSS_ONLY, "op_gloss_only"},
};

std::string NameOf(MaterialType type) {
  for (const TypeCase& c : kTypes) {
    if (c.type == type) return c.name;
  }
  return "?";
}

TEST_F(PhysicalDrawTest, EveryTypeCoversItsQuadAndARedAlbedoStaysRed) {
  for (const TypeCase& c : kTypes) {
    m_placed.clear();
    Place(MakeMaterial(c.type, [&](Material& m) { SetAlbedo(m, {230, 20, 20}); }), -2, -2, 2, 2, 0);
    PixelTarget target(kSize, kSize, true);
    Draw(target, true, true);
    test_support::SavePicture(target, std::string("physical_red_") + c.name);
    const CVec2f low = PixelOf(CVec3f(-2, -2, 0));
    const CVec2f high = PixelOf(CVec3f(2, 2, 0));
    const float area = (high.x - low.x) * (high.y - low.y);
    EXPECT_NEAR(CountOpaque(target), area, 0.02f * area) << c.name;
    for (const CVec3f& point : {CVec3f(0, 0, 0), CVec3f(-1.5f, 1.5f, 0), CVec3f(1.5f, -1.5f, 0)}) {
      const Pixel p = At(target, point);
      EXPECT_GT(p[0], 150) << c.name;
      EXPECT_LT(p[1] + 60, p[0]) << c.name;
      EXPECT_LT(p[2] + 60, p[0]) << c.name;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.name;
  }
}

// The furnace: all that a white dielectric reflects of a uniform sky, matte or
// polished, is the sky's radiance, channel by channel.
TEST_F(PhysicalDrawTest, WhiteDielectricInShadowUnderAUniformSkyGivesTheSkyRadiance) {
  const CVec3f sky(0.2f, 0.4f, 0.8f);
  SetLight(sky, CVec3f(0, 0, 0));
  Place(MakeMaterial(MaterialType::PHYSICAL), -3, -3, -0.5f, 3, 0);
  Place(MakeMaterial(MaterialType::PHYSICAL,
                     [&](Material& m) {
                       SetMap(m, "map_metal_gloss_ao", Solid({0, 255, 255}));
                     }),
        0.5f, -3, 3, 3, 0);
  PixelTarget target(kSize, kSize, true);
  Draw(target);
  test_support::SavePicture(target, "physical_furnace");
  for (const CVec3f& matte : {CVec3f(-2, 0, 0), CVec3f(-1, 2, 0)}) {
    EXPECT_THAT(Radiance(At(target, matte)), RadianceNear(sky, 0.04f)) << "matte";
  }
  for (const CVec3f& polished : {CVec3f(2, 0, 0), CVec3f(1, -2, 0)}) {
    EXPECT_THAT(Radiance(At(target, polished)), RadianceNear(sky, 0.04f)) << "polished";
  }
}

TEST_F(PhysicalDrawTest, MetalReflectsTheSkyTintedByItsAlbedo) {
  const CVec3f sky(0.6f, 0.6f, 0.6f);
  SetLight(sky, CVec3f(0, 0, 0));
  Place(MakeMaterial(MaterialType::PHYSICAL,
                     [&](Material& m) {
                       SetMap(m, "map_albedo", Solid({255, 180, 60}));
                       SetMap(m, "map_metal_gloss_ao", Solid({255, 230, 255}));
                     }),
        -2, -2, 2, 2, 0);
  PixelTarget target(kSize, kSize, true);
  Draw(target);
  test_support::SavePicture(target, "physical_metal");
  const CVec3f tinted(sky.x * Linear(255), sky.y * Linear(180), sky.z * Linear(60));
  EXPECT_THAT(Radiance(At(target, CVec3f(0.5f, 0.5f, 0))), RadianceNear(tinted, 0.1f));
}

// The colour-blend types: the instance's colour shows where the mask is (the
// left half) and nowhere else; an instance without a colour keeps the albedo.
TEST_F(PhysicalDrawTest, ColourBlendColourShowsOnlyInsideItsMask) {
  for (MaterialType type :
       {MaterialType::PHYSICAL_NRML_MAP_CBLEND, MaterialType::PHYSICAL_NRML_MAP_CBLEND_DIRT,
        MaterialType::PHYSICAL_NRML_MAP_CBLEND_OP, MaterialType::PHYSICAL_NRML_MAP_CBLEND_DIRT_LOGO}) {
    m_placed.clear();
    const int material = MakeMaterial(type, [&](Material& m) {
      const char* key = m.GetProperties().count("map_cblend") != 0 ? "map_cblend" : "map_cblend_dirt_rust";
      SetMap(m, key, Halves("mask", {255, 0, 0}, {0, 0, 0}));
    });
    Place(material, -3, 0.5f, 3, 3, 0, Slot(0, {0.1f, 0.2f, 1.0f}));
    Place(material, -3, -3, 3, -0.5f, 0);
    PixelTarget target(kSize, kSize, true);
    Draw(target);
    const std::string name = NameOf(type);
    test_support::SavePicture(target, "physical_mask_" + name);
    const Pixel inside = At(target, CVec3f(-1.5f, 1.75f, 0));
    const Pixel outside = At(target, CVec3f(1.5f, 1.75f, 0));
    EXPECT_GT(inside[2], inside[0] + 80) << name << ": blue inside the mask";
    EXPECT_NEAR(outside[0], outside[2], 12) << name << ": white outside it";
    EXPECT_GT(outside[0], 150) << name;
    const Pixel uncoloured = At(target, CVec3f(-1.5f, -1.75f, 0));
    EXPECT_NEAR(uncoloured[0], uncoloured[2], 12) << name << ": no colour, no blending";
  }
}

TEST_F(PhysicalDrawTest, DirtShowsWithAgeAndNotWithout) {
  const int material = MakeMaterial(MaterialType::PHYSICAL_NRML_MAP_CBLEND_DIRT, [&](Material& m) {
    SetMap(m, "map_cblend_dirt_rust", Solid({0, 255, 0}));
    SetMap(m, "map_dirt", Solid({150, 90, 30}));
    prop::DirtRust& dirt = m.GetProperty<prop::DirtRust>("dirt_rust");
    dirt.dirtColor = CVec3f(1, 1, 1);
    dirt.dirtOpacity = 1.0f;
    dirt.age = 1.0f;
  });
  Place(material, -3, 1, 3, 3, 0, Slot(1, {0.0f}));
  Place(material, -3, -1, 3, 0.8f, 0, Slot(1, {1.0f}));
  Place(material, -3, -3, 3, -1.2f, 0);
  PixelTarget target(kSize, kSize, true);
  Draw(target);
  test_support::SavePicture(target, "physical_dirt");
  const Pixel clean = At(target, CVec3f(0, 2, 0));
  EXPECT_NEAR(clean[0], clean[2], 12) << "age 0: no dirt";
  for (const CVec3f& dirty : {CVec3f(0, 0, 0), CVec3f(0, -2, 0)}) {
    const Pixel p = At(target, dirty);
    EXPECT_GT(p[0], p[2] + 50) << "the instance's age, or the material's: dirt";
  }
}

TEST_F(PhysicalDrawTest, LogoShowsTheLayerTheInstanceNames) {
  const engine::TextureDesc logo = LogoArray({{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}});
  const int material =
      MakeMaterial(MaterialType::PHYSICAL_NRML_MAP_CBLEND_DIRT_LOGO, [&](Material& m) { SetMap(m, "map_logo", logo); });
  Place(material, -3, 1, 3, 3, 0, Slot(2, {0.0f}));
  Place(material, -3, -1, 3, 0.8f, 0, Slot(2, {2.0f}));
  Place(material, -3, -3, 3, -1.2f, 0);
  PixelTarget target(kSize, kSize, true);
  Draw(target);
  test_support::SavePicture(target, "physical_logo");
  const auto dominant = [&](const CVec3f& point) {
    const Pixel p = At(target, point);
    return static_cast<int>(std::max_element(p.begin(), p.begin() + 3) - p.begin());
  };
  EXPECT_EQ(dominant(CVec3f(0, 2, 0)), 0) << "layer 0";
  EXPECT_EQ(dominant(CVec3f(0, 0, 0)), 2) << "layer 2";
  EXPECT_EQ(dominant(CVec3f(0, -2, 0)), 1) << "no layer given: layer 1";
  EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "blending ends with the pass";
}

// A 50 % grey multiplication on a white albedo looks like an albedo of half the
// white, shown beside it.
TEST_F(PhysicalDrawTest, GreyMultiplyHalvesTheAlbedo) {
  SetLight(CVec3f(0.8f, 0.8f, 0.8f), CVec3f(0, 0, 0));
  Place(MakeMaterial(MaterialType::PHYSICAL_OP,
                     [&](Material& m) {
                       SetMap(m, "map_op_1", Solid({128, 128, 128}));
                       prop::Operation& op = m.GetProperty<prop::Operation>("operation_1");
                       op.op = prop::Operation::Op::MULTIPLICATION;
                     }),
        -3, -2, -0.5f, 2, 0);
  // 186 is the display value of half the white's linear albedo.
  Place(MakeMaterial(MaterialType::PHYSICAL, [&](Material& m) { SetAlbedo(m, {186, 186, 186}); }), 0.5f, -2, 3, 2, 0);
  PixelTarget target(kSize, kSize, true);
  Draw(target);
  test_support::SavePicture(target, "physical_multiply");
  const Pixel multiplied = At(target, CVec3f(-1.75f, 0, 0));
  const Pixel half = At(target, CVec3f(1.75f, 0, 0));
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(multiplied[c], half[c], 3) << c;
  EXPECT_LT(multiplied[0], 200) << "darker than white";
}

// A quad between the sun and the floor: its shadow on the floor, seen beside it,
// leaves the sky's light only.
TEST_F(PhysicalDrawTest, DepthPassShadowsTheFloorUnderAQuad) {
  const CVec3f sky(0.2f, 0.2f, 0.2f);
  SetLight(sky, CVec3f(1, 1, 1), CVec3f(0.5f, 0, 0.866f));
  Place(MakeMaterial(MaterialType::PHYSICAL), -4, -4, 4, 4, 0);
  Place(MakeMaterial(MaterialType::PHYSICAL), -1, -1, 1, 1, 3);
  // The shadow falls 3 tan 30 degrees towards -x: on x from -2.7 to -0.7.
  const CVec3f shadowed(-2.2f, 0, 0);
  const CVec3f lit(2.2f, 0, 0);
  for (bool depth : {true, false}) {
    PixelTarget target(kSize, kSize, true);
    Draw(target, depth);
    test_support::SavePicture(target, depth ? "physical_shadow" : "physical_no_shadow");
    const CVec3f inShadow = Radiance(At(target, shadowed));
    const CVec3f inSun = Radiance(At(target, lit));
    if (depth) {
      EXPECT_THAT(inShadow, RadianceNear(sky, 0.15f)) << "the sky only";
      EXPECT_GT(inSun.x, 3 * inShadow.x);
    } else {
      EXPECT_NEAR(inShadow.x, inSun.x, 0.1f * inSun.x) << "no depth pass: no shadow";
    }
  }
}

TEST_F(PhysicalDrawTest, SsaoPassEncodesTheNormalOfAQuadFacingTheCamera) {
  Place(MakeMaterial(MaterialType::PHYSICAL_NRML_MAP), -2, -2, 2, 2, 0);
  PixelTarget target(kSize, kSize, true);
  Draw(target, false, true);
  test_support::SavePicture(target, "physical_ssao");
  const std::array<float, 4> texel = SsaoInputAt(CVec3f(0, 0, 0));
  EXPECT_NEAR(texel[0], 0.5f, 0.01f);
  EXPECT_NEAR(texel[1], 0.5f, 0.01f);
  EXPECT_NEAR(texel[2], 1.0f, 0.01f);
  EXPECT_NEAR(texel[3], (10.0f - m_view.near) / (m_view.far - m_view.near), 0.001f) << "linear depth";
  const std::array<float, 4> none = SsaoInputAt(CVec3f(3.5f, 3.5f, 0));
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(none[c], c < 3 ? 0.5f : 1.0f, 0.001f) << "no surface";
}

// The colour-blend mask pass: the mask's red in alpha, for the four types that
// have one; other types are not drawn in it.
TEST_F(PhysicalDrawTest, ColourBlendPassWritesTheMaskInAlpha) {
  const int plain = MakeMaterial(MaterialType::PHYSICAL_NRML_MAP);
  for (MaterialType type :
       {MaterialType::PHYSICAL_NRML_MAP_CBLEND, MaterialType::PHYSICAL_NRML_MAP_CBLEND_DIRT,
        MaterialType::PHYSICAL_NRML_MAP_CBLEND_OP, MaterialType::PHYSICAL_NRML_MAP_CBLEND_DIRT_LOGO}) {
    m_placed.clear();
    Place(MakeMaterial(type,
                       [&](Material& m) {
                         const char* key =
                             m.GetProperties().count("map_cblend") != 0 ? "map_cblend" : "map_cblend_dirt_rust";
                         SetMap(m, key, Halves("cblend_mask", {255, 90, 40}, {0, 90, 40}));
                       }),
          -3, 0.5f, 3, 3, 0);
    Place(plain, -3, -3, 3, -0.5f, 0);
    PixelTarget target(kSize, kSize, true);
    DrawFlat(m_cblend);
    const std::string name = NameOf(type);
    test_support::SavePicture(target, "physical_cblend_pass_" + name);
    EXPECT_EQ(At(target, CVec3f(-1.5f, 1.75f, 0)), (Pixel{255, 255, 255, 255})) << name;
    EXPECT_EQ(At(target, CVec3f(1.5f, 1.75f, 0)), (Pixel{0, 0, 0, 0})) << name;
    EXPECT_EQ(At(target, CVec3f(0, -1.75f, 0)), (Pixel{0, 0, 0, 0})) << "no mask pass for type 6";
  }
}

// A quad with a polygon offset hovering over the floor: drawn in the main pass,
// but, unless it forces depth writes, absent from the shadow, the SSAO input and
// the colour pass.
TEST_F(PhysicalDrawTest, PolygonOffsetMaterialIsAbsentFromDepthSsaoAndColour) {
  SetLight(CVec3f(0.2f, 0.2f, 0.2f), CVec3f(1, 1, 1), CVec3f(0.5f, 0, 0.866f));
  const int floor = MakeMaterial(MaterialType::PHYSICAL);
  for (bool forceDepthWrite : {false, true}) {
    m_placed.clear();
    // Drawn after the floor (order 1), so that it shows without writing depth.
    const int decal = MakeMaterial(
        MaterialType::PHYSICAL,
        [&](Material& m) {
          SetAlbedo(m, {230, 20, 20});
          m.GetProperty<prop::PolygonOffset>("polygon_offset") = prop::PolygonOffset{0.0f, -2.0f, forceDepthWrite};
        },
        1);
    Place(floor, -4, -4, 4, 4, 0, Slot(0, {0, 0, 1, 1}));
    Place(decal, -1, -1, 1, 1, 3, Slot(0, {1, 0, 0, 1}));
    const std::string name = forceDepthWrite ? "forced" : "offset";
    {
      PixelTarget target(kSize, kSize, true);
      Draw(target, true, true);
      test_support::SavePicture(target, "physical_polygon_offset_" + name);
      const Pixel main = At(target, CVec3f(0, 0, 3));
      EXPECT_GT(main[0], main[2] + 80) << name << ": drawn in the main pass";
      const float shadow = Radiance(At(target, CVec3f(-2.2f, 0, 0))).x;
      const float sun = Radiance(At(target, CVec3f(2.2f, 0, 0))).x;
      EXPECT_EQ(shadow < 0.5f * sun, forceDepthWrite) << name << ": casts a shadow (" << shadow << ", " << sun << ")";
      const float depth = SsaoInputAt(CVec3f(0, 0, 3))[3] * (m_view.far - m_view.near) + m_view.near;
      EXPECT_NEAR(depth, forceDepthWrite ? 7.0f : 10.0f, 0.05f) << name << ": in the SSAO input";
    }
    PixelTarget target(kSize, kSize, true);
    DrawFlat(m_color);
    test_support::SavePicture(target, "physical_polygon_offset_color_" + name);
    EXPECT_EQ(At(target, CVec3f(0, 0, 3)), forceDepthWrite ? (Pixel{255, 0, 0, 255}) : (Pixel{0, 0, 255, 255}))
        << name << ": in the colour pass";
  }
}

// Quads turned away from the camera: the one-sided one is culled, the two-sided
// one shows, lit as if it faced the camera, in the main pass and the SSAO input.
TEST_F(PhysicalDrawTest, TwoSidedMaterialShowsFromBehind) {
  SetLight(CVec3f(0.5f, 0.5f, 0.5f), CVec3f(0, 0, 0));
  const CMat4f turned = test_support::ScaleMove(1, -1, -1, 0, 0, 0);  // half a turn about x
  const int oneSided = MakeMaterial(MaterialType::PHYSICAL);
  const int twoSided = MakeMaterial(MaterialType::PHYSICAL, [](Material& m) {
    m.GetProperty<prop::TwoSidedNess>("two_sided").twoSided = true;
  });
  // Turned about x, the first two show at y from 0.5 to 3.
  Place(oneSided, -3, -3, -0.5f, -0.5f, 0, {}, turned);
  Place(twoSided, 0.5f, -3, 3, -0.5f, 0, {}, turned);
  Place(oneSided, 0.5f, -3, 3, -0.5f, 0);
  PixelTarget target(kSize, kSize, true);
  Draw(target, true, true);
  test_support::SavePicture(target, "physical_two_sided");
  EXPECT_EQ(At(target, CVec3f(-1.75f, 1.75f, 0)), (Pixel{0, 0, 0, 0})) << "culled";
  const Pixel behind = At(target, CVec3f(1.75f, 1.75f, 0));
  const Pixel front = At(target, CVec3f(1.75f, -1.75f, 0));
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(behind[c], front[c], 4) << c;
  EXPECT_GT(SsaoInputAt(CVec3f(1.75f, 1.75f, 0))[2], 0.99f) << "its normal faces the camera";
}

// The sample bus's body, worn body (configuration 1), far body and wheels
// (types 8, 6, 4 and 13 made as 14) through the depth, SSAO and main passes with
// this family's techniques only: the glass, lights and driver have none here.
TEST_F(PhysicalDrawTest, SampleBusDrawsWithThePhysicalRow) {
  SetLight(CVec3f(0.35f, 0.4f, 0.5f), CVec3f(1.2f, 1.1f, 1.0f), CVec3f(0.3f, -0.6f, 0.75f));
  // The ground they stand on, for their shadows; its texture is loaded before the
  // sample models become the working directory.
  Place(MakeMaterial(MaterialType::PHYSICAL, [&](Material& m) { SetAlbedo(m, {150, 160, 140}); }), -20, -20, 20, 20, 0);
  test_support::SampleModels samples(&m_data);
  const int bus = samples.Import(test_support::SampleModels::kBus);
  std::vector<engine::TextureDesc> textures;
  render_util::CreateTextureRefVisitor(&m_data, &m_textures, true, &textures).VisitModel(bus);
  m_view =
      engine::View(kSize, kSize, DegToRad(45.0f), 1.0f, 1000.0f, CVec3f(-9, -21, 13), CVec3f(0, 0, 1), CVec3f(0, 0, 1));

  const Model& model = *m_data.models.Get(bus);
  ASSERT_EQ(model.lods.size(), 3u);
  // Three buses 9 m apart along y: the near level in configurations 0 and 1, the far level.
  const struct {
    int lod;
    int matConfig;
    float y;
  } buses[] = {{2, 0, 9}, {2, 1, 0}, {0, 0, -9}};
  AddPlaced();
  render_util::ModelInstanceAdderDynamic adder(-1, &m_data, nullptr, &m_renderer);
  std::vector<ModelInstance> instances;
  for (const auto& b : buses) {
    ModelInstance instance;
    instance.modelId = bus;
    instance.matConfig = b.matConfig;
    instance.transf.m[13] = b.y;
    model_util::ApplyColorConfig(m_data.models, instance, 0);
    instances.push_back(instance);
  }
  for (std::size_t i = 0; i < instances.size(); ++i) adder.Add(instances[i], buses[i].lod);
  m_renderer.Sort();
  PixelTarget target(kSize, kSize, true);
  Rows rows;
  rows.main = m_main.Get();
  rows.depth = m_depth.Get();
  rows.ssao = m_ssaoRow.Get();
  DrawFrame(target, rows);
  test_support::SavePicture(target, "physical_sample_bus");
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  for (const auto& b : buses) {
    const Pixel p = At(target, CVec3f(0, b.y, 1.5f));
    EXPECT_EQ(p[3], 255) << "a bus at y " << b.y;
  }
  const Pixel painted = At(target, CVec3f(0, 9, 1.5f));
  EXPECT_GT(painted[0], painted[2] + 40) << "the colour configuration's red on the body";
  for (const engine::TextureDesc& td : textures) m_textures.RemoveRef(td);
}

}  // namespace
