/*
 * Tests the helper functions of model_util one by one: attribute ids, bounding boxes and the size
 * measure, plane projection, the default for static levels, tangents, material traits, colour
 * configurations and event durations. Larger inputs are built in an OwnedModelData through the
 * fixture helpers, which return ids that later calls use to refer to the parts. Faulty input is
 * run through Capture, and ExpectFailure compares the exception type, the message and, where
 * given, the context names. The duration tests share DoorModel, whose cache has to be filled by
 * MakeAnimDurationCache before durations are read.
 */
#include "lib/model/model_util.h"

#include "lib/model/mat_lib.h"
#include "lib/model/model_metadata.h"
#include "lib/model/modelinstance.h"
#include "io/conversion_failure.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace test_model;

using conversion_failure::Capture;
using conversion_failure::ExpectFailure;

TEST(VertexAttrRepTest, NamesHaveTheirFixedIds) {
  const IdRep<std::string> rep = model_util::MakeDefaultVertexAttrRep();
  const char* names[] = {"position", "uv0",      "normal",       "tangent",     "positionAmbient", "uv4", "normal4",
                         "tangent4", "dimPivot", "jointWeights", "positionIdx", "offset",          "uv1"};
  // The ids are positions in this list, and the tests below address attributes by these numbers,
  // for example 0 for positions, 1 for uv0 and 3 for tangents. Reordering the names would break
  // them.
  ASSERT_EQ(rep.Size(), 13);
  for (int id = 0; id < 13; ++id) EXPECT_EQ(rep.GetId(names[id]), id);
}

TEST(BoundingBoxTest, MeshBoxUsesTheFirstPositionAttributeUnderTheMatrix) {
  Mesh mesh;
  FloatBuffer::Buffer& position = mesh.CreateVertexAttr(0, 2, 3);
  position.data = {0, 0, 0, 1, 2, 3};
  mesh.CreateVertexAttr(4, 1, 3).data = {100, 100, 100};
  Box3 box = model_util::CalcBoundingBox(&mesh, Translation(1, 0, 0));
  EXPECT_EQ(box.min, CVec3f(1, 0, 0));
  EXPECT_EQ(box.max, CVec3f(2, 2, 3));

  Mesh indexed;
  // With no attribute 0, the box comes from attribute 10. It has four components per vertex, and
  // the fourth, 9 here, must not enter the box: the vertices read as (-1, 5, 0) and (1, 6, 2).
  indexed.CreateVertexAttr(10, 2, 4).data = {-1, 5, 0, 9, 1, 6, 2, 9};
  box = model_util::CalcBoundingBox(&indexed, CMat4f::Identity());
  EXPECT_EQ(box.min, CVec3f(-1, 5, 0));
  EXPECT_EQ(box.max, CVec3f(1, 6, 2));
}

TEST(BoundingBoxTest, MeshWithoutUsablePositionsRaises) {
  Mesh none;
  none.CreateVertexAttr(1, 3, 2);
  Mesh flat;
  flat.CreateVertexAttr(0, 3, 2);
  Mesh empty;
  empty.CreateVertexAttr(0, 0, 3);
  ExpectFailure(Capture([&] { model_util::CalcBoundingBox(&none, CMat4f::Identity()); }), "ConversionException",
                "mesh without a position attribute");
  ExpectFailure(Capture([&] { model_util::CalcBoundingBox(&flat, CMat4f::Identity()); }), "ConversionException",
                "position attribute with fewer than 3 components");
  ExpectFailure(Capture([&] { model_util::CalcBoundingBox(&empty, CMat4f::Identity()); }), "ConversionException",
                "mesh without vertices");
}

