// The whole technique table drawing a fixture of one small model per material
// type through the depth, SSAO, main and colour-blend mask passes, with the
// game's programs at 256 x 256 on llvmpipe. Every texture is made by the test;
// what a pass must show follows from those textures and the passes each type
// is registered for. Pictures: table_<name>.png in the working directory.
#include "lit_draw_support.h"
#include "texture_files.h"

#include "lib/model/mat_lib.h"
#include "lib/model/mesh.h"
#include "lib/model/model.h"
#include "lib/model/model_util.h"
#include "lib/renderer/model/instancevisitors.h"
#include "lib/renderer/model/texturerefvisitor.h"
#include "lib/renderer/model/techniquetable.h"
#include "lib/renderer/tex_util.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using test_support::Pixel;
using test_support::PixelTarget;
using test_support::SolidTga;
using test_support::TgaBytes;
typedef std::vector<unsigned char> Bytes;

constexpr int kTableSize = 256;
// The fixture's grid: six by six cells over the square the camera sees, one
// type per cell in type order, each model a square of kHalf around the centre.
constexpr float kCell = 1.34f;
constexpr float kHalf = 0.45f;

CVec3f CellCentre(int type) { return CVec3f(-3.35f + (type % 6) * kCell, 3.35f - (type / 6) * kCell, 0); }

// One vertex attribute of a hand-made mesh: id, floats per vertex, values.
struct Attr {
  int id;
  int numComp;
  std::vector<float> values;
};

class TableDrawTest : public test_support::LitDrawTest {
 protected:
  TableDrawTest() : LitDrawTest(kTableSize), m_table(render_util::CreateTechniqueProvider(&m_textures)) {}

  ITechnique* Entry(MaterialType type, ::RenderPass pass) const { return m_table->Get(pass)[static_cast<int>(type)]; }

  engine::TextureDesc Solid(const Bytes& colour) {
    std::string name = "test/solid";
    for (unsigned char c : colour) name += "_" + std::to_string(c);
    return AddTexture(name + ".tga", SolidTga(4, 4, colour));
  }
  // A texture of one row of RGBA texels, sampled at the nearest.
  engine::TextureDesc Row(const std::string& name, const std::vector<Bytes>& texels) {
    Bytes pixels;
    for (const Bytes& t : texels) pixels.insert(pixels.end(), t.begin(), t.end());
    engine::TextureDesc desc =
        AddTexture("test/" + name + ".tga", TgaBytes(static_cast<int>(texels.size()), 1, 4, pixels));
    desc.minFilter = engine::MinFilterMode::NEAREST;
    desc.magFilter = engine::MagFilterMode::NEAREST;
    return desc;
  }
  const engine::TextureDesc& ClearLogo() {
    if (m_logo.fileName.empty()) {
      const std::string file = "res/textures/test/logo_clear.tga";
      test_support::WriteFile(file, SolidTga(4, 4, {0, 0, 0, 0}));
      m_logo.type = engine::TexType::TWOD_ARRAY;
      m_logo.fileName = "?test-logo";
      m_textures.AddCustom(m_logo, tex_util::Load2DArray(nullptr, {file}, engine::MagFilterMode::LINEAR,
                                                         engine::MinFilterMode::LINEAR, engine::WrapMode::CLAMP_TO_EDGE,
                                                         engine::WrapMode::CLAMP_TO_EDGE, false, false, false));
    }
    return m_logo;
  }

