/*
 * Resolves a program name through the singleton ProgramManager and returns a reference.
 */
#include "lib/renderer/model/technique/technique_util.h"

#include "game/engine/programmanager.h"

#include <string>

engine::Program& GetProgramNamed(const char* name) {
  return *engine::ProgramManager::GetInstance().GetProgram(std::string(name));
}