TEST(BoundingBoxTest, ModelBoxIsThatOfTheNearestLevel) {
  OwnedModelData data;
  const int far = AddMesh(data, "far", {CVec3f(-9, -9, -9), CVec3f(9, 9, 9)});
  const int near = AddMesh(data, "near", {CVec3f(0, 0, 0), CVec3f(1, 1, 1)});
  const int other = AddMesh(data, "other", {CVec3f(0, 0, 0), CVec3f(5, 5, 5)});
  const int group = AddGroup(data, "g", {MeshChild(near, Translation(0, 0, 1))});
  ModelLod lodFar, lodNear, lodTie;
  lodFar.visibleTo = 1000;
  lodFar.children = {MeshChild(far)};
  lodNear.visibleTo = 300;
  lodNear.children = {GroupChild(group, Translation(2, 0, 0))};
  // Same distance as lodNear but listed later; the box of the first of the two is expected, not
  // the 5-unit box of other.
  lodTie.visibleTo = 300;
  lodTie.children = {MeshChild(other)};
  for (ModelLod* lod : {&lodFar, &lodNear, &lodTie}) SetRows(*lod);

  std::unique_ptr<BoundingInfo> info(
      model_util::CreateModelBoundingInfo({lodFar, lodNear, lodTie}, data.groups, data.meshes));
  // The unit mesh is moved by (0, 0, 1) inside the group and by (2, 0, 0) in the level, so its box
  // becomes (2, 0, 1) to (3, 1, 2).
  EXPECT_EQ(info->bbMin, CVec3f(2, 0, 1));
  EXPECT_EQ(info->bbMax, CVec3f(3, 1, 2));

  ModelLod bare;
  SetRows(bare);
  info.reset(model_util::CreateModelBoundingInfo({bare}, data.groups, data.meshes));
  EXPECT_EQ(info->bbMin, CVec3f());
  EXPECT_EQ(info->bbMax, CVec3f());

  ExpectFailure(Capture([&] { model_util::CreateModelBoundingInfo({}, data.groups, data.meshes); }),
                "ConversionException", "model without levels of detail", {"lods"});
}

// The measure is 160 times the largest side plus 50 times the diagonal: in the first row 160 * 4 +
// 50 * 5 = 890.
TEST(BoxMeasureTest, WeighsTheLargestSideAndTheDiagonalInItsOwnOrder) {
  const struct {
    CVec3f min;
    CVec3f max;
    float measure;
  } cases[] = {
      {CVec3f(0, 0, 0), CVec3f(0, 3, 4), 890.0f},      // side 4 (z), diagonal 5
      {CVec3f(-2, 1, -1), CVec3f(10, 1, 4), 2570.0f},  // side 12 (x), diagonal 13
      {CVec3f(1, -3, 2), CVec3f(1, 5, 8), 1780.0f},    // side 8 (y), diagonal 10
      {CVec3f(0, 0, 0), CVec3f(0, 0, 0), 0.0f},
      // Sides 44.625, 68.5, 303: 160 * side + 50 * diagonal rounds to 64171.765625.
      {CVec3f(-1, -2, -3), CVec3f(43.625f, 66.5f, 300), 64171.76953125f},
  };
  for (const auto& c : cases) {
    // Compared exactly: in the last row the expected value is one float step, 0.00390625, above
    // what the plain formula rounds to. The test thereby fixes the order of the float operations,
    // and a rewrite that is equal on paper can fail here.
    EXPECT_EQ(model_util::CalcSizeMeasure(BoundingInfo{c.min, c.max}), c.measure) << c.max.x;
  }
}

