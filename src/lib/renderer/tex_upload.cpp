/*
 * Reads TGA and Radiance HDR files and uploads them to the texture currently bound to the given
 * target. LoadTex2D2 picks the reader by extension, and the reader checks the sizes, changes the
 * pixels as asked, uploads level 0 with its level files and returns an Upload that describes the
 * result. LoadTex2DArrayFiles first allocates storage from the first file and then fills it layer
 * by layer. Byte size and compression are asked of GL, so those queries have to follow the upload
 * of level 0. Unusable content ends in FailTextureFile, and the code after such a call relies on
 * it not returning.
 */
#include "lib/renderer/tex_upload.h"

#include "game/globalutil.h"
#include "lib/renderer/mipmap_util.h"
#include "lib/renderer/tex_budget.h"
#include "lib/renderer/tex_error.h"
#include "lib/renderer/tex_image.h"
#include "lib/renderer/tex_load.h"
#include "lib/renderer/tex_names.h"
#include "lib/renderer/tex_state.h"
#include "lib/util/io/ltga.h"

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>

namespace tex_load {

namespace {

// Reads a TGA file for target; a file that does not read is the black 4 by 4
// stand-by image, a run-length encoded one, one larger than GL takes or one with
// more texels than the operation has left (found from its header, before the
// pixels are read) cannot be used.
LTGA ReadTga(const std::string& name, GLenum target) {
  int declaredWidth = 0, declaredHeight = 0;
  // When the header does not read, both checks are skipped and the outcome is left to the LTGA
  // constructor below.
  if (LTGA::ReadSize(name, &declaredWidth, &declaredHeight)) {
    CheckTextureExtent(name, declaredWidth, declaredHeight, target);
    TakeImageTexels(name, declaredWidth, declaredHeight);
  }
  try {
    LTGA image(name);
    if (image.GetWidth() < 1 || image.GetHeight() < 1 || image.GetPixels() == nullptr) {
      FailTextureFile(name, "the image has no pixels");
    }
    return image;
  } catch (const TgaRleException&) {
    FailTextureFile(name, "run-length encoded TGA images are not read");
  }
}

void HalveTga(LTGA& image, const std::string& name) {
  // One side below 2 is enough to keep the full size, so 1 by 64 stays as it is. Callers must take
  // the size from the image after this call, not assume that it was halved.
  if (image.GetWidth() < 2 || image.GetHeight() < 2) {
    std::cout << name << ": too small to halve, loaded at full size\n";
    return;
  }
  image.ScaleDown();
}

int Channels(const LTGA& image) { return image.GetBpp() / 8; }

// The level-i file of an image must be its halving in size and format.
void CheckLevel(const LTGA& level, const LTGA& image, int i, const std::string& levelName) {
  // Each side is halved rounding down but never below 1: for a 10 by 3 image, level 2 must be 2 by
  // 1.
  const int w = std::max(image.GetWidth() >> i, 1), h = std::max(image.GetHeight() >> i, 1);
  if (level.GetWidth() != w || level.GetHeight() != h) {
    FailTextureFile(levelName, "mip level " + std::to_string(i) + " must be " + std::to_string(w) + " by " +
                                   std::to_string(h) + " texels, not " + std::to_string(level.GetWidth()) + " by " +
                                   std::to_string(level.GetHeight()));
  }
  // The upload callbacks pass level 0's pixel format for every level, so a level file in another
  // format would be misread by GL.
  if (level.GetGLFormat() != image.GetGLFormat()) {
    FailTextureFile(levelName, "mip level " + std::to_string(i) + " has another pixel format than level 0");
  }
}

// numMipMaps includes level 0, so a value above 1 means that at least one level file exists.
// Half-size loading shrinks only level 0, and level files made for the full size would no longer
// fit it.
void CheckLevelFilesAllowed(int numMipMaps, bool scaleDown, bool redGreen, const std::string& name) {
  if (numMipMaps > 1 && scaleDown) FailTextureFile(name, "mip level files cannot be loaded at half size");
  if (numMipMaps > 1 && redGreen) FailTextureFile(name, "a red-green texture builds its own mip levels");
}

// Uploads the pixels of one mip level.
using LevelUpload = std::function<void(int level, int width, int height, const unsigned char* pixels)>;

// RGB or RGBA pixels as RGBA, level 0 first, then (when mipmaps is set) the
// pyramid made from them here.
void SignedNormalizedTexImage(int width, int height, int channels, const unsigned char* pixels, bool mipmaps,
                              const LevelUpload& upload) {
  // The cast comes first so that the product is formed in size_t and not in int.
  std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
    // Channels that the source lacks become 255: the RGB pixel 10, 20, 30 is stored as 10, 20, 30,
    // 255.
    for (int k = 0; k < 4; ++k) rgba[i * 4 + k] = k < channels ? pixels[i * channels + k] : 255;
  }
  // RGBA rows are a multiple of 4 bytes at any width. The caller may have set the alignment to 1
  // for its RGB source, and that value returns when this scope ends.
  UnpackAlignmentScope unpack(4);
  upload(0, width, height, rgba.data());
  if (!mipmaps) return;
  const std::vector<mipmap_util::Img> pyramid = mipmap_util::MakeMipmapPyramid(width, height, rgba);
  // The pyramid starts at the first halving, so its entry 0 goes to level 1.
  for (std::size_t k = 0; k < pyramid.size(); ++k) {
    upload(static_cast<int>(k) + 1, pyramid[k].width, pyramid[k].height, pyramid[k].pixels.data());
  }
}

// Reads the level files 1 .. numMipMaps - 1 of image (MipmapFileName of base and
// ext), each checked against it, for target; then uploads level 0 (pixels, image's
// own or changed) and the level files in level order. Returns whether a level
// file did not read and stands as the stand-by image.
bool UploadTgaLevels(const LTGA& image, const unsigned char* pixels, const std::string& base, const std::string& ext,
                     int numMipMaps, GLenum target, const LevelUpload& upload) {
  // The level files are all read and checked before the first upload, so a bad one fails while the
  // texture is still untouched. The price is that they are in memory together.
  std::vector<LTGA> levels;
  bool standBy = false;
  for (int i = 1; i < numMipMaps; ++i) {
    const std::string levelName = MipmapFileName(base, ext, i);
    levels.push_back(ReadTga(levelName, target));
    CheckLevel(levels.back(), image, i, levelName);
    // CheckLevel has already passed here, so a stand-by gets this far only where a 4 by 4 level of
    // its format is expected, such as level 2 of a 16 by 16 image.
    standBy = standBy || levels.back().IsStandBy();
  }
  upload(0, image.GetWidth(), image.GetHeight(), pixels);
  for (int i = 1; i < numMipMaps; ++i) {
    const LTGA& level = levels[i - 1];
    upload(i, level.GetWidth(), level.GetHeight(), level.GetPixels());
  }
  return standBy;
}

// SignedNormalizedTexImage copies the channels in order and uploads them as GL_RGBA, so the source
// has to start with red and green.
void CheckRedGreenSource(const LTGA& image, const std::string& name) {
  const unsigned format = image.GetGLFormat();
  if (format != GL_RGB && format != GL_RGBA) FailTextureFile(name, "a red-green texture needs RGB or RGBA pixels");
}

// The size and pixel size of a TGA image to upload with levels mip levels, and
// whether it is the stand-by of a file that did not read.
Upload UploadOf(const LTGA& image, int levels) {
  Upload up;
  up.width = image.GetWidth();
  up.height = image.GetHeight();
  up.bytesPerPixel = image.GetBpp() / 8;
  up.levels = levels;
  up.standBy = image.IsStandBy();
  return up;
}

// Asks about level 0 of the bound texture, which must have been uploaded or allocated before.
bool IsCompressed(GLenum target) {
  GLint compressed = GL_FALSE;
  glGetTexLevelParameteriv(target, 0, GL_TEXTURE_COMPRESSED, &compressed);
  return compressed == GL_TRUE;
}

// The driver may store a compressed format uncompressed, so the result is what GL reports and not
// what was requested.
bool EndCompression(GLenum target, bool requested, const std::string& name) {
  const bool compressed = IsCompressed(target);
  if (requested && !compressed) std::cout << name << ": compression request ignored\n";
  return compressed;
}

Upload LoadTga2D(const std::string& name, const std::string& base, const std::string& ext, GLenum target, bool redGreen,
                 bool scaleDown, bool compress, bool premultiplyAlpha, bool mipmaps, int numMipMaps, int rotation) {
  if (rotation != 0) FailTextureFile(name, "TGA cube faces are not turned");
  LTGA image = ReadTga(name, target);
  if (scaleDown) HalveTga(image, name);
  const GLenum format = image.GetGLFormat();
  std::unique_ptr<UnpackAlignmentScope> unpack;
  // TGA rows are passed without padding. A 5 texel wide RGB row has 15 bytes, and at an alignment
  // of 4 GL would step 16 and skew the image. The pointer keeps the scope alive for the level
  // files too.
  if (format != GL_RGBA) unpack = std::make_unique<UnpackAlignmentScope>(1);
  const unsigned char* pixels = image.GetPixels();
  // Declared outside the branch because pixels may point into it until the upload is done. The
  // image's own pixels stay unchanged.
  std::vector<unsigned char> premultiplied;
  if (format == GL_RGBA && premultiplyAlpha) {
    premultiplied.assign(pixels, pixels + static_cast<std::size_t>(image.GetWidth()) * image.GetHeight() * 4);
    PremultiplyAlpha(premultiplied.data(), image.GetWidth() * image.GetHeight());
    pixels = premultiplied.data();
  }
  Upload up = UploadOf(image, numMipMaps);
  GLenum internalFormat = format;
  bool requested = false;
  if (redGreen) {
    CheckRedGreenSource(image, name);
    // The source is still handed over as RGBA; GL keeps red and green for these two formats and
    // drops the rest.
    internalFormat = compress ? GL_COMPRESSED_RG_RGTC2 : GL_RG8;
    requested = compress;
    SignedNormalizedTexImage(up.width, up.height, Channels(image), pixels, mipmaps,
                             [&](int level, int w, int h, const unsigned char* rgba) {
                               glTexImage2D(target, level, internalFormat, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
                             });
  } else {
    if (compress) internalFormat = static_cast<GLenum>(GlobalUtil::CompressFormat(format));
    // CompressFormat may return the format unchanged, and then no compression counts as requested
    // and no message is printed.
    requested = internalFormat != format;
    if (UploadTgaLevels(image, pixels, base, ext, numMipMaps, target,
                        [&](int level, int w, int h, const unsigned char* levelPixels) {
                          glTexImage2D(target, level, internalFormat, w, h, 0, format, GL_UNSIGNED_BYTE, levelPixels);
                        })) {
      up.standBy = true;
    }
  }
  // Has to come after the upload, since the measurement reads level 0 back from GL.
  up.byteSize = CompInternalSize(target, up.width, up.height, 1, internalFormat, name);
  up.compressed = EndCompression(target, requested, name);
  return up;
}

// The width and height that an HDR file's header declares, before any pixel is read.
void ReadHdrSize(const std::string& name, int* width, int* height) {
  if (!Rgbe::ReadSize(name.c_str(), width, height)) FailTextureFile(name, "the header does not read");
}

Rgbe::CImage ReadHdr(const std::string& name) {
  Rgbe::CImage image = Rgbe::Load(name.c_str());
  if (image.width < 1 || image.height < 1) FailTextureFile(name, "the image does not read");
  return image;
}

// Uploads the image as level of target and lets its float pixels go first, so
// that they and the driver's copy are not held at once.
void UploadHdrLevel(GLenum target, int level, GLenum internalFormat, Rgbe::CImage& image) {
  const std::vector<unsigned char> bytes = ToRgbeBytes(image);
  // Swapping with an empty vector gives the memory back, which clear() need not do. Width and
  // height stay in the image, for the call below and for the caller.
  std::vector<CVec3f>().swap(image.pixels);
  glTexImage2D(target, level, internalFormat, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
}

Upload LoadHdr2D(const std::string& name, const std::string& base, const std::string& ext, GLenum target, bool redGreen,
                 bool scaleDown, bool compress, int numMipMaps, int rotation) {
  if (redGreen) FailTextureFile(name, "an HDR image cannot be a red-green texture");
  CheckLevelFilesAllowed(numMipMaps, scaleDown, false, name);
  // The declared size is checked and charged before ReadHdr, so an oversized file is refused
  // before its pixels are decoded.
  int declaredWidth = 0, declaredHeight = 0;
  ReadHdrSize(name, &declaredWidth, &declaredHeight);
  CheckTextureExtent(name, declaredWidth, declaredHeight, target);
  TakeImageTexels(name, declaredWidth, declaredHeight);
  Rgbe::CImage image = ReadHdr(name);
  if (scaleDown) {
    // Halving needs both sides even, so 6 by 5 is refused here, whereas a TGA image too small to
    // halve is loaded at full size.
    if (image.width % 2 != 0 || image.height % 2 != 0) {
      FailTextureFile(name, "an HDR image of odd width or height cannot be loaded at half size");
    }
    image = ScaleDown(image);
  }
  // From here on image.width and image.height are the turned sizes, and the level sizes below
  // derive from them.
  Rotate(image, rotation);
  const GLenum internalFormat = compress ? static_cast<GLenum>(GlobalUtil::CompressFormat(GL_RGBA)) : GL_RGBA;
  // A level file is turned like level 0, so its header gives the size turned back.
  const bool turned = rotation % 2 != 0;
  std::vector<Rgbe::CImage> levels;
  for (int i = 1; i < numMipMaps; ++i) {
    const std::string levelName = MipmapFileName(base, ext, i);
    const int w = std::max(image.width >> i, 1), h = std::max(image.height >> i, 1);
    int levelWidth = 0, levelHeight = 0;
    ReadHdrSize(levelName, &levelWidth, &levelHeight);
    // Example with one quarter turn: a level 0 file of 8 by 4 becomes 4 by 8, so level 1 must be 2
    // by 4. Its file declares 4 by 2, which matches once swapped.
    if (turned) std::swap(levelWidth, levelHeight);
    if (levelWidth != w || levelHeight != h) {
      FailTextureFile(levelName, "mip level " + std::to_string(i) + " must be " + std::to_string(w) + " by " +
                                     std::to_string(h) + " texels");
    }
    TakeImageTexels(levelName, w, h);
    levels.push_back(ReadHdr(levelName));
    Rotate(levels.back(), rotation);
  }
  // Each texel goes up as four bytes, so alignment 4 fits every row, whatever value was set
  // before.
  UnpackAlignmentScope unpack(4);
  UploadHdrLevel(target, 0, internalFormat, image);
  for (int i = 1; i < numMipMaps; ++i) UploadHdrLevel(target, i, internalFormat, levels[i - 1]);
  Upload up;
  up.width = image.width;
  up.height = image.height;
  up.bytesPerPixel = 3;
  up.levels = numMipMaps;
  up.byteSize = CompInternalSize(target, up.width, up.height, 1, internalFormat, name);
  up.compressed = EndCompression(target, internalFormat != GL_RGBA, name);
  return up;
}

// One layer of the bound array from a TGA file, with its level files; it must
// match the first layer (first) in size and format.
Upload LoadTex2DLayer2(const std::string& name, int layer, bool redGreen, bool scaleDown, bool mipmaps,
                       const Upload& first, const std::string& firstName) {
  std::string base, ext;
  if (!SplitExtension(name, &base, &ext) || ext != ".tga") FailTextureFile(name, "array layers must be TGA images");
  const int numMipMaps = mipmaps ? 1 + CountMipmapFiles(base, ext) : 1;
  CheckLevelFilesAllowed(numMipMaps, scaleDown, redGreen, name);
  LTGA image = ReadTga(name, GL_TEXTURE_2D_ARRAY);
  if (scaleDown) HalveTga(image, name);
  const GLenum format = image.GetGLFormat();
  std::unique_ptr<UnpackAlignmentScope> unpack;
  if (format != GL_RGBA) unpack = std::make_unique<UnpackAlignmentScope>(1);
  Upload up = UploadOf(image, numMipMaps);
  // The first layer's size was taken after any halving, so this comparison has to follow HalveTga
  // as well.
  if (up.width != first.width || up.height != first.height)
    FailTextureFile(name, "layer size differs from " + firstName);
  if (up.bytesPerPixel != first.bytesPerPixel) FailTextureFile(name, "layer format differs from " + firstName);
  // Layer 0 is exempt because the caller learns the level count from this function's result for
  // layer 0.
  if (layer > 0 && up.levels != first.levels) {
    FailTextureFile(name, "number of mip levels differs from " + firstName);
  }
  if (redGreen) {
    CheckRedGreenSource(image, name);
    SignedNormalizedTexImage(up.width, up.height, Channels(image), image.GetPixels(), mipmaps,
                             [&](int level, int w, int h, const unsigned char* rgba) {
                               // The layer is the z offset and the depth is 1, so one slice of
                               // storage that already exists is overwritten.
                               glTexSubImage3D(GL_TEXTURE_2D_ARRAY, level, 0, 0, layer, w, h, 1, GL_RGBA,
                                               GL_UNSIGNED_BYTE, rgba);
                             });
    return up;
  }
  if (UploadTgaLevels(image, image.GetPixels(), base, ext, numMipMaps, GL_TEXTURE_2D_ARRAY,
                      [&](int level, int w, int h, const unsigned char* levelPixels) {
                        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, level, 0, 0, layer, w, h, 1, format, GL_UNSIGNED_BYTE,
                                        levelPixels);
                      })) {
    up.standBy = true;
  }
  return up;
}

// Each level has a quarter of the texels of the one before, and 1 + 1/4 + 1/16 + ... tends to 4/3.
// Multiplying before dividing keeps precision: 1000 gives 1333.
std::int64_t MipChainSize(std::int64_t size) { return (4 * size) / 3; }

}  // namespace

Upload LoadTex2D2(const std::string& name, GLenum target, bool redGreen, bool scaleDown, bool compress,
                  bool premultiplyAlpha, bool mipmaps, int rotation) {
  std::string base, ext;
  if (!SplitExtension(name, &base, &ext)) FailTextureFile(name, "file name without extension");
  // Level files are looked for only when mipmaps are wanted; otherwise they are ignored, even if
  // present.
  const int numMipMaps = mipmaps ? 1 + CountMipmapFiles(base, ext) : 1;
  Upload up;
  if (ext == ".tga") {
    CheckLevelFilesAllowed(numMipMaps, scaleDown, redGreen, name);
    up = LoadTga2D(name, base, ext, target, redGreen, scaleDown, compress, premultiplyAlpha, mipmaps, numMipMaps,
                   rotation);
  } else if (ext == ".hdr") {
    up = LoadHdr2D(name, base, ext, target, redGreen, scaleDown, compress, numMipMaps, rotation);
  } else {
    FailTextureFile(name, "file with unknown extension");
  }
  // Both readers measure level 0 alone, so the rest of the chain is added here, once.
  if (mipmaps) up.byteSize = MipChainSize(up.byteSize);
  return up;
}

Upload LoadTex2DArrayFiles(const FileSystem* fs, const std::vector<std::string>& fileNames, bool redGreen,
                           bool scaleDown, bool compress, bool mipmaps) {
  std::vector<std::string> names;
  for (const std::string& name : fileNames) {
    // Without a file system the names are used as given, with no folder prefix and no fallback for
    // a missing file.
    names.push_back(fs != nullptr ? ResolveTexture(fs, GetTexturePath(), name) : name);
  }
  std::string base, ext;
  if (!SplitExtension(names[0], &base, &ext) || ext != ".tga") {
    FailTextureFile(names[0], "array layers must be TGA images");
  }
  const int layers = static_cast<int>(names.size());
  CheckArrayLayers(names[0], layers);
  // The first file is read here for its size and format, which the storage needs, and again as
  // layer 0 in the loop below. Its texels are therefore charged twice.
  LTGA first = ReadTga(names[0], GL_TEXTURE_2D_ARRAY);
  if (scaleDown) HalveTga(first, names[0]);
  const GLenum format = first.GetGLFormat();
  GLenum internalFormat = format;
  bool requested = false;
  if (redGreen) {
    internalFormat = compress ? GL_COMPRESSED_RG_RGTC2 : GL_RG8;
    requested = compress;
  } else {
    if (compress) internalFormat = static_cast<GLenum>(GlobalUtil::CompressFormat(format));
    requested = internalFormat != format;
  }
  glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, internalFormat, first.GetWidth(), first.GetHeight(), layers, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, nullptr);
  // This creates the smaller levels, since glTexSubImage3D can only write to levels that exist.
  // Their contents are replaced later, by level files, the red-green pyramid or a second
  // generation.
  if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
  Upload up;
  up.width = first.GetWidth();
  up.height = first.GetHeight();
  up.bytesPerPixel = first.GetBpp() / 8;
  up.byteSize = CompInternalSize(GL_TEXTURE_2D_ARRAY, up.width, up.height, layers, internalFormat, names[0]);
  if (mipmaps) up.byteSize = MipChainSize(up.byteSize);
  for (int i = 0; i < layers; ++i) {
    const Upload layer = LoadTex2DLayer2(names[i], i, redGreen, scaleDown, mipmaps, up, names[0]);
    // Must be set before layer 1 is loaded, because later layers compare their level count with
    // it.
    if (i == 0) up.levels = layer.levels;
    up.standBy = up.standBy || layer.standBy;
  }
  // A count of 1 means that no level files were found. The chain is then generated from the filled
  // layers, except for red-green, whose layers have already uploaded their own pyramids. 256 by 64
  // gives 9 levels.
  if (mipmaps && up.levels == 1) {
    if (!redGreen) glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
    up.levels = MipLevelCount(up.width, up.height);
  }
  up.compressed = EndCompression(GL_TEXTURE_2D_ARRAY, requested, fileNames[0]);
  return up;
}

