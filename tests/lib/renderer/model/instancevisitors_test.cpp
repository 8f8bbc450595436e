/*
 * Checks how visited meshes become instances in the renderer's collection, from single visitor
 * calls up to whole models. The first tests call the visitors directly and read the one resulting
 * list of matrices and attribute slots. Others send model instances through an adder, which picks
 * the visible levels of detail for a view and asks transformators for overrides. The sample tests
 * import real models, change the global geometry quality and restore it afterwards; the last one
 * also draws the result and reads pixels back.
 */
#include "lib/renderer/model/instancevisitors.h"

#include "model_draw_support.h"

#include "game/globalsettings.h"
#include "lib/model/metadatamap.h"
#include "lib/model/model.h"
#include "lib/renderer/model/lodselection.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using test_support::AddMaterial;
using test_support::AddQuadMesh;
using test_support::ModelDrawTest;
using test_support::Quad;
using test_support::SampleModels;
typedef DynamicModelRenderer::TransfList TransfList;

// Puts a single one-group mesh in the model data, so everything a test adds for it without
// mirroring lands in one bucket.
class InstanceVisitorTest : public ModelDrawTest {
 protected:
  InstanceVisitorTest() {
    m_mesh = AddQuadMesh(m_data, "quad.msh", {Quad{0, 0, 1, 1, 0, {AddMaterial(m_data, "red")}}});
  }

  // A failed EXPECT does not stop the test, so at(0) is used: with no draw calls it throws instead
  // of reading past the end.
  const TransfList& OnlyList() const {
    EXPECT_EQ(m_renderer.GetDrawCalls().size(), 1u);
    return *m_renderer.GetDrawCalls().at(0).transfList;
  }

  int m_mesh = -1;
  const CMat4f m_identity = CMat4f::Identity();
};

TEST_F(InstanceVisitorTest, RenderVisitorAddsMeshesWithTheCurrentInstancesAttributes) {
  render_util::RenderVisitor visitor(&m_renderer);
  // Visiting a group returns true like visiting a mesh, but adds nothing: the list below holds
  // only the two mesh visits.
  EXPECT_TRUE(visitor.VisitGroup(nullptr, 0, m_identity));
  EXPECT_TRUE(visitor.VisitMesh(m_mesh, 0, m_identity));  // before any instance: no attributes
  ModelInstance instance;
  // Only slot 1 is set, so the instance brings two slots, the first of them -1 for unset, and a
  // single float at position 0.
  instance.SetInstAttr(1, 0.25f);
  visitor.SetInstance(&instance);
  EXPECT_TRUE(visitor.VisitMesh(m_mesh, 0, m_identity));
  const TransfList& list = OnlyList();
  EXPECT_EQ(list.counts, (std::vector<int>{1, 1}));
  EXPECT_EQ(list.attrCounts, (std::vector<int>{0, 2}));
  EXPECT_EQ(list.attrPos, (std::vector<int>{-1, 0}));
  EXPECT_EQ(list.attr, std::vector<float>{0.25f});
}

TEST_F(InstanceVisitorTest, APaletteIsOneInstanceOfItsJointsUnlessEmptyOrTooLarge) {
  render_util::RenderVisitor visitor(&m_renderer);
  visitor.VisitSkinnedMesh(m_mesh, 0, {});
  EXPECT_TRUE(m_renderer.GetDrawCalls().empty()) << "an empty palette adds nothing";
  // Exactly the maximum is accepted and stored as one instance whose count is the number of
  // joints.
  visitor.VisitSkinnedMesh(m_mesh, 0, std::vector<CMat4f>(kMaxSkinningJoints, m_identity));
  testing::internal::CaptureStdout();
  visitor.VisitSkinnedMesh(m_mesh, 0, std::vector<CMat4f>(kMaxSkinningJoints + 1, m_identity));
  // Also too large, but for a mesh already reported, so only the message about 41 joints is
  // printed.
  visitor.VisitSkinnedMesh(m_mesh, 0, std::vector<CMat4f>(kMaxSkinningJoints + 5, m_identity));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "mesh quad.msh: a palette of 41 joints is not drawn, at most 40 are\n");
  const TransfList& list = OnlyList();
  EXPECT_EQ(list.counts, std::vector<int>{kMaxSkinningJoints});
  EXPECT_EQ(list.transfs.size(), static_cast<std::size_t>(kMaxSkinningJoints));
}