  // A material of the type from the factory with every map made here: colour
  // and opacity maps opaque white, matte dielectric, flat normals, masks full,
  // the environment the sky's cube map, a clear logo; then setup's changes.
  // Added to the model data with its maps referenced.
  int MakeMaterial(MaterialType type, const std::function<void(Material&)>& setup = {}) {
    std::unique_ptr<Material> made(mat_lib::CreateMaterial(type, 0));
    Material* material = new Material(type, made->GetProperties(), 0);
    for (auto& property : material->GetProperties()) {
      prop::Map* map = boost::get<prop::Map>(&property.second);
      if (map == nullptr) continue;
      const std::string& key = property.first;
      if (key == "map_env") {
        map->td = engine::LightHelper::MakeCubeMapDesc(m_light.lightTex0);
      } else if (key == "map_logo") {
        map->td = ClearLogo();
      } else if (key == "map_metal_gloss_ao") {
        map->td = Solid({0, 0, 255});
      } else if (key == "map_albedo_gloss") {
        map->td = Solid({255, 255, 255, 0});
      } else if (key.find("normal") != std::string::npos) {
        map->td = Solid({128, 128, 255});
        map->td.redGreen = true;
      } else {
        map->td = Solid({255, 255, 255, 255});
      }
    }
    if (setup) setup(*material);
    ReferenceMaps(*material);
    return m_data.materials.Add("material" + std::to_string(m_data.materials.Size()), material);
  }

  // A mesh of one group over the vertices, every attribute indexed alike.
  int AddMesh(int vertices, const std::vector<Attr>& attrs, const std::vector<int>& indices, int material) {
    Mesh* mesh = new Mesh;
    MeshGroup& group = mesh->AddGroup();
    for (const Attr& a : attrs) {
      mesh->CreateVertexAttr(a.id, vertices, a.numComp).data = a.values;
      group.CreateIndices(a.id, static_cast<int>(indices.size())) = indices;
    }
    group.materials = {material};
    mesh->matConfigs = {{0}};
    return m_data.meshes.Add("mesh" + std::to_string(m_data.meshes.Size()), mesh);
  }
  // The square of the type's model around centre: a quad facing +z for the
  // mesh types (with tangents, a second uv and, for skinning, joint 0's full
  // weight), four view-facing corners for leaf cards, a point for billboards.
  int AddModel(MaterialType type, int material, const CVec3f& c, float half = kHalf) {
    const float x0 = c.x - half, x1 = c.x + half, y0 = c.y - half, y1 = c.y + half;
    const std::vector<float> uv = {0, 0, 1, 0, 1, 1, 0, 1};
    const std::vector<float> up = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    const std::vector<int> quad = {0, 1, 2, 0, 2, 3};
    if (type == MaterialType::LEAF_CARD) {
      return AddMesh(4,
                     {{4, 4, {c.x, c.y, c.z, 1, c.x, c.y, c.z, 1, c.x, c.y, c.z, 1, c.x, c.y, c.z, 1}},
                      {11, 3, {-half, -half, 0, half, -half, 0, half, half, 0, -half, half, 0}},
                      {1, 2, uv},
                      {2, 3, up},
                      {3, 3, {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0}}},
                     quad, material);
    }
    if (type == MaterialType::BILLBOARD || type == MaterialType::BILLBOARD_MULTI) {
      return AddMesh(1, {{10, 4, {c.x, c.y, c.z, 0}}, {2, 3, {0, 0, 1}}}, {0}, material);
    }
    return AddMesh(4,
                   {{0, 3, {x0, y0, c.z, x1, y0, c.z, x1, y1, c.z, x0, y1, c.z}},
                    {1, 2, uv},
                    {2, 3, up},
                    {3, 4, {1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1}},
                    {12, 2, uv},
                    {9, 4, {0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0}}},
                   quad, material);
  }
  // A billboard whose seven side views show the left half of its map and whose
  // view from above (the cell after them) the right half; from above a square
  // of 2 half at height.
  static prop::Billboard MakeBillboard(float width, float height, float half, float heightOH) {
    prop::Billboard b;
    b.dimension = CVec2f(width, height);
    b.coordsOH = CVec4f(-half, -half, half, half);
    b.heightOH = heightOH;
    b.texCoords.fill(CVec4f(0, 0, 0.5f, 1));
    return b;
  }
  // The material of a fixture model of the type: billboards with their
  // pictures (one, or a list of two for BILLBOARD_MULTI).
  int MakeFixtureMaterial(MaterialType type, const std::function<void(Material&)>& setup = {}) {
    return MakeMaterial(type, [&](Material& m) {
      if (type == MaterialType::BILLBOARD) {
        m.GetProperty<prop::Billboard>("billboard") = MakeBillboard(0.9f, 1.2f, kHalf, 0.0f);
      } else if (type == MaterialType::BILLBOARD_MULTI) {
        m.GetProperty<std::vector<prop::Billboard>>("billboards") = {MakeBillboard(0.9f, 1.2f, kHalf, 0.0f),
                                                                     MakeBillboard(0.6f, 0.6f, kHalf / 2, 0.0f)};
        m.GetProperty<std::vector<prop::FadeOutRange>>("fade_out_ranges").resize(2);
        m.GetProperty<std::vector<prop::AlphaScale>>("alpha_scales").resize(2);
      }
      if (type == MaterialType::BILLBOARD || type == MaterialType::BILLBOARD_MULTI) {
        m.GetProperty<prop::Map>("map_color_alpha").td = m_billboardMap;
      }
      if (setup) setup(m);
    });
  }

