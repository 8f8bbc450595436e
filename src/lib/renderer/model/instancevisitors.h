#pragma once
// What turns model instances into DynamicModelRenderer::Add calls.
//
// render_util::ModelInstanceAdderDynamic is what the tool uses each frame: it
// owns a model visitor over a RenderVisitor and adds every mesh of each
// instance's visible levels of detail with the instance's attributes.
// render_util::ColorPassInstanceVisitor adds meshes with one colour of its own,
// for the COLOR pass.
//
// Skinned meshes arrive with their joint palette, added as one instance of that
// many matrices. An empty palette adds nothing; a palette of more than
// kMaxSkinningJoints joints is not drawn and its mesh is reported once
// (DynamicModelRenderer::GetMeshReports).

#include "lib/core/mat.h"
#include "lib/model/modelinstance.h"

#include <cstdint>
#include <memory>
#include <vector>

class DynamicModelRenderer;
class ModelVisitor;
struct ModelData;

namespace render_util {

class ITransformator;

// Adds every mesh it visits with the current instance's attribute slots and
// values (none before an instance is set); enters every group.
class RenderVisitor : public IModelInstanceVisitor {
 public:
  // The renderer is not owned.
  explicit RenderVisitor(DynamicModelRenderer* renderer) : m_renderer(renderer) {}

  void SetInstance(const ModelInstance* instance) override { m_instance = instance; }
  bool VisitGroup(const Group* group, int matConfig, const CMat4f& transf) override;
  bool VisitMesh(int mesh, int matConfig, const CMat4f& transf) override;
  void VisitSkinnedMesh(int mesh, int matConfig, const std::vector<CMat4f>& bones) override;

 private:
  DynamicModelRenderer* m_renderer;
  const ModelInstance* m_instance = nullptr;
};

// Adds every mesh it visits with the one slot list {0} and its colour (four
// floats, black and transparent until set) instead of the instance's attributes.
class ColorPassInstanceVisitor : public IModelInstanceVisitor {
 public:
  // The renderer is not owned.
  explicit ColorPassInstanceVisitor(DynamicModelRenderer* renderer);

  // The colour of the meshes added from now on.
  void SetColor(const CVec4f& color);

  bool VisitGroup(const Group* group, int matConfig, const CMat4f& transf) override;
  bool VisitMesh(int mesh, int matConfig, const CMat4f& transf) override;
  void VisitSkinnedMesh(int mesh, int matConfig, const std::vector<CMat4f>& bones) override;

 private:
  DynamicModelRenderer* m_renderer;
  std::vector<int> m_attrPos;
  std::vector<float> m_attr;
};

// Adds whole model instances to the renderer for one frame (or one batch):
// make one, Add every instance, let it go.
class ModelInstanceAdderDynamic {
 public:
  // Adds through a RenderVisitor, the levels of detail chosen for view. time is
  // the animation clock of ModelVisitor::Visit (milliseconds; -1 plays no
  // "forever" event). Nothing is owned.
  ModelInstanceAdderDynamic(std::int64_t time, const ModelData* modelData, const engine::View* view,
                            DynamicModelRenderer* renderer);
  // Adds through the given visitor, which the adder takes over, at time 0 and
  // without a view: only the forms with a level of detail or a group.
  ModelInstanceAdderDynamic(const ModelData* modelData, IModelInstanceVisitor* visitor);
  ~ModelInstanceAdderDynamic();
  ModelInstanceAdderDynamic(const ModelInstanceAdderDynamic&) = delete;
  ModelInstanceAdderDynamic& operator=(const ModelInstanceAdderDynamic&) = delete;

  // The instance's visible levels of detail (render_util::VisitModelInstance);
  // needs the view (assertion).
  void Add(const ModelInstance& instance);
  // The same with the overrides of the instance's transformator (the user-transform
  // form of render_util::VisitModelInstance); needs the view.
  void Add(const ModelInstance& instance, const std::vector<ITransformator*>& transformators, const void* context);
  // Level lod of the instance, whatever the distance.
  void Add(const ModelInstance& instance, int lod);
  // A bare group placed at transf.
  void AddGroup(const Group* group, int matConfig, const CMat4f& transf);

 private:
  std::int64_t m_time;
  const ModelData* m_modelData;
  const engine::View* m_view;
  std::unique_ptr<IModelInstanceVisitor> m_visitor;
  std::unique_ptr<ModelVisitor> m_modelVisitor;
  std::vector<int> m_lods;
  std::vector<UserTransf> m_userTransfs;
};

}  // namespace render_util