TEST_F(InstanceVisitorTest, TheColourPassVisitorAddsItsOwnColourInSlotZero) {
  // The adder is given this visitor, and the test keeps the pointer just to call it directly; it
  // does not delete it.
  auto* visitor = new render_util::ColorPassInstanceVisitor(&m_renderer);
  render_util::ModelInstanceAdderDynamic adder(&m_data, visitor);
  ModelInstance instance;
  // Neither of the instance's own attributes may reach the list: this visitor puts its colour
  // there in their place.
  instance.SetInstAttr(0, CVec3f(1, 1, 1));
  instance.SetInstAttr(1, 0.5f);
  visitor->SetInstance(&instance);
  // No colour has been set yet, so this instance gets four zeros.
  visitor->VisitMesh(m_mesh, 0, m_identity);
  visitor->SetColor(CVec4f(0.25f, 0.5f, 0.75f, 1));
  // Two matrices but one instance, so it gets one colour, at position 4 behind the four floats of
  // the first.
  visitor->VisitSkinnedMesh(m_mesh, 0, {m_identity, m_identity});
  const TransfList& list = OnlyList();
  EXPECT_EQ(list.counts, (std::vector<int>{1, 2}));
  EXPECT_EQ(list.attrPos, (std::vector<int>{0, 4}));
  EXPECT_EQ(list.attr, (std::vector<float>{0, 0, 0, 0, 0.25f, 0.5f, 0.75f, 1}));
}

// Lifts a level by 5 + its index, through the override of the level itself, and
// writes down what it was asked.
class LiftingTransformator : public render_util::ITransformator {
 public:
  explicit LiftingTransformator(bool answer) : m_answer(answer) {}

  bool GetUserTransfs(const void* context, const ModelInstance& instance, int lod,
                      std::vector<UserTransf>& out) override {
    // The list has to arrive empty for each level, or the overrides of the previous level would be
    // applied again.
    EXPECT_TRUE(out.empty());
    m_calls.push_back({context, &instance, lod});
    // Filled in before the answer is given, so a refusal leaves an entry behind that the caller
    // has to ignore.
    out.push_back(UserTransf(UserTransf::MULTIPLY, test_support::ScaleMove(1, 1, 1, 0, 0, 5.0f + lod)));
    return m_answer;
  }

  struct Call {
    const void* context;
    const ModelInstance* instance;
    int lod;
    // Contexts and instances are compared by address: the very objects passed to Add must arrive
    // here, not copies.
    bool operator==(const Call& o) const { return context == o.context && instance == o.instance && lod == o.lod; }
  };
  std::vector<Call> m_calls;

 private:
  bool m_answer;
};

