// What the reflective, transparent, skinning and emissive techniques draw with
// the game's programs through the real render passes, read back on llvmpipe:
// fixture quads of every type in every pass it has, and what each family must
// show. Each test writes its pictures as family_<name>.png into the working
// directory.
#include "lib/renderer/model/technique/meshtechnique.h"

#include "family_members.h"
#include "lit_draw_support.h"
#include "texture_files.h"

#include "game/engine/lighthelper.h"
#include "lib/model/model_util.h"
#include "lib/renderer/model/instancevisitors.h"
#include "lib/renderer/model/texturerefvisitor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

using technique_test::PassRow;
using test_support::LitDrawTest;
using test_support::Pixel;
using test_support::PixelTarget;
using test_support::Quad;
using test_support::SolidTga;
using test_support::TgaBytes;
typedef std::vector<unsigned char> Bytes;

// A quad mesh whose group q follows joint joints[q] with weight 1.
int AddSkinnedQuadMesh(ModelData& data, const std::string& name, const std::vector<Quad>& quads,
                       const std::vector<int>& joints) {
  const int id = test_support::AddSurfaceQuadMesh(data, name, quads);
  Mesh& mesh = *data.meshes.Get(id);
  const int vertices = static_cast<int>(quads.size()) * 4;
  mesh.CreateVertexAttr(9, vertices, 4);
  FloatBuffer::Buffer& influence = mesh.va2vertexAttr[9];
  for (int v = 0; v < vertices; ++v) {
    influence.data[v * 4 + 0] = static_cast<float>(joints[static_cast<std::size_t>(v / 4)]);
    influence.data[v * 4 + 1] = 1.0f;
  }
  for (MeshGroup& group : mesh.groups) {
    const std::vector<int> indices = group.va2indices[0];
    std::copy(indices.begin(), indices.end(), group.CreateIndices(9, 6).begin());
  }
  return id;
}

// A framebuffer of 4 samples with depth, bound while it lives; Resolve copies
// it into the single-sample target that was bound when it was made.
class MultisampleTarget {
 public:
  MultisampleTarget(int width, int height) : m_width(width), m_height(height) {
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &m_previous);
    glGenRenderbuffers(2, m_buffers);
    glBindRenderbuffer(GL_RENDERBUFFER, m_buffers[0]);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, m_buffers[1]);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_buffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_buffers[1]);
  }
  ~MultisampleTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_previous));
    glDeleteFramebuffers(1, &m_framebuffer);
    glDeleteRenderbuffers(2, m_buffers);
  }
  MultisampleTarget(const MultisampleTarget&) = delete;
  MultisampleTarget& operator=(const MultisampleTarget&) = delete;

  void Resolve() const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(m_previous));
    glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
  }

 private:
  int m_width;
  int m_height;
  GLint m_previous = 0;
  GLuint m_buffers[2] = {0, 0};
  GLuint m_framebuffer = 0;
};

class MeshFamilyDrawTest : public LitDrawTest {
 protected:
  MeshFamilyDrawTest()
      : m_main(::RenderPass::MAIN, &m_textures),
        m_depth(::RenderPass::DEPTH, &m_textures),
        m_ssaoRow(::RenderPass::SSAO, &m_textures),
        m_color(::RenderPass::COLOR, &m_textures),
        m_blackEnv(EnvMap(CVec3f(0, 0, 0))) {}

  // An 8 x 1 RGBA texture of the texels, sampled nearest.
  engine::TextureDesc Strip(const std::string& name, const std::vector<Bytes>& texels) {
    Bytes pixels;
    for (int x = 0; x < 8; ++x) {
      const Bytes& t = texels[static_cast<std::size_t>(x) * texels.size() / 8];
      pixels.insert(pixels.end(), t.begin(), t.end());
    }
    engine::TextureDesc desc = AddTexture("test/" + name + ".tga", TgaBytes(8, 1, 4, pixels));
    desc.minFilter = engine::MinFilterMode::NEAREST;
    desc.magFilter = engine::MagFilterMode::NEAREST;
    return desc;
  }
  // An environment cube map of uniform radiance.
  engine::TextureDesc EnvMap(const CVec3f& radiance) {
    const std::string base = "env/refl_env" + std::to_string(m_envs++);
    for (int face = 0; face < 6; ++face) {
      test_support::WriteFile("res/textures/" + base + "_" + std::to_string(face) + ".hdr",
                              test_support::SolidHdr(4, 4, radiance.x, radiance.y, radiance.z));
    }
    return engine::LightHelper::MakeCubeMapDesc(base + ".hdr");
  }

