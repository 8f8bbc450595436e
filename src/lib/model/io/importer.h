#pragma once
// Importer: loads a model file with everything it references (group files, mesh
// files with their ".blob" data, material files, animation files) into the
// repositories of a ModelData, reusing every part that is loaded already.
//
// Names are resolved through the file system (mods first, then the game folder) as
// (folder of their kind, name) and every file runs through the Lua loader. Loading
// goes in a fixed order, so that each reference can be turned into an id when the
// table naming it is read: first every new file is found and its table loaded,
// then animation files, materials, meshes with their blobs, groups (each after the
// groups below it) and finally the model. A part is read once however often it is
// referenced.
//
// Names that tables give are kept as the file system finds them: a name that is
// not valid UTF-8 is taken as Windows-1252 and converted, and the part is stored
// under the converted name, so that a save writes the file it was read from.
//
// A model opened under a prefixed name ("!<mod folder>!<name>") puts that prefix
// in front of every name its tables give, so its parts are found in the mod's
// "_prefix/" folder first; the material reader prefixes the texture names too.
//
// A save of the model that was interrupted (a journal beside the model file) is
// finished or undone before the model is read. The scripts of all the files of
// one Import share one time limit and one memory budget (lua::OperationBudget),
// and the meshes that the Imports of one operation read may hold at most
// kMaxOperationBlobBytes of blob data together (what each holds once read,
// however its ranges share the bytes of its blob or its blob the file of
// another).
//
// Failures raise an Exception tagged with the file at fault: the model's file name
// (the argument of Import) for the model file, else the resolved path of the
// referenced file or blob. They are: a file that cannot be resolved or run, any
// reader error, a mesh past what kMaxOperationBlobBytes leaves, names that would
// lead out of the game folder ("..", a leading "/", a "\"), a cycle of group
// references, groups nested deeper than NodeCounter::kMaxGroupDepth or a model
// that expands past NodeCounter's bounds, and missing blobs
// (ResourceMismatchException with the model's name, after the missing paths were
// written to the error stream; groups and the model are not read then). Parts
// read before a failure stay in the repositories.

#include "lib/core/exception.h"
#include "lib/lua/value.h"
#include "lib/util/idrep.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

class FileSystem;
struct MetadataMap;
struct ModelData;

namespace lua {
class Loader;
}  // namespace lua

// The blob data that the meshes read within one operation may hold together: 512
// MiB, more than twice the 216 MiB of a mesh drawn with ten million indices.
constexpr std::uint64_t kMaxOperationBlobBytes = std::uint64_t(512) << 20;

// The five kinds of model files.
enum class ModelType { MODEL = 0, GROUP = 1, MESH = 2, ANIMATION = 3, MATERIAL = 4 };

// The folder of each kind, ending in "/" (the editor's are "res/models/model/", ...).
typedef std::map<ModelType, std::string> ModelFolders;

// The journal of a save of the model modelName (io::FileTransaction), hidden beside
// its model file: "<folder>/.<name>.save-journal" for the model file
// modelFolder + modelName = "<folder>/<name>". Whoever opens or saves the model
// first finishes or undoes a save that it names.
std::string SaveJournalPath(const std::string& modelFolder, const std::string& modelName);

// Mesh blobs are missing; the message lists them.
struct ResourceMismatchException : Exception {};

// Raises ConversionException "invalid file name: ..." unless name lies below the
// folder of its kind, where the exporter writes it: not empty, without a leading
// "/", a "\" or a ".." element. Names that tables give are checked so, and so is the
// model's own name.
void CheckFileName(const std::string& name);

class Importer {
 public:
  // None of the five is owned; all must outlive the importer.
  Importer(const FileSystem* fileSystem, const lua::Loader* loader, ModelData* modelData,
           const IdRep<std::string>* vertexAttrNames, const ModelFolders* folders);

  // The id of the model fileName (a name below the model folder, extension
  // included, checked as CheckFileName does, after a mod prefix), which is its key
  // in ModelData::models (converted to UTF-8 like every name a table gives). A
  // loaded model returns its id and nothing is read. envMap replaces the placeholder environment map of the
  // materials read now ("" for none). forceId -1 gives a new id; 0 or more places the
  // model at that id, which must be free (and the model not loaded: assertion).
  int Import(const std::string& fileName, const std::string& envMap, int forceId);

  // The id of the material file name, loading it (without prefix or environment
  // map) when it is not loaded yet. Errors are tagged with name.
  int ImportMaterial(const std::string& name);

  // Loads the animation file name, which must not be loaded yet (assertion), and
  // returns its new id. Errors are tagged with name.
  int ImportAnimation(const std::string& name);

 private:
  // A file found during one Import and not read yet.
  struct File {
    std::string name;  // its key in the repository, the mod prefix included
    std::string path;  // as resolved
    lua::Table table;
  };

  // The files of one kind in the order found; references to them stay valid while
  // more are added.
  struct Collected {
    std::deque<File> files;
    std::unordered_set<std::string> names;
    bool Has(const std::string& name) const { return names.count(name) != 0; }
  };

  int DoImport(const std::string& fileName, const std::string& envMap, int forceId);
  void ClearCollected();
  // Resolves and loads the file (type, name) into collected.
  const File& Load(ModelType type, const std::string& name, Collected& collected) const;
  // path: the groups from the level down to node.
  void CollectGroups(const lua::Table& node, const std::string& modPrefix, std::unordered_set<std::string>& path);
  void CollectMeshes(const lua::Table& node, const std::string& modPrefix);
  void CollectMaterials(const lua::Table& mesh, const std::string& modPrefix);
  void CollectAnimations(const lua::Table& node, const std::string& modPrefix);
  void ReadMeshes(const std::string& modPrefix, std::vector<std::string>& missingBlobs);

  const FileSystem* m_fileSystem;
  const lua::Loader* m_loader;
  ModelData* m_modelData;
  const IdRep<std::string>* m_vertexAttrNames;
  const ModelFolders* m_folders;

  // During one Import. m_groupOrder holds the groups in reading order, each after
  // the groups below it.
  Collected m_groups;
  std::vector<const File*> m_groupOrder;
  Collected m_meshes;
  Collected m_materials;
  Collected m_animations;
};

// The metadata of the model file (folder, fileName), without loading anything else;
// the caller owns it. With filtered, the file goes through the game's file filter
// "model/" and null is returned when the filter rejects it. The file is read with
// the modifier "loadModel". An interrupted save of the model is finished or undone
// first. Errors are tagged with the resolved path.
MetadataMap* ImportMetadata(const FileSystem* fileSystem, const lua::Loader* loader, const std::string& folder,
                            const std::string& fileName, bool filtered);