TEST_F(InstanceVisitorTest, TheInstancesTransformatorGivesTheOverridesOfEachVisibleLevel) {
  // Two levels seen everywhere, each with the quad at the level's origin.
  ModelLod level;
  level.children.emplace_back(Child::Type::MESH, m_mesh, m_identity, -1);
  level.matConfigs = {{0}};
  const int model =
      m_data.models.Add("two_levels.mdl", new Model(std::vector<ModelLod>{level, level}, new MetadataMap,
                                                    new BoundingInfo{CVec3f(0, 0, 0), CVec3f(1, 1, 0)}, Collider()));
  // The first one stands at index 0 but no instance selects it, which shows that an instance with
  // the default transformatorId does not fall back to index 0.
  LiftingTransformator unused(true), lifting(true), refusing(false);
  const std::vector<render_util::ITransformator*> transformators = {&unused, &lifting, &refusing};
  ModelInstance lifted, plain, refused;
  lifted.transformatorId = 1;
  refused.transformatorId = 2;
  for (ModelInstance* instance : {&lifted, &plain, &refused}) instance->modelId = model;
  // Only its address matters; it is passed through to the transformators.
  const int context = 0;
  const engine::View view(1000, 668, 1.0f, 1.0f, 1000.0f, CVec3f(0, 0, 50), CVec3f(0, 0, 0), CVec3f(0, 1, 0));
  {
    render_util::ModelInstanceAdderDynamic adder(-1, &m_data, &view, &m_renderer);
    for (const ModelInstance* instance : {&lifted, &plain, &refused}) adder.Add(*instance, transformators, &context);
  }
  typedef std::vector<LiftingTransformator::Call> Calls;
  // Both levels are visible, so the transformator is asked once for each, in ascending order.
  EXPECT_EQ(lifting.m_calls, (Calls{{&context, &lifted, 0}, {&context, &lifted, 1}}));
  EXPECT_EQ(refusing.m_calls, (Calls{{&context, &refused, 0}, {&context, &refused, 1}}));
  EXPECT_TRUE(unused.m_calls.empty());
  // The lifted instance's levels at heights 5 and 6; the plain one and the one
  // whose transformator refused (its scratch list filled all the same) where they are.
  const TransfList& list = OnlyList();
  // Three instances with two levels each give 6 matrices, all in one list because both levels use
  // the same mesh and configuration.
  ASSERT_EQ(list.transfs.size(), 6u);
  // Element 14 is the z translation: 5 + 0 and 5 + 1 for the lifted instance, and 0 for the other
  // two.
  const float heights[] = {5, 6, 0, 0, 0, 0};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(list.transfs[i].m[14], heights[i]) << "instance matrix " << i;
}

class SampleLodTest : public InstanceVisitorTest {
 protected:
  SampleLodTest() : m_samples(&m_data) {}
  // The quality is global to the process, so the value saved when the fixture was built is put
  // back for the tests that follow.
  ~SampleLodTest() override { GetAppConfig().geometryQuality = m_savedQuality; }

  // The names of the meshes that reach the renderer when the instance is seen
  // from distance above its box's top face.
  std::set<std::string> MeshesFrom(const ModelInstance& instance, float distance) {
    const BoundingInfo& box = *m_data.models.Get(instance.modelId)->boundingInfo;
    const CVec3f centre = (box.bbMin + box.bbMax) * 0.5f;
    // The camera looks straight down from above the box's top face, so the distance counts from
    // that face and not from the centre.
    const engine::View view(1000, 668, 1.0f, 1.0f, 10000.0f, CVec3f(centre.x, centre.y, box.bbMax.z + distance), centre,
                            CVec3f(0, 1, 0));
    m_renderer.Clear();
    render_util::ModelInstanceAdderDynamic(-1, &m_data, &view, &m_renderer).Add(instance);
    std::set<std::string> names;
    for (const DynamicModelRenderer::DrawCall& d : m_renderer.GetDrawCalls()) {
      // Mirrored meshes are stored as ~id, which is negative; applying ~ again gives back the id
      // that the name is looked up with.
      names.insert(m_data.meshes.GetName(d.mesh < 0 ? ~d.mesh : d.mesh));
    }
    return names;
  }

  SampleModels m_samples;
  int m_savedQuality = GetAppConfig().geometryQuality;
};

TEST_F(SampleLodTest, TheBusSwitchesLevelsAtItsDistancesTimesTheScale) {
  ModelInstance bus;
  bus.modelId = m_samples.Import(SampleModels::kBus);
  const std::set<std::string> near = {"vehicle/bus/city_bus_body_lod0.msh", "vehicle/bus/city_bus_wheel.msh",
                                      "vehicle/bus/city_bus_door.msh", "vehicle/bus/driver_hand.msh",
                                      "vehicle/bus/driver_skin.msh"};
  const std::set<std::string> middle = {"vehicle/bus/city_bus_body_lod1.msh", "vehicle/bus/city_bus_wheel.msh"};
  const std::set<std::string> far = {"vehicle/bus/city_bus_body_lod2.msh"};
  struct Case {
    int quality;
    float distance;
    std::set<std::string> meshes;
  };
  // At quality 2 a level ends exactly at its distance: 299 is still near and 300 already middle.
  // Quality 3 moves that switch to 750, which is 300 * 2.5, and quality 1 brings it down to
  // between 224 and 226. From 4000 on, nothing is drawn at quality 2.
  const Case cases[] = {{2, 0, near},     {2, 299, near},   {2, 300, middle}, {2, 999, middle},
                        {2, 1000, far},   {2, 3999, far},   {2, 4000, {}},    {3, 749, near},
                        {3, 750, middle}, {1, 226, middle}, {1, 224, near}};
  for (const Case& c : cases) {
    GetAppConfig().geometryQuality = c.quality;
    EXPECT_EQ(MeshesFrom(bus, c.distance), c.meshes) << "quality " << c.quality << " at " << c.distance;
  }
  // The driver's skin arrives as one instance of its two joints.
  GetAppConfig().geometryQuality = 2;
  // Called to refill the renderer at close range; the returned names are not needed.
  MeshesFrom(bus, 10);
  const int skin = m_data.meshes.GetId("vehicle/bus/driver_skin.msh");
  for (const DynamicModelRenderer::DrawCall& d : m_renderer.GetDrawCalls()) {
    if (d.mesh == skin) {
      EXPECT_EQ(d.transfList->counts, std::vector<int>{2});
    }
  }
}