  // A material of the type with neutral maps (white, opaque, flat normals, no
  // reflection, no operation, matte) and coefficients (ambient 1, diffuse 1, no
  // specular), changed by setup, added with its textures referenced.
  int MakeMaterial(MaterialType type, const std::function<void(Material&)>& setup = {}, int order = 0) {
    std::unique_ptr<Material> made(physical_test::MakeMaterial(type));
    Material* material = new Material(type, made->GetProperties(), order);
    for (auto& property : material->GetProperties()) {
      const std::string& key = property.first;
      if (prop::Map* map = boost::get<prop::Map>(&property.second)) {
        if (key == "map_env") {
          map->td = m_blackEnv;
        } else if (key == "map_color_reflect") {
          map->td = Solid({255, 255, 255, 0});
        } else if (key == "map_metal_gloss_ao") {
          map->td = Solid({0, 0, 255});  // a matte dielectric
        } else if (key == "map_normal") {
          map->td = Solid({128, 128, 255});
          map->td.redGreen = true;
        } else {
          map->td = Solid({255, 255, 255, 255});
        }
      } else if (prop::BasicProps* props = boost::get<prop::BasicProps>(&property.second)) {
        props->coeffs = CVec4f(1, 1, 0, 1);
      }
    }
    if (setup) setup(*material);
    ReferenceMaps(*material);
    return m_data.materials.Add("material" + std::to_string(m_data.materials.Size()), material);
  }
  static void SetMap(Material& material, const char* key, const engine::TextureDesc& desc) {
    material.GetProperty<prop::Map>(key).td = desc;
  }

