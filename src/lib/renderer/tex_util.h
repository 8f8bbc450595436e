#pragma once
// Texture: the record of one loaded GL texture, and tex_util::Load, which turns a
// texture description into one.
//
// Load creates the GL texture, decides the load options from the description and
// the settings record (useTextureCompression, useTextureScaleDown,
// maxDegreeOfAnisotropy), reads the file through tex_load (containers first, then
// TGA and HDR images with the compressed cache) and applies the description's
// sampling parameters. It never fails on outside input: a name the file system
// refuses, a missing or unusable file, one larger than GL takes, or one that
// memory cannot hold gives the fallback image (tex_load_file.h) with its
// "texture load error: <file>: <reason>" line, and the GL texture name is valid
// in every case; no exception leaves it. The texture binding of the target on the active unit is
// restored.
//
// Every texture made here counts into a module-wide memory figure until it is
// released; it is separate from the GPU memory ledger of the render passes.

#include "lib/gl/gl.h"
#include "lib/renderer/texturedesc.h"

#include <cstdint>
#include <string>
#include <vector>

class FileSystem;

struct Texture {
  GLuint id = 0;      // 0: nothing loaded
  GLenum target = 0;  // GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP or GL_TEXTURE_2D_ARRAY
  // The size reported to users: half the texels of a "@2x" user-interface image.
  int width = 0;
  int height = 0;
  int bytesPerPixel = 0;      // of the source image, 1 to 4 (3 for HDR)
  std::int64_t byteSize = 0;  // GPU bytes counted for the texture

  // Deletes the GL texture and takes byteSize off the memory figure. The record
  // itself is left as it is; the caller discards it.
  void Release() const;
};

namespace tex_util {

// The GL values of the description's modes. A value outside its enumeration is
// an assertion failure.
GLenum GetTarget(engine::TexType type);
GLenum GetMagFilter(engine::MagFilterMode mode);
GLenum GetMinFilter(engine::MinFilterMode mode);
GLenum GetWrapMode(engine::WrapMode mode);

// The anisotropy that textures get: the settings' maxDegreeOfAnisotropy, but at
// most 1 on a software rasteriser (GL::LoadedSoftwareRasterizer). Such a
// rasteriser's anisotropic filter reads the whole footprint of a pixel: on a
// face seen almost edge-on, a texture without a mip chain then takes tens of
// seconds to draw, and a crowd of distant models about twenty times as long.
float AppliedAnisotropy();

// On the texture bound to target: the mag filter, min filter, S and T wrap modes
// in that order, then AppliedAnisotropy. No R wrap mode.
void ApplySamplingParameters(GLenum target, engine::MagFilterMode magFilter, engine::MinFilterMode minFilter,
                             engine::WrapMode wrapS, engine::WrapMode wrapT);

// A new GL texture filled as the description says. fs may be null: names then
// resolve against the texture folder and the working directory.
Texture Load(const FileSystem* fs, const engine::TextureDesc& td);

// A new GL_TEXTURE_2D_ARRAY whose layers are the listed TGA files in list order
// (names resolved against the texture folder when fs is given, used as they are
// otherwise); no cache. The list must not be empty.
Texture Load2DArray(const FileSystem* fs, const std::vector<std::string>& fileNames, engine::MagFilterMode magFilter,
                    engine::MinFilterMode minFilter, engine::WrapMode wrapS, engine::WrapMode wrapT,
                    bool compressionAllowed, bool redGreen, bool scaleDownAllowed);

// The byteSize of every texture made by Load or Load2DArray and not yet released.
std::int64_t GetTextureMemory();

}  // namespace tex_util
