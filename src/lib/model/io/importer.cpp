/*
 * Loads a model in two passes. The first follows the references from the model's lods through
 * groups, meshes, materials and animations and keeps the raw Lua table of each file that ModelData
 * does not have yet. The second converts those tables and adds the results to ModelData, what is
 * referred to before what refers to it, so that names can be looked up as ids. The collected
 * tables are members shared by the steps of one import and are cleared when it ends. Exceptions
 * are tagged with a file name on the way out, the innermost one winning in InFile. Single
 * materials, single animations and metadata have shorter paths of their own.
 */
#include "lib/model/io/importer.h"

#include "lib/core/assert.h"
#include "lib/lua/loader.h"
#include "lib/model/io/serialization_util.h"
#include "lib/model/io/serialization_util_detail.h"
#include "lib/model/metadatamap.h"
#include "lib/model/model.h"
#include "lib/model/modeldata.h"
#include "lib/model/nodecounter.h"
#include "lib/util/filesystem.h"
#include "lib/util/io/file_transaction.h"
#include "lib/util/utf8_util.h"

#include <boost/filesystem/operations.hpp>
#include <boost/format.hpp>

#include <algorithm>
#include <iostream>
#include <memory>

using namespace serialization_util::detail;

namespace {

// Passed to the loader for model files; the other kinds are loaded with an empty modifier.
const char kModelModifier[] = "loadModel";

}  // namespace

// Saving and loading must both build the path here, or an interrupted save would not be found. The
// folder is joined as plain text, so it has to end in its separator: "models/" and "bus/a.mdl"
// give "models/bus/.a.mdl.save-journal".
std::string SaveJournalPath(const std::string& modelFolder, const std::string& modelName) {
  const boost::filesystem::path model(modelFolder + modelName);
  return (model.parent_path() / ("." + model.filename().string() + ".save-journal")).generic_string();
}

void CheckFileName(const std::string& name) {
  bool outside = name.empty() || name[0] == '/' || name.find('\\') != std::string::npos;
  // Compares whole components between slashes. For "a/../b" the ranges are "a", then "..", which
  // is refused, while "a..b" is a single component and passes. At the last component end is
  // name.size(), so start moves past it and the loop stops.
  for (std::size_t start = 0; !outside && start <= name.size();) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    outside = name.compare(start, end - start, "..") == 0;
    start = end + 1;
  }
  if (outside) {
    Fail("invalid file name: \"" + name +
         "\" (names are relative to the folder of their kind, without \"..\", "
         "a leading \"/\" or \"\\\")");
  }
}

namespace {

// The name under key, checked, with the mod prefix in front.
std::string GetReferencedName(const lua::Table& table, const std::string& key, const std::string& modPrefix) {
  const std::string name = GetTableKey<std::string>(table, key);
  // Checks the name as written in the file, before the prefix is added, and inside ReadAtKey so
  // that a failure is reported under the key.
  ReadAtKey(key, [&] { CheckFileName(name); });
  return ReferenceName(modPrefix, name);
}

// Calls visit(element table) for each element of the array under key.
template <class F>
void ForEachTableAt(const lua::Table& table, const std::string& key, F&& visit) {
  ForEachElementAt(table, key, [&](const lua::Value& element) { visit(ToTable(element)); });
}

// Runs fn; an Exception from it that names no file yet gets fileName.
template <class F>
decltype(auto) InFile(const std::string& fileName, F&& fn) {
  try {
    return fn();
  } catch (Exception& e) {
    // InFile calls nest while groups are walked: a fault in a child's file passes through its
    // parents' handlers too, and this test keeps the child's name.
    if (boost::get_error_info<error_infos::io::FileName>(e) == nullptr) e << error_infos::io::FileName(fileName);
    throw;
  }
}

// The table a loader reads from the resolved file.
lua::Table LoadResolved(const lua::Loader& loader, const std::string& path, const std::string& modifier) {
  return loader.Deserialize(path, modifier, false);
}

}  // namespace


Importer::Importer(const FileSystem* fileSystem, const lua::Loader* loader, ModelData* modelData,
                   const IdRep<std::string>* vertexAttrNames, const ModelFolders* folders)
    : m_fileSystem(fileSystem),
      m_loader(loader),
      m_modelData(modelData),
      m_vertexAttrNames(vertexAttrNames),
      m_folders(folders) {}

