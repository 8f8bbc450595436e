#pragma once
// The GL test setup for drawing models with the model renderer: a program list
// of the tests' own, a small technique of the tests' own, hand-built model data
// and the sample models, and a fixture that holds the renderer and its caches
// over a model data as the tool does.
//
// Technique tests of later families use the fixture with their own techniques
// and programs (TestPrograms takes any rows), and TestTechnique wherever a
// simple instanced flat-colour technique will do.

#include "gl_test_support.h"
#include "test_support.h"
#include "test_technique.h"

#include "game/engine/glcontext.h"
#include "game/engine/renderhelper.h"
#include "lib/model/material.h"
#include "lib/model/modeldata.h"
#include "lib/renderer/model/dynamicmodelrenderer.h"
#include "lib/renderer/model/meshbuffermanager.h"
#include "lib/renderer/model/meshvbomanager.h"
#include "lib/renderer/model/technique/itechnique.h"
#include "lib/renderer/model/vaomanager.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace test_support {

// Writes the programs into a temporary shader folder with their list and reads
// the list into the program manager (programs compile on first use); clears the
// program manager at its end.
class TestPrograms {
 public:
  explicit TestPrograms(const std::vector<TestProgram>& programs = TestTechniquePrograms());
  ~TestPrograms();
  TestPrograms(const TestPrograms&) = delete;
  TestPrograms& operator=(const TestPrograms&) = delete;

 private:
  TempDir m_dir;
};

// Replaces the GL context's feature flags while it lives (a driver without
// instanced arrays or base-instance draws), then puts the old ones back.
class ScopedContextFeatures {
 public:
  explicit ScopedContextFeatures(const engine::ContextFeatures& features);
  ~ScopedContextFeatures();
  ScopedContextFeatures(const ScopedContextFeatures&) = delete;
  ScopedContextFeatures& operator=(const ScopedContextFeatures&) = delete;

 private:
  engine::ContextFeatures m_previous;
};

// Writes the target as a PNG to look at, under TempFilePath(name + ".png").
void SavePicture(const PixelTarget& target, const std::string& name);

// Model data that deletes its parts at the end of its scope.
struct OwnedModelData : ModelData {
  OwnedModelData() = default;
  OwnedModelData(const OwnedModelData&) = delete;
  OwnedModelData& operator=(const OwnedModelData&) = delete;
  ~OwnedModelData() { Clear(); }
};

// A material of the type with its default properties, added under name.
int AddMaterial(ModelData& data, const std::string& name, MaterialType type = MaterialType::PHYSICAL, int order = 0);

// One mesh group of AddQuadMesh: the square from (x0, y0) to (x1, y1) at height z,
// facing +z (counter-clockwise seen from above), with the group's materials.
struct Quad {
  float x0, y0, x1, y1, z;
  std::vector<int> materials;
};

// A mesh of one group per quad, with "position", "uv0" and "normal" (0, 0, 1)
// and one index list per attribute (six indices each), added under name.
// Configuration row r selects material min(r, count - 1) of each group.
int AddQuadMesh(ModelData& data, const std::string& name, const std::vector<Quad>& quads, int numConfigs = 1);

// A camera of width by height pixels looking down the z axis at the square from
// (-halfSize, -halfSize) to (halfSize, halfSize), orthographic, z from -10 to 10.
engine::View OrthoCamera(int width, int height, float halfSize);

// x, y and z scaled, then moved by (tx, ty, tz).
CMat4f ScaleMove(float sx, float sy, float sz, float tx, float ty, float tz);

// The sample game (scripts, models, the tram's mod) copied as the working directory,
// with its models imported into data.
class SampleModels {
 public:
  explicit SampleModels(ModelData* data);
  ~SampleModels();
  SampleModels(const SampleModels&) = delete;
  SampleModels& operator=(const SampleModels&) = delete;

  // The id of the imported model (a name below "res/models/model/", or a prefixed one).
  int Import(const std::string& name);

  static const char* const kBus;
  static const char* const kTram;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// The renderer and its caches over the fixture's model data, as the tool holds
// them, with the test programs read, on the GL test context. The render helper
// handed to the techniques has m_camera for its camera (OrthoCamera(128, 128, 4)
// unless a test sets another) and no light, shadow, SSAO or HDR helper: enough
// for the camera, fog and colour-pass uniforms.
class ModelDrawTest : public GLTest {
 protected:
  ModelDrawTest();
  ~ModelDrawTest() override;

  // One pass as the tool draws it: depth testing and face culling around Render.
  void RenderPass(ITechnique* const* row, bool wireframe = false, bool disableCulling = false,
                  DynamicModelRenderer::RenderMode mode = DynamicModelRenderer::RenderMode::ALL);
  // The same with another render helper.
  void RenderPass(const engine::RenderHelper& helper, ITechnique* const* row, bool wireframe = false,
                  bool disableCulling = false,
                  DynamicModelRenderer::RenderMode mode = DynamicModelRenderer::RenderMode::ALL);
  // What the tool does when the model closes: the vertex buffer and vertex array
  // caches cleared in order.
  void ClearCaches();
  const engine::RenderHelper& Helper() const { return m_helper; }

  // A row of kNumMaterialTypes entries with technique for the given types.
  static std::vector<ITechnique*> Row(ITechnique* technique, const std::vector<MaterialType>& types);

  TestPrograms m_programs;
  OwnedModelData m_data;
  MeshBufferManager m_meshBuffers;
  MeshVBOManager m_vbos;
  VaoManager m_vaos;
  DynamicModelRenderer m_renderer;
  engine::View m_camera;
  CVec3f m_fogColor = CVec3f(0.5f, 0.5f, 0.5f);
  engine::RenderHelper m_helper;
};

}  // namespace test_support
