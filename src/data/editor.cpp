/*
 * Reads a model into shared repositories, checks it, brings an imported one in line with files
 * already on disk, and writes it out. Reads and imports take a RepositorySnapshot first, so a
 * failure rolls the repositories back instead of leaving half a model. An import runs in a fixed
 * order: plug-in, name check, validation, metadata merge, material reuse; the later steps need the
 * names and the model id that the earlier ones settled. Texture copying checks all sources,
 * settles the new names, copies, and renames the maps last. m_modelId ties the steps together: it
 * is -1 without an open model.
 */
#include "data/editor.h"

#include "data/modelvalidation.h"
#include "lib/core/assert.h"
#include "lib/core/exception.h"
#include "lib/lua/error_handling.h"
#include "lib/lua/loader.h"
#include "lib/model/io/exporter.h"
#include "lib/model/io/serialization_util.h"
#include "lib/model/material.h"
#include "lib/model/metadatamap.h"
#include "lib/model/model.h"
#include "lib/model/model_metadata.h"
#include "lib/model/model_util.h"
#include "lib/model/modelinstance.h"
#include "lib/model/modelvisitor.h"
#include "lib/renderer/model/genmodeltexturevisitor.h"
#include "lib/renderer/tex_load.h"
#include "lib/util/filesystem.h"
#include "lib/util/io/confined_write.h"
#include "lib/util/io/file_transaction.h"
#include "lib/util/modrep.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem.hpp>

#include <algorithm>
#include <iostream>
#include <map>
#include <unordered_set>

namespace fs = boost::filesystem;

namespace {

// The constructor looks for this name paired with the number 1 among the user mods, and SetMod
// activates the same pair.
const char kStageModName[] = "zentravo_vandrelle_vehicle_stage";

// The repositories as they were before a read, to return to when the read fails:
// every part added since is deleted and the repositories get back their names,
// slots and free ids. Reads only add parts, so the parts of the copy stay valid.
class RepositorySnapshot {
 public:
  // Must be built before the read adds anything, since RollBack keeps exactly the parts this copy
  // knows.
  explicit RepositorySnapshot(const ModelData& modelData) : m_before(modelData) {}

  // modelData must be the object the snapshot was taken from; in another one, parts would count as
  // new and be deleted.
  void RollBack(ModelData& modelData) const {
    RollBack(modelData.models, m_before.models);
    RollBack(modelData.groups, m_before.groups);
    RollBack(modelData.meshes, m_before.meshes);
    RollBack(modelData.animations, m_before.animations);
    RollBack(modelData.materials, m_before.materials);
  }

 private:
  // Decides by pointer, not by id. With parts A and B before the read and A, B, C and D after it,
  // C and D are deleted and the assignment brings back the two old slots.
  template <class T>
  static void RollBack(IdRep<T*>& repository, const IdRep<T*>& before) {
    std::unordered_set<const T*> kept;
    for (int id = 0; id < before.Size(); ++id) {
      // An empty name marks a free slot, which holds no part to keep or delete.
      if (!before.GetName(id).empty()) kept.insert(before.Get(id));
    }
    for (int id = 0; id < repository.Size(); ++id) {
      if (!repository.GetName(id).empty() && kept.count(repository.Get(id)) == 0) delete repository.Get(id);
    }
    // Comes after the deletion: once the old state is back, nothing here points to the added parts
    // any more and they would leak.
    repository = before;
  }

