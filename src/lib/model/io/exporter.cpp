#include "lib/model/io/exporter.h"

#include "lib/core/exception.h"
#include "lib/lua/loader.h"
#include "lib/model/group.h"
#include "lib/model/io/serialization_util.h"
#include "lib/model/mesh.h"
#include "lib/model/model.h"
#include "lib/model/modeldata.h"
#include "lib/util/io/fileio.h"

#include <boost/filesystem/operations.hpp>

#include <set>
#include <utility>
#include <vector>

namespace {

[[noreturn]] void FailWrite(const std::string& fileName, const std::string& message) {
  BOOST_THROW_EXCEPTION(io::IOException() << error_infos::ErrorMessage(message)
                                          << error_infos::io::FileName(fileName));
}

// The files of one save: each is written to a temporary file beside its target,
// the tables by one serialising interpreter; Commit renames them over their
// targets in the order they were added. Files not committed are removed.
class SaveTransaction {
 public:
  SaveTransaction() = default;
  SaveTransaction(const SaveTransaction&) = delete;
  SaveTransaction& operator=(const SaveTransaction&) = delete;

  ~SaveTransaction() {
    for (std::size_t i = m_committed; i < m_files.size(); ++i) {
      boost::system::error_code error;
      boost::filesystem::remove(m_files[i].first, error);
    }
  }

  // The temporary file for target, its folders made.
  std::string Add(const std::string& target) {
    std::string temporary = target + ".saving";
    try {
      io::CreateParentDirectories(target);
    } catch (const boost::filesystem::filesystem_error& e) {
      FailWrite(target, std::string("cannot create the folder: ") + e.what());
    }
    m_files.emplace_back(temporary, target);
    return temporary;
  }

  void AddLuaFile(const std::string& target, const lua::Table& table) {
    const std::string temporary = Add(target);
    try {
      m_serializer.WriteFile(temporary, lua::Value(table));
    } catch (Exception& e) {
      e << error_infos::io::FileName(target);
      throw;
    }
  }

  void Commit() {
    for (; m_committed < m_files.size(); ++m_committed) {
      boost::system::error_code error;
      boost::filesystem::rename(m_files[m_committed].first, m_files[m_committed].second, error);
      if (error) FailWrite(m_files[m_committed].second, "cannot replace the file: " + error.message());
    }
  }

 private:
  lua::Serializer m_serializer;
  std::vector<std::pair<std::string, std::string>> m_files;  // (temporary, target)
  std::size_t m_committed = 0;
};

// What a model reaches, in ascending id order.
struct ExportSets {
  std::set<int> groups;
  std::set<int> meshes;
  std::set<int> animations;
  std::set<int> materials;
};

void AddAnimationFiles(const std::unordered_map<std::string, Animation>& animations, std::set<int>& out) {
  for (const auto& animation : animations) {
    if (animation.second.type == Animation::Type::FILE_REF) out.insert(animation.second.fileRefParams.id);
  }
}

void CollectChildren(const ModelData& data, const Group& node, ExportSets& sets) {
  AddAnimationFiles(node.animations, sets.animations);
  for (const Child& child : node.children) {
    if (child.type == Child::Type::MESH) {
      sets.meshes.insert(child.id);
      continue;
    }
    if (child.skinId >= 0) sets.meshes.insert(child.skinId);
    if (sets.groups.insert(child.id).second) CollectChildren(data, *data.groups.Get(child.id), sets);
  }
}

ExportSets CollectExportSets(const ModelData& data, const Model& model) {
  ExportSets sets;
  for (const ModelLod& lod : model.lods) CollectChildren(data, lod, sets);
  for (int id : sets.meshes) {
    const Mesh& mesh = *data.meshes.Get(id);
    AddAnimationFiles(mesh.animations, sets.animations);
    for (const MeshGroup& group : mesh.groups) sets.materials.insert(group.materials.begin(), group.materials.end());
  }
  return sets;
}

}  // namespace

void WriteLuaFile(const std::string& path, const lua::Table& table) {
  io::CreateParentDirectories(path);
  lua::SerializeToFile(path.c_str(), lua::Value(table));
}