// The result is v minus its component along the normal, scaled to length 1. In the last row (0,
// -2, 0) has the dot product -2h with (h, h, 0), and since h * h = 0.5, removing that part leaves
// (1, -1, 0), which normalises to (h, -h, 0). Flipping the normal changes nothing, as the first
// two rows show.
TEST(PlaneProjectionTest, DropsThePartAlongTheNormalAndNormalises) {
  const float h = std::sqrt(0.5f);
  const struct {
    CVec3f v;
    CVec3f normal;
    CVec3f projected;
  } cases[] = {
      {CVec3f(3, 0, 4), CVec3f(0, 0, 1), CVec3f(1, 0, 0)},
      {CVec3f(3, 0, 4), CVec3f(0, 0, -1), CVec3f(1, 0, 0)},
      {CVec3f(5, 2, 2), CVec3f(1, 0, 0), CVec3f(0, h, h)},
      {CVec3f(0, -2, 0), CVec3f(h, h, 0), CVec3f(h, -h, 0)},
  };
  for (const auto& c : cases) {
    const CVec3f p = model_util::ProjectOntoPlane(c.v, c.normal);
    EXPECT_NEAR(p.x, c.projected.x, 1e-6f);
    EXPECT_NEAR(p.y, c.projected.y, 1e-6f);
    EXPECT_NEAR(p.z, c.projected.z, 1e-6f);
  }
}

TEST(StaticDefaultTest, SmallLevelsWithoutEventsAreStatic) {
  OwnedModelData data;
  auto meshOf = [&](const std::string& name, int indices) {
    const int id = AddMesh(data, name, {CVec3f()});
    data.meshes.Get(id)->groups[0].va2indices[0].assign(indices, 0);
    return id;
  };
  const int small = meshOf("small", 1000);
  const int extra = meshOf("extra", 23);
  const int one = meshOf("one", 1);
  const int group = AddGroup(data, "g", {MeshChild(extra)});

  Group level;
  level.children = {MeshChild(small), GroupChild(group)};
  EXPECT_EQ(CountIndices(data.groups, data.meshes, level.children[1]), 23);
  EXPECT_TRUE(model_util::IsStaticByDefault(data.groups, data.meshes, level));  // 1023 indices
  level.children.push_back(MeshChild(one));
  EXPECT_FALSE(model_util::IsStaticByDefault(data.groups, data.meshes, level));  // 1024
  level.children.pop_back();
  // One event is enough to rule the level out, even though its only entry names no animation and
  // the index count is back at 1023.
  level.events["open"] = {{"", true}};
  EXPECT_FALSE(model_util::IsStaticByDefault(data.groups, data.meshes, level));

  // 2^20 indices on 2^11 paths: more than an int counts.
  const int big = meshOf("big", 1 << 20);
  // The group holds 2^11 references to one mesh of 2^20 indices, and each reference counts. The
  // product 2^31 is one above the largest int, so the count has to stop at that maximum instead of
  // wrapping to a negative number, which would pass for a small level.
  const int many = AddGroup(data, "many", std::vector<Child>(1 << 11, MeshChild(big)));
  EXPECT_EQ(CountIndices(data.groups, data.meshes, GroupChild(many)), std::numeric_limits<int>::max());
  EXPECT_FALSE(model_util::IsStaticByDefault(data.groups, data.meshes, *data.groups.Get(many)));

  MeshGroup noIndices;
  noIndices.va2indices.resize(3);
  ExpectFailure(Capture([&] { CountIndices(noIndices); }), "ConversionException", "sub-mesh without indices");
}

// Two triangles in the x-y plane sharing the edge from corner 1 to corner 2, with
// texture coordinates equal to the positions; or the second one mirrored in u.
Mesh MakeQuad(bool mirrorSecond) {
  Mesh mesh;
  mesh.CreateVertexAttr(0, 4, 3).data = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
  // Entries 4 and 5 are corners 1 and 3 with u negated; the second triangle uses them when
  // mirrored.
  mesh.CreateVertexAttr(1, 6, 2).data = {0, 0, 1, 0, 0, 1, 1, 1, -1, 0, -1, 1};
  mesh.CreateVertexAttr(2, 1, 3).data = {0, 0, 1};
  MeshGroup& group = mesh.AddGroup();
  group.CreateIndices(0, 6) = {0, 1, 2, 1, 3, 2};
  group.CreateIndices(1, 6) = mirrorSecond ? std::vector<int>{0, 1, 2, 4, 5, 2} : std::vector<int>{0, 1, 2, 1, 3, 2};
  group.CreateIndices(2, 6) = {0, 0, 0, 0, 0, 0};
  return mesh;
}

