#pragma once
// GL shader and program objects with shared ownership, compiled and linked with
// errors raised as exceptions that carry the driver's info log.
//
// A GL::ShaderPtr deletes its shader when the last holder lets go. A
// GL::ProgramPtr keeps the program's shaders alive for as long as the program
// lives (they are never detached). Compile and link failures write the info log to
// standard error and raise GL::CompileException / GL::LinkException with the log
// under error_infos::gl::InfoLog; CompileShaderFile adds the file name
// (error_infos::io::FileName).

#include "lib/core/exception.h"
#include "lib/gl/gl.h"

#include <memory>
#include <string>
#include <vector>

namespace GL {

struct GLException : virtual Exception {};
struct CompileException : virtual GLException {};
struct LinkException : virtual GLException {};

using ShaderPtr = std::shared_ptr<const GLuint>;
using ProgramPtr = std::shared_ptr<const GLuint>;

namespace detail {
// Calls the GL delete function of an object kind on the name it is handed, then
// frees the name's holder.
template <void (*Delete)(GLuint)>
struct Deleter {
  void operator()(const GLuint* name) const {
    Delete(*name);
    delete name;
  }
};
}  // namespace detail

// What a GL::ProgramPtr points into: the program's name, owned, and the shaders
// that were attached to it.
struct ProgramData {
  ProgramData(GLuint program, std::vector<ShaderPtr> shaders);
  ~ProgramData();
  ProgramData(const ProgramData&) = delete;
  ProgramData& operator=(const ProgramData&) = delete;

  const GLuint program;
  const std::vector<ShaderPtr> shaders;
};

ShaderPtr CreateShader(GLenum type);
// Compiles source (one NUL-terminated string) into shader.
void CompileShader(GLuint shader, const std::string& source);
// A new program with the shaders attached in order; none of them may be null.
ProgramPtr CreateProgram(const std::vector<ShaderPtr>& shaders);
void LinkProgram(GLuint program);

// The info log without its terminating NUL; empty when the driver has none.
std::string GetShaderInfoLog(GLuint shader);
std::string GetProgramInfoLog(GLuint program);

// False for an empty log and for the texts drivers write on success.
bool IsInfoLogWorthPrinting(const std::string& log);

// GL_VERTEX_SHADER, GL_GEOMETRY_SHADER or GL_FRAGMENT_SHADER for a path ending in
// ".vs", ".gs" or ".fs" in any letter case; any other ending is an assertion failure.
GLenum GetType(const std::string& path);

// Reads path and compiles it into shader. On failure (io::OpenException for a file
// that does not open, GL::CompileException) writes the path to standard error and
// rethrows with the path added. A log worth printing goes to standard output.
void CompileShaderFile(GLuint shader, const std::string& path);

}  // namespace GL
