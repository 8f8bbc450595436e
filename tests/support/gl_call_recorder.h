#pragma once
// GLCallRecorder: counts, and on request logs, the process's calls of the GL
// draw entry points and of a few state, texture-unit and buffer calls, by
// putting forwarding wrappers into libepoxy's function pointers while it lives
// (as the buffer-name guard does). Header-only, for the GL tests and the benchmarks.
//
// One recorder at a time; it needs the current context (the real entry points
// come from SDL_GL_GetProcAddress, so epoxy's own resolvers are never called
// through a wrapper). The log lines read "name(arg, arg, ...)" with every
// argument as an integer (enums in decimal, pointers as their address);
// glBufferData logs its target, size and usage; glPolygonOffset its two values
// cut to integers (kNotFinite for a NaN or an infinity).

#include "lib/core/assert.h"
#include "lib/gl/gl.h"

#include <SDL_video.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace test_support {

// X(Kind, entry point, parameters, logged arguments, forwarded arguments); the
// first six are the draw entry points.
// clang-format off
#define VANDRELLE_RECORDED_GL_CALLS(X)                                                                             \
  X(DRAW_ARRAYS, glDrawArrays, (GLenum mode, GLint first, GLsizei count), ({mode, first, count}),                 \
    (mode, first, count))                                                                                          \
  X(DRAW_ARRAYS_INSTANCED, glDrawArraysInstanced, (GLenum mode, GLint first, GLsizei count, GLsizei n),            \
    ({mode, first, count, n}), (mode, first, count, n))                                                            \
  X(DRAW_ARRAYS_INSTANCED_BASE_INSTANCE, glDrawArraysInstancedBaseInstance,                                        \
    (GLenum mode, GLint first, GLsizei count, GLsizei n, GLuint base), ({mode, first, count, n, base}),             \
    (mode, first, count, n, base))                                                                                 \
  X(DRAW_ELEMENTS, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices),                \
    ({mode, count, type, Address(indices)}), (mode, count, type, indices))                                         \
  X(DRAW_ELEMENTS_INSTANCED, glDrawElementsInstanced,                                                              \
    (GLenum mode, GLsizei count, GLenum type, const void* indices, GLsizei n),                                     \
    ({mode, count, type, Address(indices), n}), (mode, count, type, indices, n))                                   \
  X(DRAW_ELEMENTS_INSTANCED_BASE_INSTANCE, glDrawElementsInstancedBaseInstance,                                    \
    (GLenum mode, GLsizei count, GLenum type, const void* indices, GLsizei n, GLuint base),                        \
    ({mode, count, type, Address(indices), n, base}), (mode, count, type, indices, n, base))                       \
  X(BUFFER_DATA, glBufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage),                   \
    ({target, size, usage}), (target, size, data, usage))                                                          \
  X(CULL_FACE, glCullFace, (GLenum mode), ({mode}), (mode))                                                        \
  X(ENABLE, glEnable, (GLenum cap), ({cap}), (cap))                                                                \
  X(DISABLE, glDisable, (GLenum cap), ({cap}), (cap))                                                             \
  X(ACTIVE_TEXTURE, glActiveTexture, (GLenum unit), ({unit}), (unit))                                              \
  X(DEPTH_MASK, glDepthMask, (GLboolean flag), ({flag}), (flag))                                                   \
  X(POLYGON_OFFSET, glPolygonOffset, (GLfloat factor, GLfloat units),                                              \
    ({Cut(factor), Cut(units)}), (factor, units))
// clang-format on

class GLCallRecorder {
 public:
#define VANDRELLE_GL_KIND(kind, name, params, logged, forwarded) kind,
  enum Kind { VANDRELLE_RECORDED_GL_CALLS(VANDRELLE_GL_KIND) NUM_KINDS };
#undef VANDRELLE_GL_KIND

