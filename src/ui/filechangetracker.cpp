/*
 * Watches a list of files by their last write times and works out which files belong to the open
 * model. GetCurrentFileNames2 walks the model with a visitor that hands folder and name pairs to
 * AddFileName, which turns them into resource names in a sorted set. A FileChangeTracker takes
 * such a list, reads a first time per name, and compares against the stored times at each
 * CheckForChanges. Both vectors of the tracker share one index, so they must keep the same length
 * and order.
 */
#include "ui/filechangetracker.h"

#include "data/editor.h"
#include "lib/core/assert.h"
#include "lib/core/exception.h"
#include "lib/model/group.h"
#include "lib/model/material.h"
#include "lib/model/mesh.h"
#include "lib/model/model.h"
#include "lib/model/modeldata.h"
#include "lib/model/modelinstance.h"
#include "lib/model/modelvisitor.h"
#include "lib/renderer/tex_load.h"
#include "lib/util/filesystem.h"

#include <boost/filesystem/operations.hpp>

#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

// The loop reads the member m_fileNames, since the parameter has already been moved from. The
// times read here are the baseline: a file that is merely present at the start is not a change.
FileChangeTracker::FileChangeTracker(const FileSystem* fileSystem, std::vector<std::string> fileNames)
    : m_fileSystem(fileSystem), m_fileNames(std::move(fileNames)) {
  m_lastWriteTimes.reserve(m_fileNames.size());
  for (const std::string& fileName : m_fileNames) {
    const std::optional<std::int64_t> time = ReadTime(fileName, true);
    // -1 marks an unreadable file and lies below the times of readable ones, so the first good
    // read later passes the "stored < *time" test and counts as a change.
    m_lastWriteTimes.push_back(time ? *time : -1);
  }
}

// With 100 stored, reading 100 or 90 changes nothing and 100 stays; reading 120 stores 120 and
// reports a change. A failed read reports once and stores -1, and a later 120 reports again. The
// loop does not stop at the first change, or the remaining files would report theirs on later
// calls.
bool FileChangeTracker::CheckForChanges() {
  bool result = false;
  for (size_t i = 0; i < m_fileNames.size(); ++i) {
    std::int64_t& stored = m_lastWriteTimes[i];
    // A file already known to be unreadable says nothing until it returns.
    const std::optional<std::int64_t> time = ReadTime(m_fileNames[i], stored >= 0);
    if (!time) {
      // The old value must be tested before it is overwritten with -1, as it tells a new failure
      // from a known one.
      if (stored >= 0) result = true;
      stored = -1;
    } else if (stored < *time) {
      stored = *time;
      result = true;
    }
  }
  return result;
}

// Failures of the file system and of name resolution both end in nullopt, so the callers handle
// one kind of failure. Other exception types pass through.
std::optional<std::int64_t> FileChangeTracker::ReadTime(const std::string& fileName, bool reportError) const {
  try {
    // The two-part form also finds a file that a mod keeps under its "_prefix/" folder.
    const std::string path = m_fileSystem->Resolve("", fileName, nullptr, true);
    return static_cast<std::int64_t>(boost::filesystem::last_write_time(path));
  } catch (const boost::filesystem::filesystem_error& error) {
    if (reportError) std::cerr << "filesystem error: " << error.what() << std::endl;
  } catch (const Exception& error) {
    // A name that does not resolve (a malformed mod marker) names no file.
    if (reportError)
      std::cerr << "filesystem error: " << fileName << ": " << DescribeErrorAtKeyPath(error) << std::endl;
  }
  return std::nullopt;
}

namespace {

typedef std::function<void(const std::string& folder, const std::string& name)> Collector;

// Adds the name of a model part read from folder: "/" names count from the game
// folder, "?" names and empty ones are not files. A name that a mod keeps apart
// ("!" + mod folder + "!" + rest) keeps its marker in front of the folder.
void AddFileName(std::set<std::string>& names, const std::string& folder, const std::string& name) {
  if (name.empty() || name[0] == '?') return;
  // The folder is dropped here: "/a/b.tga" becomes "a/b.tga" whatever folder the part is normally
  // read from.
  if (name[0] == '/') {
    names.insert(name.substr(1));
    return;
  }
  // With folder "f/", the name "!m!a" has its second mark at index 2 and becomes "!m!f/a". A name
  // with a leading "!" but no second one is treated as a plain name, so "!a" becomes "f/!a".
  const size_t markerEnd = name[0] == '!' ? name.find('!', 1) : std::string::npos;
  if (markerEnd == std::string::npos) {
    names.insert(folder + name);
  } else {
    names.insert(name.substr(0, markerEnd + 1) + folder + name.substr(markerEnd + 1));
  }
}

// Reports the files behind each visited group and mesh to the collector. It does not filter names
// or drop duplicates; the collector has to do both.
class MyModelVisitor : public IModelInstanceVisitor {
 public:
  MyModelVisitor(const Editor* editor, Collector collect) : m_editor(editor), m_collect(std::move(collect)) {}

