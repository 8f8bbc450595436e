/*
 * Reads a list of programs and their shader files, and links each program when it is first asked
 * for. Init fills the map, GetProgram builds and keeps the entries, and Reload relinks them in
 * place, so Program pointers stay valid until Clear. The shaders come from one shared shader
 * manager.
 */
#include "game/engine/programmanager.h"

#include "lib/util/io/fileio.h"
#include "lib/util/string_util.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>

#include <iostream>
#include <iterator>

namespace engine {

namespace {

// Every position attribute a shader may declare (one at most) is at location 0.
const char* const kPositionAttributes[] = {"attrPosition", "attrPosAmbient", "attrPositionIdx", "attrPosAlpha"};

void LinkProgramWithLog(GLuint program, const std::string& name) {
  try {
    GL::LinkProgram(program);
  } catch (Exception& e) {
    // The name goes to the log and into the exception, which travels on; GetProgram then stores
    // nothing, and a later call tries again.
    std::cerr << name << std::endl;
    e << error_infos::io::FileName(name);
    throw;
  }
  const std::string log = GL::GetProgramInfoLog(program);
  if (GL::IsInfoLogWorthPrinting(log))
    std::cout << "Info log for program " << name << ":\n" << log << "\n" << std::endl;
}

}  // namespace

// Keeps the order of the list. Runs of tabs count as one separator: "p", two tabs, "a", a tab and
// "b" give program p with files a and b.
std::vector<std::pair<std::string, std::vector<std::string>>> ParseProgramList(const std::string& text) {
  std::vector<std::pair<std::string, std::vector<std::string>>> programs;
  for (std::string line : SplitLines(text)) {
    boost::algorithm::trim(line);
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> tokens;
    boost::algorithm::split(tokens, line, boost::algorithm::is_any_of("\t"), boost::algorithm::token_compress_on);
    VANDRELLE_ASSERT(distance(tokens.begin(), tokens.end()) >= 2);
    std::string name = tokens.front();
    tokens.erase(tokens.begin());
    programs.emplace_back(std::move(name), std::move(tokens));
  }
  return programs;
}

// Clear must have run before the static instance is destroyed at exit.
ProgramManagerImpl::~ProgramManagerImpl() { VANDRELLE_ASSERT(m_mapPrograms.empty()); }

void ProgramManagerImpl::Init(const std::string& shaderPath, const std::string& listFile) {
  m_shaderPath = shaderPath;
  for (auto& [name, files] : ParseProgramList(io::ReadToEnd(listFile))) {
    // A name may be listed only once.
    VANDRELLE_ASSERT(m_mapPrograms.find(name) == m_mapPrograms.end());
    m_mapPrograms[name].shaderFiles = std::move(files);
  }
}

Program* ProgramManagerImpl::GetProgram(const std::string& name) {
  auto it = m_mapPrograms.find(name);
  VANDRELLE_ASSERT(it != m_mapPrograms.end());
  ProgramEntry& entry = it->second;
  if (entry.program == nullptr) {
    std::vector<GL::ShaderPtr> shaders;
    for (const std::string& file : entry.shaderFiles) {
      shaders.push_back(GetShaderManager().GetShader(m_fileSystem, m_shaderPath + file));
    }
    GL::ProgramPtr program = GL::CreateProgram(shaders);
    // Takes effect at the next link, so it must come before LinkProgramWithLog. The bindings stay
    // with the program and hold for relinks.
    for (const char* attribute : kPositionAttributes) glBindAttribLocation(*program, 0, attribute);
    LinkProgramWithLog(*program, name);
    entry.program = std::make_shared<Program>(std::move(program));
  }
  return entry.program.get();
}

std::string ProgramManagerImpl::FindProgramName(GLuint id) const {
  for (const auto& [name, entry] : m_mapPrograms) {
    if (entry.program != nullptr && entry.program->GetId() == id) return name;
  }
  return std::string();
}

void ProgramManagerImpl::Reload(bool force) {
  // When the shader manager reports no reload, the programs keep their links and caches.
  if (!GetShaderManager().Reload(m_fileSystem, force)) return;
  for (auto& [name, entry] : m_mapPrograms) {
    if (entry.program == nullptr) continue;
    LinkProgramWithLog(entry.program->GetId(), name);
    // Linking may move uniforms and attributes, so the old locations must go. It also resets
    // uniform values, which callers have to upload again.
    entry.program->ClearCaches();
  }
}

void ProgramManagerImpl::SetFileSystem(const FileSystem* fs) {
  m_fileSystem = fs;
  Reload(false);
}

void ProgramManagerImpl::Clear() {
  // Drops the programs before the shaders, and the parsed list with them: Init must run again
  // before GetProgram.
  m_mapPrograms = std::unordered_map<std::string, ProgramEntry>();
  GetShaderManager().Destroy();
}

ProgramManagerImpl& ProgramManager::GetInstance() {
  static ProgramManagerImpl instance;
  return instance;
}

GL::CShaderManager& GetShaderManager() {
  static GL::CShaderManager instance;
  return instance;
}

}  // namespace engine
