#pragma once
// Exporter: writes a loaded model back to disk: the model file, every group and
// mesh file (with its ".blob") that the model reaches, the animation files its
// animations refer to and the material files of its meshes (all of them, not only
// those a configuration selects). Each file is written at the folder of its kind +
// its name in the repository, relative to the working directory, without resolving
// it through the file system: a model opened from a mod is written into the game's
// own folders, a prefixed name included. Tables are written through the game's
// serialisation script, run once for all the files of a save.
//
// A save is all or nothing, also when the program is killed or the machine stops:
// every table is made first, then the files are written into temporary files and
// replace the old ones together, the model file last, in one io::FileTransaction
// whose journal lies beside the model file (SaveJournalPath). A save interrupted
// before is finished or undone first; so does the next import of the model.
// Errors (a folder or file that cannot be made or written, the serialisation
// script failing, a rename that fails) leave every old file as it was and raise an
// Exception tagged with the file name.

#include "lib/model/io/importer.h"
#include "lib/model/modelinstance.h"
#include "lib/util/idrep.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct AnimationFile;
struct ModelData;

namespace lua {
struct Table;
}  // namespace lua

class Exporter {
 public:
  // None of the three is owned; all must outlive the exporter.
  Exporter(const ModelData* modelData, const IdRep<std::string>* vertexAttrNames, const ModelFolders* folders);

  // Writes the model's files; with skipAnimations no animation file (the
  // references to them are still written). The model must be loaded.
  void Export(int modelId, bool skipAnimations);

  // Writes the animation file under folder + name.
  void ExportAnimation(const std::string& folder, int id, const std::string& name, const AnimationFile* animation);
  // Writes every loaded animation file to the animation folder, all together (the
  // journal is ".animations.save-journal" in that folder).
  void ExportAllAnimations();

 private:
  const ModelData* m_modelData;
  const IdRep<std::string>* m_vertexAttrNames;
  const ModelFolders* m_folders;
};

// Creates the parent folders of path and writes the table there as a data file.
void WriteLuaFile(const std::string& path, const lua::Table& table);
// Writes each (path, table) as WriteLuaFile does, all of them replacing their
// files together in one io::FileTransaction with the given journal.
void WriteLuaFiles(const std::string& journal, const std::vector<std::pair<std::string, lua::Table>>& files);

// Reports, for every mesh of a walk, the material that the mesh's configuration row
// selects for each of its sub-meshes, in order (skin meshes too).
class MaterialVisitor : public IModelInstanceVisitor {
 public:
  MaterialVisitor(const ModelData* modelData, std::function<void(int materialId)> callback);

  bool VisitGroup(const Group* group, int matConfig, const CMat4f& transf) override;
  bool VisitMesh(int meshId, int matConfig, const CMat4f& transf) override;
  void VisitSkinnedMesh(int meshId, int matConfig, const std::vector<CMat4f>& joints) override;

 private:
  const ModelData* m_modelData;
  std::function<void(int)> m_callback;
};
