#pragma once
// Lists the textures a loaded model uses: every level of detail, every material
// configuration row asked for, every mesh group, and the texture description of
// every map of the material that the configuration selects there.
//
// Every use is reported, duplicates included: a texture once for each map that names
// it in each material reached, and a material once for each path that selects it,
// maps with empty file names too. Those who add a texture-manager reference per
// report and drop one per report when the model closes walk the same way, so the
// counts match. Order: levels in model order, rows in increasing order, children
// depth first (a group's subtree before its skin mesh), mesh groups in order, the
// maps of one material in the property map's unspecified order.
//
// The walk reads the model data only. It relies on well-formed data (rows with one
// entry per child, valid ids; assertions); callback exceptions pass through and end
// the walk. Header-only: it belongs to the model data, which links no renderer code.

#include "lib/core/assert.h"
#include "lib/model/group.h"
#include "lib/model/material.h"
#include "lib/model/mesh.h"
#include "lib/model/model.h"
#include "lib/model/modeldata.h"
#include "lib/renderer/texturedesc.h"

#include <functional>
#include <utility>

// Calls fn with the texture description of every map property of material.
inline void ForEachTexture(const Material& material, const std::function<void(const engine::TextureDesc&)>& fn) {
  for (const auto& entry : material.GetProperties()) {
    if (const prop::Map* map = boost::get<prop::Map>(&entry.second)) fn(map->td);
  }
}

class GenModelTextureVisitor {
 public:
  typedef std::function<void(const engine::TextureDesc&)> Callback;

  GenModelTextureVisitor(const ModelData* modelData, Callback callback)
      : m_modelData(modelData), m_callback(std::move(callback)) {}

  // Every level with every row of its matConfigs; a level without rows reports nothing.
  void VisitModel(int modelId) const {
    for (const ModelLod& lod : m_modelData->models.Get(modelId)->lods) {
      for (std::size_t row = 0; row < lod.matConfigs.size(); ++row) VisitGroup(lod, static_cast<int>(row));
    }
  }

  // Every level with the one row matConfig.
  void VisitModel(int modelId, int matConfig) const {
    for (const ModelLod& lod : m_modelData->models.Get(modelId)->lods) VisitGroup(lod, matConfig);
  }

  // Every child of the node with the child's entry of row matConfig.
  void VisitGroup(const Group& group, int matConfig) const {
    if (group.children.empty()) return;
    VANDRELLE_ASSERT(matConfig >= 0 && matConfig < static_cast<int>(group.matConfigs.size()));
    const std::vector<int>& row = group.matConfigs[matConfig];
    VANDRELLE_ASSERT(row.size() == group.children.size());
    for (std::size_t i = 0; i < group.children.size(); ++i) VisitChild(group.children[i], row[i]);
  }

  // One child with matConfig as its own row. A skin mesh gets the row clamped to
  // its own configurations, which may be fewer than its group's.
  void VisitChild(const Child& child, int matConfig) const {
    if (child.type == Child::Type::MESH) {
      Visit(m_modelData->meshes.Get(child.id), matConfig);
    } else if (child.type == Child::Type::GROUP) {
      VisitGroup(*m_modelData->groups.Get(child.id), matConfig);
      if (child.skinId >= 0) {
        const Mesh* skin = m_modelData->meshes.Get(child.skinId);
        const int rows = static_cast<int>(skin->matConfigs.size());
        Visit(skin, matConfig < rows ? matConfig : rows - 1);
      }
    }
  }

  // Every mesh group with the material that row matConfig selects.
  void Visit(const Mesh* mesh, int matConfig) const {
    VANDRELLE_ASSERT(!mesh->groups.empty());
    VANDRELLE_ASSERT(matConfig >= 0 && matConfig < static_cast<int>(mesh->matConfigs.size()));
    const std::vector<int>& row = mesh->matConfigs[matConfig];
    VANDRELLE_ASSERT(row.size() == mesh->groups.size());
    for (std::size_t i = 0; i < mesh->groups.size(); ++i) {
      const std::vector<int>& materials = mesh->groups[i].materials;
      VANDRELLE_ASSERT(row[i] >= 0 && row[i] < static_cast<int>(materials.size()));
      ForEachTexture(*m_modelData->materials.Get(materials[row[i]]), m_callback);
    }
  }

 private:
  const ModelData* m_modelData;
  Callback m_callback;
};
