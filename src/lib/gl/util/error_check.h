#pragma once
// Conspicuous reports of GL errors and incomplete framebuffers on standard output.
// They only report: they never throw and the caller goes on. Callers pass their
// own source file and line, which head the report.

#include "lib/gl/gl.h"

namespace GL {

// Reads glGetError; reports "<file>:<line>: GL error 0x<code>" unless it is GL_NO_ERROR.
void CheckError(const char* file, int line);

// Reports "<file>:<line>: Framebuffer error 0x<status>" unless the framebuffer
// bound to target is complete.
void CheckFramebufferStatus(GLenum target, const char* file, int line);

}  // namespace GL