// Tangent t as (x, y, z, w).
CVec4f TangentAt(const Mesh& mesh, int t) {
  const float* p = &mesh.va2vertexAttr[3].data[t * 4];
  return CVec4f(p[0], p[1], p[2], p[3]);
}

void ExpectTangent(const CVec4f& actual, const CVec4f& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
  EXPECT_EQ(actual.w, expected.w);
}

TEST(TangentTest, CornersWithTheSameIndicesAndHandednessShareATangent) {
  Mesh mesh = MakeQuad(false);
  model_util::CreateTangentVertexAttr(mesh, mesh.groups[0]);
  EXPECT_EQ(mesh.va2vertexAttr[3].numComp, 4);
  // Six corners need just four tangents: the shared corners 1 and 2 have the same position, uv and
  // normal indices in both triangles and reuse their entries.
  EXPECT_EQ(mesh.groups[0].va2indices[3], (std::vector<int>{0, 1, 2, 1, 3, 2}));
  ASSERT_EQ(mesh.va2vertexAttr[3].GetSize(), 4);
  for (int t = 0; t < 4; ++t) ExpectTangent(TangentAt(mesh, t), CVec4f(1, 0, 0, 1));
}

TEST(TangentTest, MirroredTexturesGetTangentsOfTheirOwn) {
  Mesh mesh = MakeQuad(true);
  model_util::CreateTangentVertexAttr(mesh, mesh.groups[0]);
  // Corner 2 has the same position, uv and normal index in both triangles, yet it gets tangents 2
  // and 5: the mirrored triangle has handedness -1 and cannot share with the first.
  EXPECT_EQ(mesh.groups[0].va2indices[3], (std::vector<int>{0, 1, 2, 3, 4, 5}));
  ASSERT_EQ(mesh.va2vertexAttr[3].GetSize(), 6);
  for (int t = 0; t < 3; ++t) ExpectTangent(TangentAt(mesh, t), CVec4f(1, 0, 0, 1));
  for (int t = 3; t < 6; ++t) ExpectTangent(TangentAt(mesh, t), CVec4f(-1, 0, 0, -1));
}

TEST(MaterialTypeTraitsTest, TangentsAndRedGreenNormalMapsByType) {
  const std::vector<int> tangentTypes = {1, 3, 6, 7, 8, 9, 10, 11, 12, 17, 18, 19, 21, 22, 23, 26, 28, 30};
  for (int value = 0; value < kNumMaterialTypes; ++value) {
    const MaterialType type = static_cast<MaterialType>(value);
    const bool tangents = std::find(tangentTypes.begin(), tangentTypes.end(), value) != tangentTypes.end();
    EXPECT_EQ(model_util::NeedsTangentVertexAttr(type), tangents) << value;
    const bool redGreen = value >= 4 && value <= 23 && value != 15;
    EXPECT_EQ(model_util::NeedsAutoRedGreenForNormalMaps(type), redGreen) << value;
  }

  OwnedModelData data;
  const int physical = data.materials.Add("p", mat_lib::CreateMaterial(MaterialType::PHYSICAL, 0));
  const int leaf = data.materials.Add("l", mat_lib::CreateMaterial(MaterialType::LEAF_CARD, 0));
  EXPECT_FALSE(model_util::NeedsTangentVertexAttr(data, {}));
  EXPECT_FALSE(model_util::NeedsTangentVertexAttr(data, {physical}));
  EXPECT_TRUE(model_util::NeedsTangentVertexAttr(data, {physical, leaf}));
}

