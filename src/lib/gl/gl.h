#pragma once
// The GL entry points of the system.
//
// Every GL call goes through libepoxy's function pointers (epoxy_glXxx, which the
// glXxx names of <epoxy/gl.h> stand for); epoxy resolves them on GLX and EGL
// contexts alike. No code calls the system's GL prototypes, so a wrapper that
// replaces a pointer (the buffer-name guard, GL/util/debug_util.h) sees every call
// of the process.
//
// ogl_LoadFunctions runs once per new context, after it was made current: it checks
// the context's version and records which of the extensions below the context has
// and whether it renders in software.

#include <epoxy/gl.h>

#include <string>

namespace GL {

// The extensions the system asks about, one availability flag each.
struct Extensions {
  bool ARB_base_instance = false;
  bool ARB_bindless_texture = false;
  bool ARB_debug_output = false;
  bool ARB_instanced_arrays = false;
  bool ARB_texture_compression_bptc = false;
  bool ARB_timer_query = false;
  bool EXT_texture_compression_s3tc = false;
  bool EXT_texture_filter_anisotropic = false;
  bool NVX_gpu_memory_info = false;
};

// The flags of the context that ogl_LoadFunctions last loaded.
const Extensions& LoadedExtensions();

// Whether a GL_RENDERER string names a software rasteriser: it contains
// "llvmpipe", "softpipe" or "swiftshader", in any case.
bool IsSoftwareRasterizer(const std::string& renderer);
// Whether the GL_RENDERER of the context that ogl_LoadFunctions last loaded names
// one; false before any context was loaded.
bool LoadedSoftwareRasterizer();

}  // namespace GL

enum { ogl_LOAD_FAILED = 0, ogl_LOAD_SUCCEEDED = 1 };

// For the current context: ogl_LOAD_SUCCEEDED when it is OpenGL 3.2 or newer, with
// the extension flags set from what it offers and the software-rasteriser flag
// from its GL_RENDERER; otherwise ogl_LOAD_FAILED with every flag false.
int ogl_LoadFunctions();