  GLCallRecorder() {
    VANDRELLE_ASSERT(s_current == nullptr);
#define VANDRELLE_GL_INSTALL(kind, name, params, logged, forwarded)                            \
  s_saved.p_##kind = epoxy_##name;                                                             \
  s_real.p_##kind = reinterpret_cast<decltype(s_real.p_##kind)>(SDL_GL_GetProcAddress(#name)); \
  VANDRELLE_ASSERT(s_real.p_##kind != nullptr);                                                \
  epoxy_##name = &Wrapper_##kind;
    VANDRELLE_RECORDED_GL_CALLS(VANDRELLE_GL_INSTALL)
#undef VANDRELLE_GL_INSTALL
    s_current = this;
  }
  ~GLCallRecorder() {
#define VANDRELLE_GL_RESTORE(kind, name, params, logged, forwarded) epoxy_##name = s_saved.p_##kind;
    VANDRELLE_RECORDED_GL_CALLS(VANDRELLE_GL_RESTORE)
#undef VANDRELLE_GL_RESTORE
    s_current = nullptr;
  }
  GLCallRecorder(const GLCallRecorder&) = delete;
  GLCallRecorder& operator=(const GLCallRecorder&) = delete;

  int Count(Kind kind) const { return m_counts[kind]; }
  // The calls of the six draw entry points.
  int DrawCount() const {
    return m_counts[DRAW_ARRAYS] + m_counts[DRAW_ARRAYS_INSTANCED] + m_counts[DRAW_ARRAYS_INSTANCED_BASE_INSTANCE] +
           m_counts[DRAW_ELEMENTS] + m_counts[DRAW_ELEMENTS_INSTANCED] +
           m_counts[DRAW_ELEMENTS_INSTANCED_BASE_INSTANCE];
  }
  void ResetCounts() { m_counts.fill(0); }
  // Every recorded call appends its line to log from now on; null stops it.
  void SetLog(std::vector<std::string>* log) { m_log = log; }
  // While set, the draws are counted and logged but not passed on to GL (to
  // measure what a caller costs besides its draws).
  void SetSkipDraws(bool skip) { m_skipDraws = skip; }

  // The line a call logs, for expectations.
  static std::string Line(const char* name, std::initializer_list<long long> args) {
    std::string line = std::string(name) + "(";
    bool first = true;
    for (long long arg : args) {
      line += (first ? "" : ", ") + std::to_string(arg);
      first = false;
    }
    return line + ")";
  }
  static constexpr long long kNotFinite = -1000000;

 private:
  static long long Cut(float value) { return std::isfinite(value) ? static_cast<long long>(value) : kNotFinite; }
  static long long Address(const void* pointer) {
    return static_cast<long long>(reinterpret_cast<std::intptr_t>(pointer));
  }

  // Whether the call goes on to GL.
  bool Record(Kind kind, const char* name, std::initializer_list<long long> args) {
    ++m_counts[kind];
    if (m_log != nullptr) m_log->push_back(Line(name, args));
    return !m_skipDraws || kind > DRAW_ELEMENTS_INSTANCED_BASE_INSTANCE;
  }

#define VANDRELLE_GL_WRAPPER(kind, name, params, logged, forwarded)                                               \
  static void GLAPIENTRY Wrapper_##kind params {                                                                  \
    if (s_current != nullptr && !s_current->Record(kind, #name, std::initializer_list<long long> logged)) return; \
    s_real.p_##kind forwarded;                                                                                    \
  }
  VANDRELLE_RECORDED_GL_CALLS(VANDRELLE_GL_WRAPPER)
#undef VANDRELLE_GL_WRAPPER

  struct EntryPoints {
#define VANDRELLE_GL_POINTER(kind, name, params, logged, forwarded) decltype(epoxy_##name) p_##kind;
    VANDRELLE_RECORDED_GL_CALLS(VANDRELLE_GL_POINTER)
#undef VANDRELLE_GL_POINTER
  };

  static inline GLCallRecorder* s_current = nullptr;
  // What epoxy held before (put back at the end) and the entry points called.
  static inline EntryPoints s_saved;
  static inline EntryPoints s_real;

  std::array<int, NUM_KINDS> m_counts{};
  std::vector<std::string>* m_log = nullptr;
  bool m_skipDraws = false;
};

// The lines of the recorded calls that fn makes.
template <class Fn>
std::vector<std::string> RecordedCalls(Fn fn) {
  std::vector<std::string> log;
  GLCallRecorder recorder;
  recorder.SetLog(&log);
  fn();
  return log;
}

}  // namespace test_support
