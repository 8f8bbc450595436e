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

  for (std::size_t i = 0; i < model->lods.size(); ++i) {
    const std::string text =
        CheckChildren("model " + name + " (lod " + std::to_string(i) + ")", model->lods[i].children, {});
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
  if (children.empty()) return "empty node detected: " + nodeName;
  for (const Child& child : children) {
    std::set<std::string> keys = path;
    const std::string key = std::to_string(static_cast<int>(child.type)) + "###" + std::to_string(child.id);
    if (!keys.insert(key).second) return "cycle detected: " + std::to_string(child.id);
    if (child.type == Child::Type::GROUP) {
      const std::string text =
          CheckChildren("group " + std::to_string(child.id), m_modelData->groups.Get(child.id)->children, keys);
      if (!text.empty()) return text;
    }
  }
  return std::string();
}
