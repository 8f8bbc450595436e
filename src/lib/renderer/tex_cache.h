#pragma once
// The cache of compressed textures: what the GL driver made of a texture that it
// was asked to compress is read back and stored, and the next load with the same
// options uploads the stored levels directly, as long as the cache file is not
// older than its source (equal times count as fresh).
//
// A cache file mirrors its source's relative path below the cache folder:
// cache folder + name + ".compressed", then ".pa" (premultiplied alpha), ".mm"
// (mip chain), ".rg8" (red-green), ".2x" (half size), in that order. The name is
// normalised first and every ".." in it becomes "__"; an absolute name keeps its
// file name below a folder named by SanitizeFolderName of its folder. Absolute is
// judged by the text on every host: a POSIX name from "/", or a Windows name with
// a root name and a root directory, a drive ("D:/") or a network prefix
// ("//host/"), either separator. A name that would still land outside the cache
// folder has no cache file.
//
// Layout, every number a 32-bit signed little-endian integer, no magic:
//   internalFormat, width (1..16384), height (1..16384),
//   layers (1..16384, 2D arrays only), bytesPerPixel (1..4), levelCount,
//   then per level: byteCount and byteCount bytes as GL returns the level.
// Generic compressed formats are stored as the specific ones GL chooses for them.
//
// Nothing here fails the load: a missing, stale, damaged or unreadable cache file
// means "no cache"; a cache file that cannot be written, or whose folder leads
// out of the cache folder through a link, is reported with one line per cache
// folder, and the texture is kept.

#include "lib/gl/gl.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tex_load {

// One character per code point: ASCII letters, digits and "." stay, "-" stays,
// anything else becomes "_". Invalid UTF-8 raises std::out_of_range.
std::string SanitizeFolderName(const std::string& text);

// The cache file of the resolved source name with these options, or the empty
// string when the name cannot be placed inside the cache folder.
std::string CacheFileName(const std::string& name, bool premultiplyAlpha, bool mipmaps, bool redGreen, bool scaleDown);

// GL_COMPRESSED_RGB, _RGBA, _RED and _RG as DXT1, DXT5, RGTC1 and RGTC2; others unchanged.
GLenum SpecificCompressedFormat(GLenum internalFormat);

// The levels of a cache file. layers is in and out: 0 on entry means the file has
// a layers field. False (and no levels) for a file that does not open, a value
// out of range, a count or byte count that the file cannot hold, or a short read;
// the values read before stay in the outputs.
bool LoadCompressedTextureData(int& internalFormat, int& width, int& height, int& layers, int& bytesPerPixel,
                               std::vector<std::vector<unsigned char>>& levels, const std::string& fileName);

// Fills the texture bound to target from the cache file when it exists, is not
// older than sourceName and uploads without a GL error. The caller sets
// GL_TEXTURE_MAX_LEVEL to numMipMaps - 1.
bool LoadCompressedTextureFromFile(GLenum target, int& width, int& height, int& bytesPerPixel, std::int64_t& byteSize,
                                   int& numMipMaps, const std::string& cacheName, const std::string& sourceName);

// The texture bound to target from the cache file of the resolved source
// fileName with these options (CacheFileName, then LoadCompressedTextureFromFile
// with fileName as the source); false when there is none to use. Raises as
// CacheFileName does.
bool LoadCachedTexture(const std::string& fileName, GLenum target, bool premultiplyAlpha, bool mipmaps, bool redGreen,
                       bool scaleDown, int* width, int* height, int* bytesPerPixel, std::int64_t* byteSize,
                       int* numMipMaps);

// Writes the cache file of fileName (mipmaps meaning levelCount > 1) from the
// texture bound to target, whose level 0 must be compressed (an assertion).
void WriteCompressedTexture(const std::string& fileName, GLenum target, bool premultiplyAlpha, int levelCount,
                            bool redGreen, bool scaleDown, int width, int height, int bytesPerPixel);

// Reads levelCount levels of the texture bound to target and writes them to cacheName.
void WriteCompressedTextureToFile(GLenum target, int levelCount, int width, int height, int bytesPerPixel,
                                  const std::string& cacheName);

// Writes the file under a name of its own beside cacheName, made exclusively and
// never through a link, and renames it into place, creating the folders; layers 0
// writes no layers field. cacheName must lie in the cache folder: a folder on the
// way that resolves outside it (a link) is refused before anything is made there.
// False, after the report, when it cannot be written.
bool WriteCompressedFile(int internalFormat, int width, int height, int layers, int bytesPerPixel,
                         const std::vector<std::vector<unsigned char>>& levels, const std::string& cacheName);

}  // namespace tex_load
