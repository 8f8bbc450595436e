/*
 * Holds two cube maps by counted reference and feeds them to shaders. The constructor registers
 * both descriptions before it fetches the textures, and the destructor gives back the same
 * descriptions. SetUniforms then only binds and uploads, so the program passed must be the one in
 * use.
 */
#include "game/engine/lighthelper.h"

#include "game/engine/program.h"
#include "lib/renderer/texturemanager.h"

namespace engine {

LightHelper::LightHelper(TextureManager* textureManager, const LightSettings* settings)
    : m_textureManager(textureManager),
      m_settings(settings),
      m_desc0(MakeCubeMapDesc(settings->lightTex0)),
      m_desc1(MakeCubeMapDesc(settings->lightTex1)) {
  m_textureManager->AddRef(m_desc0);
  m_textureManager->AddRef(m_desc1);
  m_lightTex0 = m_textureManager->Get(m_desc0);
  m_lightTex1 = m_textureManager->Get(m_desc1);
}

LightHelper::~LightHelper() {
  m_textureManager->RemoveRef(m_desc0);
  m_textureManager->RemoveRef(m_desc1);
}

void LightHelper::SetUniforms(Program& program) const {
  SetLightDirUniform(program);
  glActiveTexture(GL_TEXTURE8);
  glBindTexture(GL_TEXTURE_CUBE_MAP, m_lightTex0.id);
  glActiveTexture(GL_TEXTURE9);
  glBindTexture(GL_TEXTURE_CUBE_MAP, m_lightTex1.id);
  glActiveTexture(GL_TEXTURE0);
  glUniform1i(program.GetUniformLocation("lightTex0"), 8);
  glUniform1i(program.GetUniformLocation("lightTex1"), 9);
  // lightScale must not be 0.
  glUniform1f(program.GetUniformLocation("lightScale"), 1.0f / m_settings->lightScale);
}

void LightHelper::SetLightDirUniform(Program& program) const {
  // Reads three floats from the address of x, so x, y and z must lie next to each other.
  glUniform3fv(program.GetUniformLocation("lightDir"), 1, &m_settings->lightDir.x);
}

TextureDesc LightHelper::MakeCubeMapDesc(const std::string& fileName) {
  TextureDesc desc = MakeTextureDesc(fileName, true);
  desc.type = TexType::CUBE_MAP;
  return desc;
}

}  // namespace engine
