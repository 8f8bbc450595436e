#pragma once
// Scope objects for the GL state that the texture loader changes: each reads the
// state on entry and puts it back when it ends, exceptions included. The texture
// binding's is GL::TextureBindingScope (lib/gl/util/state_scope.h).

#include "lib/gl/gl.h"

namespace tex_load {

// A pixel store parameter (GL_UNPACK_ALIGNMENT, GL_PACK_ALIGNMENT), set to value
// for the scope.
template <GLenum Parameter>
class PixelStoreScope {
 public:
  explicit PixelStoreScope(GLint value) {
    glGetIntegerv(Parameter, &m_previous);
    glPixelStorei(Parameter, value);
  }
  ~PixelStoreScope() { glPixelStorei(Parameter, m_previous); }
  PixelStoreScope(const PixelStoreScope&) = delete;
  PixelStoreScope& operator=(const PixelStoreScope&) = delete;

 private:
  GLint m_previous = 4;
};
using UnpackAlignmentScope = PixelStoreScope<GL_UNPACK_ALIGNMENT>;
using PackAlignmentScope = PixelStoreScope<GL_PACK_ALIGNMENT>;

}  // namespace tex_load
