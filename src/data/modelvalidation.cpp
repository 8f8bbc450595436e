/*
 * Walks the node tree of a model depth first and returns the first fault as text. Validate starts
 * the recursion once per level and then compares the levels' configuration counts, while
 * CheckChildren enters the same recursion partway down a tree, with the path above it given by the
 * caller. Both end in Check, which keeps its state in a Walk.
 */
#include "data/modelvalidation.h"

#include "lib/model/model.h"
#include "lib/model/modeldata.h"

ModelValidation::ModelValidation(const ModelData* modelData) : m_modelData(modelData) {}

std::string ModelValidation::Validate(int modelId) const {
  const Model* model = m_modelData->models.Get(modelId);
  const std::string& name = m_modelData->models.GetName(modelId);
  // The model files always give levels; a model made otherwise (an import plug-in)
  // may not, and nothing can show it then.
  if (model->lods.empty()) return "model " + name + " has no lods";

  // One Walk serves the whole model, so a group that passed in level 0 is not walked again in
  // level 1.
  Walk walk;  // its path is empty again after each level
  for (std::size_t i = 0; i < model->lods.size(); ++i) {
    const std::string text = Check("model " + name + " (lod " + std::to_string(i) + ")", model->lods[i].children, walk);
    if (!text.empty()) return text;
  }
  const std::size_t configs = model->lods[0].matConfigs.size();
  for (std::size_t i = 1; i < model->lods.size(); ++i) {
    if (model->lods[i].matConfigs.size() != configs) {
      return "model " + name + " (lod " + std::to_string(i) + "): need " + std::to_string(configs) + " matConfigs";
    }
  }
  return std::string();
}

std::string ModelValidation::CheckChildren(const std::string& nodeName, const std::vector<Child>& children,
                                           const std::set<std::string>& path) const {
  Walk walk{path, {}};
  return Check(nodeName, children, walk);
}

std::string ModelValidation::Check(const std::string& nodeName, const std::vector<Child>& children, Walk& walk) const {
  if (children.empty()) return "empty node detected: " + nodeName;
  for (const Child& child : children) {
    const bool isGroup = child.type == Child::Type::GROUP;
    // A group enters sound only after its whole subtree has passed, so an ancestor still being
    // checked is not skipped here and reaches the cycle test below.
    if (isGroup && walk.sound.count(child.id) != 0) continue;
    // The type is part of the key, so a mesh and a group with the same id stay apart.
    const std::string key = std::to_string(static_cast<int>(child.type)) + "###" + std::to_string(child.id);
    if (walk.path.count(key) != 0) return "cycle detected: " + std::to_string(child.id);
    if (!isGroup) continue;
    walk.path.insert(key);
    const std::string text =
        Check("group " + std::to_string(child.id), m_modelData->groups.Get(child.id)->children, walk);
    if (!text.empty()) return text;
    walk.path.erase(key);
    walk.sound.insert(child.id);
  }
  return std::string();
}
