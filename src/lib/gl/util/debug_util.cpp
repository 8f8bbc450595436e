#include "lib/gl/util/debug_util.h"

#include "lib/core/assert.h"

#include <boost/dynamic_bitset.hpp>

namespace debug_util {

namespace {

bool g_installed = false;
const std::size_t kInitialBits = 1024;
boost::dynamic_bitset<> g_buffers(kInitialBits);
PFNGLGENBUFFERSPROC g_realGenBuffers = nullptr;
PFNGLDELETEBUFFERSPROC g_realDeleteBuffers = nullptr;

void GLAPIENTRY GenBuffersWrapper(GLsizei n, GLuint* buffers) {
  g_realGenBuffers(n, buffers);
  for (GLsizei i = 0; i < n; ++i) {
    const GLuint id = buffers[i];
    VANDRELLE_ASSERT(id > 0);
    if (id >= g_buffers.size()) g_buffers.resize(static_cast<std::size_t>(id) + 1);
    VANDRELLE_ASSERT(!g_buffers[id]);
    g_buffers[id] = true;
  }
}

void GLAPIENTRY DeleteBuffersWrapper(GLsizei n, const GLuint* buffers) {
  for (GLsizei i = 0; i < n; ++i) {
    const GLuint id = buffers[i];
    if (id == 0) continue;
    VANDRELLE_ASSERT(id < g_buffers.size());
    VANDRELLE_ASSERT(g_buffers[id]);
    g_buffers[id] = false;
  }
  g_realDeleteBuffers(n, buffers);
}

}  // namespace

void Install() {
  VANDRELLE_ASSERT(!g_installed);
  // Until its first call an epoxy pointer holds a resolver that, once called,
  // overwrites the pointer with the real entry point. Calling both once with no
  // names resolves them, so the pointers saved here are the final ones and the
  // wrappers stay in place.
  glGenBuffers(0, nullptr);
  glDeleteBuffers(0, nullptr);
  g_realGenBuffers = epoxy_glGenBuffers;
  g_realDeleteBuffers = epoxy_glDeleteBuffers;
  epoxy_glGenBuffers = GenBuffersWrapper;
  epoxy_glDeleteBuffers = DeleteBuffersWrapper;
  g_installed = true;
}

void Uninstall() {
  if (!g_installed) return;
  epoxy_glGenBuffers = g_realGenBuffers;
  epoxy_glDeleteBuffers = g_realDeleteBuffers;
  g_buffers.clear();
  g_buffers.resize(kInitialBits);
  g_installed = false;
}

std::size_t GetBufferBitCount() { return g_buffers.size(); }

bool IsBufferLive(GLuint name) { return name < g_buffers.size() && g_buffers[name]; }

}  // namespace debug_util