  void Place(int mesh, const CMat4f& transf = CMat4f::Identity()) {
    m_placed.push_back(transf);
    m_meshes.push_back(mesh);
  }
  // The frame's collection: the placed meshes, then what m_addModels adds.
  void Collect() {
    m_renderer.Clear();
    for (std::size_t i = 0; i < m_meshes.size(); ++i) m_renderer.Add(m_meshes[i], 0, &m_placed[i], nullptr, nullptr);
    if (m_addModels) m_addModels();
    m_renderer.Sort();
  }
  // The depth (into the shadow map), SSAO and main passes of the whole table.
  // Only the main pass unless lit: no shadow and no ambient occlusion.
  void DrawLit(PixelTarget& target, bool lit = true) {
    Collect();
    Rows rows;
    rows.main = m_table->Get(::RenderPass::MAIN);
    if (lit) rows.depth = m_table->Get(::RenderPass::DEPTH);
    if (lit) rows.ssao = m_table->Get(::RenderPass::SSAO);
    DrawFrame(target, rows);
  }
  // One pass of the table alone with the helper, cleared to (0, 0, 0, 0) and depth 1.
  void DrawPass(::RenderPass pass, const engine::RenderHelper& helper) {
    Collect();
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    RenderPass(helper, m_table->Get(pass));
  }

  // The share of the pixels of the square of half around c (one pixel in from
  // its edges) for which covered holds.
  float Covered(const std::function<bool(int x, int y)>& covered, const CVec3f& c, float half = kHalf) const {
    const CVec2f low = PixelOf(CVec3f(c.x - half, c.y - half, c.z));
    const CVec2f high = PixelOf(CVec3f(c.x + half, c.y + half, c.z));
    int inside = 0, count = 0;
    for (int y = static_cast<int>(std::ceil(low.y)) + 1; y < static_cast<int>(high.y) - 1; ++y) {
      for (int x = static_cast<int>(std::ceil(low.x)) + 1; x < static_cast<int>(high.x) - 1; ++x) {
        ++count;
        inside += covered(x, y) ? 1 : 0;
      }
    }
    return count > 0 ? static_cast<float>(inside) / count : 0.0f;
  }
  static float DepthAt(int x, int y) {
    float depth = 0;
    glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    return depth;
  }

  // The whole fixture: one model per type in its cell.
  void PlaceEveryType() {
    for (int t = 0; t < kNumMaterialTypes; ++t) {
      const MaterialType type = static_cast<MaterialType>(t);
      Place(AddModel(type, MakeFixtureMaterial(type), CellCentre(t)));
    }
  }

  std::unique_ptr<TechniqueProvider> m_table;
  engine::TextureDesc m_logo;
  // Red in the left half (the side views), green in the right (the view from above).
  engine::TextureDesc m_billboardMap =
      Row("billboard", {{230, 20, 20, 255}, {230, 20, 20, 255}, {20, 230, 20, 255}, {20, 230, 20, 255}});
  std::deque<CMat4f> m_placed;
  std::vector<int> m_meshes;
  std::function<void()> m_addModels;
};

