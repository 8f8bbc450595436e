// The collection of a frame: Add, Clear and Sort, which need no GL.
#include "lib/renderer/model/dynamicmodelrenderer.h"

#include "model_draw_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <limits>

namespace {

using test_support::AddMaterial;
using test_support::AddQuadMesh;
using test_support::OwnedModelData;
using test_support::Quad;
using test_support::ScaleMove;

typedef DynamicModelRenderer::DrawCall DrawCall;

Quad QuadOf(int material) { return Quad{0, 0, 1, 1, 0, {material}}; }

// The renderer is built with a null second argument, because collecting and sorting do not touch
// GL. These tests must therefore not call Render.
class RendererCollectionTest : public testing::Test {
 protected:
  RendererCollectionTest() : m_renderer(&m_data, nullptr) {}

  // The draw calls as (mesh, group, material name), in their order.
  std::vector<std::string> DrawCalls() const {
    std::vector<std::string> lines;
    for (const DrawCall& d : m_renderer.GetDrawCalls()) {
      std::string name;
      // A draw call holds only a pointer to its material, so the name is found by comparing
      // addresses with those in the map.
      for (int id = 0; id < m_data.materials.Size(); ++id) {
        if (m_data.materials.Get(id) == d.material) name = m_data.materials.GetName(id);
      }
      // The mesh is printed with its sign: mirrored instances of mesh 0 show as -1, which is ~0.
      lines.push_back(std::to_string(d.mesh) + "/" + std::to_string(d.group) + " " + name);
    }
    return lines;
  }

