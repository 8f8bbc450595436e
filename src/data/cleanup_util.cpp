/*
 * Maintenance commands over the game folder that report on the console. Two of them load models
 * through a Workbench, whose importer fills a ModelData with whatever those models refer to, and
 * then work from that data: one prints the files nothing refers to, the other rescales and saves
 * tree materials. The third opens the texture files directly and needs no models. Only the tree
 * command changes files, and it does so after every loaded material has passed its checks.
 */
#include "data/cleanup_util.h"

#include "lib/core/exception.h"
#include "lib/lua/error_handling.h"
#include "lib/lua/loader.h"
#include "lib/model/io/exporter.h"
#include "lib/model/io/importer.h"
#include "lib/model/io/serialization_util.h"
#include "lib/model/material.h"
#include "lib/model/model_util.h"
#include "lib/model/modeldata.h"
#include "lib/renderer/model/genmodeltexturevisitor.h"
#include "lib/renderer/tex_load.h"
#include "lib/util/filesystem.h"
#include "lib/util/io/file_transaction.h"
#include "lib/util/io/fileio.h"
#include "lib/util/io/ltga.h"
#include "lib/util/io/rgbe.h"
#include "lib/util/modrep.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem.hpp>

#include <algorithm>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace fs = boost::filesystem;
using boost::algorithm::ends_with;
using boost::algorithm::starts_with;

namespace cleanup_util {
namespace {

// The journal of ModifyTreeMaterials' save, among the files it writes.
const char kTreeJournal[] = "tree/.save-journal";

// The files below folder, relative to it, sorted, without hidden files.
std::vector<std::string> List(const std::string& folder, const std::string& extension) {
  std::vector<std::string> names;
  for (std::string& name : io::GetFileNamesFromDir(folder, true, extension, false)) {
    // Tests the whole relative path, so files inside a hidden folder are dropped too, as is
    // "tree/.save-journal", which contains "/.".
    if (name[0] == '.' || name.find("/.") != std::string::npos) continue;
    names.push_back(std::move(name));
  }
  // Makes the order of loading and of the printed lists independent of the directory's own order.
  std::sort(names.begin(), names.end());
  return names;
}

// What the commands load models with: the game folder without mods.
class Workbench {
 public:
  Workbench()
      : m_vertexAttrNames(model_util::MakeDefaultVertexAttrRep()),
        m_folders({{ModelType::MODEL, "res/models/model/"},
                   {ModelType::GROUP, "res/models/group/"},
                   {ModelType::MESH, "res/models/mesh/"},
                   {ModelType::ANIMATION, "res/models/animation/"},
                   {ModelType::MATERIAL, "res/models/material/"}}),
        m_modRep("userdata/staging_area/"),
        m_fileSystem(&m_modRep, {}, {}, {}),
        m_loader(&m_modRep, {}, "en"),
        m_importer(&m_fileSystem, &m_loader, &m_modelData, &m_vertexAttrNames, &m_folders) {}
  ~Workbench() { m_modelData.Clear(); }
  // The loader, file system and importer are given pointers to sibling members, which a copy would
  // leave aimed at the original object.
  Workbench(const Workbench&) = delete;
  Workbench& operator=(const Workbench&) = delete;

  const std::string& Folder(ModelType type) const { return m_folders.at(type); }
  ModelData& Data() { return m_modelData; }
  Importer& GetImporter() { return m_importer; }

  // Imports every name; false after a Lua error, which is reported.
  bool LoadModels(const std::vector<std::string>& names) {
    std::cout << "loading models:\n";
    for (const std::string& name : names) {
      std::cout << "  " << name << "\n";
      try {
        m_importer.Import(name, "", -1);
      } catch (const lua::LuaException&) {
        // Has to be called inside the handler, while the exception is still the current one.
        // Exceptions of other types pass through to the caller.
        std::cout << "\n*** ERROR ***\n\n" << CurrentExceptionDiagnosticText() << std::flush;
        // Stops at the first failure, so the data is then incomplete and callers must not draw
        // conclusions from it.
        return false;
      }
    }
    return true;
  }

