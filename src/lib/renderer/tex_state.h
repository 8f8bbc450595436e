#pragma once
// Scope objects for the GL state that the texture loader changes: each reads the
// state on entry and puts it back when it ends, exceptions included.

#include "lib/gl/gl.h"

namespace tex_load {

// The texture bound to target on the active unit.
class TextureBindingScope {
 public:
  explicit TextureBindingScope(GLenum target) : m_target(target) {
    glGetIntegerv(BindingQuery(target), &m_previous);
  }
  ~TextureBindingScope() { glBindTexture(m_target, static_cast<GLuint>(m_previous)); }
  TextureBindingScope(const TextureBindingScope&) = delete;
  TextureBindingScope& operator=(const TextureBindingScope&) = delete;

 private:
  static GLenum BindingQuery(GLenum target) {
    switch (target) {
      case GL_TEXTURE_CUBE_MAP:
        return GL_TEXTURE_BINDING_CUBE_MAP;
      case GL_TEXTURE_2D_ARRAY:
        return GL_TEXTURE_BINDING_2D_ARRAY;
      default:
        return GL_TEXTURE_BINDING_2D;
    }
  }

  GLenum m_target;
  GLint m_previous = 0;
};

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
