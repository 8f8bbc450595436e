// SSAO: target sizes, the uniforms of both programs that read "nearFar", the GL
// state around the pass, occlusion in a corner of the test scene, and the
// diagnostic texture view.

#include "game/engine/ssaohelper.h"

#include "game/engine/hdrhelper.h"
#include "game/engine/lighthelper.h"
#include "game/engine/programmanager.h"
#include "game/engine/renderhelper.h"
#include "game/engine/shadowmap.h"

#include "render_pass_test_util.h"
#include "test_scene.h"

#include <cmath>

namespace {

using engine::SsaoHelper;
using render_pass_test::GetBox;
using render_pass_test::GetInteger;
using render_pass_test::LedgerBytes;

// The uniform takes a window position to a texture coordinate as position * xy + zw. For the
// viewport {100, 50, 800, 600} that is 1/800 = 0.00125 and -100/800 = -0.125, so window x 500
// gives 0.625 - 0.125 = 0.5, the middle. An empty viewport must give scale 1 and offset 0 instead
// of a division by zero.
TEST(SsaoViewportTest, MapsAWindowPositionToTheResultsTextureCoordinate) {
  struct Case {
    GLint viewport[4];
    CVec4f uniform;
  };
  const Case cases[] = {{{0, 0, 1024, 768}, CVec4f(1.0f / 1024, 1.0f / 768, 0.0f, 0.0f)},
                        {{100, 50, 800, 600}, CVec4f(0.00125f, 0.0016667f, -0.125f, -0.083333f)},
                        {{0, 0, 0, 0}, CVec4f(1.0f, 1.0f, 0.0f, 0.0f)}};
  for (const Case& c : cases) {
    const CVec4f u = SsaoHelper::ViewportUniform(c.viewport);
    // The tolerance covers the rounded decimals in the table: 0.0016667 stands for 1/600.
    EXPECT_NEAR(u.x, c.uniform.x, 1e-6);
    EXPECT_NEAR(u.y, c.uniform.y, 1e-6);
    EXPECT_NEAR(u.z, c.uniform.z, 1e-6);
    EXPECT_NEAR(u.w, c.uniform.w, 1e-6);
  }
}

class SsaoHelperTest : public render_pass_test::GameFolderTest {
 protected:
  // Reads a dimension of level 0. The earlier binding is put back, so a size query in the middle
  // of a test does not disturb the state that the test checks.
  static GLint TextureSize(GLuint texture, GLenum which) {
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, which, &value);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return value;
  }
  // Reads back from the program object itself, which need not be current. The buffer holds four
  // floats, so the name must be that of a scalar or vector uniform and component must lie in 0 to
  // 3.
  static float Uniform(const char* program, const char* name, int component = 0) {
    engine::Program* p = engine::ProgramManager::GetInstance().GetProgram(program);
    float values[4] = {};
    glGetUniformfv(p->GetId(), p->GetUniformLocation(name), values);
    return values[component];
  }
};

TEST_F(SsaoHelperTest, TargetsAreFullSizeAndTheBlurHalfSizeRoundedDown) {
  test_support::PixelTarget frame(8, 8);
  const GLint frameBuffer = GetInteger(GL_DRAW_FRAMEBUFFER_BINDING);
  {
    // The inner scope destroys the helper before the last ledger check, which expects its bytes to
    // be gone.
    SsaoHelper ssao(nullptr);
    // 64 x 64: RGBA16, a 24-bit depth buffer counted as 4 bytes, R8, two R8 halves.
    EXPECT_EQ(LedgerBytes("Ssao helper"), 64u * 64 * 8 + 64 * 64 * 4 + 64 * 64 + 2 * 32 * 32);
    // Odd sizes show the rounding: 1023 / 2 gives 511 and 767 / 2 gives 383.
    ssao.ChangeSize(1023, 767);
    EXPECT_EQ(TextureSize(ssao.GetNormalDepthTexture(), GL_TEXTURE_WIDTH), 1023);
    EXPECT_EQ(TextureSize(ssao.GetResultTexture(), GL_TEXTURE_WIDTH), 511);
    EXPECT_EQ(TextureSize(ssao.GetResultTexture(), GL_TEXTURE_HEIGHT), 383);
    // Sizes below 2 are raised, because half of 1 would round down to a texture with no texels.
    ssao.ChangeSize(0, 1);
    EXPECT_EQ(ssao.GetWidth(), 2);
    EXPECT_EQ(TextureSize(ssao.GetResultTexture(), GL_TEXTURE_HEIGHT), 1);
    EXPECT_EQ(GetInteger(GL_DRAW_FRAMEBUFFER_BINDING), frameBuffer);
  }
  EXPECT_EQ(LedgerBytes("Ssao helper"), 0u);
}