  bool VisitGroup(const Group* group, int matConfig, const CMat4f& transf) override {
    (void)matConfig;
    (void)transf;
    // The visitor receives a pointer but the file name belongs to an id, so the repository is
    // searched for the entry holding that same pointer. When none matches, no group file is
    // reported, but the animations are still collected.
    const IdRep<Group*>& groups = m_editor->GetModelData().groups;
    // A level of detail lives in its model file, not in the group repository.
    for (int id = 0; id < groups.Size(); ++id) {
      if (!groups.GetName(id).empty() && groups.Get(id) == group) {
        m_collect(m_editor->GetPath(ModelType::GROUP), groups.GetName(id));
        break;
      }
    }
    CollectAnimationFiles(group->animations);
    return true;
  }

  bool VisitMesh(int meshId, int matConfig, const CMat4f& transf) override {
    (void)transf;
    CollectMesh(meshId, matConfig);
    return true;
  }

  // A skin is a mesh file of the model like any other.
  void VisitSkinnedMesh(int meshId, int matConfig, const std::vector<CMat4f>& joints) override {
    (void)joints;
    CollectMesh(meshId, matConfig);
  }

 private:
  // Reports the mesh file, the materials chosen by one configuration, their textures and the
  // animations. matConfig must be a valid index into mesh->matConfigs.
  void CollectMesh(int meshId, int matConfig) {
    const ModelData& data = m_editor->GetModelData();
    const Mesh* mesh = data.meshes.Get(meshId);
    m_collect(m_editor->GetPath(ModelType::MESH), data.meshes.GetName(meshId));
    const std::vector<int>& row = mesh->matConfigs[matConfig];
    for (size_t i = 0; i < mesh->groups.size(); ++i) {
      // The row holds one material slot per mesh group: with row {1, 0}, group 0 uses its material
      // 1 and group 1 its material 0. The row therefore needs at least as many entries as the mesh
      // has groups.
      const int materialId = mesh->groups[i].materials[row[i]];
      m_collect(m_editor->GetPath(ModelType::MATERIAL), data.materials.GetName(materialId));
      data.materials.Get(materialId)->ForEachMap([this](const std::string&, engine::TextureDesc& td) {
        m_collect(tex_load::GetTexturePath(), td.fileName);
      });
    }
    CollectAnimationFiles(mesh->animations);
  }

  void CollectAnimationFiles(const std::unordered_map<std::string, Animation>& animations) {
    const IdRep<AnimationFile*>& files = m_editor->GetModelData().animations;
    for (const auto& entry : animations) {
      const Animation& animation = entry.second;
      // Animations of other types name no file, and a negative id refers to no entry in the
      // repository, so it must not reach GetName.
      if (animation.type != Animation::Type::FILE_REF || animation.fileRefParams.id < 0) continue;
      m_collect(m_editor->GetPath(ModelType::ANIMATION), files.GetName(animation.fileRefParams.id));
    }
  }

  const Editor* m_editor;
  Collector m_collect;
};

}  // namespace

// The instance must belong to the editor's open model: the model file's name comes from the
// editor's model id, the number of levels from the instance's. The set removes files shared by
// several parts or levels and gives the ascending order.
std::vector<std::string> GetCurrentFileNames2(const Editor* editor, const ModelInstance& instance) {
  VANDRELLE_ASSERT(editor->GetModelId() > -1);
  const ModelData& data = editor->GetModelData();
  std::set<std::string> names;
  AddFileName(names, editor->GetPath(ModelType::MODEL), data.models.GetName(editor->GetModelId()));
  MyModelVisitor visitor(editor, [&names](const std::string& folder, const std::string& name) {
    AddFileName(names, folder, name);
  });
  ModelVisitor walk(&data, &visitor);
  const int numLods = static_cast<int>(data.models.Get(instance.modelId)->lods.size());
  for (int lod = 0; lod < numLods; ++lod) walk.Visit(0, instance, lod, nullptr);
  return std::vector<std::string>(names.begin(), names.end());
}
