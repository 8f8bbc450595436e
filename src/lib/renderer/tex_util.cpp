/*
 * Turns a texture description into a GL texture and keeps a running byte count of the textures
 * made here. Load derives its options from the description and the settings, picks the file to
 * read, tries the DDS reader and then the general one, sets the sampling and, if asked, builds an
 * alpha-scaled mip chain. Load2DArray is the shorter route for a list of layers. Both add the
 * loaded size to s_textureMemory, and Texture::Release takes the same figure off again, so a
 * record must be released once only, whichever copy of it is used.
 */
#include "lib/renderer/tex_util.h"

#include "game/globalsettings.h"
#include "lib/core/assert.h"
#include "lib/gl/util/state_scope.h"
#include "lib/renderer/mipmap_util.h"
#include "lib/renderer/tex_dds.h"
#include "lib/renderer/tex_error.h"
#include "lib/renderer/tex_load.h"
#include "lib/renderer/tex_load_file.h"
#include "lib/renderer/tex_names.h"
#include "lib/util/io/fileio.h"

#include <algorithm>
#include <iostream>

namespace {

// Not atomic, so loads and releases have to stay on one thread.
std::int64_t s_textureMemory = 0;

// A backward search from position 0 can match only at the start: "ui/a.tga" has the prefix "ui/",
// "maps/ui/a.tga" does not.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Whether the high-resolution image of a user-interface name exists. A name the
// file system refuses has none; its own load reports why.
bool HasHiResImage(const FileSystem* fs, const std::string& hiRes) {
  bool found = false;
  // The prefix is tested first, so names outside "ui/" cost no file lookup. The failure text is
  // dropped, and found stays false when resolving raises.
  tex_load::FailureOf(hiRes,
                      [&] { found = StartsWith(hiRes, "ui/") && !tex_load::ResolveName(fs, hiRes, false).empty(); });
  return found;
}

}  // namespace

void Texture::Release() const {
  // GL ignores the name 0 and an empty record has byteSize 0, so releasing a record that was never
  // loaded changes nothing.
  glDeleteTextures(1, &id);
  s_textureMemory -= byteSize;
}

namespace tex_util {

GLenum GetTarget(engine::TexType type) {
  switch (type) {
    case engine::TexType::TWOD:
      return GL_TEXTURE_2D;
    case engine::TexType::CUBE_MAP:
      return GL_TEXTURE_CUBE_MAP;
    case engine::TexType::TWOD_ARRAY:
      return GL_TEXTURE_2D_ARRAY;
  }
  VANDRELLE_ASSERT(false);
  return 0;
}

GLenum GetMagFilter(engine::MagFilterMode mode) {
  switch (mode) {
    case engine::MagFilterMode::NEAREST:
      return GL_NEAREST;
    case engine::MagFilterMode::LINEAR:
      return GL_LINEAR;
  }
  VANDRELLE_ASSERT(false);
  return 0;
}

GLenum GetMinFilter(engine::MinFilterMode mode) {
  switch (mode) {
    case engine::MinFilterMode::NEAREST:
      return GL_NEAREST;
    case engine::MinFilterMode::LINEAR:
      return GL_LINEAR;
    case engine::MinFilterMode::LINEAR_MIPMAP_LINEAR:
      return GL_LINEAR_MIPMAP_LINEAR;
  }
  VANDRELLE_ASSERT(false);
  return 0;
}

GLenum GetWrapMode(engine::WrapMode mode) {
  switch (mode) {
    case engine::WrapMode::REPEAT:
      return GL_REPEAT;
    case engine::WrapMode::CLAMP_TO_EDGE:
      return GL_CLAMP_TO_EDGE;
  }
  VANDRELLE_ASSERT(false);
  return 0;
}

float AppliedAnisotropy() {
  const float degree = GetAppConfig().maxDegreeOfAnisotropy;
  // With a setting of 16 this gives 1 on a software rasteriser and 16 elsewhere; a setting below 1
  // passes through in both cases.
  return GL::LoadedSoftwareRasterizer() ? std::min(degree, 1.0f) : degree;
}

void ApplySamplingParameters(GLenum target, engine::MagFilterMode magFilter, engine::MinFilterMode minFilter,
                             engine::WrapMode wrapS, engine::WrapMode wrapT) {
  glTexParameteri(target, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(GetMagFilter(magFilter)));
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(GetMinFilter(minFilter)));
  glTexParameteri(target, GL_TEXTURE_WRAP_S, static_cast<GLint>(GetWrapMode(wrapS)));
  glTexParameteri(target, GL_TEXTURE_WRAP_T, static_cast<GLint>(GetWrapMode(wrapT)));
  glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, AppliedAnisotropy());
}