// Every type with a main member covers its cell in the main pass (the
// billboards and leaf cards included, seen from above: the billboards' view
// from above is green), the others (16 and 17) leave it empty, and nothing is
// drawn outside the cells.
TEST_F(TableDrawTest, EveryTypeWithAMainMemberCoversItsFootprint) {
  PlaceEveryType();
  PixelTarget target(kTableSize, kTableSize, true);
  DrawLit(target);
  test_support::SavePicture(target, "table_every_type");
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  const auto opaque = [&](int x, int y) { return target.ReadPixel(x, y)[3] == 255; };
  const auto empty = [&](int x, int y) { return target.ReadPixel(x, y) == (Pixel{0, 0, 0, 0}); };
  for (int t = 0; t < kNumMaterialTypes; ++t) {
    const MaterialType type = static_cast<MaterialType>(t);
    if (Entry(type, ::RenderPass::MAIN) == nullptr) {
      EXPECT_EQ(Covered(empty, CellCentre(t)), 1.0f) << "type " << t;
    } else {
      EXPECT_GT(Covered(opaque, CellCentre(t)), 0.98f) << "type " << t;
    }
  }
  for (MaterialType type : {MaterialType::BILLBOARD, MaterialType::BILLBOARD_MULTI}) {
    const Pixel p = At(target, CellCentre(static_cast<int>(type)));
    EXPECT_GT(p[1], p[0] + 60) << "green from above";
  }
  // Between the cells.
  for (int t = 0; t < 30; ++t) {
    const CVec3f gap = CellCentre(t) + CVec3f(kCell / 2, 0, 0);
    EXPECT_EQ(At(target, gap), (Pixel{0, 0, 0, 0})) << "right of type " << t;
  }
}

