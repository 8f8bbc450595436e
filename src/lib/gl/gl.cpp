/*
 * Keeps what the last loaded GL context can do in two globals. ogl_LoadFunctions resets both,
 * checks the version, then sets one flag per table row from epoxy and classifies the renderer
 * name; the Loaded accessors only read the result.
 */
#include "lib/gl/gl.h"

#include <boost/algorithm/string/predicate.hpp>

#include <locale>

namespace GL {

namespace {

Extensions g_extensions;
bool g_softwareRasterizer = false;

struct ExtensionRow {
  const char* name;
  bool Extensions::*flag;
};

// Each row pairs an extension's name with a pointer to its member, so one loop can fill them; a
// new member of Extensions stays false until it has a row here.
const ExtensionRow kExtensionRows[] = {
    {"GL_ARB_base_instance", &Extensions::ARB_base_instance},
    {"GL_ARB_bindless_texture", &Extensions::ARB_bindless_texture},
    {"GL_ARB_debug_output", &Extensions::ARB_debug_output},
    {"GL_ARB_instanced_arrays", &Extensions::ARB_instanced_arrays},
    {"GL_ARB_texture_compression_bptc", &Extensions::ARB_texture_compression_bptc},
    {"GL_ARB_timer_query", &Extensions::ARB_timer_query},
    {"GL_EXT_texture_compression_s3tc", &Extensions::EXT_texture_compression_s3tc},
    {"GL_EXT_texture_filter_anisotropic", &Extensions::EXT_texture_filter_anisotropic},
    {"GL_NVX_gpu_memory_info", &Extensions::NVX_gpu_memory_info},
};

}  // namespace

const Extensions& LoadedExtensions() { return g_extensions; }

bool IsSoftwareRasterizer(const std::string& renderer) {
  for (const char* name : {"llvmpipe", "softpipe", "swiftshader"}) {
    // The classic locale keeps the letter-case matching independent of the global locale.
    if (boost::algorithm::icontains(renderer, name, std::locale::classic())) return true;
  }
  return false;
}

bool LoadedSoftwareRasterizer() { return g_softwareRasterizer; }

}  // namespace GL

int ogl_LoadFunctions() {
  GL::g_extensions = GL::Extensions();
  GL::g_softwareRasterizer = false;
  // epoxy_gl_version is major * 10 + minor.
  if (epoxy_gl_version() < 32) return ogl_LOAD_FAILED;
  for (const GL::ExtensionRow& row : GL::kExtensionRows) {
    GL::g_extensions.*row.flag = epoxy_has_gl_extension(row.name);
  }
  const GLubyte* renderer = glGetString(GL_RENDERER);
  // glGetString returns null on an error, and std::string cannot be built from null.
  GL::g_softwareRasterizer = renderer != nullptr && GL::IsSoftwareRasterizer(reinterpret_cast<const char*>(renderer));
  return ogl_LOAD_SUCCEEDED;
}
