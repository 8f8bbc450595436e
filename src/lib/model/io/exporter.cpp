/*
 * Gathers the ids of everything a model reaches, builds a Lua table for each and pairs it with its
 * target path, then writes the pairs through a file transaction that addresses its targets by
 * index. Position is the shared state here: mesh blobs take the first targets and the tables
 * follow in the order of the files vector, so a change to one loop's order must be matched in the
 * others. Commit is the last step of a joint save, and an exception on the way skips it. The
 * visitor at the end is separate and maps mesh configurations to material ids.
 */
#include "lib/model/io/exporter.h"

#include "lib/core/exception.h"
#include "lib/lua/loader.h"
#include "lib/model/group.h"
#include "lib/model/io/serialization_util.h"
#include "lib/model/mesh.h"
#include "lib/model/model.h"
#include "lib/model/modeldata.h"
#include "lib/util/io/file_transaction.h"
#include "lib/util/io/fileio.h"

#include <set>
#include <utility>
#include <vector>

namespace {

const char kAllAnimationsJournal[] = ".animations.save-journal";

// Writes each table into the transaction's temporary for its target (index first
// + its position), through the one serialising interpreter of the save.
void WriteTables(io::FileTransaction& save, std::size_t first,
                 const std::vector<std::pair<std::string, lua::Table>>& files, lua::Serializer& serializer) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    try {
      serializer.WriteFile(save.Open(first + i), files[i].first, lua::Value(files[i].second));
    } catch (Exception& e) {
      // boost's operator<< replaces a value of the same tag, so a name set deeper down would be
      // lost without this test.
      if (boost::get_error_info<error_infos::io::FileName>(e) == nullptr) {
        e << error_infos::io::FileName(files[i].first);
      }
      throw;
    }
    save.Close(first + i);
  }
}

// What a model reaches, in ascending id order.
struct ExportSets {
  // Doubles as the visited mark of CollectChildren: a group whose id is already here is not walked
  // again.
  std::set<int> groups;
  std::set<int> meshes;
  std::set<int> animations;
  std::set<int> materials;
};

// Animations of other types name no file and add nothing. Several references to one id collapse in
// the set.
void AddAnimationFiles(const std::unordered_map<std::string, Animation>& animations, std::set<int>& out) {
  for (const auto& animation : animations) {
    if (animation.second.type == Animation::Type::FILE_REF) out.insert(animation.second.fileRefParams.id);
  }
}

// Records the children of node but not node itself, which is why the lods of a model can be passed
// as roots although they have no group id.
void CollectChildren(const ModelData& data, const Group& node, ExportSets& sets) {
  AddAnimationFiles(node.animations, sets.animations);
  for (const Child& child : node.children) {
    if (child.type == Child::Type::MESH) {
      sets.meshes.insert(child.id);
      continue;
    }
    // A negative skinId means no skin. This comes before the visited test because two children can
    // share a group and still differ in their skin.
    if (child.skinId >= 0) sets.meshes.insert(child.skinId);
    // The id is inserted before descending, so a shared group is expanded once.
    if (sets.groups.insert(child.id).second) CollectChildren(data, *data.groups.Get(child.id), sets);
  }
}

ExportSets CollectExportSets(const ModelData& data, const Model& model) {
  ExportSets sets;
  for (const ModelLod& lod : model.lods) CollectChildren(data, lod, sets);
  // Needs the finished mesh set, hence after the walk over the lods. The loop inserts into the
  // other sets and leaves the one it iterates alone.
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

void WriteLuaFiles(const std::string& journal, const std::vector<std::pair<std::string, lua::Table>>& files) {
  std::vector<std::string> targets;
  for (const auto& file : files) targets.push_back(file.first);
  io::FileTransaction save(journal, targets);
  lua::Serializer serializer;
  // The targets were copied from files in the same order, so the offset is 0.
  WriteTables(save, 0, files, serializer);
  save.Commit();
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

  // Every table first; then the blobs and the tables into temporary files, which
  // replace the old files all together, the model file last. A mesh's table is
  // made as its blob is written.
  std::vector<std::pair<std::string, lua::Table>> files;
  for (int id : sets.groups) {
    lua::Table table;
    serialization_util::WriteGroup(data.groups.Get(id), data.groups, data.meshes, data.animations, table);
    files.emplace_back(groupFolder + data.groups.GetName(id), std::move(table));
  }
  // Mesh tables are appended empty, as placeholders that fix their positions. The n-th mesh of the
  // set owns files[firstMesh + n], counting from 0.
  const std::size_t firstMesh = files.size();
  for (int id : sets.meshes) files.emplace_back(meshFolder + data.meshes.GetName(id), lua::Table());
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
  files.emplace_back(modelFolder + data.models.GetName(modelId), lua::Table());
  serialization_util::WriteModel(model, data.groups, data.meshes, data.animations, files.back().second);

  // With one group, two meshes and one material, files holds group, mesh, mesh, material, model at
  // 0 to 4 and firstMesh is 1. Targets 0 and 1 are the blobs and 2 to 6 the tables. The second
  // mesh then has its blob at target 1 and its table in files[2], which goes to target 4.
  std::vector<std::string> targets;
  for (int id : sets.meshes) targets.push_back(meshFolder + data.meshes.GetName(id) + ".blob");
  for (const auto& file : files) targets.push_back(file.first);
  io::FileTransaction save(SaveJournalPath(modelFolder, data.models.GetName(modelId)), targets);
  std::size_t blob = 0;
  for (int id : sets.meshes) {
    CFileWriter writer(save.Open(blob), save.Target(blob));
    // Fills the placeholder table while writing the blob, so the tables can't be serialised before
    // this loop is done.
    serialization_util::WriteMesh(data.meshes.Get(id), data.animations, data.materials, m_vertexAttrNames,
                                  files[firstMesh + blob].second, writer);
    save.Close(blob++);
  }
  lua::Serializer serializer;
  // blob has counted up to the number of meshes, which is the index of the first table target.
  WriteTables(save, blob, files, serializer);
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
    // A slot without a name has no file to go to: its path would be the bare folder.
    if (animations.GetName(id).empty()) continue;
    lua::Table table;
    serialization_util::WriteAnimation(animations.Get(id), table);
    files.emplace_back(folder + animations.GetName(id), std::move(table));
  }
  WriteLuaFiles(folder + kAllAnimationsJournal, files);
}

MaterialVisitor::MaterialVisitor(const ModelData* modelData, std::function<void(int)> callback)
    : m_modelData(modelData), m_callback(std::move(callback)) {}

bool MaterialVisitor::VisitGroup(const Group*, int, const CMat4f&) { return true; }

// A row holds positions, not material ids: entry i indexes the material list of sub-mesh i. A row
// of 0, 2 reports materials[0] of the first sub-mesh and materials[2] of the second. matConfig
// must be an existing row with an entry for each sub-mesh.
bool MaterialVisitor::VisitMesh(int meshId, int matConfig, const CMat4f&) {
  const Mesh& mesh = *m_modelData->meshes.Get(meshId);
  const std::vector<int>& row = mesh.matConfigs[matConfig];
  for (std::size_t i = 0; i < mesh.groups.size(); ++i) m_callback(mesh.groups[i].materials[row[i]]);
  return true;
}

void MaterialVisitor::VisitSkinnedMesh(int meshId, int matConfig, const std::vector<CMat4f>&) {
  // The identity matrix is a filler, as VisitMesh ignores its transform.
  VisitMesh(meshId, matConfig, CMat4f::Identity());
}
