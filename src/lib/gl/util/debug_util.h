#pragma once
// The buffer-name guard: while installed, every glGenBuffers and glDeleteBuffers
// of the process goes through a wrapper that keeps one bit per buffer name, set
// while the name is live. The program ends (an assertion) when GL hands out a name
// that is still live ("!g_buffers[id]"), or when a name is deleted that was never
// made or is deleted a second time ("g_buffers[id]"). GL never sees such a delete.
//
// The GL context installs the guard right after it loads the entry points and
// removes it before a context goes; removing it forgets every live name (the bit
// set starts again at 1024 bits), since the next context counts its names afresh.
//
// Install wraps whatever entry points epoxy holds at that moment, so a test can
// put entry points of its own in place first and see the guard work on names it
// chooses.

#include "lib/gl/gl.h"

#include <cstddef>

namespace debug_util {

void Install();
// Does nothing when the guard is not installed.
void Uninstall();

// Read access to the bit set: its size in bits (1024, growing to the largest name
// seen + 1 while installed) and whether name is live.
std::size_t GetBufferBitCount();
bool IsBufferLive(GLuint name);

}  // namespace debug_util
