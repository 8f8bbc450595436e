/*
 * Draws models through the shadow depth, SSAO and main passes under light of known radiance, so
 * that a test can work out the colours it expects. The constructor moves into a copied game
 * folder, reads its program list, sizes the targets and sets a default light. A test then adds
 * textures and materials, passes technique rows to DrawFrame, and reads the result with At and
 * Radiance or with SsaoInputAt. Maps need a reference, taken by ReferenceMaps, before they are
 * drawn.
 */
#include "lit_draw_support.h"

#include "game/engine/programmanager.h"
#include "lib/model/mat_lib.h"
#include "lib/model/mesh.h"
#include "texture_files.h"

#include <algorithm>
#include <cmath>

namespace test_support {

namespace {

// What the shadow map's light fits around.
const CVec3f kSceneMin(-6, -6, -1);
const CVec3f kSceneMax(6, 6, 4);

// Gives all six faces the same radiance, so the direction of a lookup makes no difference. The
// returned base.hdr is not a file written here: the faces are base_0.hdr to base_5.hdr.
std::string CubeMapFaces(const TempDir& game, const std::string& base, const CVec3f& radiance) {
  for (int face = 0; face < 6; ++face) {
    WriteFile(game / ("res/textures/" + base + "_" + std::to_string(face) + ".hdr"),
              SolidHdr(4, 4, radiance.x, radiance.y, radiance.z));
  }
  return base + ".hdr";
}

}  // namespace

// Extends a finished AddQuadMesh mesh with attribute 3, the tangent of four floats, and attribute
// 12, the second texture coordinate of two.
int AddSurfaceQuadMesh(ModelData& data, const std::string& name, const std::vector<Quad>& quads) {
  const int id = AddQuadMesh(data, name, quads);
  Mesh& mesh = *data.meshes.Get(id);
  const int vertices = static_cast<int>(quads.size()) * 4;
  mesh.CreateVertexAttr(3, vertices, 4);
  mesh.CreateVertexAttr(12, vertices, 2);
  FloatBuffer::Buffer& tangent = mesh.va2vertexAttr[3];
  mesh.va2vertexAttr[12].data = mesh.va2vertexAttr[1].data;
  // Writes x and the handedness, at 8 and 11 for vertex 2. The two floats between them keep what
  // CreateVertexAttr put there.
  for (int v = 0; v < vertices; ++v) {
    tangent.data[v * 4 + 0] = 1.0f;
    tangent.data[v * 4 + 3] = 1.0f;
  }
  for (MeshGroup& group : mesh.groups) {
    // Copied by value, so the list stays valid while CreateIndices adds to the same group. One
    // list serves both new attributes because they too hold one value per vertex.
    const std::vector<int> indices = group.va2indices[0];
    for (int va : {3, 12}) std::copy(indices.begin(), indices.end(), group.CreateIndices(va, 6).begin());
  }
  return id;
}

// m_game is declared before m_inGame, so the folder exists when the comma expression fills it and
// then hands its path to the working directory guard. Keep the two in that order.
LitDrawTest::LitDrawTest(int size)
    : m_size(size),
      m_view(size, size, DegToRad(45.0f), 1.0f, 1000.0f, CVec3f(0, 0, 10), CVec3f(0, 0, 0), CVec3f(0, 1, 0)),
      m_inGame((CopyFromGame(m_game, {"res/shaders", "res/textures"}), m_game.Path())),
      m_ssao(nullptr) {
  // The base fixture's TestPrograms has already read its own list into this manager, so that is
  // dropped before the game's list is read.
  engine::ProgramManager::GetInstance().Clear();
  engine::ProgramManager::GetInstance().Init(m_game / "res/shaders/", m_game / "res/shaders/shaders.txt");
  m_hdr.ChangeSize(size, size);
  m_hdr.SetExposure(1.0f);
  m_shadow.ChangeSize(size, size, 1);
  m_ssao.ChangeSize(size, size);
  SetLight(CVec3f(0.5f, 0.5f, 0.5f), CVec3f(1.0f, 1.0f, 1.0f), CVec3f(0.3f, 0.2f, 0.9f));
}

// The body runs before the members are destroyed, so m_textures is still there to take back one
// reference for each one added, repeats included.
LitDrawTest::~LitDrawTest() {
  for (const engine::TextureDesc& desc : m_references) m_textures.RemoveRef(desc);
}

// The old helper was built over m_light, so it goes before m_light changes. A render helper
// obtained earlier was given the old light helper: call PassHelper again after this.
void LitDrawTest::SetLight(const CVec3f& sky, const CVec3f& sun, const CVec3f& lightDir) {
  m_lightHelper.reset();
  // Names of their own, so that a texture loaded before is never taken for them.
  const std::string n = std::to_string(m_lights++);
  m_light.lightTex0 = CubeMapFaces(m_game, "env/test_sky" + n, sky);
  m_light.lightTex1 = CubeMapFaces(m_game, "env/test_sun" + n, sun);
  m_light.lightDir = lightDir.Normalized();
  m_light.lightScale = 1.0f;
  m_lightHelper = std::make_unique<engine::LightHelper>(&m_textures, &m_light);
}

// Writes the file and describes it, but takes no reference. That happens when ReferenceMaps meets
// the descriptor in a material.
engine::TextureDesc LitDrawTest::AddTexture(const std::string& name, const std::string& tga) {
  WriteFile(m_game / ("res/textures/" + name), tga);
  engine::TextureDesc desc;
  desc.fileName = name;
  desc.magFilter = engine::MagFilterMode::LINEAR;
  desc.minFilter = engine::MinFilterMode::LINEAR_MIPMAP_LINEAR;
  return desc;
}

engine::TextureDesc LitDrawTest::Solid(const std::vector<unsigned char>& colour) {
  std::string name = "test/solid";
  for (unsigned char c : colour) name += "_" + std::to_string(c);
  return AddTexture(name + ".tga", SolidTga(4, 4, colour));
}

// 0 gives 0, 128 gives about 0.22 and 255 gives 1.
float LitDrawTest::Linear(int value) { return std::pow(value / 255.0f, 2.2f); }

void LitDrawTest::ReferenceMaps(const Material& material) {
  for (const auto& property : material.GetProperties()) {
    // The pointer form of boost::get yields null for a property of another type, where the
    // reference form would throw.
    if (const prop::Map* map = boost::get<prop::Map>(&property.second)) {
      m_textures.AddRef(map->td);
      // The descriptor is copied, so the destructor gives back what was referenced even if the
      // material's map has changed since. A map set after this call needs another call.
      m_references.push_back(map->td);
    }
  }
}

// Does not bind target, so it has to be the framebuffer bound at the call, normally the
// PixelTarget created last.
void LitDrawTest::DrawFrame(PixelTarget& target, const Rows& rows) {
  (void)target;  // bound while it lives
  CVec3f corners[8];
  const CVec2f nearFar = CalcFrustumCorners(kSceneMin, kSceneMax, 0.0f, m_view.near, m_view.view, m_view.fovy,
                                            m_view.width, m_view.height, corners);
  // A copy, so that preparing the shadow map leaves m_view as it is for the passes after it.
  CCamera lightCamera = m_view;
  m_shadow.Prepare(lightCamera, m_light, corners, nearFar.x, nearFar.y, false, m_view);
  if (rows.depth != nullptr) {
    RenderPass(engine::RenderHelper(lightCamera, m_lightHelper.get(), &m_fogColor, &m_hdr, &m_shadow, nullptr),
               rows.depth);
  }
  m_shadow.End();

  const bool ssao = rows.ssao != nullptr;
  const engine::RenderHelper helper = PassHelper(ssao);
  if (ssao) {
    m_ssao.Prepare(m_view.near, m_view.far);
    RenderPass(helper, rows.ssao);
    m_ssao.Finish(m_view.fovy);
    // glClear obeys the scissor test, which would confine the clear below to a part of the target.
    glDisable(GL_SCISSOR_TEST);
  }
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (rows.main != nullptr) RenderPass(helper, rows.main);
}

Material* LitDrawTest::FactoryMaterial(MaterialType type) {
  m_materials.emplace_back(mat_lib::CreateMaterial(type, 0));
  ReferenceMaps(*m_materials.back());
  // The vector may move its unique_ptrs as it grows, but not the materials, so pointers returned
  // earlier stay valid.
  return m_materials.back().get();
}

engine::RenderHelper LitDrawTest::PassHelper(bool withSsao) {
  return engine::RenderHelper(m_view, m_lightHelper.get(), &m_fogColor, &m_hdr, &m_shadow,
                              withSsao ? &m_ssao : nullptr);
}

engine::RenderHelper LitDrawTest::FlatHelper() const {
  return engine::RenderHelper(m_view, nullptr, &m_fogColor, nullptr, nullptr, nullptr);
}

CVec2f LitDrawTest::PixelOf(const CVec3f& world) const {
  return Project(world, m_view.width, m_view.height, m_view.viewProj);
}

Pixel LitDrawTest::At(const PixelTarget& target, const CVec3f& world) const {
  const CVec2f p = PixelOf(world);
  // The casts drop the fraction, so 64.7 reads pixel 64. The point has to lie inside the picture.
  return target.ReadPixel(static_cast<int>(p.x), static_cast<int>(p.y));
}

// Undoes x / (1 + x) followed by a power of 1 / 2.2. A value of 186 gives y of about 0.5 and so a
// radiance of about 1. At 255 the floor of 1e-6 avoids a division by zero and gives about 1000000,
// which only means saturated.
CVec3f LitDrawTest::Radiance(const Pixel& pixel) {
  float rgb[3];
  for (int i = 0; i < 3; ++i) {
    const float y = std::pow(pixel[i] / 255.0f, 2.2f);
    rgb[i] = y / std::max(1.0f - y, 1e-6f);
  }
  return CVec3f(rgb[0], rgb[1], rgb[2]);
}

// glGetTexImage returns the whole level, so the buffer holds every texel and one is picked out. At
// a width of 128, pixel (10, 2) starts at (2 * 128 + 10) * 4 = 1064. The window pixel serves as a
// texel position because camera and SSAO get the same size.
std::array<float, 4> LitDrawTest::SsaoInputAt(const CVec3f& world) const {
  const CVec2f p = PixelOf(world);
  std::vector<float> texels(static_cast<std::size_t>(m_ssao.GetWidth()) * m_ssao.GetHeight() * 4);
  glBindTexture(GL_TEXTURE_2D, m_ssao.GetNormalDepthTexture());
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  const std::size_t i = (static_cast<std::size_t>(p.y) * m_ssao.GetWidth() + static_cast<std::size_t>(p.x)) * 4;
  return {texels[i], texels[i + 1], texels[i + 2], texels[i + 3]};
}

}  // namespace test_support