 private:
  // The order of these fields matters: members are constructed in declaration order, and the later
  // ones receive the addresses of the earlier ones.
  ModelData m_modelData;
  IdRep<std::string> m_vertexAttrNames;
  ModelFolders m_folders;
  ModRep m_modRep;
  FileSystem m_fileSystem;
  lua::Loader m_loader;
  Importer m_importer;
};

template <class T>
std::set<std::string> Names(const IdRep<T>& repository) {
  std::set<std::string> names;
  for (int id = 0; id < repository.Size(); ++id) {
    // Ids can have an empty name; the other loops over ids skip those as well.
    if (!repository.GetName(id).empty()) names.insert(repository.GetName(id));
  }
  return names;
}

// Adds the files a material's texture map stands for to used, reporting the ones
// that are missing.
void CollectTexture(const std::string& materialName, const engine::TextureDesc& td, std::set<std::string>& used) {
  const std::string& name = td.fileName;
  if (name.empty()) return;
  const std::string folder = tex_load::GetTexturePath();
  switch (td.type) {
    case engine::TexType::TWOD:
      used.insert(name);
      // A name starting with '?' counts as used but is not looked up on disk.
      if (name[0] != '?' && !fs::exists(folder + name)) std::cout << "NOT FOUND " << name << "\n";
      break;
    case engine::TexType::CUBE_MAP:
      // Cube maps add nothing to the used set; any name but this one is just reported.
      if (name != "c.tga") std::cout << "*** WARNING *** " << materialName << ": " << name << "\n";
      break;
    case engine::TexType::TWOD_ARRAY: {
      // The layers are "<stem>_0<ext>", "<stem>_1<ext>", ... up to the first gap.
      const fs::path path(name);
      // For "models/a.tga" the base is "models/a", giving "models/a_0.tga", "models/a_1.tga" and
      // so on. If "models/a_2.tga" is missing, a "models/a_3.tga" is not counted as used. The
      // plain name itself is never added.
      const std::string base = (path.parent_path() / path.stem()).generic_string();
      int layer = 0;
      for (;; ++layer) {
        const std::string layerName = base + "_" + std::to_string(layer) + path.extension().string();
        if (!fs::exists(folder + layerName)) break;
        used.insert(layerName);
      }
      if (layer == 0) std::cout << "NOT FOUND " << name << "\n";
      break;
    }
  }
}

void PrintUnused(const char* heading, const std::vector<std::string>& names, const std::set<std::string>& used) {
  std::cout << heading;
  for (const std::string& name : names) {
    // Compares exact strings, so both sides must be relative to the same folder and spelled alike.
    if (used.count(name) == 0) std::cout << "  " << name << "\n";
  }
}

// The factor of a tree material's first two coefficients, or 0 for a type that is
// not a tree material.
float TreeFactor(MaterialType type) {
  switch (type) {
    case MaterialType::TRANSPARENT:
    case MaterialType::TRANSPARENT_DETAIL:
    case MaterialType::LEAF_CARD:
      return 0.48f;
    case MaterialType::BILLBOARD:
      return 0.4f;
    default:
      return 0.0f;
  }
}

// Why the material cannot be changed as a tree material, or "".
std::string TreeMaterialProblem(const std::string& name, const Material& material) {
  // The exact comparison works because TreeFactor returns the literal 0 for other types.
  if (TreeFactor(material.GetType()) == 0.0f) return "not a tree material type";
  const auto it = material.GetProperties().find("props");
  // The pointer form of boost::get yields null for another alternative instead of throwing.
  // Passing this test is what lets ModifyTreeMaterials ask for "props" as BasicProps later.
  if (it == material.GetProperties().end() || boost::get<prop::BasicProps>(&it->second) == nullptr) {
    return "no basic properties (\"props\")";
  }
  if (!starts_with(name, "tree/")) return "not a material of the \"tree/\" folder";
  return std::string();
}

}  // namespace

// Prints the unreferenced files and removes none. Everything the models pull in ends up in the
// bench's repositories, whose names are then compared with the folder listings. A failed load ends
// the command, because a partial one would list files as unused that the remaining models need.
void DeleteUnreferencedFiles() {
  Workbench bench;
  if (!bench.LoadModels(List(bench.Folder(ModelType::MODEL), ""))) return;
  const std::string& materialFolder = bench.Folder(ModelType::MATERIAL);
  for (const std::string sub : {"street/", "track/"}) {
    // A game folder need not have them.
    if (!fs::is_directory(materialFolder + sub)) continue;
    // These materials count as used even when no model names them. List returns names relative to
    // the subfolder, so the prefix is put back to match the later listing of the whole material
    // folder.
    for (const std::string& name : List(materialFolder + sub, ".mtl")) bench.GetImporter().ImportMaterial(sub + name);
  }

  ModelData& data = bench.Data();
  const std::set<std::string> animations = Names(data.animations);
  const std::set<std::string> groups = Names(data.groups);
  const std::set<std::string> materials = Names(data.materials);
  std::set<std::string> meshes;
  for (const std::string& name : Names(data.meshes)) {
    meshes.insert(name);
    // A mesh is two files on disk but one name in the repository, so its blob is marked as used
    // along with it.
    meshes.insert(name + ".blob");
  }
  std::set<std::string> textures;
  for (int id = 0; id < data.materials.Size(); ++id) {
    const std::string& name = data.materials.GetName(id);
    if (name.empty()) continue;
    ForEachTexture(*data.materials.Get(id), [&](const engine::TextureDesc& td) { CollectTexture(name, td, textures); });
  }

  std::vector<std::string> textureFiles;
  for (const std::string& name : List(tex_load::GetTexturePath(), "")) {
    for (const char* folder : {"models/", "streets/", "tracks/", "trees/"}) {
      // Only textures below these four folders can be reported as unused. No two prefixes can
      // match the same name, so each file is added at most once.
      if (starts_with(name, folder)) textureFiles.push_back(name);
    }
  }
  const std::vector<std::string> animationFiles = List(bench.Folder(ModelType::ANIMATION), "");
  const std::vector<std::string> groupFiles = List(bench.Folder(ModelType::GROUP), "");
  const std::vector<std::string> materialFiles = List(materialFolder, "");
  const std::vector<std::string> meshFiles = List(bench.Folder(ModelType::MESH), "");

  std::cout << "\n\n" << std::string(40, '*') << "\n\n";
  PrintUnused("\nanimations:\n", animationFiles, animations);
  PrintUnused("\ngroups:\n", groupFiles, groups);
  PrintUnused("\nmaterials:\n", materialFiles, materials);
  PrintUnused("\nmeshes:\n", meshFiles, meshes);
  PrintUnused("\ntextures:\n", textureFiles, textures);
  std::cout << std::flush;
}

// Works in two passes over the materials the tree models brought in: the first only checks, the
// second changes them in memory and collects their tables. The files are handed over for writing
// in a single call at the end, under the same journal path that the recovery step reads.
void ModifyTreeMaterials() {
  Workbench bench;
  const std::string& folder = bench.Folder(ModelType::MATERIAL);
  // An earlier run that was stopped is finished or undone before anything is read.
  const std::string journal = folder + kTreeJournal;
  io::RecoverFileTransaction(journal);
  std::vector<std::string> trees;
  for (const std::string& name : List(bench.Folder(ModelType::MODEL), ".mdl")) {
    if (starts_with(name, "tree/")) trees.push_back(name);
  }
  if (!bench.LoadModels(trees)) return;

  // Every condition first: nothing is written when one material does not fit.
  IdRep<Material*>& materials = bench.Data().materials;
  for (int id = 0; id < materials.Size(); ++id) {
    const std::string& name = materials.GetName(id);
    if (name.empty()) continue;
    const std::string problem = TreeMaterialProblem(name, *materials.Get(id));
    if (!problem.empty()) {
      std::cout << "\n*** ERROR *** material " << name << ": " << problem << "; nothing is written\n" << std::flush;
      return;
    }
  }

  std::cout << "saving materials:\n";
  std::vector<std::pair<std::string, lua::Table>> files;
  for (int id = 0; id < materials.Size(); ++id) {
    if (materials.GetName(id).empty()) continue;
    Material& material = *materials.Get(id);
    // A reference into the material, so the assignment below is what WriteMaterial sees.
    CVec4f& coeffs = material.GetProperty<prop::BasicProps>("props").coeffs;
    const float factor = TreeFactor(material.GetType());
    // With factor 0.48, coefficients starting 0.5, 1 become 0.24, 0.48, 0, 1. The scaling is
    // relative to the loaded values, so running the command again on saved results shrinks the
    // first two once more.
    coeffs = CVec4f(coeffs.x * factor, coeffs.y * factor, 0.0f, 1.0f);

    const std::string path = folder + materials.GetName(id);
    std::cout << "  " << path << "\n";
    files.emplace_back(path, lua::Table());
    serialization_util::WriteMaterial(material, files.back().second);
  }
  WriteLuaFiles(journal, files);
  std::cout << std::flush;
}

// Prints each texture outside "ui/" whose width or height is not a multiple of 4: 130x64 is listed
// because 130 % 4 is 2, while 128x4 is not.
void CheckTextureSizes() {
  const std::string folder = tex_load::GetTexturePath();
  for (const std::string& name : List(folder, "")) {
    if (starts_with(name, "ui/")) continue;
    int width = 0;
    int height = 0;
    if (ends_with(name, ".tga")) {
      const LTGA image(folder + name);
      width = image.GetWidth();
      height = image.GetHeight();
    } else if (ends_with(name, ".hdr")) {
      const Rgbe::CImage image = Rgbe::Load((folder + name).c_str());
      width = image.width;
      height = image.height;
    } else {
      std::cout << name << ": unknown extension!\n";
      // Without this the zero sizes would go on to the check below and pass it, as 0 % 4 is 0.
      continue;
    }
    if (width % 4 != 0 || height % 4 != 0) std::cout << name << ": " << width << "x" << height << "\n";
  }
  std::cout << std::flush;
}

}  // namespace cleanup_util
