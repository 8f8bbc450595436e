// What the renderer draws, read back from the framebuffer on llvmpipe. Each test
// also writes its picture as model_draw_<name>.png into the working directory.
#include "lib/renderer/model/dynamicmodelrenderer.h"

#include "../../model/io/mesh_layouts.h"
#include "lib/model/model_util.h"
#include "model_draw_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

using test_support::AddMaterial;
using test_support::AddQuadMesh;
using test_support::ModelDrawTest;
using test_support::PixelTarget;
using test_support::Quad;
using test_support::ScaleMove;
using test_support::TestTechnique;
typedef std::array<std::uint8_t, 4> Pixel;

const int kSize = 128;

// The pixel of the point (x, y) of the fixture's camera, which shows x and y in
// [-4, 4] in kSize by kSize pixels.
Pixel At(const PixelTarget& target, float x, float y) {
  // A unit is 128 / 8 = 16 pixels, so (-2, 2) reads pixel (32, 96). The cast truncates, and a
  // coordinate of 4 would give 128, one past the last pixel.
  return target.ReadPixel(static_cast<int>((x + 4) / 8 * kSize), static_cast<int>((y + 4) / 8 * kSize));
}

// Row by row from y 0, so that two pictures of the same size can be compared element by element.
std::vector<Pixel> AllPixels(const PixelTarget& target) {
  std::vector<Pixel> pixels;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) pixels.push_back(target.ReadPixel(x, y));
  }
  return pixels;
}

// The channels drawn are all 0 or 1, which become exactly 0 or 255, so the tests compare pixels
// without a tolerance.
const Pixel kBlack = {0, 0, 0, 255};
const Pixel kRed = {255, 0, 0, 255};
const Pixel kGreen = {0, 255, 0, 255};
const Pixel kBlue = {0, 0, 255, 255};
const Pixel kYellow = {255, 255, 0, 255};

// Gives the tests a red unit square and a square of two groups of quads, green on the left and
// blue on the right, meeting at x 0. The technique finds a colour by the material's pointer, so a
// test that brings further materials has to add them to materialColors before drawing.
class ModelDrawPixelsTest : public ModelDrawTest {
 protected:
  ModelDrawPixelsTest() {
    const int red = AddMaterial(m_data, "red");
    const int green = AddMaterial(m_data, "green");
    const int blue = AddMaterial(m_data, "blue");
    m_technique.materialColors = {{m_data.materials.Get(red), CVec4f(1, 0, 0, 1)},
                                  {m_data.materials.Get(green), CVec4f(0, 1, 0, 1)},
                                  {m_data.materials.Get(blue), CVec4f(0, 0, 1, 1)}};
    m_quad = AddQuadMesh(m_data, "quad.msh", {Quad{-0.5f, -0.5f, 0.5f, 0.5f, 0, {red}}});
    m_pair = AddQuadMesh(m_data, "pair.msh",
                         {Quad{-0.5f, -0.5f, 0, 0.5f, 0, {green}}, Quad{0, -0.5f, 0.5f, 0.5f, 0, {blue}}});
  }

  // Clears the target and draws the frame's collection with the technique.
  void DrawFrame(bool wireframe = false) {
    // Clears and draws into the framebuffer that is bound, so each test makes its PixelTarget
    // before calling this. The renderer's collection must be filled and sorted by then too.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Kept in a local because RenderPass gets a bare pointer into it.
    const std::vector<ITechnique*> row = Row(&m_technique, {MaterialType::PHYSICAL});
    RenderPass(row.data(), wireframe);
  }

  TestTechnique m_technique;
  int m_quad = -1;
  int m_pair = -1;
};