  // Borrows the parts; never cleared.
  ModelData m_before;
};

// Calls fn with the name of every part in the repositories.
template <class F>
void ForEachName(const ModelData& data, F&& fn) {
  // A generic lambda, because the repositories hold different element types and share only the way
  // they are walked.
  const auto each = [&](const auto& repository) {
    for (int id = 0; id < repository.Size(); ++id) {
      if (!repository.GetName(id).empty()) fn(repository.GetName(id));
    }
  };
  each(data.models);
  each(data.groups);
  each(data.meshes);
  each(data.animations);
  each(data.materials);
}

[[noreturn]] void FailTextureSource(const fs::path& source, const std::string& message) {
  BOOST_THROW_EXCEPTION(io::IOException()
                        << error_infos::ErrorMessage(message) << error_infos::io::FileName(source.generic_string()));
}

// A texture named outside the texture folder must be a regular file in a format
// the texture loader reads; a name from a model's files may point anywhere.
void CheckTextureSource(const fs::path& source) {
  // With the error_code overloads a query that fails answers false instead of throwing, so it ends
  // in the same texture error, which names the source.
  boost::system::error_code error;
  if (!fs::exists(source, error)) {
    std::cout << source.generic_string() << " does not exist!" << std::endl;
    FailTextureSource(source, "texture file does not exist");
  }
  if (!fs::is_regular_file(source, error)) FailTextureSource(source, "texture source is not a regular file");
  // The comparison is case-sensitive: "paint.tga" passes, "paint.TGA" is refused.
  const std::string extension = source.extension().string();
  if (extension != ".tga" && extension != ".hdr" && extension != ".dds") {
    FailTextureSource(source, "not a texture file (.tga, .hdr or .dds expected)");
  }
}

// Whether both name one existing file.
bool SameFile(const fs::path& a, const fs::path& b) {
  boost::system::error_code error;
  // Compares the files themselves, so two spellings of one path, or a link and its target, count
  // as the same. A target that does not exist yet gives false.
  return fs::equivalent(a, b, error) && !error;
}

// Gives every outside texture (by key, its name with the leading "/") its new name
// in result: the model path joined with the source's file name. Sources that
// already are their target keep their names first; a name taken by a different
// file gets a number ("paint-2.tga"). Returns the source of each new name.
std::map<std::string, fs::path> NameCopies(const std::vector<std::string>& keys, const fs::path& modelPath,
                                           const std::string& textureFolder, Editor::TextureCopies& result) {
  // The name is relative to the texture folder: model path "models/bus" and source
  // "/tmp/paint.tga" give "models/bus/paint.tga".
  const auto plainName = [&](const fs::path& source) { return (modelPath / source.filename()).generic_string(); };
  std::vector<std::string> ordered = keys;
  // If another "paint.tga" took the plain name first, its copy would replace a file that is itself
  // a source of this model. The partition is stable, so the numbering of the rest still follows
  // the order of keys.
  std::stable_partition(ordered.begin(), ordered.end(), [&](const std::string& key) {
    // Drops the marking "/" and takes the rest as the path on disk: "//tmp/paint.tga" becomes
    // "/tmp/paint.tga". CopyTextures collects only names that begin with "/", so substr(1) is in
    // range.
    const fs::path source = key.substr(1);
    return SameFile(source, textureFolder + plainName(source));
  });
  std::map<std::string, fs::path> sourceOfName;
  for (const std::string& key : ordered) {
    const fs::path source = key.substr(1);
    std::string name = plainName(source);
    // Tries names until one is free or already stands for this file. Of three different files
    // called "paint.tga", the first gets the plain name, the second "paint-2.tga", and the third
    // finds both taken and gets "paint-3.tga". Each round tries a new name against a finite map,
    // so the loop ends.
    for (int n = 2;; ++n) {
      const auto it = sourceOfName.find(name);
      if (it == sourceOfName.end()) {
        sourceOfName.emplace(name, source);
        break;
      }
      // Two keys that lead to one file share its name and a single copy.
      if (SameFile(it->second, source)) break;
      // The number goes before the extension, so the copy keeps the extension that
      // CheckTextureSource accepted.
      name = (modelPath / (source.stem().string() + "-" + std::to_string(n) + source.extension().string()))
                 .generic_string();
    }
    // Only the second description is renamed; the first keeps the name the materials had.
    std::get<1>(result.at(key)).fileName = name;
  }
  return sourceOfName;
}

// Every texture description of the material, as often as times.
void AppendTextures(const Material& material, int times, std::vector<engine::TextureDesc>& out) {
  ForEachTexture(material, [&](const engine::TextureDesc& td) { out.insert(out.end(), times, td); });
}

}  // namespace

