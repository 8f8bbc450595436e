// The emissive main pass: camera, exposure and fog only, the material's own
// light scale, and the pass textures of units 6 to 9 left alone.
#include "lib/renderer/model/technique/emissivetechnique.h"

#include "family_members.h"
#include "gl_call_recorder.h"
#include "lit_draw_support.h"
#include "texture_files.h"

#include "game/engine/programmanager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test_support::GLCallRecorder;

class EmissiveTechniqueTest : public test_support::LitDrawTest {};

// Begin is checked on its own first, then the uniforms that BindMaterial leaves in the "emissive"
// program. The two light scales differ so that the source shows: 2.5 is the material's, while the
// light would give 1 / 4 = 0.25.
TEST_F(EmissiveTechniqueTest, MainPassBeginLeavesThePassTexturesAndTheLightAlone) {
  const technique_test::Member m =
      technique_test::MakeMember(technique_test::Family::EMISSIVE, ::RenderPass::MAIN, 0, &m_textures);
  std::unique_ptr<Material> material(physical_test::MakeMaterial(MaterialType::EMISSIVE));
  material->GetProperty<prop::LightScale>("light_scale").lightScale = 2.5f;
  ReferenceMaps(*material);
  m_light.lightScale = 4.0f;  // the main pass's light would upload 1 / 4
  const engine::RenderHelper helper = PassHelper(true);

  // Four different non-zero names, one per unit, so that an unbind, a swap or a new binding on any
  // of units 6 to 9 shows up afterwards.
  GLuint textures[4] = {};
  glGenTextures(4, textures);
  for (int unit = 6; unit <= 9; ++unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, textures[unit - 6]);
  }
  // Done before the recording starts, since the log also holds glActiveTexture calls and has to
  // stay empty.
  glActiveTexture(GL_TEXTURE0);
  const std::vector<std::string> log = test_support::RecordedCalls([&] { m.technique->Begin(helper); });
  EXPECT_EQ(log, std::vector<std::string>()) << "no texture unit touched";
  for (int unit = 6; unit <= 9; ++unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), textures[unit - 6]) << unit;
  }
  glActiveTexture(GL_TEXTURE0);
  m.technique->BindMaterial(helper, material.get());
  // glGetUniformfv takes the program's id, so these reads do not depend on which program is
  // current.
  const GLuint program = engine::ProgramManager::GetInstance().GetProgram("emissive")->GetId();
  float lightScale = 0;
  glGetUniformfv(program, glGetUniformLocation(program, "lightScale"), &lightScale);
  EXPECT_EQ(lightScale, 2.5f);
  float exposure = 0;
  glGetUniformfv(program, glGetUniformLocation(program, "exposure"), &exposure);
  EXPECT_EQ(exposure, 1.0f) << "the exposure is set";
  m.technique->UnbindMaterial(helper, material.get());
  m.technique->End(helper);
  // Empties the four units before their textures are deleted and ends with unit 0 active again.
  for (int unit = 6; unit <= 9; ++unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glActiveTexture(GL_TEXTURE0);
  glDeleteTextures(4, textures);
}

}  // namespace