TEST_F(ModelDrawPixelsTest, BaseInstancesRepointedAttributesAndSingleInstancesDrawTheSameScene) {
  const std::vector<int> yellowPos = {0};
  const std::vector<float> yellow = {1, 1, 0};
  const std::vector<int> unsetPos = {-1, -1};
  const std::vector<float> none;
  const CMat4f topLeft = ScaleMove(1, 1, 1, -2, 2, 0);
  const CMat4f top = ScaleMove(1, 1, 1, 0, 2, 0);
  const CMat4f topRight = ScaleMove(1, 1, 1, 2, 2, 0);
  const CMat4f bottomLeft = ScaleMove(2, 2, 1, -2, -2, 0);
  // A negative x scale reverses the triangles' winding. The green half, x from -0.5 to 0 in the
  // mesh, lands at 2 - 2x, from 3 down to 2, so green is now on the right.
  const CMat4f bottomRight = ScaleMove(-2, 2, 1, 2, -2, 0);  // mirrored
  // Run once for each path; without the Clear the instances of the previous path would be drawn
  // again. The three quads share a mesh and group but differ in their values: one of its own, none
  // given, and slots of -1. A value leaking from one instance to the next would show as a wrong
  // colour.
  const auto collect = [&] {
    m_renderer.Clear();
    m_renderer.Add(m_quad, 0, &topLeft, &yellowPos, &yellow);
    m_renderer.Add(m_quad, 0, &top, nullptr, nullptr);
    m_renderer.Add(m_quad, 0, &topRight, &unsetPos, &none);
    // Alone in its bucket: slots all unset and no values at all.
    m_renderer.Add(m_pair, 0, &bottomLeft, &unsetPos, &none);
    m_renderer.Add(m_pair, 0, &bottomRight, nullptr, nullptr);
    m_renderer.Sort();
  };

  const engine::ContextFeatures full = engine::GLContext::GetInstance().GetFeatures();
  ASSERT_TRUE(full.hasArbInstancedArrays && full.hasArbBaseInstance) << "llvmpipe offers both";
  engine::ContextFeatures noBase = full;
  noBase.hasArbBaseInstance = false;
  // Copied from noBase, so this last path has neither feature.
  engine::ContextFeatures noInstancing = noBase;
  noInstancing.hasArbInstancedArrays = false;
  const std::pair<const char*, engine::ContextFeatures> paths[] = {{"base_instance", full},
                                                                   {"repointed", noBase},
                                                                   {"single_instance", noInstancing}};
  std::vector<std::vector<Pixel>> pictures;
  for (const auto& path : paths) {
    test_support::ScopedContextFeatures features(path.second);
    ClearCaches();  // vertex arrays differ between the paths
    PixelTarget target(kSize, kSize);
    collect();
    DrawFrame();
    test_support::SavePicture(target, std::string("model_draw_") + path.first);
    pictures.push_back(AllPixels(target));
    // Asked in every round, so that an error is reported under the path that raised it.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << path.first;

    EXPECT_EQ(At(target, -2, 2), kYellow) << path.first << ": the instance's own colour";
    EXPECT_EQ(At(target, 0, 2), kRed) << path.first << ": the material's default colour";
    EXPECT_EQ(At(target, 2, 2), kRed) << path.first << ": unset slots take the default";
    // This pair spans x -3 to -1 with its seam at -2; the probes at -2.5 and -1.5 sit in the
    // middle of each half, away from the seam.
    EXPECT_EQ(At(target, -2.5f, -2), kGreen) << path.first;
    EXPECT_EQ(At(target, -1.5f, -2), kBlue) << path.first;
    EXPECT_EQ(At(target, 1.5f, -2), kBlue) << path.first << ": the mirrored pair shows, its halves swapped";
    EXPECT_EQ(At(target, 2.5f, -2), kGreen) << path.first;
    // Uncovered: the top row starts at y 1.5 and the bottom row ends at y -1.
    EXPECT_EQ(At(target, 0, 0), kBlack) << path.first;
  }
  // The whole pictures must match, which also catches differences at edges that the probes miss.
  EXPECT_TRUE(pictures[0] == pictures[1]) << "repointed instance attributes differ from base instances";
  EXPECT_TRUE(pictures[0] == pictures[2]) << "single instances differ from base instances";
}

TEST_F(ModelDrawPixelsTest, WireframeLightsOnlyTheEdges) {
  const CMat4f big = ScaleMove(6, 6, 1, 0, 0, 0);  // from -3 to 3
  m_renderer.Add(m_quad, 0, &big, nullptr, nullptr);
  m_renderer.Sort();
  PixelTarget target(kSize, kSize);
  DrawFrame(true);
  test_support::SavePicture(target, "model_draw_wireframe");

  int lit = 0;
  for (const Pixel& pixel : AllPixels(target)) lit += pixel != kBlack;
  // The outline and one diagonal of a square of 96 pixels: a few hundred
  // pixels, where the filled square has 9216.
  EXPECT_GT(lit, 300);
  // Four sides of about 96 pixels and a diagonal of about as many make some 480, well inside both
  // bounds.
  EXPECT_LT(lit, 800);
  int litInMiddleRow = 0;
  // Row 56 is y -0.5. The square's sides are near pixels 16 and 112, inside the scanned range of 8
  // to 119; the upper bound of 8 leaves room for lines that light more than one pixel in the row.
  for (int x = 8; x < kSize - 8; ++x) litInMiddleRow += target.ReadPixel(x, kSize / 2 - 8) != kBlack;
  EXPECT_GE(litInMiddleRow, 3) << "both sides and the diagonal";
  EXPECT_LE(litInMiddleRow, 8);
  // At y 0.5 a diagonal passes x 0.5 or -0.5, depending on how the quad is split; these points
  // keep half a unit from both.
  for (float x : {-2.0f, -1.0f, 1.0f, 2.0f}) EXPECT_EQ(At(target, x, 0.5f), kBlack) << "inside, at x " << x;
}

