// The light helper: its texture references and the light uniforms.

#include "game/engine/lighthelper.h"

#include "lib/renderer/texturemanager.h"

#include "render_pass_test_util.h"

namespace {

using engine::LightHelper;
using render_pass_test::GetInteger;

class LightHelperTest : public render_pass_test::GameFolderTest {
 protected:
  LightHelperTest() {
    // A unit vector: the squares 0.103, 0.310 and 0.587 add up to 1.
    m_light.lightDir = CVec3f(0.3213938f, 0.5566704f, 0.7660444f);
    m_light.lightTex0 = "env/shadow.hdr";
    m_light.lightTex1 = "env/sun.hdr";
    m_light.lightScale = 2.4f;
  }

  // The helper is given a pointer to these settings, so a helper that already exists sees changes
  // made here. Both members belong to the fixture and outlive the helpers the cases create.
  engine::LightSettings m_light;
  TextureManager m_textures;
};

TEST_F(LightHelperTest, HoldsBothCubeMapsWhileItLivesAndGivesBackWhatItTook) {
  {
    LightHelper light(&m_textures, &m_light);
    EXPECT_EQ(light.GetLightTex0().target, static_cast<GLenum>(GL_TEXTURE_CUBE_MAP));
    EXPECT_EQ(light.GetLightTex1().target, static_cast<GLenum>(GL_TEXTURE_CUBE_MAP));
    EXPECT_NE(light.GetLightTex0().id, light.GetLightTex1().id);
    // Drops the textures without references, so a size above zero shows that the helper holds its
    // own. The same call after the block must bring the size down to zero.
    m_textures.PurgeUnused();
    EXPECT_GT(m_textures.GetTotalSize(), 0) << "referenced: kept";
    // The names change while the helper lives: it still gives back the two
    // references it took (the names of now would be unknown to the manager).
    m_light.lightTex0 = "env/other.hdr";
    m_light.lightTex1.clear();
  }
  m_textures.PurgeUnused();
  EXPECT_EQ(m_textures.GetTotalSize(), 0);
}

TEST_F(LightHelperTest, BindsTheCubeMapsOnUnitsEightAndNineAndSetsTheLight) {
  engine::Program program(test_support::BuildProgram(test_support::kPositionVertexSource,
                                                     "#version 150 core\n"
                                                     "uniform vec3 lightDir;\n"
                                                     "uniform samplerCube lightTex0;\n"
                                                     "uniform samplerCube lightTex1;\n"
                                                     "uniform float lightScale;\n"
                                                     "out vec4 color;\n"
                                                     "void main() { color = lightScale * (texture(lightTex0, lightDir) "
                                                     "+ texture(lightTex1, lightDir)); }\n"));
  engine::Program plain(test_support::BuildColorProgram());
  LightHelper light(&m_textures, &m_light);
  // A unit other than 0, 8 and 9, so the active unit 0 found afterwards was set by SetUniforms.
  glActiveTexture(GL_TEXTURE4);
  glUseProgram(program.GetId());
  light.SetUniforms(program);
  EXPECT_EQ(GetInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
  for (int unit : {8, 9}) {
    glActiveTexture(GL_TEXTURE0 + unit);
    EXPECT_EQ(static_cast<GLuint>(GetInteger(GL_TEXTURE_BINDING_CUBE_MAP)),
              (unit == 8 ? light.GetLightTex0() : light.GetLightTex1()).id);
    // Empties the unit once it has been read, so that no cube map stays bound on it.
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
  }
  glActiveTexture(GL_TEXTURE0);
  GLint units[2] = {};
  glGetUniformiv(program.GetId(), program.GetUniformLocation("lightTex0"), &units[0]);
  glGetUniformiv(program.GetId(), program.GetUniformLocation("lightTex1"), &units[1]);
  EXPECT_EQ(units[0], 8);
  EXPECT_EQ(units[1], 9);
  float scale = 0.0f;
  glGetUniformfv(program.GetId(), program.GetUniformLocation("lightScale"), &scale);
  // The shader multiplies by this uniform, which holds the reciprocal of the setting: 1 / 2.4 =
  // 0.4167.
  EXPECT_NEAR(scale, 0.4167f, 1e-4);

  // A changed direction shows at the next bind; SetLightDirUniform sets only it.
  m_light.lightDir = CVec3f(0, 0, 1);
  // Would show up as 1 / 1 = 1 if SetLightDirUniform wrote the scale as well; the old 0.4167 has
  // to remain.
  m_light.lightScale = 1.0f;
  light.SetLightDirUniform(program);
  CVec3f dir;
  // GL writes three floats starting at dir.x, which relies on x, y and z lying next to each other.
  glGetUniformfv(program.GetId(), program.GetUniformLocation("lightDir"), &dir.x);
  EXPECT_EQ(dir, CVec3f(0, 0, 1));
  glGetUniformfv(program.GetId(), program.GetUniformLocation("lightScale"), &scale);
  EXPECT_NEAR(scale, 0.4167f, 1e-4);

  glUseProgram(plain.GetId());
  light.SetUniforms(plain);
  for (int unit : {8, 9}) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
  }
  glActiveTexture(GL_TEXTURE0);
  glUseProgram(0);
}

}  // namespace