Texture Load(const FileSystem* fs, const engine::TextureDesc& td) {
  Texture texture;
  texture.target = GetTarget(td.type);
  // Must stand before glBindTexture, since it has to capture the caller's binding to put it back
  // on return.
  GL::TextureBindingScope binding(texture.target);
  glGenTextures(1, &texture.id);
  glBindTexture(texture.target, texture.id);

  const AppConfig& config = GetAppConfig();
  // One value decides both the filter and the chain: GL treats a texture with a mipmap filter but
  // an incomplete chain as incomplete.
  const bool mipmaps = td.minFilter == engine::MinFilterMode::LINEAR_MIPMAP_LINEAR;
  const bool compress = config.useTextureCompression && td.compressionAllowed;
  const bool scaleDown = config.useTextureScaleDown && td.scaleDownAllowed;

  std::string name = td.fileName;
  const std::string hiRes = io::AppendToStem(td.fileName, "@2x").generic_string();
  // From here on name is the file really read, while td.fileName stays the requested one; the
  // difference between them is tested again at the end.
  if (HasHiResImage(fs, hiRes)) name = hiRes;

  std::string base, ext;
  // ext is filled by SplitExtension, so it may be compared only after that call has succeeded.
  const bool container = tex_load::SplitExtension(name, &base, &ext) && ext == ".dds";
  float alphaScale = td.mipmapAlphaScale;
  // Cleared here rather than at the upload below, so that the later test of alphaScale alone is
  // enough to know a plain 2D image was loaded.
  if (alphaScale > 0.0f && (container || td.type != engine::TexType::TWOD)) {
    std::cout << td.fileName << ": mipmapAlphaScale applies to 2D images only, ignored\n";
    alphaScale = 0.0f;
  }

  std::int64_t size = 0;
  if (container) {
    size = tex_load::LoadDds(fs, td.type, name, texture.target, scaleDown, td.redGreen, td.compressionAllowed, mipmaps,
                             &texture.width, &texture.height, &texture.bytesPerPixel);
  }
  // Reached for every other format, and also for a container whose reader returned 0; the same
  // name then goes through the general loader, which overwrites the size fields.
  if (size == 0) {
    size = tex_load::LoadFile(fs, td.type, name, false, td.redGreen, scaleDown, compress, mipmaps, &texture.width,
                              &texture.height, &texture.bytesPerPixel);
  }
  ApplySamplingParameters(texture.target, td.magFilter, td.minFilter, td.wrapS, td.wrapT);
  // Runs while width and height are still the real level 0 size, so it has to come before the
  // halving for "@2x" images. A failure is only printed, and the texture is still returned.
  if (alphaScale > 0.0f) {
    const std::string failure = tex_load::FailureOf(name, [&] {
      mipmap_util::UploadMipmapChain(texture.id, texture.width, texture.height, alphaScale);
    });
    if (!failure.empty()) std::cout << "texture load error: " << failure << ", its mip levels keep their alpha\n";
  }

  texture.byteSize = size;
  s_textureMemory += size;
  // Only the reported size is halved, so layouts see the same extent for either image: a 512 x 128
  // "@2x" file reports 256 x 64. byteSize keeps the full amount, which Release needs to balance
  // the count.
  if (name != td.fileName) {
    texture.width /= 2;
    texture.height /= 2;
  }
  return texture;
}

// Unlike Load, this takes the compression and scale-down flags as given, without combining them
// with the settings here, and looks for no "@2x" variant.
Texture Load2DArray(const FileSystem* fs, const std::vector<std::string>& fileNames, engine::MagFilterMode magFilter,
                    engine::MinFilterMode minFilter, engine::WrapMode wrapS, engine::WrapMode wrapT,
                    bool compressionAllowed, bool redGreen, bool scaleDownAllowed) {
  Texture texture;
  texture.target = GL_TEXTURE_2D_ARRAY;
  GL::TextureBindingScope binding(texture.target);
  glGenTextures(1, &texture.id);
  glBindTexture(texture.target, texture.id);
  texture.byteSize = tex_load::LoadTex2DArray(fs, fileNames, redGreen, scaleDownAllowed, compressionAllowed,
                                              minFilter == engine::MinFilterMode::LINEAR_MIPMAP_LINEAR, &texture.width,
                                              &texture.height, &texture.bytesPerPixel);
  ApplySamplingParameters(texture.target, magFilter, minFilter, wrapS, wrapT);
  s_textureMemory += texture.byteSize;
  return texture;
}

std::int64_t GetTextureMemory() { return s_textureMemory; }

}  // namespace tex_util