TEST_F(SsaoHelperTest, PassStateUniformsAndOcclusionInTheCornerOfTheBox) {
  const int width = 256;
  const int height = 192;
  SsaoHelper ssao(nullptr);
  ssao.ChangeSize(width, height);
  render_pass_test::TestScene scene;
  test_support::PixelTarget frame(width, height);
  const GLint frameBuffer = GetInteger(GL_DRAW_FRAMEBUFFER_BINDING);
  // The scissor test is on beforehand so that both steps show: Prepare has to turn it off and
  // Finish has to turn it on again. The clear colour differs from GL's default of zero for the
  // same reason.
  glEnable(GL_SCISSOR_TEST);
  glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
  const CCamera view = render_pass_test::TestScene::MakeCamera(width, height);

  ssao.Prepare(view.near, view.far);
  EXPECT_NE(GetInteger(GL_DRAW_FRAMEBUFFER_BINDING), frameBuffer);
  EXPECT_EQ(GetBox(GL_VIEWPORT), (std::array<GLint, 4>{0, 0, width, height}));
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  GLfloat clear[4] = {};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_EQ(clear[2], 0.75f) << "the clear colour is as it was";
  // Only the camera and the SSAO helper are supplied; the SSAO pass has to manage with the other
  // pointers null.
  const engine::RenderHelper helper(view, nullptr, nullptr, nullptr, nullptr, &ssao);
  scene.DrawSsaoPass(helper);
  ssao.Finish(view.fovy);

  EXPECT_EQ(GetInteger(GL_DRAW_FRAMEBUFFER_BINDING), frameBuffer);
  EXPECT_EQ(GetBox(GL_VIEWPORT), (std::array<GLint, 4>{0, 0, width, height}));
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  EXPECT_EQ(GetInteger(GL_CURRENT_PROGRAM), 0);
  // Both settings belong to the context and would outlast this test, so they go back to GL's
  // defaults.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);

  // "ssao" gets (near, far), the SSAO pass (near, 1 / (far - near)); a 4 x 4 noise repeats.
  EXPECT_EQ(Uniform("ssao", "nearFar", 1), view.far);
  // The noise is 4 texels wide, so it repeats 256 / 4 = 64 times across the target.
  EXPECT_EQ(Uniform("ssao", "tcScale", 0), width / 4.0f);
  EXPECT_EQ(Uniform("ssao", "normalMapRes1", 1), 1.0f / height);
  // Half the near plane's width needs the horizontal angle, while Finish was given the vertical
  // one.
  const float fovx = CalcFovX(view.fovy, width, height);
  EXPECT_NEAR(Uniform("ssao", "nearPlaneHalfSize", 0), view.near * std::tan(fovx / 2), 1e-6);
  // Index 7 is the last element, so its value shows that the array was uploaded to its end.
  EXPECT_EQ(Uniform("ssao", "randSphereVector[7]", 2), SsaoHelper::kKernel[7].z) << "all eight vectors";
  // The blur steps by one texel of the half-size target: 1/128 across and 1/96 down.
  EXPECT_EQ(Uniform("hdrBlurH", "ofs"), 1.0f / (width / 2));
  EXPECT_EQ(Uniform("hdrBlurV", "ofs"), 1.0f / (height / 2));

  // The result at half size: open floor and the sky unoccluded, the floor
  // beside the box's foot darker.
  std::vector<unsigned char> result(static_cast<std::size_t>(width / 2) * (height / 2));
  glBindTexture(GL_TEXTURE_2D, ssao.GetResultTexture());
  // One byte per texel has to land without row padding, as the vector is sized for width / 2 times
  // height / 2 bytes. The value 4 set afterwards is GL's default.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, result.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D, 0);
  // Projects a world position into the 128 x 96 result and reads the texel there as row * 128 +
  // column, the fractions being cut off. The point must lie on screen, or the index leaves the
  // vector.
  auto at = [&](const CVec3f& world) {
    const CVec2f p = Project(world, width / 2, height / 2, view.viewProj);
    return result[static_cast<std::size_t>(p.y) * (width / 2) + static_cast<std::size_t>(p.x)];
  };
  EXPECT_GT(at(CVec3f(-15, 10, 0)), 240) << "open floor";
  // Rows are stored bottom first, so row 95, column 0 is the top left corner, at index 95 * 128 =
  // 12160.
  EXPECT_EQ(result[static_cast<std::size_t>(height / 2 - 1) * (width / 2)], 255) << "nothing drawn: the sky";
  // The box's side is at x = -4, so this point lies 0.3 units in front of it, while the open floor
  // point is 11 units away.
  EXPECT_LT(at(CVec3f(-4.3f, -2, 0)), at(CVec3f(-15, 10, 0)) - 30) << "the floor at the box's foot";
}