Editor::Editor(std::map<ModelType, std::string> paths, ImportPlugins importPlugins)
    : m_paths(std::move(paths)),
      m_importPlugins(std::move(importPlugins)),
      m_stageModName(kStageModName),
      m_hasStageMod(false),
      m_modelId(-1),
      m_vertexAttrRep(model_util::MakeDefaultVertexAttrRep()) {
  m_modRep.reset(new ModRep("userdata/staging_area/"));
  m_modRep->SetDlcs({});
  m_modRep->Refresh({});
  // The file system gets a raw pointer to the mod repository. m_modRep is declared before
  // m_fileSystem in the class and is therefore destroyed after it; keep that order.
  m_fileSystem.reset(new FileSystem(m_modRep.get(), {}, {}, {}));
  const auto& userMods = m_modRep->GetUserMods();
  // Determined once, after the refresh; SetMod relies on the stored answer from then on.
  m_hasStageMod = std::find(userMods.begin(), userMods.end(), Mod(m_stageModName, 1)) != userMods.end();
  SetMod(Mod("", 0));
}

Editor::~Editor() {
  // Returns at once without an open model, which is why the repositories are cleared again below;
  // after a real close that second Clear meets empty ones.
  Close();
  // Extra models read while no model was open.
  m_modelData.Clear();
}

void Editor::SetMod(const Mod& mod) {
  m_activeMods.clear();
  // A leading "_" marks a DLC. Choosing "_alps" gives the list {"_alps", stage mod}, choosing
  // "town" gives {stage mod, "town"}; the position decides which mod's file wins.
  const bool isDlc = !mod.first.empty() && mod.first[0] == '_';
  if (isDlc) m_activeMods.push_back(mod);
  if (m_hasStageMod) m_activeMods.push_back(Mod(m_stageModName, 1));
  if (!mod.first.empty() && !isDlc) m_activeMods.push_back(mod);
  m_fileSystem->SetMods(m_activeMods);
}

void Editor::CheckName(const std::string& name) const {
  if (name.empty()) CheckFileName(name);
  // Split separates the mod folder, empty for a name without prefix, from the rest. Only the rest
  // goes through CheckFileName; the folder must equal that of a mod the repository lists.
  const std::pair<std::string, std::string> split = file_system::Split(name);
  CheckFileName(split.second);
  if (split.first.empty()) return;
  const auto& mods = m_modRep->GetMods();
  if (std::none_of(mods.begin(), mods.end(), [&](const Mod& mod) { return m_modRep->GetModDir(mod) == split.first; })) {
    BOOST_THROW_EXCEPTION(Exception() << error_infos::ErrorMessage("invalid file name: \"" + name +
                                                                   "\" (no mod is installed in " + split.first + ")")
                                      << error_infos::io::FileName(name));
  }
}

int Editor::Load(const std::string& fileName) {
  // Taken outside the try block so that the handler can still use it.
  const RepositorySnapshot before(m_modelData);
  try {
    CheckName(fileName);
    const lua::OperationBudget budget;
    lua::Loader loader(m_modRep.get(), m_activeMods, "en");
    Importer importer(m_fileSystem.get(), &loader, &m_modelData, &m_vertexAttrRep, &m_paths);
    return importer.Import(fileName, "", -1);
  } catch (const std::exception& e) {
    // Rolls back before anything else, so the repositories are restored on the path that rethrows
    // as well.
    before.RollBack(m_modelData);
    // An operation that goes on after this read has nothing left for the rest.
    if (lua::OperationBudget::Exhausted()) throw;
    // The Lua bridge has printed its errors.
    if (dynamic_cast<const lua::LuaException*>(&e) == nullptr) {
      std::cerr << "error: could not load " << fileName << "\n" << CurrentExceptionDiagnosticText() << std::endl;
    }
  }
  return -1;
}

void Editor::Open(const std::string& fileName) {
  VANDRELLE_ASSERT(m_modelId < 0);
  // When Load raises, the assignment does not take place and m_modelId keeps its -1.
  m_modelId = Load(fileName);
  if (m_modelId < 0) return;
  // Validate closes a model that has a problem, so only the message is left to report here.
  const std::string message = Validate();
  if (!message.empty()) std::cerr << "validation failed: " << message << "\n";
}

