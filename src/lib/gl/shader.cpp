/*
 * Wraps GL shader and program names in shared pointers and turns failed compiles and links into
 * exceptions. CreateShader and CompileShader (or CompileShaderFile, with GetType choosing the
 * stage from the path) come first, then CreateProgram attaches the shaders, and LinkProgram must
 * follow before the program can be used. Compiling and linking share one error path: read the
 * status and, on failure, fetch the info log, print it and throw.
 */
#include "lib/gl/shader.h"

#include "lib/util/io/fileio.h"

#include <boost/algorithm/string/predicate.hpp>

#include <iostream>
#include <locale>

namespace GL {

namespace {

void DeleteShader(GLuint shader) { glDeleteShader(shader); }

// The texts drivers write on success; a log that begins with one is not shown.
const char* const kSuccessLogs[] = {
    "Vertex shader was successfully compiled to run on hardware.",
    "Geometry shader was successfully compiled to run on hardware.",
    "Fragment shader was successfully compiled to run on hardware.",
    "Fragment shader(s) linked, vertex shader(s) linked.",
    "Vertex shader(s) linked, no fragment shader(s) defined.",
    "Fragment shader(s) linked, no vertex shader(s) defined.",
    "Vertex shader(s) linked.",
    "Fragment shader(s) linked.",
    "Vertex shader(s) linked, fragment shader(s) linked.",
    "Vertex shader(s) linked, fragment shader(s) linked, geometry shader(s) linked.",
    "No errors.",
};

// GL_INFO_LOG_LENGTH counts the terminating NUL, so the buffer takes length bytes and the last one
// is popped: the log "abc" reports 4 and comes back as 3 characters. Length 0 returns early, as
// pop_back on an empty string is undefined.
template <class GetLength, class GetLog>
std::string InfoLog(GLuint object, GetLength getLength, GetLog getLog) {
  GLint length = 0;
  getLength(object, GL_INFO_LOG_LENGTH, &length);
  if (length <= 0) return std::string();
  std::string log(static_cast<std::size_t>(length), '\0');
  getLog(object, length, nullptr, &log[0]);
  log.pop_back();
  return log;
}

// Unless status is GL_TRUE: writes the object's info log to standard error and
// raises ExceptionType with it.
template <class ExceptionType>
void RaiseOnFailure(GLint status, GLuint object, std::string (*getLog)(GLuint)) {
  if (status == GL_TRUE) return;
  const std::string log = getLog(object);
  std::cerr << log << std::endl;
  BOOST_THROW_EXCEPTION(ExceptionType() << error_infos::gl::InfoLog(log));
}

}  // namespace

ProgramData::ProgramData(GLuint program_, std::vector<ShaderPtr> shaders_)
    : program(program_), shaders(std::move(shaders_)) {}

// The body runs before the members are destroyed, so the program is deleted first and only then
// are its references to the shaders released.
ProgramData::~ProgramData() { glDeleteProgram(program); }

ShaderPtr CreateShader(GLenum type) {
  return ShaderPtr(new GLuint(glCreateShader(type)), detail::Deleter<DeleteShader>());
}

void CompileShader(GLuint shader, const std::string& source) {
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint status = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
  RaiseOnFailure<CompileException>(status, shader, GetShaderInfoLog);
}

ProgramPtr CreateProgram(const std::vector<ShaderPtr>& shaders) {
  const GLuint program = glCreateProgram();
  for (const ShaderPtr& shader : shaders) {
    VANDRELLE_ASSERT(shader != nullptr);
    glAttachShader(program, *shader);
  }
  auto data = std::make_shared<const ProgramData>(program, shaders);
  // The aliasing constructor: the result points at the program name but shares ownership of the
  // whole ProgramData, so the last ProgramPtr to go runs ~ProgramData.
  return ProgramPtr(data, &data->program);
}

void LinkProgram(GLuint program) {
  glLinkProgram(program);
  GLint status = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &status);
  RaiseOnFailure<LinkException>(status, program, GetProgramInfoLog);
}

std::string GetShaderInfoLog(GLuint shader) { return InfoLog(shader, glGetShaderiv, glGetShaderInfoLog); }

std::string GetProgramInfoLog(GLuint program) { return InfoLog(program, glGetProgramiv, glGetProgramInfoLog); }

bool IsInfoLogWorthPrinting(const std::string& log) {
  if (log.empty()) return false;
  for (const char* success : kSuccessLogs) {
    if (boost::algorithm::starts_with(log, success)) return false;
  }
  return true;
}

GLenum GetType(const std::string& path) {
  const std::locale locale;
  if (boost::algorithm::iends_with(path, ".vs", locale)) return GL_VERTEX_SHADER;
  if (boost::algorithm::iends_with(path, ".gs", locale)) return GL_GEOMETRY_SHADER;
  if (boost::algorithm::iends_with(path, ".fs", locale)) return GL_FRAGMENT_SHADER;
  VANDRELLE_ASSERT(false && "Unknown shader extension!");
}

void CompileShaderFile(GLuint shader, const std::string& path) {
  try {
    // Reading and compiling share the try block, so either failure gets the path; e is caught by
    // reference and rethrown with a bare throw, which keeps its real type.
    CompileShader(shader, io::ReadToEnd(path));
  } catch (Exception& e) {
    std::cerr << path << std::endl;
    e << error_infos::io::FileName(path);
    throw;
  }
  // A successful compile can still leave warnings in the log.
  const std::string log = GetShaderInfoLog(shader);
  if (IsInfoLogWorthPrinting(log)) std::cout << "Info log for shader " << path << ":\n" << log << "\n" << std::endl;
}

}  // namespace GL