TEST_F(SsaoHelperTest, MainPassGetsTheResultOnUnitSixAndTheViewportOfThePass) {
  // The shader uses all three uniforms in its output. A uniform without effect may be dropped by
  // the linker, and its location would then be -1.
  engine::Program program(test_support::BuildProgram(test_support::kPositionVertexSource,
                                                     "#version 150 core\n"
                                                     "uniform sampler2D ssaoTex;\n"
                                                     "uniform vec4 viewport;\n"
                                                     "uniform vec2 nearFar;\n"
                                                     "out vec4 color;\n"
                                                     "void main() { color = texture(ssaoTex, viewport.xy) + "
                                                     "nearFar.xyxy; }\n"));
  SsaoHelper ssao(nullptr);
  test_support::PixelTarget frame(64, 64);
  // The offset viewport differs from the 64 x 64 target, so the expected 1/48 and -4/40 can only
  // come from the viewport set here, before Prepare.
  glViewport(8, 4, 48, 40);
  // These distances make the second nearFar component 1 / (1001 - 1) = 0.001.
  ssao.Prepare(1.0f, 1001.0f);
  ssao.Finish(DegToRad(30.0f));
  glDisable(GL_SCISSOR_TEST);
  // Starting from unit 2 shows that the calls below select unit 0 themselves.
  glActiveTexture(GL_TEXTURE2);
  glUseProgram(program.GetId());
  ssao.SetUniforms(program);
  ssao.SetUniformsSsaoPass(program);
  EXPECT_EQ(GetInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
  // The binding query answers for the active unit, so unit 6 has to be selected first.
  glActiveTexture(GL_TEXTURE6);
  EXPECT_EQ(static_cast<GLuint>(GetInteger(GL_TEXTURE_BINDING_2D)), ssao.GetResultTexture());
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  float values[4] = {};
  glGetUniformfv(program.GetId(), program.GetUniformLocation("viewport"), values);
  EXPECT_FLOAT_EQ(values[0], 1.0f / 48);
  EXPECT_FLOAT_EQ(values[3], -4.0f / 40);
  glGetUniformfv(program.GetId(), program.GetUniformLocation("nearFar"), values);
  EXPECT_EQ(values[0], 1.0f);
  EXPECT_FLOAT_EQ(values[1], 0.001f);
  GLint unit = 0;
  glGetUniformiv(program.GetId(), program.GetUniformLocation("ssaoTex"), &unit);
  EXPECT_EQ(unit, 6);
  glUseProgram(0);
}

TEST_F(SsaoHelperTest, TextureRectShowsATextureInTheRectangle) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // GL takes the bottom row first: red and green below, blue and white above.
  const unsigned char texels[4 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  // The default minifying filter needs mipmaps, which this texture lacks. Nearest filtering also
  // keeps the four colours unmixed.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  test_support::PixelTarget frame(32, 32);
  // The clear takes the context's current clear colour, which has to be all zero for the check at
  // (4, 4).
  glClear(GL_COLOR_BUFFER_BIT);
  // The rectangle spans 8 to 24 on both axes, so each texel covers 8 x 8 pixels and the colours
  // change at 16.
  engine::DrawTextureRect(texture, CMat4f::Ortho(0, 32, 0, 32, -1, 1), 8, 8, 16, 16);
  EXPECT_EQ(frame.ReadPixel(10, 10), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_EQ(frame.ReadPixel(20, 10), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
  EXPECT_EQ(frame.ReadPixel(10, 20), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
  EXPECT_EQ(frame.ReadPixel(4, 4), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(GetInteger(GL_TEXTURE_BINDING_2D), 0);
  glDeleteTextures(1, &texture);
}

}  // namespace