void Editor::Import(const std::string& path) {
  VANDRELLE_ASSERT(m_modelId < 0);
  const auto it = m_importPlugins.find("fbx");
  if (it == m_importPlugins.end()) {
    std::cout << "error: fbx plugin not found!" << std::endl;
    return;
  }
  const lua::OperationBudget budget;
  const RepositorySnapshot before(m_modelData);
  std::string error;
  try {
    // A plug-in can fail by returning a text or by throwing; both end up in error and share the
    // rollback below.
    error = it->second->Import(path, m_modelData);
  } catch (const std::exception&) {
    error = CurrentExceptionDiagnosticText();
  }
  // The model with id 0 is the one opened below, so that slot must exist and carry a name.
  if (error.empty() && (m_modelData.models.Size() == 0 || m_modelData.models.GetName(0).empty())) {
    error = "the plug-in added no model";
  }
  if (error.empty()) {
    // The save writes every part at the folder of its kind + its name.
    try {
      // The first invalid name ends the walk through its exception, and one is enough to reject
      // the whole import.
      ForEachName(m_modelData, [&](const std::string& name) { CheckName(name); });
    } catch (const std::exception&) {
      error = CurrentExceptionDiagnosticText();
    }
  }
  if (!error.empty()) {
    std::cout << "could not import file: " << error << std::endl;
    before.RollBack(m_modelData);
    return;
  }
  m_modelId = 0;
  const std::string message = Validate();
  if (!message.empty()) {
    std::cerr << "validation failed: " << message << "\n";
    // The model is closed by now, and the steps below assert an open one.
    return;
  }
  // A file that cannot be read leaves the model as the step found it.
  for (void (Editor::*step)() : {&Editor::MergeMetadata, &Editor::ReuseMaterials}) {
    // Each step has its own try block, so a failed metadata merge does not keep the materials from
    // being reused.
    try {
      (this->*step)();
    } catch (const std::exception& e) {
      // The tags hang on boost::exception, which std::exception does not expose, hence the
      // cross-cast. It gives null for an exception without tags; the model's own path is printed
      // then.
      const auto* tagged = dynamic_cast<const boost::exception*>(&e);
      const std::string* file = tagged != nullptr ? boost::get_error_info<error_infos::io::FileName>(*tagged) : nullptr;
      std::cerr << "error: could not merge "
                << (file != nullptr ? *file : GetPath(ModelType::MODEL) + m_modelData.models.GetName(m_modelId)) << "\n"
                << CurrentExceptionDiagnosticText() << std::endl;
    }
  }
}

void Editor::Close() {
  if (m_modelId < 0) return;
  // Pointers and references into the repositories, such as the model's name, are invalid from here
  // on.
  m_modelData.Clear();
  m_modelId = -1;
}

void Editor::Save() {
  if (m_modelId < 0) return;
  Exporter exporter(&m_modelData, &m_vertexAttrRep, &m_paths);
  exporter.Export(m_modelId, false);
}

std::string Editor::Validate() {
  VANDRELLE_ASSERT(m_modelId >= 0);
  // Held as a string of its own, so it outlives the Close that deletes the model.
  const std::string message = ModelValidation(&m_modelData).Validate(m_modelId);
  if (!message.empty()) Close();
  return message;
}