  const CMat4f m_identity = CMat4f::Identity();
  // Declared before m_renderer, which is given its address: members are built in this order and
  // destroyed in reverse, so the data outlives the renderer.
  OwnedModelData m_data;
  DynamicModelRenderer m_renderer;
};

TEST_F(RendererCollectionTest, MirroringMatricesMakeBucketsOfTheirOwnThatSortFirst) {
  const int red = AddMaterial(m_data, "red");
  const int mesh = AddQuadMesh(m_data, "quad.msh", {QuadOf(red)});
  const CMat4f mirror = ScaleMove(-1, 1, 1, 0, 0, 0);
  CMat4f nan = CMat4f::Identity();
  // Element 5 is the y scale on the diagonal, so the determinant becomes NaN, for which every
  // ordered comparison is false.
  nan.m[5] = std::numeric_limits<float>::quiet_NaN();
  m_renderer.Add(mesh, 0, &m_identity, nullptr, nullptr);
  m_renderer.Add(mesh, 0, &mirror, nullptr, nullptr);
  m_renderer.Add(mesh, 0, &nan, nullptr, nullptr);  // not a number: mirrored too
  const CMat4f flat = ScaleMove(1, 1, 0, 0, 0, 0);
  m_renderer.Add(mesh, 0, &flat, nullptr, nullptr);  // determinant 0: not mirrored
  m_renderer.Sort();

  // Four instances end up in two buckets of two: the mirror and the NaN matrix under ~mesh, the
  // identity and the flat one under mesh. ~mesh is negative and so sorts first.
  EXPECT_EQ(DrawCalls(), (std::vector<std::string>{std::to_string(~mesh) + "/0 red", std::to_string(mesh) + "/0 red"}));
  EXPECT_EQ(m_renderer.GetDrawCalls()[0].transfList->counts.size(), 2u);
  EXPECT_EQ(m_renderer.GetDrawCalls()[1].transfList->counts.size(), 2u);
  EXPECT_EQ(m_renderer.GetNumBuckets(), 2u);
}

TEST_F(RendererCollectionTest, OnlyTheFirstMatrixOfASkinnedInstanceDecidesTheMirroring) {
  const int mesh = AddQuadMesh(m_data, "quad.msh", {QuadOf(AddMaterial(m_data, "red"))});
  // The second matrix mirrors and the first does not. The instance must stay under the plain mesh
  // number, with both matrices stored as one entry of count 2.
  const CMat4f bones[2] = {CMat4f::Identity(), ScaleMove(1, -1, 1, 0, 0, 0)};
  m_renderer.Add(mesh, 0, bones, 2, nullptr, nullptr);
  ASSERT_EQ(m_renderer.GetDrawCalls().size(), 1u);
  const DrawCall& drawCall = m_renderer.GetDrawCalls()[0];
  EXPECT_EQ(drawCall.mesh, mesh);
  EXPECT_EQ(drawCall.transfList->counts, std::vector<int>{2});
  EXPECT_EQ(drawCall.transfList->transfs.size(), 2u);
}

TEST_F(RendererCollectionTest, EveryGroupOfABucketIsADrawCallWithTheRowsMaterial) {
  const int plain = AddMaterial(m_data, "plain");
  const int worn = AddMaterial(m_data, "worn");
  const int glass = AddMaterial(m_data, "glass");
  // Two configuration rows: the first group is plain in row 0 and worn in row 1, while the second
  // lists one material and shows glass in both.
  const int mesh = AddQuadMesh(m_data, "bus.msh", {Quad{0, 0, 1, 1, 0, {plain, worn}}, QuadOf(glass)}, 2);
  m_renderer.Add(mesh, 1, &m_identity, nullptr, nullptr);
  m_renderer.Add(mesh, 1, &m_identity, nullptr, nullptr);
  m_renderer.Add(mesh, 0, &m_identity, nullptr, nullptr);
  const std::string m = std::to_string(mesh);
  // Without Sort the draw calls stand in the order their buckets were first used, here
  // configuration 1 before 0. The second Add for configuration 1 joins an existing bucket and adds
  // no draw call.
  EXPECT_EQ(DrawCalls(), (std::vector<std::string>{m + "/0 worn", m + "/1 glass", m + "/0 plain", m + "/1 glass"}));
  // The groups of a bucket share one list by pointer, so an instance added later reaches all of
  // them.
  EXPECT_EQ(m_renderer.GetDrawCalls()[0].transfList, m_renderer.GetDrawCalls()[1].transfList);
  EXPECT_EQ(m_renderer.GetDrawCalls()[0].transfList->counts.size(), 2u);
}

TEST_F(RendererCollectionTest, AttributeSlotsAreRebasedAndUnsetSlotsKept) {
  const int mesh = AddQuadMesh(m_data, "quad.msh", {QuadOf(AddMaterial(m_data, "red"))});
  const std::vector<int> firstPos = {0, -1, 3};
  const std::vector<float> firstAttr = {1, 2, 3, 4};
  // Slots are offsets into the instance's own values. The first instance has already put 4 floats
  // in the shared list, so 0 and 3 become 4 and 7, whereas -1 marks an unset slot and must not be
  // shifted.
  const std::vector<int> secondPos = {-1, 0, 3};
  const std::vector<float> secondAttr = {5, 6, 7, 8};
  m_renderer.Add(mesh, 0, &m_identity, &firstPos, &firstAttr);
  // An instance without attributes still gets an entry of 0 in attrCounts, which keeps that list
  // in step with the instances.
  m_renderer.Add(mesh, 0, &m_identity, nullptr, nullptr);
  m_renderer.Add(mesh, 0, &m_identity, &secondPos, &secondAttr);
  const DynamicModelRenderer::TransfList& list = *m_renderer.GetDrawCalls()[0].transfList;
  EXPECT_EQ(list.attrCounts, (std::vector<int>{3, 0, 3}));
  EXPECT_EQ(list.attrPos, (std::vector<int>{0, -1, 3, -1, 4, 7}));
  EXPECT_EQ(list.attr, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(RendererCollectionTest, SortOrdersByTypeOrderMaterialMeshAndGroup) {
  // Types first (a PHYSICAL of order 9 before a TRANSPARENT of order 0), then
  // the order, then the material's address, then the signed mesh, then the group.
  const int transparent = AddMaterial(m_data, "transparent", MaterialType::TRANSPARENT, 0);
  const int late = AddMaterial(m_data, "late", MaterialType::PHYSICAL, 9);
  const int a = AddMaterial(m_data, "a", MaterialType::PHYSICAL, 1);
  const int b = AddMaterial(m_data, "b", MaterialType::PHYSICAL, 1);
  const int reflective = AddMaterial(m_data, "reflective", MaterialType::REFLECTIVE, 3);
  // Material a is used by groups 1 and 3 of this mesh and by group 2 of the next, so its run tests
  // both the mesh order and the group order.
  const int m0 = AddQuadMesh(m_data, "m0.msh", {QuadOf(transparent), QuadOf(a), QuadOf(late), QuadOf(a)});
  const int m1 = AddQuadMesh(m_data, "m1.msh", {QuadOf(b), QuadOf(reflective), QuadOf(a)});
  const CMat4f mirror = ScaleMove(1, 1, -1, 0, 0, 0);
  m_renderer.Add(m1, 0, &m_identity, nullptr, nullptr);
  m_renderer.Add(m0, 0, &m_identity, nullptr, nullptr);
  m_renderer.Add(m0, 0, &mirror, nullptr, nullptr);
  m_renderer.Sort();

  // a and b have the same type and order, so only their addresses decide. The expected runs are
  // put together for either outcome.
  const bool aFirst = std::less<const Material*>()(m_data.materials.Get(a), m_data.materials.Get(b));
  const std::string n0 = std::to_string(m0), n1 = std::to_string(m1), r0 = std::to_string(~m0);
  // ~m0 is negative and comes before both plain meshes; within each mesh the groups ascend.
  std::vector<std::string> ofA = {r0 + "/1 a", r0 + "/3 a", n0 + "/1 a", n0 + "/3 a", n1 + "/2 a"};
  std::vector<std::string> ofB = {n1 + "/0 b"};
  // Reflective has order 3 and still comes before the PHYSICAL materials of order 1, since the
  // type is compared first.
  std::vector<std::string> expected = {n1 + "/1 reflective"};
  for (const auto& run :
       aFirst ? std::vector<std::vector<std::string>>{ofA, ofB} : std::vector<std::vector<std::string>>{ofB, ofA}) {
    expected.insert(expected.end(), run.begin(), run.end());
  }
  for (const std::string& line : {r0 + "/2 late", n0 + "/2 late", r0 + "/0 transparent", n0 + "/0 transparent"}) {
    expected.push_back(line);
  }
  EXPECT_EQ(DrawCalls(), expected);
}

TEST_F(RendererCollectionTest, ClearKeepsBucketsUntilMostOfManyAreStale) {
  const int material = AddMaterial(m_data, "red");
  std::vector<int> meshes;
  for (int i = 0; i < 65; ++i) meshes.push_back(AddQuadMesh(m_data, "m" + std::to_string(i), {QuadOf(material)}));
  // Clear runs at the start of a frame, so it judges the buckets by what the previous frame added.
  // A bucket emptied by one Clear can count as stale only at the next, which is why each case ends
  // with an empty frame.
  const auto frame = [&](int from, int to) {
    m_renderer.Clear();
    for (int i = from; i < to; ++i) m_renderer.Add(meshes[i], 0, &m_identity, nullptr, nullptr);
  };

  frame(0, 64);
  frame(0, 0);  // 64 buckets emptied
  frame(0, 0);  // all 64 stale, but not more than 64 buckets
  EXPECT_EQ(m_renderer.GetNumBuckets(), 64u);
  EXPECT_TRUE(m_renderer.GetDrawCalls().empty());

  frame(0, 65);
  // The 65 buckets of the frame before are emptied here and 33 refilled. The next Clear finds 32
  // stale, and 2 * 32 = 64 is not more than 65.
  frame(0, 33);
  frame(0, 0);  // 33 in use, 32 stale of 65: kept
  EXPECT_EQ(m_renderer.GetNumBuckets(), 65u);
  frame(0, 65);
  // One mesh fewer tips the balance: 33 stale buckets are more than half of 65, and then even the
  // 32 still in use are dropped.
  frame(0, 32);
  frame(0, 0);  // 32 in use, 33 stale of 65: all dropped
  EXPECT_EQ(m_renderer.GetNumBuckets(), 0u);
}

TEST_F(RendererCollectionTest, DrawCallsStayValidWhileTheBucketsGrow) {
  const int material = AddMaterial(m_data, "red");
  // Enough buckets to make their container grow repeatedly while earlier draw calls already point
  // to lists inside it.
  const int count = 300;
  for (int i = 0; i < count; ++i) {
    const int mesh = AddQuadMesh(m_data, "m" + std::to_string(i), {QuadOf(material)});
    // Each mesh gets its own x translation, stored in element 12, so a draw call pointing to the
    // wrong list would show the wrong number below.
    const CMat4f transf = ScaleMove(1, 1, 1, static_cast<float>(i), 0, 0);
    m_renderer.Add(mesh, 0, &transf, nullptr, nullptr);
  }
  ASSERT_EQ(m_renderer.GetDrawCalls().size(), static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const DrawCall& drawCall = m_renderer.GetDrawCalls()[i];
    ASSERT_EQ(drawCall.transfList->transfs.size(), 1u);
    EXPECT_EQ(drawCall.transfList->transfs[0].m[12], static_cast<float>(i));
  }
}

TEST_F(RendererCollectionTest, AnInstanceWithoutMatricesEndsTheProgram) {
  const int mesh = AddQuadMesh(m_data, "quad.msh", {QuadOf(AddMaterial(m_data, "red"))});
  // The death test matches against stderr, so the child process first redirects stdout there, in
  // case the assertion message is printed on stdout. The matrix pointer is valid, leaving the
  // count of 0 as the only cause.
  EXPECT_DEATH((dup2(2, 1), m_renderer.Add(mesh, 0, &m_identity, 0, nullptr, nullptr)),
               "Assertion `count > 0' failed.");
}

}  // namespace
