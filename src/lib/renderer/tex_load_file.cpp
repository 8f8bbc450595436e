#include "lib/renderer/tex_load_file.h"

#include "game/globalsettings.h"
#include "lib/core/assert.h"
#include "lib/renderer/tex_budget.h"
#include "lib/renderer/tex_cache.h"
#include "lib/renderer/tex_error.h"
#include "lib/renderer/tex_load.h"
#include "lib/renderer/tex_names.h"
#include "lib/renderer/tex_upload.h"

#include <array>
#include <iostream>
#include <stdexcept>

namespace tex_load {

namespace {

// One cube face: the text put between base name and extension, and the rotation handed to
// LoadTex2D2. Its place in the array is its offset from GL_TEXTURE_CUBE_MAP_POSITIVE_X, so the
// order of the entries matters.
struct Face {
  const char* suffix;
  int rotation;
};
constexpr std::array<Face, 6> kTgaFaces = {{{"_1", 0}, {"_2", 0}, {"_3", 0}, {"_4", 0}, {"_5", 0}, {"_6", 0}}};
// HDR faces are numbered from 0 and in another order than GL's: positive X reads "_4" with
// rotation 1, negative Y reads "_0" with rotation 2.
constexpr std::array<Face, 6> kHdrFaces = {{{"_4", 1}, {"_5", -1}, {"_1", 0}, {"_0", 2}, {"_2", 1}, {"_3", 1}}};

// Takes a count and gives GL the index of the last level, so 9 levels become 8.
void SetMaxLevel(GLenum target, int levels) { glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, levels - 1); }

void Report(const Upload& up, int* width, int* height, int* bytesPerPixel) {
  *width = up.width;
  *height = up.height;
  *bytesPerPixel = up.bytesPerPixel;
}

// A name whose folder is not UTF-8 has no cache; said once per load.
void ReportNoCache(const std::string& name) {
  std::cout << name << ": the folder name is not UTF-8, no texture cache\n";
}

// The cache file name, or none when the name cannot be placed in the cache.
std::string SafeCacheFileName(const std::string& name, bool premultiplyAlpha, bool mipmaps, bool redGreen,
                              bool scaleDown) {
  try {
    return CacheFileName(name, premultiplyAlpha, mipmaps, redGreen, scaleDown);
  } catch (const std::out_of_range&) {
    ReportNoCache(name);
    // The empty string tells LoadCube to do without the cache; the load itself goes on.
    return std::string();
  }
}

// False sends the caller to the image files. A hit fills the dimensions, byte size and level count
// but not the compressed and standBy flags; that is enough, because no caller goes on to
// WriteCache after a hit.
bool TryCache(const std::string& resolved, GLenum target, bool premultiplyAlpha, bool mipmaps, bool redGreen,
              bool scaleDown, Upload* up) {
  try {
    return LoadCachedTexture(resolved, target, premultiplyAlpha, mipmaps, redGreen, scaleDown, &up->width, &up->height,
                             &up->bytesPerPixel, &up->byteSize, &up->levels);
  } catch (const std::out_of_range&) {
    ReportNoCache(resolved);
    return false;
  }
}

// Only what the driver compressed from the files themselves is kept: never an
// upload that holds the stand-by of a file that did not read.
void WriteCache(const std::string& resolved, GLenum target, bool premultiplyAlpha, int levels, bool redGreen,
                bool scaleDown, const Upload& up) {
  if (!up.compressed || up.standBy) return;
  try {
    WriteCompressedTexture(resolved, target, premultiplyAlpha, levels, redGreen, scaleDown, up.width, up.height,
                           up.bytesPerPixel);
  } catch (const std::out_of_range&) {
    // Reported when the cache was looked up.
  } catch (const std::bad_alloc&) {
    // Caught here because the texture is already uploaded. Let through, the exception would reach
    // FailureOf and the fallback image would replace a good texture.
    std::cout << resolved << ": not enough memory to write its cache file, the texture is kept\n";
  }
}

// Makes the chain when one is wanted and no level files gave it; the levels after.
int CompleteMipmaps(GLenum target, const Upload& up, bool redGreen, bool mipmaps) {
  if (!mipmaps || up.levels != 1) return up.levels;
  if (!redGreen) glGenerateMipmap(target);
  // A full chain runs down to 1 by 1, so 256 by 64 has 9 levels. The count goes on to both
  // WriteCache and SetMaxLevel.
  return MipLevelCount(up.width, up.height);
}

std::int64_t Load2D(const FileSystem* fs, const std::string& fileName, bool premultiplyAlpha, bool redGreen,
                    bool scaleDown, bool compress, bool mipmaps, Upload* result) {
  const std::string resolved = ResolveTexture(fs, GetTexturePath(), fileName);
  Upload up;
  if (compress && TryCache(resolved, GL_TEXTURE_2D, premultiplyAlpha, mipmaps, redGreen, scaleDown, &up)) {
    SetMaxLevel(GL_TEXTURE_2D, up.levels);
    *result = up;
    return up.byteSize;
  }
  // The whole record is replaced, so nothing that a failed cache lookup wrote into it survives.
  up = LoadTex2D2(resolved, GL_TEXTURE_2D, redGreen, scaleDown, compress, premultiplyAlpha, mipmaps, 0);
  // The chain has to be complete before WriteCache, which is told to store this number of levels.
  const int levels = CompleteMipmaps(GL_TEXTURE_2D, up, redGreen, mipmaps);
  WriteCache(resolved, GL_TEXTURE_2D, premultiplyAlpha, levels, redGreen, scaleDown, up);
  SetMaxLevel(GL_TEXTURE_2D, levels);
  *result = up;
  return up.byteSize;
}

std::int64_t LoadCube(const FileSystem* fs, const std::string& fileName, bool premultiplyAlpha, bool redGreen,
                      bool scaleDown, bool compress, bool mipmaps, Upload* result) {
  std::string base, ext;
  if (!SplitExtension(fileName, &base, &ext)) FailTextureFile(fileName, "file name without extension");
  // The extension decides both the numbering of the face files and their rotations.
  const std::array<Face, 6>& faces = ext == ".hdr" ? kHdrFaces : kTgaFaces;
  std::array<std::string, 6> names;
  bool cacheUsable = compress;
  for (int i = 0; i < 6; ++i) {
    // The names are resolved even when the cache is out of the question, since the upload from
    // files needs them too.
    names[i] = ResolveTexture(fs, GetTexturePath(), base + faces[i].suffix + ext);
    const std::string cacheName = SafeCacheFileName(names[i], premultiplyAlpha, mipmaps, redGreen, scaleDown);
    // One missing cache file rules out the cache for the whole cube, before any face has been
    // uploaded.
    cacheUsable = cacheUsable && !cacheName.empty() && FileExists(cacheName);
  }
  // All six faces from the cache, or all six from their files.
  std::array<Upload, 6> ups;
  bool cached = cacheUsable;
  // A cache file can exist and still not load. If faces 0 to 2 succeed and face 3 fails, the loop
  // stops with cached false and the next loop uploads all six again from their files, so that
  // compressed and freshly read faces are not mixed.
  for (int i = 0; i < 6 && cached; ++i) {
    cached =
        TryCache(names[i], GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, premultiplyAlpha, mipmaps, redGreen, scaleDown, &ups[i]);
  }
  for (int i = 0; i < 6 && !cached; ++i) {
    ups[i] = LoadTex2D2(names[i], GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, redGreen, scaleDown, compress, premultiplyAlpha,
                        mipmaps, faces[i].rotation);
  }
  std::int64_t size = 0;
  for (int i = 0; i < 6; ++i) {
    // GL needs square faces of one size for a complete cube map. For i = 0 the comparisons with
    // itself hold, which leaves the test for a square.
    if (ups[i].width != ups[0].width || ups[i].height != ups[0].height || ups[i].width != ups[i].height) {
      FailTextureFile(names[i], "cube faces must be square and of one size, like " + names[0]);
    }
    // One max level applies to the whole cube map, so a face with fewer levels would leave it
    // incomplete.
    if (ups[i].levels != ups[0].levels) FailTextureFile(names[i], "number of mip levels differs from " + names[0]);
    size += ups[i].byteSize;
  }
  // glGenerateMipmap works on the six faces together, so it has to wait until they are uploaded
  // and found alike. After that ups[0] can speak for the others.
  const int levels = cached ? ups[0].levels : CompleteMipmaps(GL_TEXTURE_CUBE_MAP, ups[0], redGreen, mipmaps);
  for (int i = 0; i < 6 && !cached; ++i) {
    WriteCache(names[i], GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, premultiplyAlpha, levels, redGreen, scaleDown, ups[i]);
  }
  SetMaxLevel(GL_TEXTURE_CUBE_MAP, levels);
  *result = ups[0];
  // This is the sum of the six faces, while byteSize in *result is that of the first face alone.
  return size;
}

std::int64_t LoadArray(const FileSystem* fs, const std::string& fileName, bool redGreen, bool scaleDown, bool compress,
                       bool mipmaps, Upload* result) {
  std::string resolved, base, ext;
  if (!ResolveWithSuffix(fs, fileName, "_0", &resolved, &base, &ext)) {
    FailTextureFile(fileName, "file name without extension");
  }
  // Cleared before the lookup, so the switch turns off reading the cache as well as compressing.
  if (!GetCompressArrays()) compress = false;
  Upload up;
  // The whole array has one cache entry, under the name of its first layer. The premultiply flag
  // is a constant false because LoadFile asserts that arrays come without it.
  if (compress && TryCache(resolved, GL_TEXTURE_2D_ARRAY, false, mipmaps, redGreen, scaleDown, &up)) {
    SetMaxLevel(GL_TEXTURE_2D_ARRAY, up.levels);
    *result = up;
    return up.byteSize;
  }
  const std::vector<std::string> names = ListNumberedFiles(base, ext);
  if (names.empty()) FailTextureFile(resolved, "the first layer is missing");
  // The names are built from a resolved base, so no file system is passed along.
  up = LoadTex2DArrayFiles(nullptr, names, redGreen, scaleDown, compress, mipmaps);
  WriteCache(resolved, GL_TEXTURE_2D_ARRAY, false, up.levels, redGreen, scaleDown, up);
  SetMaxLevel(GL_TEXTURE_2D_ARRAY, up.levels);
  *result = up;
  return up.byteSize;
}

// What stands for a texture that cannot be used: the fallback image in the same
// target, plain, or one opaque texel of its colour when even that fails.
std::int64_t LoadFallback(engine::TexType type, bool mipmaps, Upload* result) {
  const UncountedTexels uncounted;
  const std::string name = FallbackName(GetTexturePath());
  std::int64_t size = 0;
  // The fallback has a guard of its own: an exception from here would leave LoadFile, whose
  // FailureOf has already returned.
  const std::string failure = FailureOf(name, [&] {
    switch (type) {
      case engine::TexType::TWOD:
        *result = LoadTex2D2(name, GL_TEXTURE_2D, false, false, false, false, mipmaps, 0);
        SetMaxLevel(GL_TEXTURE_2D, CompleteMipmaps(GL_TEXTURE_2D, *result, false, mipmaps));
        size = result->byteSize;
        break;
      case engine::TexType::CUBE_MAP:
        for (int i = 0; i < 6; ++i) {
          *result = LoadTex2D2(name, GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, false, false, false, false, false, 0);
          // *result is overwritten by each face, so the total is added up separately.
          size += result->byteSize;
        }
        // The cube map and the array fallback have one level even when a chain was wanted. A max
        // level of 0 keeps them complete under mipmapped filtering.
        SetMaxLevel(GL_TEXTURE_CUBE_MAP, 1);
        break;
      case engine::TexType::TWOD_ARRAY:
        *result = LoadTex2DArrayFiles(nullptr, {name}, false, false, false, false);
        SetMaxLevel(GL_TEXTURE_2D_ARRAY, 1);
        size = result->byteSize;
        break;
    }
  });
  if (failure.empty()) return size;
  std::cout << "texture load error: " << failure << "\n";
  // The last resort needs no file and no decoding, just a few bytes on the stack.
  const unsigned char texel[4] = {128, 128, 255, 255};
  const GLenum targets[6] = {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
                             GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                             GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};
  GLenum target = GL_TEXTURE_2D;
  if (type == engine::TexType::TWOD_ARRAY) {
    target = GL_TEXTURE_2D_ARRAY;
    glTexImage3D(target, 0, GL_RGBA8, 1, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
  } else if (type == engine::TexType::CUBE_MAP) {
    target = GL_TEXTURE_CUBE_MAP;
    // A cube map is incomplete until its six faces are defined, so each gets the texel.
    for (GLenum face : targets) glTexImage2D(face, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
  } else {
    glTexImage2D(target, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
  }
  SetMaxLevel(target, 1);
  *result = Upload();
  result->width = result->height = 1;
  result->bytesPerPixel = 4;
  // One RGBA8 texel has 4 bytes, and six faces make 24.
  result->byteSize = type == engine::TexType::CUBE_MAP ? 24 : 4;
  return result->byteSize;
}

}  // namespace

std::int64_t LoadFile(const FileSystem* fs, engine::TexType type, const std::string& fileName, bool premultiplyAlpha,
                      bool redGreen, bool scaleDown, bool compress, bool mipmaps, int* width, int* height,
                      int* bytesPerPixel) {
  std::string base, ext;
  // Decided before the switch on type, so it covers 2D textures, cube maps and arrays alike. A
  // name without an extension keeps the caller's choice.
  if (SplitExtension(fileName, &base, &ext) && ext == ".hdr" && !GetCompressHdr()) compress = false;
  Upload up;
  std::int64_t size = 0;
  // When the lambda throws, size and up may hold nothing useful; LoadFallback then sets both
  // again.
  const std::string failure = FailureOf(fileName, [&] {
    switch (type) {
      case engine::TexType::TWOD:
        size = Load2D(fs, fileName, premultiplyAlpha, redGreen, scaleDown, compress, mipmaps, &up);
        break;
      case engine::TexType::CUBE_MAP:
        size = LoadCube(fs, fileName, premultiplyAlpha, redGreen, scaleDown, compress, mipmaps, &up);
        break;
      case engine::TexType::TWOD_ARRAY:
        VANDRELLE_ASSERT(!premultiplyAlpha);
        size = LoadArray(fs, fileName, redGreen, scaleDown, compress, mipmaps, &up);
        break;
      default:
        VANDRELLE_ASSERT(false);
    }
  });
  if (!failure.empty()) {
    std::cout << "texture load error: " << failure << "\n";
    std::cout << "texture load error: " << fileName << ": loading " << FallbackName(GetTexturePath()) << " instead\n";
    size = LoadFallback(type, mipmaps, &up);
  }
  // Reached after success and after the fallback, so the outputs describe the image that was
  // really uploaded.
  Report(up, width, height, bytesPerPixel);
  return size;
}

std::int64_t LoadTex2DArray(const FileSystem* fs, const std::vector<std::string>& fileNames, bool redGreen,
                            bool scaleDown, bool compress, bool mipmaps, int* width, int* height, int* bytesPerPixel) {
  // The first name is needed below to label a failure, so an empty list is not allowed.
  VANDRELLE_ASSERT(!fileNames.empty());
  const AppConfig& config = GetAppConfig();
  Upload up;
  std::int64_t size = 0;
  const std::string failure = FailureOf(fileNames[0], [&] {
    // The application's settings can switch off scaling and compression here, whereas LoadFile
    // takes these flags as they are given. This path calls neither TryCache nor WriteCache.
    up = LoadTex2DArrayFiles(fs, fileNames, redGreen, scaleDown && config.useTextureScaleDown,
                             compress && config.useTextureCompression, mipmaps);
    size = up.byteSize;
    SetMaxLevel(GL_TEXTURE_2D_ARRAY, up.levels);
  });
  if (!failure.empty()) {
    std::cout << "texture load error: " << failure << "\n";
    size = LoadFallback(engine::TexType::TWOD_ARRAY, mipmaps, &up);
  }
  Report(up, width, height, bytesPerPixel);
  return size;
}

}  // namespace tex_load