void Editor::MergeMetadata() {
  VANDRELLE_ASSERT(m_modelId >= 0);
  const std::string& name = m_modelData.models.GetName(m_modelId);
  const std::string path = GetPath(ModelType::MODEL) + name;
  // Has to precede the test for the file, because finishing or undoing an interrupted save can
  // change whether the file exists and what it holds.
  io::RecoverFileTransaction(SaveJournalPath(GetPath(ModelType::MODEL), name));
  if (!fs::is_regular_file(path)) {
    std::cout << path << " NOT found!" << std::endl;
    return;
  }
  std::cout << path << " already exists. Merge metadata..." << std::endl;

  // The result is built up in existing, starting from the file, and handed to the model in the
  // last statement. Any failure before that leaves the model's metadata untouched.
  std::unique_ptr<MetadataMap> existing;
  try {
    const lua::Loader loader(m_modRep.get(), m_activeMods, "en");
    const lua::Table file = loader.Deserialize(path, "", false);
    // The section is optional: a file without it has empty metadata.
    const lua::Value* section = file.Find("metadata");
    const lua::Table* table = section != nullptr ? boost::get<lua::Table>(section) : nullptr;
    // A missing section passes on as a null table, but a section of another type is an error, not
    // empty metadata.
    if (section != nullptr && table == nullptr) {
      BOOST_THROW_EXCEPTION(ConversionException() << error_infos::ErrorMessage("Wrong data type (table expected)")
                                                  << error_infos::KeyPath({"metadata"}));
    }
    existing.reset(serialization_util::ReadModelMetadata(table, ""));
  } catch (Exception& e) {
    // Adds the path only when the error names no file yet. The exception is caught by reference,
    // so the tag stays on the object that is rethrown.
    if (boost::get_error_info<error_infos::io::FileName>(e) == nullptr) e << error_infos::io::FileName(path);
    throw;
  }

  typedef model_metadata::TransportVehicle TransportVehicle;
  typedef model_metadata::ParticleSystem ParticleSystem;
  MetadataMap& imported = *m_modelData.models.Get(m_modelId)->metadata;
  if (imported.Has("transportVehicle")) {
    const TransportVehicle& vehicle = imported.Get<TransportVehicle>("transportVehicle");
    // With a record on both sides only the seats move over. If the file has 4 seats and the import
    // 2, the file's record stays and ends with those 2; if the import has none, the 4 remain.
    // Without a record in the file, the imported one is taken whole.
    if (existing->Has("transportVehicle")) {
      if (!vehicle.seats.empty()) {
        std::cout << "-> Found some seats, overwriting existing seats..." << std::endl;
        existing->Get<TransportVehicle>("transportVehicle").seats = vehicle.seats;
      }
    } else {
      existing->m_key2value["transportVehicle"] = vehicle;
    }
  }
  if (imported.Has("particleSystem")) {
    if (existing->Has("particleSystem")) {
      std::cout << "-> Found particle system, overwriting existing particle system..." << std::endl;
    }
    // Replaces the particle system as a whole; fields of the two are not mixed.
    existing->m_key2value["particleSystem"] = imported.Get<ParticleSystem>("particleSystem");
  }
  // imported refers to the model's own metadata, so this is the one change made to it. Imported
  // entries that no branch above carried over are dropped here.
  imported = std::move(*existing);
}

void Editor::ReuseMaterials() {
  VANDRELLE_ASSERT(m_modelId >= 0);
  const lua::Loader loader(m_modRep.get(), m_activeMods, "en");
  const std::string& folder = GetPath(ModelType::MATERIAL);
  IdRep<Material*>& materials = m_modelData.materials;
  // Every file is read before any material changes.
  std::vector<std::pair<int, std::unique_ptr<Material>>> found;
  for (int id = 0; id < materials.Size(); ++id) {
    const std::string& name = materials.GetName(id);
    if (name.empty()) continue;
    const std::string path = folder + name;
    if (!fs::is_regular_file(path)) {
      std::cout << path << " NOT found!" << std::endl;
      continue;
    }
    std::cout << path << " found. Reuse..." << std::endl;
    try {
      found.emplace_back(id, serialization_util::ReadMaterial(loader.Deserialize(path, "", false), "", ""));
    } catch (Exception& e) {
      if (boost::get_error_info<error_infos::io::FileName>(e) == nullptr) e << error_infos::io::FileName(path);
      throw;
    }
  }
  // Assigns into the existing objects instead of exchanging pointers, so ids, ownership and
  // pointers to these materials stay as they are.
  for (auto& material : found) *materials.Get(material.first) = *material.second;
}

