#pragma once
// Import plug-ins for tests: a plug-in that runs a function over the model data,
// and a small model for it to add.

#include "data/editor.h"
#include "data/import_plugin.h"
#include "lib/model/material.h"
#include "lib/model/mesh.h"
#include "lib/model/metadatamap.h"
#include "lib/model/model.h"
#include "lib/model/modeldata.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace document_test {

// A plug-in that runs a function over the model data.
class FakePlugin : public IImportPlugin {
 public:
  explicit FakePlugin(std::function<std::string(const std::string&, ModelData&)> import)
      : m_import(std::move(import)) {}
  std::string Import(const std::string& path, ModelData& modelData) override { return m_import(path, modelData); }

 private:
  std::function<std::string(const std::string&, ModelData&)> m_import;
};

// The plug-in map of a document whose "fbx" plug-in runs import.
inline Editor::ImportPlugins Fbx(std::function<std::string(const std::string&, ModelData&)> import) {
  return {{"fbx", std::make_shared<FakePlugin>(std::move(import))}};
}

// A plug-in's model: x.mdl of one triangle mesh m.msh with the material t.mtl.
inline void AddTriangleModel(ModelData& data, const MaterialType type = MaterialType::EMISSIVE) {
  const int material = data.materials.Add("t.mtl", new Material(type, {}, 0));
  Mesh* mesh = new Mesh;
  mesh->AddGroup().materials = {material};
  mesh->matConfigs = {{0}};
  const int meshId = data.meshes.Add("m.msh", mesh);
  ModelLod lod;
  lod.children = {Child(Child::Type::MESH, meshId, CMat4f::Identity(), -1)};
  lod.matConfigs = {{0}};
  data.models.Add("x.mdl", new Model({lod}, new MetadataMap, new BoundingInfo(), Collider()));
}

}  // namespace document_test