int Importer::Import(const std::string& fileName, const std::string& envMap, int forceId) {
  std::string name;
  try {
    name = EnsureUtf8(fileName);
    // An empty name skips Split and goes directly to CheckFileName, which refuses it.
    CheckFileName(name.empty() ? name : file_system::Split(name).second);
  } catch (Exception& e) {
    e << error_infos::io::FileName(fileName);
    throw;
  }
  const int modelId = m_modelData->models.FindId(name);
  if (modelId >= 0) {
    // A forced id is meant for a model that is not loaded yet; one that is loaded keeps the id it
    // has.
    VANDRELLE_ASSERT(modelId < 0 || forceId < 0);
    return modelId;
  }
  try {
    // Has to run before anything is resolved or read, otherwise the import could mix old and new
    // files of an interrupted save.
    io::RecoverFileTransaction(SaveJournalPath(m_folders->at(ModelType::MODEL), name));
    // Not used by name: the object stays alive across DoImport, so one budget spans the loading of
    // all the files of this import.
    const lua::OperationBudget budget;
    const int id = DoImport(name, envMap, forceId);
    ClearCollected();
    return id;
  } catch (Exception& e) {
    ClearCollected();
    if (boost::get_error_info<error_infos::io::FileName>(e) == nullptr) e << error_infos::io::FileName(fileName);
    throw;
  }
}

// Runs after success and after an Exception. Names left behind would make the next import take
// those files for already collected and not load them. m_groupOrder points into m_groups, so the
// two must be emptied together.
void Importer::ClearCollected() {
  m_groups = Collected();
  m_groupOrder.clear();
  m_meshes = Collected();
  m_materials = Collected();
  m_animations = Collected();
}

// The name is recorded only once the table has loaded. CollectGroups keeps the address of the
// returned File while more files are appended, so the container must not move its elements.
const Importer::File& Importer::Load(ModelType type, const std::string& name, Collected& collected) const {
  const std::string path = m_fileSystem->Resolve(m_folders->at(type), name, nullptr, true);
  lua::Table table = InFile(path, [&] { return LoadResolved(*m_loader, path, ""); });
  collected.names.insert(name);
  collected.files.push_back(File{name, path, std::move(table)});
  return collected.files.back();
}

int Importer::DoImport(const std::string& fileName, const std::string& envMap, int forceId) {
  std::string modPrefix;
  const lua::Table model = [&] {
    try {
      // Also sets modPrefix, which each later reference needs, so the model file is resolved
      // first.
      const std::string path = m_fileSystem->Resolve(m_folders->at(ModelType::MODEL), fileName, &modPrefix, true);
      return LoadResolved(*m_loader, path, kModelModifier);
    } catch (Exception& e) {
      e << error_infos::io::FileName(fileName);
      throw;
    }
  }();

  // Holds the groups being walked at the moment, not those already seen; it is empty again after
  // each lod.
  std::unordered_set<std::string> path;
  ForEachTableAt(model, "lods", [&](const lua::Table& lod) { CollectGroups(lod, modPrefix, path); });

  // Looks at the lods and at each newly collected group, so the group walk must be complete. The
  // materials below depend on the finished mesh list in the same way.
  ForEachTableAt(model, "lods", [&](const lua::Table& lod) { CollectMeshes(lod, modPrefix); });
  for (const File& group : m_groups.files) InFile(group.path, [&] { CollectMeshes(group.table, modPrefix); });

  for (const File& mesh : m_meshes.files) InFile(mesh.path, [&] { CollectMaterials(mesh.table, modPrefix); });

  ForEachTableAt(model, "lods", [&](const lua::Table& lod) { CollectAnimations(lod, modPrefix); });
  for (const File& group : m_groups.files) InFile(group.path, [&] { CollectAnimations(group.table, modPrefix); });
  for (const File& mesh : m_meshes.files) InFile(mesh.path, [&] { CollectAnimations(mesh.table, modPrefix); });

  // ModelData is changed from here on; the collecting above only asks it which names it has. The
  // readers' arguments set the order: meshes look up animations and materials, groups look up
  // meshes and other groups, and the model comes last.
  ModelData& data = *m_modelData;
  for (const File& animation : m_animations.files) {
    InFile(animation.path,
           [&] { data.animations.Add(animation.name, serialization_util::ReadAnimation(animation.table)); });
  }
  for (const File& material : m_materials.files) {
    InFile(material.path, [&] {
      data.materials.Add(material.name, serialization_util::ReadMaterial(material.table, modPrefix, envMap));
    });
  }

  std::vector<std::string> missingBlobs;
  ReadMeshes(modPrefix, missingBlobs);
  if (!missingBlobs.empty()) {
    std::string message = (boost::format("%1% resource file(s) are missing:") % missingBlobs.size()).str();
    std::cerr << message << "\n";
    for (const std::string& blob : missingBlobs) std::cerr << blob << "\n";
    // The console gets the full list, the exception at most ten names. With 12 missing blobs the
    // message says 12, lists the first ten and ends in "..."; with exactly ten there are no dots.
    for (std::size_t i = 0; i < missingBlobs.size() && i < 10; ++i) message += "\n" + missingBlobs[i];
    if (missingBlobs.size() > 10) message += "\n...";
    BOOST_THROW_EXCEPTION(ResourceMismatchException() << error_infos::ErrorMessage(message));
  }

  for (const File* group : m_groupOrder) {
    InFile(group->path, [&] {
      data.groups.Add(group->name, serialization_util::ReadGroup(group->table, data.groups, data.meshes,
                                                                 data.animations, modPrefix));
    });
  }

  std::unique_ptr<Model> read(
      serialization_util::ReadModel(model, data.groups, data.meshes, data.animations, modPrefix));
  // A negative forceId leaves the choice of the id to the repository.
  if (forceId >= 0) {
    data.models.Add(fileName, forceId, read.release());
    return forceId;
  }
  return data.models.Add(fileName, read.release());
}