Exporter::Exporter(const ModelData* modelData, const IdRep<std::string>* vertexAttrNames, const ModelFolders* folders)
    : m_modelData(modelData), m_vertexAttrNames(vertexAttrNames), m_folders(folders) {}

void Exporter::Export(int modelId, bool skipAnimations) {
  const ModelData& data = *m_modelData;
  const std::string& modelFolder = m_folders->at(ModelType::MODEL);
  const std::string& groupFolder = m_folders->at(ModelType::GROUP);
  const std::string& meshFolder = m_folders->at(ModelType::MESH);
  const std::string& animationFolder = m_folders->at(ModelType::ANIMATION);
  const std::string& materialFolder = m_folders->at(ModelType::MATERIAL);
  const Model* model = data.models.Get(modelId);
  const ExportSets sets = CollectExportSets(data, *model);

  // Every table and blob first; nothing replaces an existing file yet.
  lua::Table modelTable;
  serialization_util::WriteModel(model, data.groups, data.meshes, data.animations, modelTable);
  std::vector<std::pair<std::string, lua::Table>> files;
  for (int id : sets.groups) {
    lua::Table table;
    serialization_util::WriteGroup(data.groups.Get(id), data.groups, data.meshes, data.animations, table);
    files.emplace_back(groupFolder + data.groups.GetName(id), std::move(table));
  }
  SaveTransaction save;
  for (int id : sets.meshes) {
    const std::string path = meshFolder + data.meshes.GetName(id);
    const std::string blobPath = path + ".blob";
    BlobFile blob(save.Add(blobPath), "wb", blobPath);
    CFileWriter writer(blob.Get(), blobPath);
    lua::Table table;
    serialization_util::WriteMesh(data.meshes.Get(id), data.animations, data.materials, m_vertexAttrNames, table,
                                  writer);
    blob.Close();
    files.emplace_back(path, std::move(table));
  }
  if (!skipAnimations) {
    for (int id : sets.animations) {
      lua::Table table;
      serialization_util::WriteAnimation(data.animations.Get(id), table);
      files.emplace_back(animationFolder + data.animations.GetName(id), std::move(table));
    }
  }
  for (int id : sets.materials) {
    lua::Table table;
    serialization_util::WriteMaterial(*data.materials.Get(id), table);
    files.emplace_back(materialFolder + data.materials.GetName(id), std::move(table));
  }

  for (const auto& file : files) save.AddLuaFile(file.first, file.second);
  save.AddLuaFile(modelFolder + data.models.GetName(modelId), modelTable);
  save.Commit();
}

void Exporter::ExportAnimation(const std::string& folder, int /*id*/, const std::string& name,
                               const AnimationFile* animation) {
  lua::Table table;
  serialization_util::WriteAnimation(animation, table);
  WriteLuaFile(folder + name, table);
}

void Exporter::ExportAllAnimations() {
  const IdRep<AnimationFile*>& animations = m_modelData->animations;
  const std::string& folder = m_folders->at(ModelType::ANIMATION);
  std::vector<std::pair<std::string, lua::Table>> files;
  for (int id = 0; id < animations.Size(); ++id) {
    if (animations.GetName(id).empty()) continue;
    lua::Table table;
    serialization_util::WriteAnimation(animations.Get(id), table);
    files.emplace_back(folder + animations.GetName(id), std::move(table));
  }
  SaveTransaction save;
  for (const auto& file : files) save.AddLuaFile(file.first, file.second);
  save.Commit();
}

MaterialVisitor::MaterialVisitor(const ModelData* modelData, std::function<void(int)> callback)
    : m_modelData(modelData), m_callback(std::move(callback)) {}

bool MaterialVisitor::VisitGroup(const Group*, int, const CMat4f&) { return true; }

bool MaterialVisitor::VisitMesh(int meshId, int matConfig, const CMat4f&) {
  const Mesh& mesh = *m_modelData->meshes.Get(meshId);
  const std::vector<int>& row = mesh.matConfigs[matConfig];
  for (std::size_t i = 0; i < mesh.groups.size(); ++i) m_callback(mesh.groups[i].materials[row[i]]);
  return true;
}

void MaterialVisitor::VisitSkinnedMesh(int meshId, int matConfig, const std::vector<CMat4f>&) {
  VisitMesh(meshId, matConfig, CMat4f::Identity());
}
