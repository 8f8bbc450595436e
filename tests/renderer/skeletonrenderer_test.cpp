#include "renderer/skeletonrenderer.h"

#include "editor_renderer_fixture.h"

#include "lib/renderer/model/technique/lod_scale.h"
#include "lib/model/group.h"
#include "lib/gl/gl.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

namespace {

using test_support::EditorRendererTest;
using test_support::Pixel;
using test_support::PixelTarget;
using test_support::ScaleMove;

const Pixel kBlack = {0, 0, 0, 255};
const Pixel kRed = {255, 0, 0, 255};
const Pixel kGreen = {0, 255, 0, 255};
const Pixel kWhite = {255, 255, 255, 255};

// The overlay over a frame with neither room nor axes on black.
class SkeletonOverlayTest : public EditorRendererTest {
 protected:
  SkeletonOverlayTest() {
    m_renderer->SetRenderEnvironment(false);
    m_renderer->SetRenderAxes(false);
  }

  // A camera straight above (x, 0) at the height, looking down.
  void LookDownAt(float x, float height) {
    m_camera =
        engine::View(kSize, kSize, 0.5235988f, 1.0f, 5000.0f, CVec3f(x, 0, height), CVec3f(x, 0, 0), CVec3f(0, 1, 0));
  }

  // Whether the 3 x 3 pixels around the world point hold the colour.
  bool Shows(const PixelTarget& target, const CVec3f& world, const Pixel& color) const {
    const CVec2f p = Project(world, kSize, kSize, m_camera.viewProj);
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        if (target.ReadPixel(static_cast<int>(p.x) + dx, static_cast<int>(p.y) + dy) == color) return true;
      }
    }
    return false;
  }

  // A level of detail with one mesh child.
  static ModelLod MeshLod(int mesh, const CMat4f& transf) {
    ModelLod lod;
    lod.children.emplace_back(Child::Type::MESH, mesh, transf, -1);
    lod.matConfigs = {{0}};
    return lod;
  }
};

TEST_F(SkeletonOverlayTest, AMeshUnderTheRootShowsBothPointsTheirCrossesAndTheLineOnTopOfTheModel) {
  // The mesh sits at (4, 0, 0) turned a quarter about z: its x axis runs along
  // world +y, its y axis along world -x. Its quad lies 5 units above the root
  // and covers it, so only an overlay without depth testing shows the root.
  const CMat4f turned = {{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 4, 0, 0, 1}};
  const int quad = test_support::AddQuadMesh(m_data, "quad.msh", {{-2, 3, 2, 6, 5, {AddMaterial("white.mtl")}}});
  Open(AddModel("one_mesh.mdl", {{quad, turned}}));
  m_renderer->SetDebugState(true);
  LookDownAt(2, 12);  // 20 pixels a unit at the floor

  PixelTarget target(kSize, kSize, true);
  Draw(target);
  test_support::SavePicture(target, "skeleton_one_mesh");
  EXPECT_EQ(At(target, CVec3f(-0.15f, -0.15f, 0)), kRed) << "the root's point, 8 pixels wide";
  EXPECT_NE(At(target, CVec3f(-0.3f, -0.3f, 0)), kRed) << "not wider";
  EXPECT_EQ(At(target, CVec3f(4.15f, -0.15f, 0)), kGreen) << "the mesh's point";
  EXPECT_TRUE(Shows(target, CVec3f(2, 0, 0), kWhite)) << "the line from the root to the mesh";

  const struct {
    CVec3f inside;  // on a cross's axis
    CVec3f beyond;  // past its end
    Pixel color;
  } axes[] = {
      {CVec3f(0.35f, 0, 0), CVec3f(0.65f, 0, 0), kRed},    // the root's x, over the line
      {CVec3f(0, 0.35f, 0), CVec3f(0, 0.65f, 0), kGreen},  // the root's y
      {CVec3f(4, 0.35f, 0), CVec3f(4, 0.65f, 0), kRed},    // the mesh's x
      {CVec3f(3.65f, 0, 0), CVec3f(3.35f, 0, 0), kGreen},  // the mesh's y, over the line
  };
  for (const auto& axis : axes) {
    EXPECT_TRUE(Shows(target, axis.inside, axis.color)) << axis.inside.x << ", " << axis.inside.y;
    EXPECT_FALSE(Shows(target, axis.beyond, axis.color)) << axis.beyond.x << ", " << axis.beyond.y;
  }

  // The frame's state is as the overlay found it.
  GLint program = -1;
  GLint buffer = -1;
  GLfloat pointSize = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
  glGetFloatv(GL_POINT_SIZE, &pointSize);
  EXPECT_EQ(program, 0);
  EXPECT_EQ(buffer, 0);
  EXPECT_EQ(pointSize, 1.0f);
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // Switched off, the quad hides the root again.
  m_renderer->SetDebugState(false);
  PixelTarget off(kSize, kSize, true);
  Draw(off);
  EXPECT_NE(At(off, CVec3f(-0.15f, -0.15f, 0)), kRed);
  EXPECT_EQ(At(off, CVec3f(4.15f, -0.15f, 0)), kBlack);
}

