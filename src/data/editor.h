#pragma once
// Editor: the document of one window cycle. It owns the loaded model data, the mod
// repository and the resource file system, knows which mods are active, and opens,
// imports, closes and saves the one model being edited.
//
// Active mods: a chosen DLC first, then the vehicle-stage mod when it is
// installed, then a chosen ordinary mod. The file system and every Lua loader try
// them from the last to the first and then the game folder, so a chosen mod
// overrides the stage mod, which overrides a chosen DLC.
//
// States: no model (GetModelId() == -1, the repositories empty) or one open model
// (its id, with everything it references in the repositories). Extra models read
// with Load beside the open one go with the next Close.
//
// The scripts of all the data files of one Load (or Open) and of one Import share
// one time limit and one memory budget (lua::OperationBudget), however many files
// there are; a caller's budget around several of them makes them share its own.
//
// A read that fails (Load, Open, a failed import) leaves the repositories as they
// were before it. A Lua error has already been printed by the Lua bridge; any other
// error is printed on the error stream. A Load (or Open) that fails once the
// caller's budget is exhausted raises its error instead, so that the caller's whole
// operation ends there. Saving writes into the game's own resource folders, also
// for a model opened from a mod; its errors reach the caller.
//
// Calling Open or Import with a model open, or Validate, MergeMetadata,
// ReuseMaterials or CopyTextures without one, is an assertion.

#include "data/import_plugin.h"
#include "lib/model/io/importer.h"
#include "lib/model/modeldata.h"
#include "lib/renderer/texturedesc.h"
#include "lib/util/idrep.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

class FileSystem;
class Material;
class ModRep;
struct ModelInstance;

class Editor {
 public:
  typedef std::pair<std::string, int> Mod;
  typedef std::unordered_map<std::string, std::shared_ptr<IImportPlugin>> ImportPlugins;
  // Per texture file name as the materials had it (with its leading "/"): the
  // description as first met, the same description with the new file name, and
  // the number of uses.
  typedef std::unordered_map<std::string, std::tuple<engine::TextureDesc, engine::TextureDesc, int>> TextureCopies;

  // paths: the folder of each kind of model file ("res/models/model/", ...).
  // Builds the mod repository over "userdata/staging_area/" and the file system,
  // and activates the vehicle-stage mod when it is installed.
  Editor(std::map<ModelType, std::string> paths, ImportPlugins importPlugins);
  ~Editor();
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  // Makes mod the chosen mod ("" chooses none) and rebuilds the active mods.
  void SetMod(const Mod& mod);

  // Opens the model file fileName (relative to the model folder) with the active
  // mods and validates it. Afterwards GetModelId() is its id, or -1 when it could
  // not be read (raising as Load does) or failed validation ("validation failed:
  // <problem>" on the error stream). The name must lie below the model folder (no
  // "..", leading "/" or "\\"), and a prefixed name ("!<mod folder>!<name>") must
  // name the folder of an installed mod; any other name is reported as an error
  // that could not load.
  void Open(const std::string& fileName);
  // Reads a model file with everything it references without opening or
  // validating it; its id, or -1 when it could not be read (raising instead when
  // the read exhausted, or found exhausted, the budget of an operation around it).
  int Load(const std::string& fileName);
  // Imports the file through the import plug-in "fbx", checks the names of the
  // parts it added as Open checks its name, validates the model, takes the
  // metadata of an existing model file of its name and reuses existing material
  // files. Reports on standard output when there is no plug-in, it fails or a
  // name is invalid. A file that the merge or the reuse cannot read is reported as
  // "error: could not merge <path>" with the error on the error stream, and that
  // step leaves the model as it was.
  void Import(const std::string& path);
  // Deletes everything in the repositories; nothing happens without an open model.
  void Close();
  // Writes the open model's files through the exporter; nothing without an open model.
  void Save();
  // The first problem of the open model, or "". A model with a problem is closed.
  std::string Validate();

  // Takes the metadata of the model file of the open model's name in the model
  // folder, keeping of the model's own only its seats (its whole transport vehicle
  // record when the file has none) and its particle system. A file without a
  // "metadata" section counts as one with empty metadata. An interrupted save of
  // that model file is finished or undone first.
  void MergeMetadata();
  // Every material with a file of its name in the material folder takes that
  // file's definition; every file is read first, so a failure changes nothing.
  void ReuseMaterials();
  // Replaces the material materialId by material (read only, kept by the caller).
  // Returns the texture descriptions to drop and to add: each map of the old and of
  // the new material as often as the instance's model uses the material over all
  // its levels under the instance's material configuration.
  std::pair<std::vector<engine::TextureDesc>, std::vector<engine::TextureDesc>> ReplaceMaterial(
      const ModelInstance& instance, int materialId, const Material& material);
  // Copies every texture of the open model named outside the texture folder (a
  // name beginning with "/") into "models/<model name without .mdl>/" inside it and
  // renames the maps of every loaded material to the copies. Every source is
  // checked first (a regular file with a texture extension the loader reads): when
  // one fails, an Exception names it and nothing is copied or renamed. Two sources
  // with the same file name get distinct names; a source that already is its
  // target is not copied. A copy is written to a temporary renamed into place and
  // its folders are made inside the texture folder (io/confined_write.h), so a link
  // planted there is replaced or refused, never written through; a copy that fails
  // leaves no file of its own and raises an Exception with the target's name and
  // the reason, the copies made before it staying.
  TextureCopies CopyTextures();

  // The folder of that kind (assertion when the map lacks it).
  const std::string& GetPath(ModelType type) const;
  int GetModelId() const { return m_modelId; }
  ModelData& GetModelData() { return m_modelData; }
  const ModelData& GetModelData() const { return m_modelData; }
  const ModRep& GetModRep() const { return *m_modRep; }
  const FileSystem& GetFileSystem() const { return *m_fileSystem; }
  const std::string& GetStageModName() const { return m_stageModName; }
  bool HasStageMod() const { return m_hasStageMod; }
  const std::vector<Mod>& GetActiveMods() const { return m_activeMods; }

 private:
  // Raises an Exception "invalid file name: ..." unless name is a name below the
  // folder of its kind (CheckFileName) and, with a mod prefix, the prefix's folder
  // is one the mod repository knows.
  void CheckName(const std::string& name) const;

  std::map<ModelType, std::string> m_paths;
  ImportPlugins m_importPlugins;
  std::unique_ptr<ModRep> m_modRep;
  std::unique_ptr<FileSystem> m_fileSystem;
  std::string m_stageModName;
  bool m_hasStageMod;
  std::vector<Mod> m_activeMods;
  int m_modelId;
  ModelData m_modelData;
  IdRep<std::string> m_vertexAttrRep;
};
