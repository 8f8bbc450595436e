#pragma once
// GL::CShaderManager: a cache of compiled shaders by name.
//
// A name ("res/shaders/" + file name) is compiled once and the shader shared by
// every program that asks for it while any of them holds it; the cache itself
// holds no shader (a weak reference each), so once the last holder goes the next
// request compiles the file again. With a file system the name resolves through
// the active mods; without one the name is the path.
//
// Reload recompiles the live shaders in place (the same GL names, so programs see
// the new code once they are relinked). Destroy empties the cache, naming on
// standard error every shader that is still held. The process has one instance,
// owned by the program manager; it must be destroyed empty.

#include "lib/gl/shader.h"

#include <map>
#include <memory>
#include <string>

class FileSystem;

namespace GL {

class CShaderManager {
 public:
  CShaderManager() = default;
  ~CShaderManager();
  CShaderManager(const CShaderManager&) = delete;
  CShaderManager& operator=(const CShaderManager&) = delete;

  // The live shader of name, or a new one compiled from the resolved path; a
  // compile failure propagates (GL::CompileShaderFile) and caches nothing alive.
  ShaderPtr GetShader(const FileSystem* fs, const std::string& name);

  // Recompiles each live shader, in name order, whose resolved path changed, or
  // every live shader when force is set; whether any was recompiled. A failure
  // propagates and ends the reload at that shader.
  bool Reload(const FileSystem* fs, bool force);

  void Destroy();

 private:
  struct ShaderEntry {
    std::weak_ptr<const GLuint> shader;
    std::string path;
  };

  std::map<std::string, ShaderEntry> m_mapShaders;
};

}  // namespace GL
