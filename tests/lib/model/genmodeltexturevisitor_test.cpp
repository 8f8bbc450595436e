/*
 * Checks which textures GenModelTextureVisitor hands to its callback for a whole model and for a
 * single child, and which ones ForEachTexture finds in one material. The visitor tests build small
 * models in an OwnedModelData, gather file names in a Collector and compare them in order, so
 * sequence and repeats count as much as the set. The last test sorts the names first, which leaves
 * the order of a material's maps open.
 */
#include "lib/renderer/model/genmodeltexturevisitor.h"

#include "lib/model/mat_lib.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace test_model;

// An EMISSIVE material (one map) whose map names the texture `texture`.
int AddMaterial(ModelData& data, const std::string& texture) {
  Material* material = mat_lib::CreateMaterial(MaterialType::EMISSIVE, 0);
  material->GetProperty<prop::Map>("map_emissive").td.fileName = texture;
  return data.materials.Add(texture, material);
}

// A mesh with one sub-mesh whose configuration r selects materials[r].
int AddMaterialMesh(ModelData& data, const std::string& name, const std::vector<int>& materials) {
  const int id = AddMesh(data, name, {CVec3f()}, static_cast<int>(materials.size()));
  data.meshes.Get(id)->groups[0].materials = materials;
  return id;
}

// The callback captures this, so a Collector has to stay alive and in place until the visit ends.
// Repeated names are kept, which lets a test count uses.
struct Collector {
  std::vector<std::string> names;
  GenModelTextureVisitor::Callback Callback() {
    return [this](const engine::TextureDesc& td) { names.push_back(td.fileName); };
  }
};

TEST(GenModelTextureVisitorTest, ReportsEveryUseOfEveryMap) {
  OwnedModelData data;
  const int physical = data.materials.Add("p", mat_lib::CreateMaterial(MaterialType::PHYSICAL, 0));
  const int mesh = AddMesh(data, "m", {CVec3f()});
  Mesh* twoGroups = data.meshes.Get(mesh);
  twoGroups->groups[0].materials = {physical};
  twoGroups->AddGroup().materials = {physical};
  // One row with an entry per group, each choosing that group's first material, so the same
  // material is met twice: 2 groups x 2 maps = 4 names, empty because no file name was set.
  twoGroups->matConfigs = {{0, 0}};
  ModelLod lod;
  lod.children = {MeshChild(mesh)};
  SetRows(lod);
  const int model = AddModel(data, "model", {lod});

  Collector collector;
  GenModelTextureVisitor(&data, collector.Callback()).VisitModel(model);
  EXPECT_EQ(collector.names, std::vector<std::string>(4, ""));  // two maps, twice
}

TEST(GenModelTextureVisitorTest, WalksEveryRowOfEveryLevelAndSkinsAfterTheirGroup) {
  OwnedModelData data;
  const int red = AddMaterial(data, "red"), green = AddMaterial(data, "green"), blue = AddMaterial(data, "blue");
  const int body = AddMaterialMesh(data, "body", {red, green, blue});
  const int skin = AddMaterialMesh(data, "skin", {blue});  // one configuration only
  const int arm = AddMaterialMesh(data, "arm", {green, red});
  Group* skeleton = new Group;
  skeleton->children = {MeshChild(arm)};
  skeleton->matConfigs = {{0}, {1}, {1}};
  const int skeletonId = data.groups.Add("skeleton", skeleton);

  ModelLod lod;
  lod.children = {MeshChild(body), GroupChild(skeletonId, CMat4f::Identity(), skin)};
  // A row holds one configuration per child. Row 2 gives body configuration 2 (blue), then
  // skeleton row 2, which leads to arm configuration 1 (red), then the skin, whose index 2 is
  // lowered to its single configuration 0 (blue).
  lod.matConfigs = {{0, 0}, {1, 1}, {2, 2}};
  const int model = AddModel(data, "model", {lod});

  Collector all;
  GenModelTextureVisitor(&data, all.Callback()).VisitModel(model);
  EXPECT_EQ(all.names, (std::vector<std::string>{"red", "green", "blue",    // row 0
                                                 "green", "red", "blue",    // row 1
                                                 "blue", "red", "blue"}));  // row 2: skin row clamped

  Collector one;
  GenModelTextureVisitor(&data, one.Callback()).VisitModel(model, 1);
  EXPECT_EQ(one.names, (std::vector<std::string>{"green", "red", "blue"}));

  ModelLod bare;  // children but no rows: nothing
  bare.children = {MeshChild(body)};
  Collector none;
  GenModelTextureVisitor(&data, none.Callback()).VisitModel(AddModel(data, "bare", {bare}));
  EXPECT_TRUE(none.names.empty());

  Collector child;
  // The walk starts below the model, so 2 is the child's own configuration and no row of the level
  // is consulted: skeleton row 2 gives red, the clamped skin blue.
  GenModelTextureVisitor(&data, child.Callback()).VisitChild(lod.children[1], 2);
  EXPECT_EQ(child.names, (std::vector<std::string>{"red", "blue"}));
}

TEST(ForEachTextureTest, ReportsTheMapsOfOneMaterial) {
  std::unique_ptr<Material> reflective(mat_lib::CreateMaterial(MaterialType::REFLECTIVE, 0));
  reflective->GetProperty<prop::Map>("map_env").td.fileName = "sky.tga";
  std::vector<std::string> names;
  ForEachTexture(*reflective, [&](const engine::TextureDesc& td) { names.push_back(td.fileName); });
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"", "sky.tga"}));

  // A property that holds no map must be passed over without a callback.
  const Material noMaps(MaterialType::EMISSIVE, {{"two_sided", prop::TwoSidedNess()}}, 0);
  int calls = 0;
  ForEachTexture(noMaps, [&](const engine::TextureDesc&) { ++calls; });
  EXPECT_EQ(calls, 0);
}

}  // namespace