TEST_F(SkeletonOverlayTest, OnlyTheVisibleLevelOfDetailIsShown) {
  // Level 0 from 20 units on holds a mesh at (-3, 0, 0), level 1 up to 20 units
  // one at (3, 0, 0) (distances at the viewport's scale); the box's top is 1 unit
  // above the floor.
  const float scale = CalcLodDistanceScale(kSize, kSize);
  const int quad =
      test_support::AddQuadMesh(m_data, "dot.msh", {{-0.1f, -0.1f, 0.1f, 0.1f, 0, {AddMaterial("m.mtl")}}});
  ModelLod coarse = MeshLod(quad, ScaleMove(1, 1, 1, -3, 0, 0));
  coarse.visibleFrom = 20 / scale;
  ModelLod fine = MeshLod(quad, ScaleMove(1, 1, 1, 3, 0, 0));
  fine.visibleTo = 20 / scale;
  Open(AddModel("two_lods.mdl", {coarse, fine}, Box3(CVec3f(-4, -4, 0), CVec3f(4, 4, 1))));
  m_renderer->SetDebugState(true);

  const struct {
    float height;
    bool fineShown;
  } cases[] = {{12, true}, {40, false}};
  for (const auto& c : cases) {
    LookDownAt(0, c.height);
    PixelTarget target(kSize, kSize, true);
    Draw(target);
    EXPECT_EQ(Shows(target, CVec3f(3, 0, 0), kGreen), c.fineShown) << c.height;
    EXPECT_EQ(Shows(target, CVec3f(-3, 0, 0), kGreen), !c.fineShown) << c.height;
  }
}

TEST_F(SkeletonOverlayTest, WithoutAnOpenModelNothingIsDrawn) {
  m_renderer->SetDebugState(true);
  PixelTarget target(kSize, kSize, true);
  Draw(target);
  EXPECT_EQ(At(target, CVec3f(0, 0, 0)), kBlack);
}

TEST_F(SkeletonOverlayTest, SwitchingTheOverlayToTheStateItIsInIsAProgrammingError) {
  EXPECT_DEATH((dup2(2, 1), m_renderer->SetDebugState(false)), "m_debugRenderer != nullptr");
  m_renderer->SetDebugState(true);
  EXPECT_DEATH((dup2(2, 1), m_renderer->SetDebugState(true)), "m_debugRenderer == nullptr");
}

CMat4f Move(float x, float y, float z) { return ScaleMove(1, 1, 1, x, y, z); }

TEST(SkeletonRenderVisitorTest, GroupsGiveABoneToEveryChildAndASkinItsFirstJoint) {
  SkeletonRenderVisitor visitor;
  Group group;
  group.children = {Child(Child::Type::MESH, 0, Move(1, 0, 0), -1), Child(Child::Type::GROUP, 0, Move(0, 2, 0), 3)};
  const CMat4f at = ScaleMove(2, 2, 2, 10, 0, 0);
  EXPECT_TRUE(visitor.VisitGroup(&group, 0, at));
  EXPECT_TRUE(visitor.VisitMesh(0, 0, Move(12, 0, 0)));
  visitor.VisitSkinnedMesh(3, 0, {Move(5, 6, 7), Move(8, 9, 10)});

  ASSERT_EQ(visitor.GetFrames().size(), 3u);
  EXPECT_EQ(visitor.GetFrames()[0].transf, at);
  EXPECT_EQ(visitor.GetFrames()[0].color, CVec3f(1, 0, 0));
  EXPECT_EQ(visitor.GetFrames()[1].color, CVec3f(0, 1, 0));
  EXPECT_EQ(visitor.GetFrames()[2].transf, Move(5, 6, 7));
  EXPECT_EQ(visitor.GetFrames()[2].color, CVec3f(0, 0, 1));
  // From the group's origin to each child's, through the group's scale.
  ASSERT_EQ(visitor.GetBones().size(), 2u);
  EXPECT_EQ(visitor.GetBones()[0].from, CVec4f(10, 0, 0, 1));
  EXPECT_EQ(visitor.GetBones()[0].to, CVec4f(12, 0, 0, 1));
  EXPECT_EQ(visitor.GetBones()[1].to, CVec4f(10, 4, 0, 1));
}

}  // namespace