TEST(ColorConfigTest, AppliesUpToFourColoursOfAConfiguration) {
  OwnedModelData data;
  const int plain = AddModel(data, "plain", {ModelLod()});
  const int coloured = AddModel(data, "coloured", {ModelLod()});
  model_metadata::ColorConfig colorConfig;
  colorConfig.configs = {{CVec3f(1, 0, 0), CVec3f(0, 1, 0)},
                         {CVec3f(1, 1, 1), CVec3f(2, 2, 2), CVec3f(3, 3, 3), CVec3f(4, 4, 4), CVec3f(5, 5, 5)}};
  data.models.Get(coloured)->metadata->m_key2value["colorConfig"] = colorConfig;
  EXPECT_EQ(model_util::GetNumColorConfigs(data.models, plain), 0);
  EXPECT_EQ(model_util::GetNumColorConfigs(data.models, coloured), 2);

  ModelInstance instance;
  instance.modelId = coloured;
  // Slot 4 is filled beforehand to show that a configuration of two colours leaves it alone.
  instance.SetInstAttr(4, CVec3f(9, 9, 9));
  model_util::ApplyColorConfig(data.models, instance, 0);
  // Colours 0 and 1 go to slots 0 and 3, appended after the three floats of slot 4 at offsets 3
  // and 6. Slots 1 and 2 stay unset.
  EXPECT_EQ(instance.attrPos, (std::vector<int>{3, -1, -1, 6, 0}));
  EXPECT_EQ(instance.attr, (std::vector<float>{9, 9, 9, 1, 0, 0, 0, 1, 0}));

  const ModelInstance before = instance;
  for (int index : {2, -1}) {
    model_util::ApplyColorConfig(data.models, instance, index);
    EXPECT_EQ(instance.attr, before.attr);
  }

  model_util::ApplyColorConfig(data.models, instance, 1);
  ASSERT_EQ(instance.attrPos.size(), 6u);
  // The fourth colour lands in slot 5, and the fifth of this configuration is left out: attrPos
  // does not grow past six slots.
  EXPECT_EQ(instance.attr[instance.attrPos[5]], 4.0f);

  model_util::ClearColorConfig(instance);
  EXPECT_EQ(instance.attrPos, (std::vector<int>{-1, -1, -1, -1, -1, -1}));
}

// A door event: the level plays an animation ending at 2000 for itself and a group
// child that plays the event "swing" on its mesh, whose animation ends at 3500.
struct DoorModel {
  DoorModel() {
    const int doorId = AddAnimatedMesh(data, "door", "turn", 3500);
    Group* hinge = new Group;
    hinge->children = {MeshChild(doorId)};
    SetRows(*hinge);
    // Entry 0 of an event is for the group itself and entry i + 1 for child i: the hinge plays
    // nothing and its door mesh plays turn.
    hinge->events["swing"] = {{"", true}, {"turn", true}};
    hingeId = data.groups.Add("hinge", hinge);
  }

  ModelLod Level(std::int64_t ownLength) const {
    ModelLod lod;
    lod.children = {GroupChild(hingeId)};
    SetRows(lod);
    lod.animations["body"] = TimeRamp(ownLength);
    // The same layout on the level: body is its own animation, while swing is looked up as an
    // event of the group child.
    lod.events["open"] = {{"body", true}, {"swing", true}};
    lod.events["idle"] = {{"", true}, {"", true}};
    return lod;
  }

  Model* Add(const std::string& name, const std::vector<ModelLod>& lods) {
    Model* model = data.models.Get(AddModel(data, name, lods));
    model_util::MakeAnimDurationCache(data.groups, data.meshes, data.animations, model);
    return model;
  }

  OwnedModelData data;
  int hingeId;
};