// Each pass draws exactly the types the table has a member of it for (which
// those are is the table's test): the depth pass (drawn alone, from an
// orthographic camera like the light's) writes their depth, the SSAO input
// their normal, the mask pass the full mask; the others leave their cells as
// they were.
TEST_F(TableDrawTest, DepthSsaoAndMaskPassesDrawTheirTypesOnly) {
  PlaceEveryType();
  PixelTarget target(kTableSize, kTableSize, true);
  // The depth programs write the depth of an orthographic camera, the light's.
  const engine::View camera = m_view;
  m_view = test_support::OrthoCamera(kTableSize, kTableSize, 4);
  DrawPass(::RenderPass::DEPTH, PassHelper(false));
  const auto written = [](int x, int y) { return DepthAt(x, y) < 1.0f; };
  for (int t = 0; t < kNumMaterialTypes; ++t) {
    const MaterialType type = static_cast<MaterialType>(t);
    const bool drawn = Entry(type, ::RenderPass::DEPTH) != nullptr;
    EXPECT_EQ(Covered(written, CellCentre(t)), drawn ? 1.0f : 0.0f) << "depth of type " << t;
  }
  m_view = camera;

  DrawLit(target);
  for (int t = 0; t < kNumMaterialTypes; ++t) {
    const MaterialType type = static_cast<MaterialType>(t);
    const bool inSsao = Entry(type, ::RenderPass::SSAO) != nullptr;
    const std::array<float, 4> texel = SsaoInputAt(CellCentre(t));
    if (inSsao) {
      EXPECT_GT(texel[2], 0.99f) << "the normal of type " << t << " faces the camera";
      EXPECT_LT(texel[3], 1.0f) << "a depth for type " << t;
    } else {
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(texel[c], c < 3 ? 0.5f : 1.0f, 0.001f) << "nothing of type " << t;
    }
  }

  DrawPass(::RenderPass::CBLEND, FlatHelper());
  test_support::SavePicture(target, "table_cblend");
  const auto mask = [&](int x, int y) { return target.ReadPixel(x, y)[3] == 255; };
  for (int t = 0; t < kNumMaterialTypes; ++t) {
    const MaterialType type = static_cast<MaterialType>(t);
    const bool masked = Entry(type, ::RenderPass::CBLEND) != nullptr;
    EXPECT_EQ(Covered(mask, CellCentre(t)), masked ? 1.0f : 0.0f) << "mask of type " << t;
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Seen from the side, a leaf card is still a square facing the camera, and a
// billboard an upright picture on its foot with its side view (red; the view
// from above is green), as wide and high as its material says; the second billboard of a
// multi-billboard material its own size.
TEST_F(TableDrawTest, LeafCardsAndBillboardsFaceTheCamera) {
  m_view = engine::View(kTableSize, kTableSize, DegToRad(45.0f), 1.0f, 1000.0f, CVec3f(0, -10, 1), CVec3f(0, 0, 1),
                        CVec3f(0, 0, 1));
  const CVec3f card(-2.5f, 0, 1.5f);
  Place(AddModel(MaterialType::LEAF_CARD, MakeFixtureMaterial(MaterialType::LEAF_CARD), card, 0.6f));
  Place(AddModel(MaterialType::BILLBOARD, MakeFixtureMaterial(MaterialType::BILLBOARD), CVec3f(0, 0, 0)));
  const int multi = MakeFixtureMaterial(MaterialType::BILLBOARD_MULTI);
  const int pair = AddMesh(2, {{10, 4, {2, 0, 0, 0, 3.2f, 0, 0, 1}}, {2, 3, {0, 0, 1, 0, 0, 1}}}, {0, 1}, multi);
  Place(pair);
  PixelTarget target(kTableSize, kTableSize, true);
  DrawLit(target);
  test_support::SavePicture(target, "table_side");
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // The card's square in the plane through its centre facing the camera (x, z).
  const auto at = [&](float x, float z) { return At(target, CVec3f(x, 0, z)); };
  for (float dx : {-0.5f, 0.5f}) {
    for (float dz : {-0.5f, 0.5f}) EXPECT_EQ(at(card.x + dx, card.z + dz)[3], 255) << dx << " " << dz;
  }
  EXPECT_EQ(at(card.x, card.z + 0.75f)[3], 0) << "above the card";
  EXPECT_EQ(at(card.x + 0.75f, card.z)[3], 0) << "right of the card";

  // Billboards: (foot x, width, height) of the single one and the pair's.
  const struct { float x, width, height; } billboards[] = {{0, 0.9f, 1.2f}, {2, 0.9f, 1.2f}, {3.2f, 0.6f, 0.6f}};
  for (const auto& b : billboards) {
    for (float dx : {-b.width / 4, b.width / 4}) {
      for (float z : {b.height / 4, b.height * 3 / 4}) {
        const Pixel p = at(b.x + dx, z);
        EXPECT_EQ(p[3], 255) << b.x;
        EXPECT_GT(p[0], p[1] + 60) << "red at " << b.x + dx << " " << z;
        EXPECT_GT(p[0], p[2] + 60) << "red at " << b.x + dx << " " << z;
      }
    }
    EXPECT_EQ(at(b.x, b.height + 0.1f)[3], 0) << "above " << b.x;
    EXPECT_EQ(at(b.x + b.width / 2 + 0.1f, b.height / 2)[3], 0) << "right of " << b.x;
  }
}

// The premultiplied types over a grey background: with opacity a the pixel is a
// times the type's own colour (drawn opaque over nothing) plus 1 - a times the
// background's. Only the main pass: no shadow or occlusion of the pane changes
// the background.
TEST_F(TableDrawTest, PremultipliedTypesBlendOverTheBackgroundAsTheirOpacitySays) {
  const CVec3f c(0, 0, 0.5f);
  const int background = MakeMaterial(MaterialType::PHYSICAL, [&](Material& m) {
    m.GetProperty<prop::Map>("map_albedo").td = Solid({90, 90, 90});
  });
  const int backgroundMesh = AddModel(MaterialType::PHYSICAL, background, CVec3f(0, 0, 0), 2);
  for (MaterialType type : {MaterialType::PHYS_TRANSPARENT, MaterialType::PHYS_TRANSPARENT_NRML_MAP,
                            MaterialType::PHYS_TRANSPARENT_NRML_MAP_CBLEND_DIRT}) {
    const auto pane = [&](unsigned char opacity) {
      return AddModel(type,
                      MakeMaterial(type,
                                   [&](Material& m) {
                                     m.GetProperty<prop::Map>("map_albedo_opacity").td = Solid({230, 40, 40, opacity});
                                     if (m.GetProperties().count("map_cblend_dirt_rust") != 0) {
                                       m.GetProperty<prop::Map>("map_cblend_dirt_rust").td = Solid({0, 0, 0, 0});
                                     }
                                   }),
                      c, 1);
    };
    PixelTarget target(kTableSize, kTableSize, true);
    const auto draw = [&](std::vector<int> meshes) {
      m_placed.clear();
      m_meshes.clear();
      for (int mesh : meshes) Place(mesh);
      DrawLit(target, false);
      return At(target, c);
    };
    const Pixel own = draw({pane(255)});
    const Pixel under = draw({backgroundMesh});
    const Pixel blended = draw({backgroundMesh, pane(128)});
    test_support::SavePicture(target, "table_premultiplied_" + std::to_string(static_cast<int>(type)));
    const float a = 128.0f / 255.0f;
    for (int ch = 0; ch < 4; ++ch) {
      EXPECT_NEAR(blended[ch], a * own[ch] + (1 - a) * under[ch], 6) << "type " << static_cast<int>(type) << " " << ch;
    }
    EXPECT_GT(own[0], under[0] + 40) << "the pane's red differs from the grey";
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The sample bus (its glass and skinned driver included), the tram, the tree
// near (trunk and leaf cards) and far (its billboard) and the group of three
// billboards of a multi-billboard material, on a ground, through the depth,
// SSAO and main passes, then the colour pass and the mask pass: every model
// shows, no mesh is reported as not drawable and GL reports no error.
TEST_F(TableDrawTest, SampleModelsDrawThroughEveryPass) {
  SetLight(CVec3f(0.35f, 0.4f, 0.5f), CVec3f(1.2f, 1.1f, 1.0f), CVec3f(0.3f, -0.6f, 0.75f));
  Place(AddModel(MaterialType::PHYSICAL,
                 MakeMaterial(MaterialType::PHYSICAL,
                              [&](Material& m) {
                                m.GetProperty<prop::Map>("map_albedo").td = Solid({150, 160, 140});
                              }),
                 CVec3f(0, 0, 0), 40));
  test_support::SampleModels samples(&m_data);
  // near: the level seen from 0 m, else the farthest (the store keeps the
  // levels farthest first).
  const struct {
    const char* name;
    bool near;
    CVec3f at;       // where the model stands
    float show;      // the height at which it shows in the picture
    float showFlat;  // the same in the colour pass, which has no leaf cards
  } models[] = {{test_support::SampleModels::kBus, true, CVec3f(-7, 0, 0), 1.5f, 1.5f},
                {test_support::SampleModels::kTram, true, CVec3f(7, 0, 0), 1.5f, 1.5f},
                {"tree/broadleaf_tree.mdl", true, CVec3f(-13, 12, 0), 6.6f, 2.0f},
                {"tree/broadleaf_tree.mdl", false, CVec3f(13, 12, 0), 6.6f, 6.6f},
                {"vegetation/broadleaf_tree_group.mdl", true, CVec3f(0, 26, 0), 6.6f, 6.6f}};
  std::vector<engine::TextureDesc> textures;
  std::vector<ModelInstance> instances;
  std::vector<int> lods;
  for (const auto& m : models) {
    ModelInstance instance;
    instance.modelId = samples.Import(m.name);
    instance.transf.m[12] = m.at.x;
    instance.transf.m[13] = m.at.y;
    model_util::ApplyColorConfig(m_data.models, instance, 0);
    render_util::CreateTextureRefVisitor(&m_data, &m_textures, true, &textures).VisitModel(instance.modelId);
    instances.push_back(instance);
    const std::vector<ModelLod>& levels = m_data.models.Get(instance.modelId)->lods;
    lods.push_back(0);
    for (std::size_t l = 0; l < levels.size(); ++l) {
      if (m.near && levels[l].visibleFrom == 0.0f) lods.back() = static_cast<int>(l);
    }
  }
  m_view = engine::View(kTableSize, kTableSize, DegToRad(50.0f), 1.0f, 1000.0f, CVec3f(0, -26, 16), CVec3f(0, 8, 3),
                        CVec3f(0, 0, 1));
  m_addModels = [&] {
    render_util::ModelInstanceAdderDynamic adder(-1, &m_data, nullptr, &m_renderer);
    for (std::size_t i = 0; i < instances.size(); ++i) adder.Add(instances[i], lods[i]);
  };

  PixelTarget target(kTableSize, kTableSize, true);
  testing::internal::CaptureStdout();
  DrawLit(target);
  const std::string reports = testing::internal::GetCapturedStdout();
  test_support::SavePicture(target, "table_samples");
  EXPECT_EQ(reports.find("cannot be drawn"), std::string::npos) << reports;
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  const Pixel ground = At(target, CVec3f(0, 8, 0));
  for (const auto& m : models) {
    const Pixel p = At(target, m.at + CVec3f(0, 0, m.show));
    EXPECT_GT(p[3], 100) << m.name << " " << m.near;
    EXPECT_GT(std::abs(p[0] - ground[0]) + std::abs(p[1] - ground[1]) + std::abs(p[2] - ground[2]), 30)
        << m.name << " " << m.near << " differs from the ground";
  }

  // The colour pass: every instance in one flat colour.
  m_placed.clear();
  m_meshes.clear();
  m_addModels = [&] {
    auto visitor = std::make_unique<render_util::ColorPassInstanceVisitor>(&m_renderer);
    visitor->SetColor(CVec4f(0, 0, 1, 1));
    render_util::ModelInstanceAdderDynamic adder(&m_data, visitor.release());
    for (std::size_t i = 0; i < instances.size(); ++i) adder.Add(instances[i], lods[i]);
  };
  DrawPass(::RenderPass::COLOR, FlatHelper());
  test_support::SavePicture(target, "table_samples_color");
  for (const auto& m : models) {
    EXPECT_EQ(At(target, m.at + CVec3f(0, 0, m.showFlat)), (Pixel{0, 0, 255, 255})) << m.name << " " << m.near;
  }
  // The mask pass: the bus body's colour-blend mask.
  DrawPass(::RenderPass::CBLEND, FlatHelper());
  test_support::SavePicture(target, "table_samples_cblend");
  int masked = 0;
  const std::vector<std::uint8_t> rgba = target.ReadPixels();
  for (std::size_t i = 3; i < rgba.size(); i += 4) masked += rgba[i] > 0 ? 1 : 0;
  EXPECT_GT(masked, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  for (const engine::TextureDesc& td : textures) m_textures.RemoveRef(td);
}

// A skinned mesh (two joints per instance) with a transparent physically based
// material reaches no technique of that family: the renderer drops it with one
// message per technique (depth, SSAO, main) over two frames, and draws the rest.
TEST_F(TableDrawTest, SkinnedMeshWithATransparentPhysicalMaterialIsDroppedWithAMessage) {
  const int skinned =
      AddModel(MaterialType::PHYS_TRANSPARENT, MakeMaterial(MaterialType::PHYS_TRANSPARENT), CVec3f(-2, 0, 0), 1);
  Place(AddModel(MaterialType::PHYS_TRANSPARENT, MakeMaterial(MaterialType::PHYS_TRANSPARENT), CVec3f(2, 0, 0), 1));
  const CMat4f bones[2] = {CMat4f::Identity(), CMat4f::Identity()};
  m_addModels = [&] { m_renderer.Add(skinned, 0, bones, 2, nullptr, nullptr); };
  PixelTarget target(kTableSize, kTableSize, true);
  testing::internal::CaptureStdout();
  DrawLit(target);
  DrawLit(target);
  const std::string reports = testing::internal::GetCapturedStdout();
  test_support::SavePicture(target, "table_skinned_glass");
  const std::string report = "mesh " + m_data.meshes.GetName(skinned) +
                             ": skinned instances cannot be drawn with material type PHYS_TRANSPARENT, which takes one "
                             "matrix per instance\n";
  EXPECT_EQ(reports, report + report + report);
  EXPECT_EQ(At(target, CVec3f(-2, 0, 0)), (Pixel{0, 0, 0, 0}));
  EXPECT_EQ(At(target, CVec3f(2, 0, 0))[3], 255) << "an unskinned twin draws";
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
