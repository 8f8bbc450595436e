#pragma once
// Scope objects for the GL state that the render passes change: each reads its
// piece of state when it is made and puts it back when it goes, exceptions
// included. CapabilityScope instead sets a capability to a fixed value on exit,
// for passes whose contract is to leave it so.

#include "lib/gl/gl.h"

namespace GL {

// The framebuffer bound to target: GL_DRAW_FRAMEBUFFER or GL_READ_FRAMEBUFFER.
class FramebufferScope {
 public:
  explicit FramebufferScope(GLenum target) : m_target(target) {
    glGetIntegerv(target == GL_READ_FRAMEBUFFER ? GL_READ_FRAMEBUFFER_BINDING : GL_DRAW_FRAMEBUFFER_BINDING,
                  &m_framebuffer);
  }
  ~FramebufferScope() { glBindFramebuffer(m_target, static_cast<GLuint>(m_framebuffer)); }
  FramebufferScope(const FramebufferScope&) = delete;
  FramebufferScope& operator=(const FramebufferScope&) = delete;

 private:
  GLenum m_target;
  GLint m_framebuffer = 0;
};

// The rectangle of GL_VIEWPORT or GL_SCISSOR_BOX.
class BoxScope {
 public:
  explicit BoxScope(GLenum box) : m_box(box) { glGetIntegerv(box, m_rect); }
  ~BoxScope() {
    if (m_box == GL_VIEWPORT) {
      glViewport(m_rect[0], m_rect[1], m_rect[2], m_rect[3]);
    } else {
      glScissor(m_rect[0], m_rect[1], m_rect[2], m_rect[3]);
    }
  }
  BoxScope(const BoxScope&) = delete;
  BoxScope& operator=(const BoxScope&) = delete;

 private:
  GLenum m_box;
  GLint m_rect[4] = {0, 0, 0, 0};
};

// The texture bound to target (GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP or
// GL_TEXTURE_2D_ARRAY) on the active unit.
class TextureBindingScope {
 public:
  explicit TextureBindingScope(GLenum target) : m_target(target) { glGetIntegerv(BindingQuery(target), &m_previous); }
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

class ClearColorScope {
 public:
  ClearColorScope() { glGetFloatv(GL_COLOR_CLEAR_VALUE, m_color); }
  ~ClearColorScope() { glClearColor(m_color[0], m_color[1], m_color[2], m_color[3]); }
  ClearColorScope(const ClearColorScope&) = delete;
  ClearColorScope& operator=(const ClearColorScope&) = delete;

 private:
  GLfloat m_color[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// The draw framebuffer and viewport of before a pass that spans several calls
// (Prepare, the techniques' draws, End): Save when it starts, Restore when it ends.
class SavedTarget {
 public:
  void Save() {
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &m_framebuffer);
    glGetIntegerv(GL_VIEWPORT, m_viewport);
  }
  void Restore() const {
    glViewport(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(m_framebuffer));
  }
  const GLint* GetViewport() const { return m_viewport; }

 private:
  GLint m_framebuffer = 0;
  GLint m_viewport[4] = {0, 0, 0, 0};
};

// Enables (or disables) capability when the scope ends, whatever it was before.
class CapabilityScope {
 public:
  CapabilityScope(GLenum capability, bool enabledOnExit) : m_capability(capability), m_enabled(enabledOnExit) {}
  ~CapabilityScope() {
    if (m_enabled) {
      glEnable(m_capability);
    } else {
      glDisable(m_capability);
    }
  }
  CapabilityScope(const CapabilityScope&) = delete;
  CapabilityScope& operator=(const CapabilityScope&) = delete;

 private:
  GLenum m_capability;
  bool m_enabled;
};

}  // namespace GL