TEST(AnimDurationTest, EventLastsAsLongAsItsLongestAnimation) {
  DoorModel door;
  const Model* model = door.Add("car", {door.Level(2000)});
  EXPECT_EQ(model->lods[0].event2duration.at("open"), 3500);
  EXPECT_EQ(model->event2duration.at("open"), 3500);
  EXPECT_EQ(model->lods[0].event2duration.at("idle"), 0);
  EXPECT_EQ(door.data.groups.Get(door.hingeId)->event2duration.at("swing"), 3500);
  EXPECT_EQ(model_util::GetModelAnimDuration(door.data.models, 0, "open"), 3500);
  // An unknown event gives 0, just like idle, which exists but plays nothing; HasEvent tells the
  // two apart.
  EXPECT_EQ(model_util::GetModelAnimDuration(door.data.models, 0, "close"), 0);
  EXPECT_TRUE(model_util::HasEvent(door.data.models, 0, "idle"));
  EXPECT_FALSE(model_util::HasEvent(door.data.models, 0, "close"));
}

TEST(AnimDurationTest, ModelKeepsTheLongestOverItsLevelsAndSharesGroupEntries) {
  DoorModel door;
  ModelLod near = door.Level(4000);
  near.visibleTo = 100;
  ModelLod far = door.Level(5000);
  const Model* model = door.Add("car", {near, far});
  EXPECT_EQ(model->event2duration.at("open"), 5000);
  // far has the larger visibleTo, so it is level 0 of the model although it was passed in second.
  EXPECT_EQ(model->lods[0].event2duration.at("open"), 5000);
  EXPECT_EQ(model->lods[1].event2duration.at("open"), 4000);

  // A second model over the same group reuses the group's entry.
  const Model* other = door.Add("van", {door.Level(1000)});
  EXPECT_EQ(other->event2duration.at("open"), 3500);
  EXPECT_EQ(door.data.groups.Get(door.hingeId)->event2duration.size(), 1u);
}

TEST(AnimDurationTest, AnimationFilesAndEmptyAnimations) {
  OwnedModelData data;
  AnimationFile* file = new AnimationFile;
  file->times = {0, 250, 1250};
  file->transfs.resize(3);
  Animation fileRef;
  fileRef.type = Animation::Type::FILE_REF;
  fileRef.fileRefParams.id = data.animations.Add("track", file);
  // The last key time is the duration; a file without keys gives 0.
  EXPECT_EQ(model_util::GetAnimDuration(data.animations, fileRef), 1250);
  EXPECT_EQ(model_util::GetAnimDuration(data.animations, Animation()), 0);
  data.animations.Add("none", new AnimationFile);
  fileRef.fileRefParams.id = 1;
  EXPECT_EQ(model_util::GetAnimDuration(data.animations, fileRef), 0);
}

TEST(AnimDurationTest, EntriesNamingWhatDoesNotExistRaise) {
  struct Case {
    const char* levelAnimation;  // entry 0 of the level
    const char* childEvent;      // entry 1: an event of the hinge group
    std::string message;
  };
  const Case cases[] = {
      {"missing", "swing", "animation not found: missing"},
      {"", "slam", "event not found: slam"},
  };
  for (const Case& c : cases) {
    DoorModel door;
    ModelLod lod = door.Level(100);
    // Entry 0 is looked up among the level's animations, entry 1 among the events of the hinge
    // group. An empty name, as in the second case, raises nothing by itself.
    lod.events["open"] = {{c.levelAnimation, true}, {c.childEvent, true}};
    const int id = AddModel(door.data, "car", {lod});
    ExpectFailure(Capture([&] {
                    model_util::MakeAnimDurationCache(door.data.groups, door.data.meshes, door.data.animations,
                                                      door.data.models.Get(id));
                  }),
                  "ConversionException", c.message, {"open", "events"});
  }

  DoorModel door;
  // The wrong name now sits one level deeper. The context runs from the inside out: first swing in
  // the group, then open in the level that calls it.
  door.data.groups.Get(door.hingeId)->events["swing"][1].name = "flap";
  ExpectFailure(Capture([&] { door.Add("car", {door.Level(100)}); }), "ConversionException",
                "animation not found: flap", {"swing", "events", "open", "events"});
}

}  // namespace