void Importer::CollectGroups(const lua::Table& node, const std::string& modPrefix,
                             std::unordered_set<std::string>& path) {
  ForEachTableAt(node, "children", [&](const lua::Table& child) {
    if (GetTableKey<std::string>(child, "type") != "GROUP") return;
    const std::string name = GetReferencedName(child, "id", modPrefix);
    if (m_modelData->groups.Has(name)) return;
    // Must come before the m_groups test: a group on the current path has been loaded and is in
    // m_groups as well, so the other order would return quietly and miss the cycle.
    if (path.count(name) != 0) ReadAtKey("id", [&] { Fail("cycle detected: " + name); });
    if (m_groups.Has(name)) return;
    // The walk recurses once per group on the path.
    if (path.size() >= NodeCounter::kMaxGroupDepth) ReadAtKey("id", [&] { NodeCounter::FailDepth(name); });
    const File& group = Load(ModelType::GROUP, name, m_groups);
    path.insert(name);
    InFile(group.path, [&] { CollectGroups(group.table, modPrefix, path); });
    // Leaves the path again so that sharing is not taken for a cycle: if A and B both contain C, B
    // finds C in m_groups and skips it.
    path.erase(name);
    // Added after its own children, which puts a group behind the groups it uses. If A contains B
    // and B contains C, the order is C, B, A, and ReadGroup finds each child already in ModelData.
    m_groupOrder.push_back(&group);
  });
}

// Looks at direct children only. Nested groups are covered because DoImport calls this for each
// collected group file.
void Importer::CollectMeshes(const lua::Table& node, const std::string& modPrefix) {
  const auto collect = [&](const std::string& name) {
    if (m_modelData->meshes.Has(name) || m_meshes.Has(name)) return;
    Load(ModelType::MESH, name, m_meshes);
  };
  ForEachTableAt(node, "children", [&](const lua::Table& child) {
    const std::string type = GetTableKey<std::string>(child, "type");
    if (type == "MESH") {
      collect(GetReferencedName(child, "id", modPrefix));
    } else if (type == "GROUP" && child.Find(lua::Value("skinId")) != nullptr) {
      collect(GetReferencedName(child, "skinId", modPrefix));
    }
  });
}

void Importer::CollectMaterials(const lua::Table& mesh, const std::string& modPrefix) {
  ForEachTableAt(mesh, "subMeshes", [&](const lua::Table& subMesh) {
    ForEachElementAt(subMesh, "materials", [&](const lua::Value& value) {
      // The elements are plain strings without a key, so the steps of GetReferencedName are
      // repeated here: check as written, then prefix.
      const std::string written = Read<std::string>(value);
      CheckFileName(written);
      const std::string name = ReferenceName(modPrefix, written);
      if (m_modelData->materials.Has(name) || m_materials.Has(name)) return;
      Load(ModelType::MATERIAL, name, m_materials);
    });
  });
}

