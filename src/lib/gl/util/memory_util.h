#pragma once
// A ledger of the GPU memory that the render passes' own textures and
// renderbuffers occupy, by category ("Hdr helper", "Shadow map", "Ssao helper").
//
// A pass notes each object when it creates it, notes every (re)allocation of its
// storage while the object is bound, and notes its destruction. Sizes are measured
// from what GL reports for level 0: the sum of the bit sizes of the format, 24
// bits counted as 4 bytes (drivers pad them), compressed textures by their
// compressed size, a mip chain as 4/3 of level 0; sample counts are not counted.
// Every inconsistency (a name noted twice, an unknown name, a format that is
// neither colour nor depth/stencil) is an assertion failure.

#include "lib/gl/gl.h"

#include <map>
#include <string>

namespace memory_util {

void NoteTextureCreated(GLuint texId, const std::string& category);
void NoteTextureCreated(int count, const GLuint* texIds, const std::string& category);
// NoteTextureCreated, then NoteTextureAllocd.
void NoteTextureCreated(GLuint texId, const std::string& category, GLenum target, bool mipmapped);
// Measures the texture bound to target and moves its category's total by the change.
void NoteTextureAllocd(GLuint texId, GLenum target, bool mipmapped);
// Name 0 is skipped.
void NoteTextureDestroyed(GLuint texId);
void NoteTextureDestroyed(int count, const GLuint* texIds);

void NoteRenderbufferCreated(GLuint id, const std::string& category);
// Measures the renderbuffer bound to GL_RENDERBUFFER.
void NoteRenderbufferAllocd(GLuint id);
// Name 0 is an assertion failure.
void NoteRenderbufferDestroyed(GLuint id);

// The live bytes of each category.
const std::map<std::string, unsigned>& GetBytesByCategory();

}  // namespace memory_util
