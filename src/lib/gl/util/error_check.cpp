/*
 * Polls GL for an error code or a framebuffer status and hands anything but success to Report,
 * which prints it to standard output between two rulers.
 */
#include "lib/gl/util/error_check.h"

#include <iostream>
#include <string>

namespace GL {

namespace {

void Report(const char* file, int line, const char* what, GLenum code) {
  const std::string ruler(79, '+');
  std::cout << "\n"
            << ruler << "\n"
            << file << ":" << line << ": " << what << " 0x" << std::hex << code << std::dec << "\n"
            << ruler << "\n\n"
            << std::flush;
}

}  // namespace

void CheckError(const char* file, int line) {
  // glGetError returns and clears one recorded error, so a call reports at most one.
  const GLenum error = glGetError();
  if (error != GL_NO_ERROR) Report(file, line, "GL error", error);
}

void CheckFramebufferStatus(GLenum target, const char* file, int line) {
  const GLenum status = glCheckFramebufferStatus(target);
  if (status != GL_FRAMEBUFFER_COMPLETE) Report(file, line, "Framebuffer error", status);
}

}  // namespace GL
