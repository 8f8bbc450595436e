#pragma once
// The editor renderer's GL test fixture: the renderer over a scene on the
// game's programs and textures, in a copy of the game folder.

#include "model_draw_support.h"

#include "renderer/renderer.h"
#include "renderer/scene.h"
#include "game/engine/programmanager.h"
#include "lib/model/metadatamap.h"
#include "lib/model/model.h"
#include "lib/renderer/model/techniqueprovider.h"
#include "lib/renderer/model/techniquetable.h"
#include "lib/renderer/texturemanager.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

typedef std::array<std::uint8_t, 4> Pixel;

// The editor's renderer over a scene, on the game's programs and textures in a
// copy of the game folder, drawing 128 x 128 pixels at a fixed exposure. The
// camera looks straight down on the floor from 60 units above the origin.
class EditorRendererTest : public GLTest {
 protected:
  static constexpr int kSize = 128;

  EditorRendererTest()
      : m_inGame((test_support::CopyFromGame(m_game, {"res/shaders", "res/textures"}), m_game.Path())),
        m_meshBuffers(&m_data.meshes),
        m_vbos(&m_meshBuffers),
        m_vaos(&m_data.meshes, &m_vbos),
        m_camera(kSize, kSize, 0.5235988f, 1.0f, 5000.0f, CVec3f(0, 0, 60), CVec3f(0, 0, 0), CVec3f(0, 1, 0)) {
    engine::ProgramManager::GetInstance().Clear();
    // By absolute path: the sample models' test works in a folder of its own.
    engine::ProgramManager::GetInstance().Init(m_game / "res/shaders/", m_game / "res/shaders/shaders.txt");
    m_techniques = render_util::CreateTechniqueProvider(&m_textures);
    m_renderer =
        std::make_unique<Renderer>(&m_scene, &m_data, &m_textures, m_techniques.get(), &m_meshBuffers, &m_vaos);
    m_renderer->Resize(kSize, kSize);
    m_renderer->SetManualExposure(1.0f);
    m_renderer->SetHdrEnabled(false);
  }

  ~EditorRendererTest() override {
    m_renderer.reset();
    for (const engine::TextureDesc& desc : m_references) m_textures.RemoveRef(desc);
    m_techniques.reset();
    engine::ProgramManager::GetInstance().Clear();
  }

  // The frame as the viewport draws it: the background cleared by the UI, then
  // depth cleared and the renderer called.
  void Draw(PixelTarget& target, const CVec4f& background = CVec4f(0, 0, 0, 1)) {
    (void)target;  // bound while it lives
    glClearColor(background.x, background.y, background.z, background.w);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_renderer->Render(m_camera);
  }

  // The pixel of the 3 x 3 around a world point with the largest channel c.
  Pixel Most(const PixelTarget& target, const CVec3f& world, int c) const {
    const CVec2f p = Project(world, kSize, kSize, m_camera.viewProj);
    Pixel best = {0, 0, 0, 0};
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        const Pixel q = target.ReadPixel(static_cast<int>(p.x) + dx, static_cast<int>(p.y) + dy);
        if (q[c] > best[c]) best = q;
      }
    }
    return best;
  }

  Pixel At(const PixelTarget& target, const CVec3f& world) const {
    const CVec2f p = Project(world, kSize, kSize, m_camera.viewProj);
    return target.ReadPixel(static_cast<int>(p.x), static_cast<int>(p.y));
  }

  // A physically based material of the type, its maps referenced as opening a
  // model does.
  int AddMaterial(const std::string& name, MaterialType type = MaterialType::PHYSICAL, bool twoSided = false,
                  int order = 0) {
    const int id = test_support::AddMaterial(m_data, name, type, order);
    Material& material = *m_data.materials.Get(id);
    if (twoSided) material.GetProperty<prop::TwoSidedNess>("two_sided").twoSided = true;
    for (const auto& property : material.GetProperties()) {
      if (const prop::Map* map = boost::get<prop::Map>(&property.second)) {
        m_textures.AddRef(map->td);
        m_references.push_back(map->td);
      }
    }
    return id;
  }

  // A model of one level of detail whose children are the meshes at their
  // transforms, with the bounding box given.
  int AddModel(const std::string& name, const std::vector<std::pair<int, CMat4f>>& meshes,
               const Box3& box = Box3(CVec3f(-4, -4, 0), CVec3f(4, 4, 5))) {
    ModelLod lod;
    for (const auto& mesh : meshes) lod.children.emplace_back(Child::Type::MESH, mesh.first, mesh.second, -1);
    lod.matConfigs = {std::vector<int>(meshes.size(), 0)};
    return AddModel(name, std::vector<ModelLod>{lod}, box);
  }
  // A model of the levels of detail, each with its material configuration rows.
  int AddModel(const std::string& name, const std::vector<ModelLod>& lods, const Box3& box) {
    return m_data.models.Add(name, new Model(lods, new MetadataMap, new BoundingInfo{box.min, box.max}, Collider()));
  }

  // The main instance shows the model at the identity.
  void Open(int model) {
    m_scene.mainInstance = ModelInstance();
    m_scene.mainInstance.modelId = model;
  }

  test_support::TempDir m_game;
  test_support::ScopedWorkingDir m_inGame;
  TextureManager m_textures;
  test_support::OwnedModelData m_data;
  MeshBufferManager m_meshBuffers;
  MeshVBOManager m_vbos;
  VaoManager m_vaos;
  std::unique_ptr<TechniqueProvider> m_techniques;
  Scene m_scene;
  std::unique_ptr<Renderer> m_renderer;
  engine::View m_camera;
  std::vector<engine::TextureDesc> m_references;
};

}  // namespace test_support