void Importer::CollectAnimations(const lua::Table& node, const std::string& modPrefix) {
  const lua::Table* animations = FindTableKeyTable(node, "animations");
  if (animations == nullptr) return;
  ReadAtKey("animations", [&] {
    for (const auto& entry : animations->entries) {
      // boost::get on a pointer gives null when the variant holds another type. A key that is not
      // a string then appears as "?" in the key path instead of raising an error here.
      const std::string* key = boost::get<std::string>(&entry.first);
      ReadAtKey(key != nullptr ? *key : std::string("?"), [&] {
        const lua::Table& animation = ToTable(entry.second);
        // Other types refer to no file. They are left for the readers of the node to handle.
        if (GetTableKey<std::string>(animation, "type") != "FILE_REF") return;
        const std::string name = ReadAtKey("params", [&] {
          return GetReferencedName(ToTable(GetValue(animation, "params")), "id", modPrefix);
        });
        if (m_modelData->animations.Has(name) || m_animations.Has(name)) return;
        Load(ModelType::ANIMATION, name, m_animations);
      });
    }
  });
}

void Importer::ReadMeshes(const std::string& modPrefix, std::vector<std::string>& missingBlobs) {
  ModelData& data = *m_modelData;
  for (const File& mesh : m_meshes.files) {
    const std::string blobPath =
        m_fileSystem->Resolve(m_folders->at(ModelType::MESH), mesh.name + ".blob", nullptr, true);
    boost::system::error_code error;
    // The error_code overload does not throw; a path that can't be queried counts as missing. The
    // loop goes on to the next mesh so that one run reports all the absent blobs, and DoImport
    // then throws before any group is added.
    if (!boost::filesystem::exists(blobPath, error)) {
      missingBlobs.push_back(blobPath);
      continue;
    }
    InFile(mesh.path, [&] {
      BlobFile blob(blobPath, "rb", blobPath);
      const CFileReader reader(blob.Get(), blobPath);
      data.meshes.Add(mesh.name, serialization_util::ReadMesh(mesh.table, data.animations, data.materials,
                                                              m_vertexAttrNames, reader, modPrefix));
      // The reader works on the handle of blob, so closing waits until ReadMesh has returned.
      blob.Close();
    });
  }
}

// Works outside a model import: the collected lists and the journal are not touched, and a
// material already loaded is returned without reading its file.
int Importer::ImportMaterial(const std::string& name) {
  const int id = m_modelData->materials.FindId(name);
  if (id >= 0) return id;
  try {
    const std::string path = m_fileSystem->Resolve(m_folders->at(ModelType::MATERIAL), name, nullptr, true);
    const lua::Table table = LoadResolved(*m_loader, path, "");
    return m_modelData->materials.Add(name, serialization_util::ReadMaterial(table, "", ""));
  } catch (Exception& e) {
    e << error_infos::io::FileName(name);
    throw;
  }
}

// Reads the file on each call, without first looking for a loaded animation of that name.
int Importer::ImportAnimation(const std::string& name) {
  try {
    const std::string path = m_fileSystem->Resolve(m_folders->at(ModelType::ANIMATION), name, nullptr, true);
    const lua::Table table = LoadResolved(*m_loader, path, "");
    return m_modelData->animations.Add(name, serialization_util::ReadAnimation(table));
  } catch (Exception& e) {
    e << error_infos::io::FileName(name);
    throw;
  }
}

// A null result means that filtering was asked for and the loader turned the file down. Without
// filtering the file is loaded like a model in DoImport.
MetadataMap* ImportMetadata(const FileSystem* fileSystem, const lua::Loader* loader, const std::string& folder,
                            const std::string& fileName, bool filtered) {
  io::RecoverFileTransaction(SaveJournalPath(folder, EnsureUtf8(fileName)));
  std::string modPrefix;
  const std::string path = fileSystem->Resolve(folder, fileName, &modPrefix, true);
  try {
    lua::Table table;
    if (filtered) {
      if (!loader->Deserialize(path, "model/", kModelModifier, &table)) return nullptr;
    } else {
      table = loader->Deserialize(path, kModelModifier, false);
    }
    // A file without a "metadata" table still reaches the reader, with a null table pointer, so
    // this case differs from the filtered one above.
    return serialization_util::ReadModelMetadata(FindTableKeyTable(table, "metadata"), modPrefix);
  } catch (Exception& e) {
    e << error_infos::io::FileName(path);
    throw;
  }
}