TEST_F(ModelDrawPixelsTest, AModelOpenedAfterAnotherDrawsItsOwnMeshesUnderTheReusedIds) {
  const CMat4f identity = CMat4f::Identity();
  PixelTarget target(kSize, kSize);
  m_renderer.Add(m_quad, 0, &identity, nullptr, nullptr);
  m_renderer.Sort();
  DrawFrame();
  // This first frame also matters for what follows: it draws the red mesh under the id that is
  // about to be reused, so anything cached for that id is there to go stale.
  EXPECT_EQ(At(target, 0, 0), kRed);

  // The model closes: its mesh goes, the caches are emptied in the tool's order,
  // and the next model's mesh takes the freed id.
  m_renderer.Clear();
  // Remove hands the mesh back and the test deletes it, after the collection that referred to its
  // id was emptied.
  delete m_data.meshes.Remove("quad.msh");
  ClearCaches();
  const int wide = AddQuadMesh(m_data, "wide.msh", {Quad{-3, -0.5f, 3, 0.5f, 0, {m_data.materials.GetId("green")}}});
  // The premise of the test: under a different id, stale cache entries would not be hit and the
  // checks below would prove nothing.
  ASSERT_EQ(wide, m_quad);
  m_renderer.Add(wide, 0, &identity, nullptr, nullptr);
  m_renderer.Sort();
  DrawFrame();
  test_support::SavePicture(target, "model_draw_reused_ids");
  EXPECT_EQ(At(target, 0, 0), kGreen);
  // The old quad ends at x 0.5, so green here shows that the new geometry is drawn and not just
  // the new material.
  EXPECT_EQ(At(target, 2.5f, 0), kGreen);
  EXPECT_EQ(At(target, 0, 0.75f), kBlack);
}

// Meshes from files whose sub-meshes and attributes share ranges of the blob, or
// whose ranges overlap: each sub-mesh draws its own triangles in its material.
TEST_F(ModelDrawPixelsTest, MeshesOverSharedRangesDrawEachSubMeshInItsMaterial) {
  m_technique.materialColors[m_data.materials.Get(AddMaterial(m_data, "m.mtl"))] = CVec4f(0, 1, 0, 1);
  m_technique.materialColors[m_data.materials.Get(AddMaterial(m_data, "n.mtl"))] = CVec4f(0, 0, 1, 1);
  const IdRep<std::string> names = model_util::MakeDefaultVertexAttrRep();
  const test_support::TempDir dir;
  const CMat4f doubled = ScaleMove(2, 2, 1, 0, 0, 0);
  int row = 0;
  for (const model_io_test::MeshLayout& layout : model_io_test::SharedRangeLayouts()) {
    std::unique_ptr<Mesh> mesh = model_io_test::ReadMeshFile(model_io_test::LuaTable(layout.table), layout.blob, m_data,
                                                             names, dir / "x.msh.blob");
    // The number keeps the names distinct and the earlier meshes stay in the container, so no id
    // is freed between layouts and the caches need no clearing here.
    const int id = m_data.meshes.Add("shared" + std::to_string(row) + ".msh", mesh.release());
    m_renderer.Clear();
    m_renderer.Add(id, 0, &doubled, nullptr, nullptr);
    m_renderer.Sort();
    PixelTarget target(kSize, kSize);
    DrawFrame();
    // Incremented here, after the mesh's name was made, so a mesh and its picture carry the same
    // number.
    test_support::SavePicture(target, "model_draw_shared_ranges_" + std::to_string(row++));
    // The matrix doubles x and y, so the probes (-0.5, -1) and (1.5, -1) are (-0.25, -0.5) and
    // (0.75, -0.5) in the mesh.
    EXPECT_EQ(At(target, -0.5f, -1), kGreen) << layout.what << ": the first sub-mesh's own triangle";
    EXPECT_EQ(At(target, 1.5f, -1), kBlue) << layout.what << ": the second sub-mesh's own triangle";
    EXPECT_EQ(At(target, -3, 0), kBlack) << layout.what;
  }
}

}  // namespace
