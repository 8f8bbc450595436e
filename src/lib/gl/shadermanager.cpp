/*
 * Caches shaders by requested name through weak references. GetShader returns a live entry or
 * compiles it, Reload recompiles the shaders still held into their existing GL names, and Destroy
 * must empty the map before the destructor's assertion.
 */
#include "lib/gl/shadermanager.h"

#include "lib/util/filesystem.h"

#include <iostream>

namespace GL {

namespace {

std::string ResolvePath(const FileSystem* fs, const std::string& name) {
  return fs != nullptr ? fs->Resolve(name, true, nullptr) : name;
}

}  // namespace

CShaderManager::~CShaderManager() { VANDRELLE_ASSERT(m_mapShaders.empty()); }

ShaderPtr CShaderManager::GetShader(const FileSystem* fs, const std::string& name) {
  ShaderEntry& entry = m_mapShaders[name];
  if (ShaderPtr shader = entry.shader.lock()) return shader;
  entry.path = ResolvePath(fs, name);
  ShaderPtr shader = CreateShader(GetType(entry.path));
  // The entry holds only a weak reference: if compiling throws, the local pointer deletes the
  // shader, and the next request finds the entry expired and tries again.
  entry.shader = shader;
  CompileShaderFile(*shader, entry.path);
  return shader;
}

bool CShaderManager::Reload(const FileSystem* fs, bool force) {
  bool changed = false;
  for (auto& [name, entry] : m_mapShaders) {
    const ShaderPtr shader = entry.shader.lock();
    // Entries outlive their shaders, so expired ones are passed over here.
    if (!shader) continue;
    const std::string path = ResolvePath(fs, name);
    if (!force && path == entry.path) continue;
    entry.path = path;
    CompileShaderFile(*shader, path);
    changed = true;
  }
  return changed;
}

void CShaderManager::Destroy() {
  for (const auto& [name, entry] : m_mapShaders) {
    const long owners = entry.shader.use_count();
    if (owners > 0) {
      std::cerr << "CShaderManager::Destroy: Shader `" << name << "' still referenced! (use_count = " << owners << ")"
                << std::endl;
    }
  }
  m_mapShaders.clear();
}

}  // namespace GL
