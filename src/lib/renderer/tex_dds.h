#pragma once
// Container textures (tex_container.h): a 2D texture from one file, a cube map
// from six 2D files base + "_1" .. "_6" + ext in GL face order, a 2D array from
// the numbered files base + "_0", "_1", ... up to the first gap (base and ext
// from resolving the name with "_1" or "_0" inserted before its extension).
// No cache.
//
// The containers must fit the description: a description that allows compression
// needs a block-compressed container and one that forbids it an uncompressed one;
// one with a mip chain needs more than one level; faces and layers agree in
// format, levels and size; a red-green description needs an RGTC2 (BC5) format
// and only it; GL must take its size and layer count. A container that does not
// fit prints its reason and gives 0, after which the caller loads the fallback
// image; so does any failure while the files are resolved, read and assembled
// (a name the file system refuses, memory that runs out): "texture load error:
// <file>: <reason>".

#include "lib/gl/gl.h"
#include "lib/renderer/tex_container.h"
#include "lib/renderer/texturedesc.h"

#include <cstdint>
#include <string>

class FileSystem;

namespace tex_load {

// Fills the texture bound to target; returns its byte size, or 0 when the files
// cannot be used ("error loading dds file: <name>" when the first file does not
// read). Reports the level-0 size and the channels of the format. With scaleDown
// the top level is dropped, unless the container has a single level, which then
// loads at full size.
std::int64_t LoadDds(const FileSystem* fs, engine::TexType type, const std::string& fileName, GLenum target,
                     bool scaleDown, bool redGreen, bool compress, bool mipmaps, int* width, int* height,
                     int* bytesPerPixel);

// Whether count containers can be used together; the first misfit prints
// "<file>: <reason>" on standard output.
bool CheckTextures(int count, const std::string* fileNames, const tex_container::Container* textures, bool compress,
                   bool mipmaps);

// Uploads every level, face and layer into the texture bound to target, sets
// its base and max level and returns the byte size (a mip chain counted 4/3 of
// level 0). Raises TextureFileException when redGreen does not match the format,
// target not the container's kind, or the size or the layers are more than GL
// takes.
std::int64_t UploadTexture(const tex_container::Container& texture, GLenum target, bool redGreen,
                           const std::string& fileName);

}  // namespace tex_load
