/*
 * Fills the location caches when a lookup in the header misses.
 */
#include "game/engine/program.h"

#include <string>

namespace engine {

Program::Program(GL::ProgramPtr program) : m_program(std::move(program)) {}

void Program::ClearCaches() {
  m_uniforms.Clear();
  m_arrayUniforms.Clear();
  m_attributes.Clear();
}

GLint Program::GetAndStoreUniformLocation(const char* name) {
  const GLint location = glGetUniformLocation(*m_program, name);
  // A location of -1 is stored too, so a missing uniform is asked for once.
  m_uniforms.Insert(name, location);
  return location;
}

GLint Program::GetAndStoreUniformLocation(const UniformArrayKey& key) {
  // Array "a", index 2 and member "b" give "a[2].b"; the text is built only on a miss.
  const std::string name = std::string(key.arrayName) + "[" + std::to_string(key.index) + "]." + key.member;
  const GLint location = glGetUniformLocation(*m_program, name.c_str());
  m_arrayUniforms.Insert(key, location);
  return location;
}

GLint Program::GetAndStoreAttribLocation(const char* name, bool optional) {
  const GLint location = glGetAttribLocation(*m_program, name);
  // Checked on a miss only; cached locations skip it.
  VANDRELLE_ASSERT(optional || location > -1);
  m_attributes.Insert(name, location);
  return location;
}

}  // namespace engine