TEST_F(SampleLodTest, TheTramShowsItsOneLevelUpTo2500) {
  GetAppConfig().geometryQuality = 2;
  ModelInstance tram;
  tram.modelId = m_samples.Import(SampleModels::kTram);
  const std::string prefix = "!mods/vandrelle_tram_pack_1/!vehicle/tram/";
  const std::set<std::string> meshes = {prefix + "tram_1925_body.msh", prefix + "tram_1925_pantograph.msh"};
  EXPECT_EQ(MeshesFrom(tram, 0), meshes);
  // The limit itself is already out of range: 2499 shows the tram and 2500 does not.
  EXPECT_EQ(MeshesFrom(tram, 2499), meshes);
  EXPECT_TRUE(MeshesFrom(tram, 2500).empty());
}

TEST_F(SampleLodTest, TheNearBusDrawsThroughATechniqueOfEveryType) {
  ModelInstance bus;
  bus.modelId = m_samples.Import(SampleModels::kBus);
  const engine::View view(256, 256, 0.6f, 1.0f, 100.0f, CVec3f(10, -14, 6), CVec3f(0, 0, 1.5f), CVec3f(0, 0, 1));
  test_support::TestTechnique::Options options;
  options.program = "testNormal";
  options.vertexAttrs = {{0, 3, "attrPosition"}, {2, 3, "attrNormal"}};
  test_support::TestTechnique technique(options);
  // The pass has to draw with the same view the levels were chosen for.
  m_camera = view;
  // Every type gets the same technique, so no part of the bus is skipped for want of one.
  std::vector<ITechnique*> row(kNumMaterialTypes, &technique);
  m_renderer.Clear();
  // Started before anything is added, so a message from either collecting or drawing would break
  // the exact comparison below.
  testing::internal::CaptureStdout();
  render_util::ModelInstanceAdderDynamic(-1, &m_data, &view, &m_renderer).Add(bus);
  m_renderer.Sort();
  test_support::PixelTarget target(256, 256);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  RenderPass(row.data());
  test_support::SavePicture(target, "model_draw_bus");
  // The skinned driver needs a technique that binds instances itself.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "mesh vehicle/bus/driver_skin.msh: skinned instances cannot be drawn with material type SKINNING_TEXTURED, "
            "which takes one matrix per instance\n");
  // Coloured by their normals: the faces seen from the side, the front and the
  // top cover a good part of the picture.
  int lit = 0;
  // At least 4 different colours are expected: the black background and one for each of the three
  // directions the visible faces point in.
  std::set<std::array<std::uint8_t, 4>> colours;
  // Every fourth pixel in both directions gives 64 * 64 = 4096 samples, so more than 1000 lit ones
  // means that the bus covers about a quarter of the picture.
  for (int y = 0; y < 256; y += 4) {
    for (int x = 0; x < 256; x += 4) {
      const std::array<std::uint8_t, 4> pixel = target.ReadPixel(x, y);
      lit += pixel[0] != 0 || pixel[1] != 0 || pixel[2] != 0;
      colours.insert(pixel);
    }
  }
  EXPECT_GT(lit, 1000);
  EXPECT_GE(colours.size(), 4u);
}

}  // namespace
