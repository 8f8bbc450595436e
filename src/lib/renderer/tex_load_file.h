#pragma once
// The readers of TGA and Radiance HDR textures: a 2D texture, the six faces of a
// cube map or the numbered layers of a 2D array, each with optional level files
// ("_mm_1", "_mm_2", ...), red-green packing, half-size loading and GL
// compression, through the compressed cache.
//
// They fill the texture bound to the target of the type and set its
// GL_TEXTURE_MAX_LEVEL; they report width, height and bytes per pixel of the
// loaded image and return the GPU byte size (24 bits counted as 32, a mip chain
// as 4/3 of level 0).
//
// File naming (base and ext: a name split at its last "."):
//   mip level i      base + "_mm_" + i + ext, from the resolved image name
//   TGA cube faces   base + "_1" .. "_6" + ext in GL face order +X -X +Y -Y +Z -Z
//   HDR cube faces   base + "_4" "_5" "_1" "_0" "_2" "_3" + ext, turned by
//                    1, -1, 0, 2, 1, 1 quarter turns
//   array layers     base + "_0", "_1", ... up to the first gap, base and ext from
//                    resolving the name with "_0"
//
// Content that the loader cannot use (see tex_error.h) never reaches an
// assertion: the reader prints "texture load error: <file>: <reason>" and loads
// the fallback image (tex_names.h) in the same target. Only pictures made from
// the files themselves go into the cache: neither that fallback nor the black
// stand-by of a TGA file that does not read (a level file or layer included)
// is stored under a texture's name, so a whole file put in its place later is
// read whatever its date.

#include "lib/renderer/texturedesc.h"

#include <cstdint>
#include <string>
#include <vector>

class FileSystem;

namespace tex_load {

std::int64_t LoadFile(const FileSystem* fs, engine::TexType type, const std::string& fileName, bool premultiplyAlpha,
                      bool redGreen, bool scaleDown, bool compress, bool mipmaps, int* width, int* height,
                      int* bytesPerPixel);

// The layers of the bound GL_TEXTURE_2D_ARRAY from the listed TGA files, in list
// order (not empty: an assertion); compress and scaleDown are combined with the
// settings' useTextureCompression and useTextureScaleDown. No cache.
std::int64_t LoadTex2DArray(const FileSystem* fs, const std::vector<std::string>& fileNames, bool redGreen,
                            bool scaleDown, bool compress, bool mipmaps, int* width, int* height, int* bytesPerPixel);

}  // namespace tex_load
