/*
 * Passes the meshes found by a model walk on to the renderer as instances. The adder starts the
 * walk, its model visitor calls back into the instance visitor, and that calls Add with one matrix
 * or a joint palette. Both visitors send palettes through AddSkinned, so the same limits hold for
 * them. The level and override lists are members reused by successive Adds, so an Add must finish
 * before the same adder starts another.
 */
#include "lib/renderer/model/instancevisitors.h"

#include "lib/model/modelvisitor.h"
#include "lib/renderer/model/dynamicmodelrenderer.h"
#include "lib/renderer/model/lodselection.h"
#include "lib/renderer/model/meshreports.h"
#include "lib/renderer/model/technique/itechnique.h"

#include <string>

namespace render_util {

namespace {

// The palette as one instance of bones.size() matrices, unless it is empty or
// larger than the skinning programs take.
void AddSkinned(DynamicModelRenderer* renderer, int mesh, int matConfig, const std::vector<CMat4f>& bones,
                const std::vector<int>* attrPos, const std::vector<float>* attr) {
  // The renderer asserts a count above zero, so an empty palette has to stop here.
  if (bones.empty()) return;
  const int count = static_cast<int>(bones.size());
  // A palette of exactly kMaxSkinningJoints still passes; one joint more drops the whole instance,
  // not just the surplus joints.
  if (count > kMaxSkinningJoints) {
    renderer->GetMeshReports().Report(mesh, MeshReports::Problem::PALETTE, nullptr, [count] {
      return "a palette of " + std::to_string(count) + " joints is not drawn, at most " +
             std::to_string(kMaxSkinningJoints) + " are";
    });
    return;
  }
  renderer->Add(mesh, matConfig, bones.data(), count, attrPos, attr);
}

}  // namespace

bool RenderVisitor::VisitGroup(const Group*, int, const CMat4f&) { return true; }

bool RenderVisitor::VisitMesh(int mesh, int matConfig, const CMat4f& transf) {
  // Add takes slots and values both given or both null, so the two pointers are chosen together.
  if (m_instance == nullptr) {
    m_renderer->Add(mesh, matConfig, &transf, nullptr, nullptr);
  } else {
    m_renderer->Add(mesh, matConfig, &transf, &m_instance->attrPos, &m_instance->attr);
  }
  return true;
}

void RenderVisitor::VisitSkinnedMesh(int mesh, int matConfig, const std::vector<CMat4f>& bones) {
  if (m_instance == nullptr) {
    AddSkinned(m_renderer, mesh, matConfig, bones, nullptr, nullptr);
  } else {
    AddSkinned(m_renderer, mesh, matConfig, bones, &m_instance->attrPos, &m_instance->attr);
  }
}

ColorPassInstanceVisitor::ColorPassInstanceVisitor(DynamicModelRenderer* renderer)
    : m_renderer(renderer), m_attrPos{0}, m_attr(4, 0.0f) {}

// The colour must fill the list from its start, because the single slot holds offset 0.
void ColorPassInstanceVisitor::SetColor(const CVec4f& color) { m_attr = {color.x, color.y, color.z, color.w}; }

bool ColorPassInstanceVisitor::VisitGroup(const Group*, int, const CMat4f&) { return true; }

bool ColorPassInstanceVisitor::VisitMesh(int mesh, int matConfig, const CMat4f& transf) {
  m_renderer->Add(mesh, matConfig, &transf, &m_attrPos, &m_attr);
  return true;
}

void ColorPassInstanceVisitor::VisitSkinnedMesh(int mesh, int matConfig, const std::vector<CMat4f>& bones) {
  AddSkinned(m_renderer, mesh, matConfig, bones, &m_attrPos, &m_attr);
}

// The visitor is declared before the model visitor, so it exists when its pointer is handed over
// and is destroyed after its user. The initial size of m_lods has no effect on the result, since
// GetVisibleLods resizes it to the model's level count.
ModelInstanceAdderDynamic::ModelInstanceAdderDynamic(std::int64_t time, const ModelData* modelData,
                                                     const engine::View* view, DynamicModelRenderer* renderer)
    : m_time(time),
      m_modelData(modelData),
      m_view(view),
      m_visitor(new RenderVisitor(renderer)),
      m_modelVisitor(new ModelVisitor(modelData, m_visitor.get())),
      m_lods(4) {}

// A unique_ptr takes the visitor, so it must come from new and have no other owner.
ModelInstanceAdderDynamic::ModelInstanceAdderDynamic(const ModelData* modelData, IModelInstanceVisitor* visitor)
    : m_time(0),
      m_modelData(modelData),
      m_view(nullptr),
      m_visitor(visitor),
      m_modelVisitor(new ModelVisitor(modelData, visitor)),
      m_lods(4) {}

// Defined here because unique_ptr needs the complete ModelVisitor to delete it, and the header
// only declares that class.
ModelInstanceAdderDynamic::~ModelInstanceAdderDynamic() = default;

void ModelInstanceAdderDynamic::Add(const ModelInstance& instance) {
  VANDRELLE_ASSERT(m_view != nullptr);
  VisitModelInstance(m_time, m_modelData, instance, m_view, *m_modelVisitor, m_lods);
}

void ModelInstanceAdderDynamic::Add(const ModelInstance& instance, const std::vector<ITransformator*>& transformators,
                                    const void* context) {
  VANDRELLE_ASSERT(m_view != nullptr);
  VisitModelInstance(m_time, m_modelData, m_view, *m_modelVisitor, instance, transformators, context, m_lods,
                     m_userTransfs);
}

void ModelInstanceAdderDynamic::Add(const ModelInstance& instance, int lod) {
  m_modelVisitor->Visit(m_time, instance, lod, nullptr);
}

// No instance is passed along, so a RenderVisitor adds the attributes of whichever instance it
// holds at that moment.
void ModelInstanceAdderDynamic::AddGroup(const Group* group, int matConfig, const CMat4f& transf) {
  m_modelVisitor->Visit(group, matConfig, transf);
}

}  // namespace render_util