std::pair<std::vector<engine::TextureDesc>, std::vector<engine::TextureDesc>> Editor::ReplaceMaterial(
    const ModelInstance& instance, int materialId, const Material& material) {
  const Model* model = m_modelData.models.Get(instance.modelId);
  // Counts how often the walk over all levels meets the material. Met twice in level 0 and once in
  // level 1, it has 3 uses, and each of its maps then appears 3 times in the lists. With 0 uses
  // both lists are empty, yet the material is still replaced.
  int uses = 0;
  MaterialVisitor materialVisitor(&m_modelData, [&](int id) { uses += id == materialId ? 1 : 0; });
  ModelVisitor visitor(&m_modelData, &materialVisitor);
  for (std::size_t lod = 0; lod < model->lods.size(); ++lod) visitor.Visit(0, instance, static_cast<int>(lod), nullptr);

  // Maps without a file name are counted like the others: the texture references
  // taken when the model was opened count them too.
  Material& stored = *m_modelData.materials.Get(materialId);
  std::pair<std::vector<engine::TextureDesc>, std::vector<engine::TextureDesc>> result;
  // The old maps must be collected before the assignment to stored overwrites them.
  AppendTextures(stored, uses, result.first);
  AppendTextures(material, uses, result.second);
  stored = material;
  return result;
}

Editor::TextureCopies Editor::CopyTextures() {
  VANDRELLE_ASSERT(m_modelId >= 0);
  const std::string& modelName = m_modelData.models.GetName(m_modelId);
  // Cuts the 4 characters of ".mdl": "city/bus.mdl" becomes "city/bus", and its textures go to
  // "models/city/bus".
  const std::string stem =
      boost::algorithm::ends_with(modelName, ".mdl") ? modelName.substr(0, modelName.size() - 4) : modelName;
  const fs::path modelPath = fs::path("models") / stem;
  const std::string textureFolder = tex_load::GetTexturePath();

  // The textures outside the texture folder, in the order the walk meets them.
  TextureCopies result;
  // result is unordered, so keys preserves the order of the walk, on which the numbering in
  // NameCopies depends.
  std::vector<std::string> keys;
  GenModelTextureVisitor(&m_modelData, [&](const engine::TextureDesc& td) {
    if (td.fileName.empty() || td.fileName[0] != '/') return;
    const auto it = result.find(td.fileName);
    if (it != result.end()) {
      ++std::get<2>(it->second);
      return;
    }
    // Both descriptions start out equal; NameCopies puts the new file name into the second.
    result.emplace(td.fileName, std::make_tuple(td, td, 1));
    keys.push_back(td.fileName);
  }).VisitModel(m_modelId);

  // Nothing changes unless every source can be copied.
  for (const std::string& key : keys) CheckTextureSource(key.substr(1));

  const std::map<std::string, fs::path> sourceOfName = NameCopies(keys, modelPath, textureFolder, result);
  for (const auto& entry : sourceOfName) {
    const fs::path& source = entry.second;
    const fs::path target = textureFolder + entry.first;
    std::cout << "Copy texture..." << std::endl;
    std::cout << "  from " << source.generic_string() << std::endl;
    std::cout << "  to   " << target.generic_string() << std::endl;
    // A source that is its own target needs no copy, but its maps are still renamed below.
    if (SameFile(source, target)) continue;
    // Links planted in the texture folder lead no write out of it.
    std::string reason;
    // The folder must exist before the copy is put into it. If making it fails, the copy is not
    // tried and reason tells about the folder.
    if (!io::CreateFoldersInside(textureFolder, "the texture folder", target.parent_path().string(), &reason) ||
        !io::ReplaceFileByCopy(target.string(), source.string(), &reason)) {
      BOOST_THROW_EXCEPTION(io::IOException()
                            << error_infos::ErrorMessage(reason) << error_infos::io::FileName(target.generic_string()));
    }
  }

  // Runs only after all copies succeeded, so a failed copy leaves the materials with their old
  // names.
  for (int id = 0; id < m_modelData.materials.Size(); ++id) {
    if (m_modelData.materials.GetName(id).empty()) continue;
    m_modelData.materials.Get(id)->ForEachMap([&](const std::string&, engine::TextureDesc& td) {
      const auto it = result.find(td.fileName);
      // The new name has no leading "/", so a later call does not collect this map again.
      if (it != result.end()) td.fileName = std::get<1>(it->second).fileName;
    });
  }
  return result;
}

// The reference points into m_paths and stays valid as long as the editor and that map entry do.
const std::string& Editor::GetPath(ModelType type) const {
  const auto it = m_paths.find(type);
  VANDRELLE_ASSERT(it != m_paths.end());
  return it->second;
}