  // A quad of the material in the next frames, with the flat colour of the
  // COLOR pass; a skinned mesh's quads follow joint 0 of the palette.
  void Place(int material, float x0, float y0, float x1, float y1, float z, const CVec4f& flat = CVec4f(0, 0, 1, 1),
             const CMat4f& transf = CMat4f::Identity()) {
    const int mesh = AddSkinnedQuadMesh(m_data, "quad" + std::to_string(m_data.meshes.Size()),
                                        {Quad{x0, y0, x1, y1, z, {material}}}, {0});
    Placed placed{mesh, {}, {transf}};
    placed.instance.SetInstAttr(0, &flat.x, 4);
    m_placed.push_back(placed);
  }
  // The frame's collection with the placed quads.
  void Collect() {
    m_renderer.Clear();
    for (const Placed& p : m_placed) {
      m_renderer.Add(p.mesh, 0, p.transfs.data(), static_cast<int>(p.transfs.size()), &p.instance.attrPos,
                     &p.instance.attr);
    }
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
  void DrawColor() {
    Collect();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    RenderPass(FlatHelper(), m_color.Get());
  }

  struct Placed {
    int mesh;
    ModelInstance instance;
    std::vector<CMat4f> transfs;
  };
  PassRow m_main;
  PassRow m_depth;
  PassRow m_ssaoRow;
  PassRow m_color;
  std::deque<Placed> m_placed;
  int m_envs = 0;
  engine::TextureDesc m_blackEnv;
};

bool Near(const CVec3f& r, const CVec3f& expected, float tolerance) {
  return std::abs(r.x - expected.x) <= tolerance * expected.x + 0.02f &&
         std::abs(r.y - expected.y) <= tolerance * expected.y + 0.02f &&
         std::abs(r.z - expected.z) <= tolerance * expected.z + 0.02f;
}
std::string Text(const CVec3f& v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

const MaterialType kTypes[] = {MaterialType::REFLECTIVE,
                               MaterialType::REFLECTIVE_NRML_MAP,
                               MaterialType::REFLECTIVE_OP,
                               MaterialType::REFLECTIVE_NRML_MAP_OP,
                               MaterialType::SKINNING_TEXTURED,
                               MaterialType::TRANSPARENT,
                               MaterialType::TRANSPARENT_DETAIL,
                               MaterialType::TRANSPARENT_NRML_MAP,
                               MaterialType::TRANSPARENT_OP,
                               MaterialType::TRANSPARENT_NRML_MAP_OP,
                               MaterialType::EMISSIVE};

// A quad of each type over a floor, lit from 30 degrees off the zenith towards
// +x: it covers its square in the main pass, shadows the floor beside it (the
// depth pass), stands in the SSAO input at its height and shows its flat colour
// in the colour pass.
TEST_F(MeshFamilyDrawTest, EveryTypeDrawsInEveryPassItHas) {
  SetLight(CVec3f(0.2f, 0.2f, 0.2f), CVec3f(1, 1, 1), CVec3f(0.5f, 0, 0.866f));
  const int floor = MakeMaterial(MaterialType::PHYSICAL);
  for (MaterialType type : kTypes) {
    const std::string name = std::to_string(static_cast<int>(type));
    m_placed.clear();
    Place(floor, -4, -4, 4, 4, 0);
    Place(MakeMaterial(type), -2, -2, 2, 2, 2, CVec4f(1, 0, 0, 1));
    {
      PixelTarget target(kSize, kSize, true);
      Draw(target, true, true);
      test_support::SavePicture(target, "family_type_" + name);
      const Pixel centre = At(target, CVec3f(0, 0, 2));
      EXPECT_EQ(centre[3], 255) << name;
      EXPECT_GT(centre[0], 100) << name;
      // The shadow falls 2 tan 30 degrees towards -x: on x from -3.15 to 0.85.
      const float shadow = Radiance(At(target, CVec3f(-2.6f, 0, 0))).x;
      const float sun = Radiance(At(target, CVec3f(2.6f, 0, 0))).x;
      EXPECT_LT(shadow, 0.5f * sun) << name << ": casts a shadow";
      const float depth = SsaoInputAt(CVec3f(0, 0, 2))[3] * (m_view.far - m_view.near) + m_view.near;
      EXPECT_NEAR(depth, 8.0f, 0.05f) << name << ": in the SSAO input";
    }
    PixelTarget target(kSize, kSize, true);
    DrawColor();
    EXPECT_EQ(At(target, CVec3f(0, 0, 2)), (Pixel{255, 0, 0, 255})) << name << ": the colour pass";
    EXPECT_EQ(At(target, CVec3f(3, 3, 0)), (Pixel{0, 0, 255, 255})) << name;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << name;
  }
}

// Under a uniform sky S with no sun, a white reflective surface of ambient 1
// shows S; its colour map's alpha a mixes in the environment E: mix(S, E, a).
TEST_F(MeshFamilyDrawTest, ReflectiveSurfaceShowsTheEnvironmentByTheColourMapsAlpha) {
  const CVec3f sky(0.3f, 0.3f, 0.3f);
  const CVec3f env(0.05f, 0.6f, 0.1f);
  SetLight(sky, CVec3f(0, 0, 0));
  const engine::TextureDesc envMap = EnvMap(env);
  const int alphas[] = {0, 128, 255};
  for (MaterialType type : {MaterialType::REFLECTIVE, MaterialType::REFLECTIVE_NRML_MAP, MaterialType::REFLECTIVE_OP,
                            MaterialType::REFLECTIVE_NRML_MAP_OP}) {
    const std::string name = std::to_string(static_cast<int>(type));
    m_placed.clear();
    for (int i = 0; i < 3; ++i) {
      Place(
          MakeMaterial(type,
                       [&](Material& m) {
                         SetMap(m, "map_env", envMap);
                         SetMap(m, "map_color_reflect", Solid({255, 255, 255, static_cast<unsigned char>(alphas[i])}));
                         m.GetProperty<prop::BasicProps>("props").coeffs = CVec4f(1, 0, 0, 1);
                       }),
          -3.5f + 2.5f * i, -1, -1.5f + 2.5f * i, 1, 0);
    }
    PixelTarget target(kSize, kSize, true);
    Draw(target);
    test_support::SavePicture(target, "family_reflective_" + name);
    for (int i = 0; i < 3; ++i) {
      const float a = alphas[i] / 255.0f;
      const CVec3f expected = sky * (1 - a) + env * a;
      const CVec3f seen = Radiance(At(target, CVec3f(-2.5f + 2.5f * i, 0, 0)));
      EXPECT_TRUE(Near(seen, expected, 0.12f))
          << name << " alpha " << alphas[i] << ": " << Text(seen) << ", not " << Text(expected);
    }
  }
}

// A normal map tilted towards the sun brightens the normal-map variants.
TEST_F(MeshFamilyDrawTest, NormalMapVariantsFollowTheirNormalMap) {
  SetLight(CVec3f(0, 0, 0), CVec3f(1, 1, 1), CVec3f(0.7f, 0, 0.7f));
  engine::TextureDesc tilted = Solid({230, 128, 255});
  tilted.redGreen = true;
  for (MaterialType type : {MaterialType::REFLECTIVE_NRML_MAP, MaterialType::REFLECTIVE_NRML_MAP_OP,
                            MaterialType::TRANSPARENT_NRML_MAP, MaterialType::TRANSPARENT_NRML_MAP_OP}) {
    const std::string name = std::to_string(static_cast<int>(type));
    m_placed.clear();
    Place(MakeMaterial(type), -3, -1, -1, 1, 0);
    Place(MakeMaterial(type, [&](Material& m) { SetMap(m, "map_normal", tilted); }), 1, -1, 3, 1, 0);
    PixelTarget target(kSize, kSize, true);
    Draw(target);
    test_support::SavePicture(target, "family_normal_map_" + name);
    const float flat = Radiance(At(target, CVec3f(-2, 0, 0))).x;
    const float turned = Radiance(At(target, CVec3f(2, 0, 0))).x;
    EXPECT_NEAR(flat, 0.707f, 0.1f) << name << ": the sun at 45 degrees";
    EXPECT_GT(turned, 1.2f * flat) << name << ": the normal map turns it towards the sun";
  }
}

// Blending: a half-transparent quad over an opaque one gives their mix, with
// the standing blend function, within 2/255 per channel.
TEST_F(MeshFamilyDrawTest, HalfTransparentQuadBlendsOverTheBackground) {
  SetLight(CVec3f(0.3f, 0.3f, 0.3f), CVec3f(0.5f, 0.5f, 0.5f), CVec3f(0, 0, 1));
  const int background = MakeMaterial(MaterialType::PHYSICAL, [&](Material& m) {
    SetMap(m, "map_albedo", Solid({40, 200, 60}));
  });
  const auto transparent = [&](unsigned char alpha) {
    return MakeMaterial(MaterialType::TRANSPARENT, [&](Material& m) {
      SetMap(m, "map_color_alpha", Solid({230, 40, 120, alpha}));
      m.GetProperty<prop::AlphaTest>("alpha_test").preferAlphaToCoverage = false;
    });
  };
  const auto draw = [&](const std::vector<int>& materials, const std::string& name) {
    m_placed.clear();
    for (std::size_t i = 0; i < materials.size(); ++i) Place(materials[i], -2, -2, 2, 2, static_cast<float>(i));
    PixelTarget target(kSize, kSize, true);
    Draw(target);
    test_support::SavePicture(target, "family_blend_" + name);
    return At(target, CVec3f(0, 0, 0));
  };
  const Pixel back = draw({background}, "background");
  const Pixel front = draw({transparent(255)}, "opaque");
  const Pixel mixed = draw({background, transparent(128)}, "half");
  const float a = 128 / 255.0f;
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(mixed[c], a * front[c] + (1 - a) * back[c], 2.0f) << c;
}

// With alpha to coverage on a 4-sample target, an alpha of about a half covers
// about half the samples: the resolved colour is about half of the opaque one
// over black. (llvmpipe covers sample i where 4 alpha > i, so 0.44 takes two
// samples and 0.502 already three.)
TEST_F(MeshFamilyDrawTest, AlphaToCoverageCoversAboutHalfTheSamples) {
  SetLight(CVec3f(0.5f, 0.5f, 0.5f), CVec3f(0.5f, 0.5f, 0.5f), CVec3f(0, 0, 1));
  const auto material = [&](unsigned char alpha) {
    return MakeMaterial(MaterialType::TRANSPARENT, [&](Material& m) {
      SetMap(m, "map_color_alpha", Solid({255, 255, 255, alpha}));
    });
  };
  float resolved[2] = {};
  const int alphas[] = {255, 112};
  for (int i = 0; i < 2; ++i) {
    m_placed.clear();
    Place(material(static_cast<unsigned char>(alphas[i])), -2, -2, 2, 2, 0);
    PixelTarget target(kSize, kSize, true);
    {
      MultisampleTarget samples(kSize, kSize);
      ASSERT_TRUE(PassHelper(false).IsMultisampled());
      Draw(target);
      samples.Resolve();
    }
    test_support::SavePicture(target, "family_coverage_" + std::to_string(alphas[i]));
    resolved[i] = At(target, CVec3f(0.3f, 0.2f, 0))[0];
  }
  EXPECT_GT(resolved[0], 150.0f);
  EXPECT_NEAR(resolved[1] / resolved[0], 0.5f, 0.15f) << resolved[1] << " of " << resolved[0];
}

// On a single-sample target a material that prefers alpha to coverage is cut
// at its threshold: of an alpha gradient, the pixels below 0.5 are gone.
TEST_F(MeshFamilyDrawTest, ThresholdCutsAGradientWithoutMultisampling) {
  const std::vector<Bytes> gradient = {{255, 255, 255, 16},  {255, 255, 255, 48},  {255, 255, 255, 80},
                                       {255, 255, 255, 112}, {255, 255, 255, 144}, {255, 255, 255, 176},
                                       {255, 255, 255, 208}, {255, 255, 255, 240}};
  const engine::TextureDesc strip = Strip("gradient", gradient);
  Place(MakeMaterial(MaterialType::TRANSPARENT, [&](Material& m) { SetMap(m, "map_color_alpha", strip); }), -4, -1, 4,
        1, 0);
  PixelTarget target(kSize, kSize, true);
  Draw(target);
  test_support::SavePicture(target, "family_threshold");
  for (int texel = 0; texel < 8; ++texel) {
    const Pixel p = At(target, CVec3f(-3.5f + texel, 0, 0));
    // The map's alpha (through the texture's compression) where it is kept.
    if (texel < 4) {
      EXPECT_EQ(p[3], 0) << texel;
    } else {
      EXPECT_GT(p[3], 120) << texel;
    }
  }
}

// The detail map multiplies the colour map: a detail of (255, 128, 0) keeps
// red, darkens green and takes blue away.
TEST_F(MeshFamilyDrawTest, DetailMapModulatesTheColour) {
  SetLight(CVec3f(0.5f, 0.5f, 0.5f), CVec3f(0, 0, 0));
  Place(MakeMaterial(MaterialType::TRANSPARENT_DETAIL), -3, -1, -1, 1, 0);
  Place(MakeMaterial(MaterialType::TRANSPARENT_DETAIL,
                     [&](Material& m) {
                       SetMap(m, "map_detail", Solid({255, 128, 0}));
                     }),
        1, -1, 3, 1, 0);
  PixelTarget target(kSize, kSize, true);
  Draw(target);
  test_support::SavePicture(target, "family_detail");
  const CVec3f plain = Radiance(At(target, CVec3f(-2, 0, 0)));
  const CVec3f detail = Radiance(At(target, CVec3f(2, 0, 0)));
  EXPECT_NEAR(detail.x, plain.x, 0.05f * plain.x);
  EXPECT_NEAR(detail.y / plain.y, Linear(128), 0.05f);
  EXPECT_LT(detail.z, 0.02f);
}

// A quad cut out on its left half (alpha 0) over a floor: the depth pass drops
// the cut-out pixels, so only the right half shadows the floor, seen through
// the cut-out.
TEST_F(MeshFamilyDrawTest, DepthPassDropsTheCutOutPixelsFromTheShadow) {
  SetLight(CVec3f(0.2f, 0.2f, 0.2f), CVec3f(1, 1, 1), CVec3f(0.5f, 0, 0.866f));
  const engine::TextureDesc halves = Strip("halves", {{255, 255, 255, 0}, {255, 255, 255, 255}});
  Place(MakeMaterial(MaterialType::PHYSICAL), -4, -4, 4, 4, 0);
  Place(MakeMaterial(MaterialType::TRANSPARENT, [&](Material& m) { SetMap(m, "map_color_alpha", halves); }), -2, -2, 2,
        2, 2);
  PixelTarget target(kSize, kSize, true);
  Draw(target, true);
  test_support::SavePicture(target, "family_cut_out_shadow");
  // The left half would shadow x from -3.15 to -1.15, the right one shadows
  // -1.15 to 0.85.
  const float sun = Radiance(At(target, CVec3f(3, 0, 0))).x;
  EXPECT_GT(Radiance(At(target, CVec3f(-2.6f, 0, 0))).x, 0.8f * sun) << "no shadow of the cut-out half";
  EXPECT_LT(Radiance(At(target, CVec3f(-0.6f, 0, 0))).x, 0.5f * sun) << "the shadow of the opaque half";
}

// Two quads of one skinned mesh, the left on joint 0, the right on joint 1:
// moving joint 1 moves only the right quad's pixels.
TEST_F(MeshFamilyDrawTest, MovingTheSecondJointMovesOnlyItsPixels) {
  const int material = MakeMaterial(MaterialType::SKINNING_TEXTURED);
  const int mesh = AddSkinnedQuadMesh(m_data, "two_bones",
                                      {Quad{-3, -1, -1, 1, 0, {material}}, Quad{1, -1, 3, 1, 0, {material}}}, {0, 1});
  std::vector<std::vector<Pixel>> frames;
  for (float lift : {0.0f, 2.0f}) {
    m_placed.clear();
    Placed placed{mesh, {}, {CMat4f::Identity(), test_support::ScaleMove(1, 1, 1, 0, lift, 0)}};
    m_placed.push_back(placed);
    PixelTarget target(kSize, kSize, true);
    Draw(target, true, true);
    test_support::SavePicture(target, "family_two_bones_" + std::to_string(static_cast<int>(lift)));
    frames.push_back({At(target, CVec3f(-2, 0, 0)), At(target, CVec3f(2, 0, 0)), At(target, CVec3f(2, 2, 0))});
  }
  EXPECT_EQ(frames[0][0], frames[1][0]) << "joint 0 stays";
  EXPECT_EQ(frames[0][1][3], 255);
  EXPECT_EQ(frames[0][2][3], 0);
  EXPECT_EQ(frames[1][1][3], 0) << "joint 1 moved away";
  EXPECT_EQ(frames[1][2][3], 255) << "to here";
}

// Forty small quads at the origin, quad j on joint j, which puts it in a cell
// of an 8 x 5 grid: every cell is drawn.
TEST_F(MeshFamilyDrawTest, PaletteOfFortyJointsDrawsInFull) {
  const int material = MakeMaterial(MaterialType::SKINNING_TEXTURED);
  std::vector<Quad> quads;
  std::vector<int> joints;
  Placed placed{0, {}, {}};
  for (int j = 0; j < kMaxSkinningJoints; ++j) {
    quads.push_back(Quad{-0.3f, -0.3f, 0.3f, 0.3f, 0, {material}});
    joints.push_back(j);
    placed.transfs.push_back(test_support::ScaleMove(1, 1, 1, -3.5f + j % 8, -2.0f + j / 8, 0));
  }
  placed.mesh = AddSkinnedQuadMesh(m_data, "forty", quads, joints);
  m_placed.push_back(placed);
  PixelTarget target(kSize, kSize, true);
  Draw(target);
  test_support::SavePicture(target, "family_forty_joints");
  for (int j = 0; j < kMaxSkinningJoints; ++j) {
    EXPECT_EQ(At(target, CVec3f(-3.5f + j % 8, -2.0f + j / 8, 0))[3], 255) << "joint " << j;
  }
  EXPECT_EQ(At(target, CVec3f(-3, -1.5f, 0))[3], 0) << "between the cells";
}

// An emissive quad under a caster of shadow, drawn under two lights, with and
// without the shadow and SSAO passes: the same pixels, its map times its light
// scale.
TEST_F(MeshFamilyDrawTest, EmissiveLooksTheSameWhateverTheLight) {
  const int emissive = MakeMaterial(MaterialType::EMISSIVE, [&](Material& m) {
    SetMap(m, "map_emissive", Solid({200, 100, 50}));
    m.GetProperty<prop::LightScale>("light_scale").lightScale = 0.5f;
  });
  const int caster = MakeMaterial(MaterialType::PHYSICAL);
  Place(emissive, -4, -4, 4, 4, 0);
  Place(caster, 1, 1, 3, 3, 2);
  std::vector<Pixel> seen;
  int frame = 0;
  for (const CVec3f& dir : {CVec3f(0.5f, 0, 0.866f), CVec3f(-0.3f, 0.6f, 0.7f)}) {
    SetLight(dir * 0.8f, CVec3f(2, 1.5f, 1), dir);
    for (bool passes : {true, false}) {
      PixelTarget target(kSize, kSize, true);
      Draw(target, passes, passes);
      test_support::SavePicture(target, "family_emissive_" + std::to_string(frame++));
      for (const CVec3f& p : {CVec3f(-2, -2, 0), CVec3f(0, 1.5f, 0), CVec3f(-0.5f, 0.5f, 0)})
        seen.push_back(At(target, p));
    }
  }
  for (std::size_t i = 3; i < seen.size(); ++i) EXPECT_EQ(seen[i], seen[i % 3]) << i;
  const CVec3f r = Radiance(seen[0]);
  const CVec3f expected = CVec3f(Linear(200), Linear(100), Linear(50)) * 0.5f;
  EXPECT_TRUE(Near(r, expected, 0.08f)) << Text(r);
}

}  // namespace

// The sample bus's near level through the depth, SSAO and main passes with the
// table's rows of these families and the physically based one: the headlights
// glow (emissive), brighter than any lit surface, and the driver (skinned)
// waves when the bus greets, so that, seen from inside the bus (whose walls
// face outwards and are culled), the pixels of the raised arm and hand differ
// between 0 and 500 ms. The glass has no technique here and is left out.
TEST_F(MeshFamilyDrawTest, SampleBusDriverWavesAndItsLightsGlow) {
  SetLight(CVec3f(0.35f, 0.4f, 0.5f), CVec3f(1.2f, 1.1f, 1.0f), CVec3f(0.3f, -0.6f, 0.75f));
  test_support::SampleModels samples(&m_data);
  const int bus = samples.Import(test_support::SampleModels::kBus);
  std::vector<engine::TextureDesc> textures;
  render_util::CreateTextureRefVisitor(&m_data, &m_textures, true, &textures).VisitModel(bus);
  // The levels are sorted by their far distance, largest first: the near one is last.
  const int nearLevel = static_cast<int>(m_data.models.Get(bus)->lods.size()) - 1;
  ASSERT_EQ(m_data.models.Get(bus)->lods[static_cast<std::size_t>(nearLevel)].visibleFrom, 0.0f);
  const auto draw = [&](std::int64_t time, const engine::View& view, const std::string& name) {
    m_view = view;
    ModelInstance instance;
    instance.modelId = bus;
    instance.event = "greet";
    instance.time = time;
    model_util::ApplyColorConfig(m_data.models, instance, 0);
    m_renderer.Clear();
    render_util::ModelInstanceAdderDynamic(-1, &m_data, nullptr, &m_renderer).Add(instance, nearLevel);
    m_renderer.Sort();
    PixelTarget target(kSize, kSize, true);
    Rows rows;
    rows.main = m_main.Get();
    rows.depth = m_depth.Get();
    rows.ssao = m_ssaoRow.Get();
    DrawFrame(target, rows);
    test_support::SavePicture(target, "family_sample_bus_" + name);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << name;
    return target.ReadPixels();
  };
  const std::vector<std::uint8_t> front = draw(0,
                                               engine::View(kSize, kSize, DegToRad(40.0f), 1.0f, 100.0f,
                                                            CVec3f(16, -4, 2.5f), CVec3f(5.9f, 0, 1), CVec3f(0, 0, 1)),
                                               "front");
  int glowing = 0;
  for (std::size_t i = 0; i < front.size(); i += 4) {
    const Pixel p = {front[i], front[i + 1], front[i + 2], front[i + 3]};
    glowing += Radiance(p).x > 2.5f ? 1 : 0;
  }
  EXPECT_GT(glowing, 10) << "the headlights";

  const engine::View inside(kSize, kSize, DegToRad(60.0f), 0.1f, 100.0f, CVec3f(2.5f, -0.9f, 2.2f),
                            CVec3f(4.9f, 0.5f, 1.5f), CVec3f(0, 0, 1));
  const std::vector<std::uint8_t> still = draw(0, inside, "driver_0");
  const std::vector<std::uint8_t> waving = draw(500000, inside, "driver_500");
  int drawn = 0;
  int moved = 0;
  for (std::size_t i = 0; i < still.size(); i += 4) {
    drawn += still[i + 3] != 0 ? 1 : 0;
    moved += still[i] != waving[i] || still[i + 3] != waving[i + 3] ? 1 : 0;
  }
  EXPECT_GT(drawn, 200);
  // The driver's front, below the waist, which joint 0 holds still.
  const CVec2f waist = PixelOf(CVec3f(4.9f, 0.35f, 1.0f));
  const std::size_t at = (static_cast<std::size_t>(waist.y) * kSize + static_cast<std::size_t>(waist.x)) * 4;
  EXPECT_EQ(still[at + 3], 255) << "the driver";
  EXPECT_EQ(waving[at + 3], 255) << "the driver";
  EXPECT_GT(moved, 100) << "the head and arm move";
  for (const engine::TextureDesc& td : textures) m_textures.RemoveRef(td);
}