int MaxTextureExtent(GLenum target) {
  // The six cube face targets have consecutive values, so a range test covers them.
  const bool face = target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z;
  GLint extent = 0;
  glGetIntegerv(face || target == GL_TEXTURE_CUBE_MAP ? GL_MAX_CUBE_MAP_TEXTURE_SIZE : GL_MAX_TEXTURE_SIZE, &extent);
  return extent;
}

void CheckTextureExtent(const std::string& name, int width, int height, GLenum target) {
  const int extent = MaxTextureExtent(target);
  if (width <= extent && height <= extent) return;
  FailTextureFile(name, std::to_string(width) + " by " + std::to_string(height) + " texels, more than GL takes (" +
                            std::to_string(extent) + " a side)");
}

void CheckArrayLayers(const std::string& name, int layers) {
  GLint most = 0;
  glGetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &most);
  if (layers > most) {
    FailTextureFile(name, std::to_string(layers) + " layers, more than GL takes (" + std::to_string(most) + ")");
  }
}

std::int64_t CompInternalSize(GLenum target, int width, int height, int depth, GLenum internalFormat,
                              const std::string& name) {
  // For compressed storage GL gives the exact size of level 0, and the formula below is skipped.
  if (IsCompressed(target)) {
    GLint size = 0;
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &size);
    return size;
  }
  const std::int64_t texels = static_cast<std::int64_t>(width) * height * depth;
  switch (internalFormat) {
    // Handled apart because its three 9-bit channels would add up to 27 bits, which the test below
    // refuses.
    case GL_RGB9_E5:
      return texels * 4;
    case GL_RED:
    case GL_RGB:
    case GL_RGBA:
    // The compressed formats listed here are reached only when GL stored the texture uncompressed
    // after all, so their channel sizes can be added up.
    case GL_COMPRESSED_RED:
    case GL_RG8:
    case GL_COMPRESSED_RGBA_S3TC_DXT1_EXT:
    case GL_COMPRESSED_RGBA_S3TC_DXT5_EXT:
    case GL_COMPRESSED_RGB:
    case GL_COMPRESSED_RGBA:
    case GL_COMPRESSED_RED_RGTC1:
    case GL_COMPRESSED_RG_RGTC2:
      break;
    default:
      FailTextureFile(name, "internal format " + std::to_string(internalFormat) + " cannot be measured");
  }
  int bits = 0;
  // Channels that the format lacks report 0: GL_RG8 gives 8 + 8 + 0 + 0 = 16 bits, so 256 by 256
  // texels take 131072 bytes.
  for (GLenum channel : {GL_TEXTURE_RED_SIZE, GL_TEXTURE_GREEN_SIZE, GL_TEXTURE_BLUE_SIZE, GL_TEXTURE_ALPHA_SIZE}) {
    GLint size = 0;
    glGetTexLevelParameteriv(target, 0, channel, &size);
    bits += size;
  }
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    FailTextureFile(name, std::to_string(bits) + " bits per texel cannot be measured");
  }
  // With the rounding, 64 by 64 RGB texels count as 4096 * 32 / 8 = 16384 bytes.
  if (bits == 24) bits = 32;
  return texels * bits / 8;
}

}  // namespace tex_load
