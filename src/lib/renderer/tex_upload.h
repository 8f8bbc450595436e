#pragma once
// The uploads of TGA and HDR images into GL textures, the steps below
// tex_load::LoadFile and tex_load::LoadTex2DArray (tex_load_file.h).
//
// They work on the texture bound to the target they are given, raise
// TextureFileException (tex_error.h) for content they cannot use, and print
// "<name>: compression request ignored" when compression was asked for and the
// driver did not compress level 0.

#include "lib/gl/gl.h"

#include <cstdint>
#include <string>
#include <vector>

class FileSystem;

namespace tex_load {

// What an upload reports.
struct Upload {
  int width = 0;
  int height = 0;
  int bytesPerPixel = 0;
  int levels = 1;  // levels uploaded (level files count, a generated chain not)
  std::int64_t byteSize = 0;
  bool compressed = false;  // level 0 ended up compressed
  bool standBy = false;     // a TGA file of it did not read and stands as the black stand-by image
};

// A 2D image (or one cube face at target) with its level files when mipmaps is
// set, turned by rotation quarter turns (HDR only). The byte size is 4/3 of
// level 0 when mipmaps is set.
Upload LoadTex2D2(const std::string& name, GLenum target, bool redGreen, bool scaleDown, bool compress,
                  bool premultiplyAlpha, bool mipmaps, int rotation);

// All layers of the bound GL_TEXTURE_2D_ARRAY from TGA files (resolved against
// the texture folder when fs is given, used as they are otherwise), storage for every level allocated
// first. A generated chain is made here when mipmaps is set and there are no
// level files (not for red-green, which builds its own).
Upload LoadTex2DArrayFiles(const FileSystem* fs, const std::vector<std::string>& fileNames, bool redGreen,
                           bool scaleDown, bool compress, bool mipmaps);

// The largest width or height that GL takes for an image uploaded to target (a
// texture target or a cube face): the cube-map limit for cube maps,
// GL_MAX_TEXTURE_SIZE otherwise.
int MaxTextureExtent(GLenum target);

// Raise TextureFileException for an image (named name in the message) larger
// than GL takes for target, or an array of more layers than GL takes. The readers
// ask them with the size an image's header declares, before its pixels are read.
void CheckTextureExtent(const std::string& name, int width, int height, GLenum target);
void CheckArrayLayers(const std::string& name, int layers);

// The GPU bytes of level 0 of the texture bound to target: its compressed size,
// or width * height * depth * the bytes of its format (24 bits counted as 32).
// Raises TextureFileException for a format this does not measure.
std::int64_t CompInternalSize(GLenum target, int width, int height, int depth, GLenum internalFormat,
                              const std::string& name);

}  // namespace tex_load
