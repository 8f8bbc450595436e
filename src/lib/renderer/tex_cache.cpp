/*
 * Maps a source texture name and its load options to a file below the cache folder, and moves
 * compressed mip levels between that file and the texture bound in GL. Loading checks the file
 * times, parses the whole file into memory, charges the texel budget and only then uploads level
 * by level. Writing goes the other way: levels are read back from GL, serialised into one buffer
 * and put in place. Both directions build the name with the same function, so the options given to
 * a write must match those of the later load.
 */
#include "lib/renderer/tex_cache.h"

#include "lib/core/assert.h"
#include "lib/renderer/tex_budget.h"
#include "lib/renderer/tex_load.h"
#include "lib/renderer/tex_names.h"
#include "lib/util/io/confined_write.h"
#include "lib/util/io/fileio.h"
#include "lib/util/io/image_util.h"
#include "lib/util/utf8_util.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <set>
#include <stdexcept>

namespace fs = boost::filesystem;

namespace tex_load {

namespace {

bool ReadInt(std::FILE* file, int& value) {
  unsigned char bytes[4];
  if (std::fread(bytes, 1, 4, file) != 4) return false;
  // The bytes are combined as unsigned values, so a set top bit is not shifted into the sign of an
  // int, and the result does not depend on the host's byte order.
  value = static_cast<int>(static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24);
  return true;
}

void PutInt(std::string& out, int value) {
  const auto v = static_cast<std::uint32_t>(value);
  // The lowest byte goes first, as ReadInt expects: 258 is written as 2, 1, 0, 0.
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((v >> shift) & 0xffu);
}

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

// The path without "." parts, with each ".." that follows a name removed together
// with it and every other ".." written as "__".
std::string NormaliseRelative(const fs::path& path) {
  std::vector<std::string> parts;
  std::vector<bool> isName;
  for (const fs::path& part : path) {
    const std::string text = part.string();
    if (text.empty() || text == "." || text == "/") continue;
    // Only a real name can be cancelled, never a "__" that stands for an earlier "..": "a/../b"
    // becomes "b", while "../../b" becomes "__/__/b".
    if (text == ".." && !parts.empty() && isName.back()) {
      parts.pop_back();
      isName.pop_back();
      continue;
    }
    parts.push_back(text == ".." ? "__" : text);
    isName.push_back(text != "..");
  }
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : "/") + part;
  return out;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsWindowsSeparator(char c) { return c == '/' || c == '\\'; }

// The length of the root name of a name written with a root name and a root
// directory, as on Windows on every host: a drive letter with its colon ("D:/"),
// or a network prefix of two separators and a host ("//host/"); 0 for any other.
std::size_t WindowsRootNameLength(const std::string& name) {
  // The result is the index of the separator after the colon. "D:x" has none there and counts as
  // relative.
  if (name.size() >= 3 && IsLetter(name[0]) && name[1] == ':' && IsWindowsSeparator(name[2])) return 2;
  if (name.size() < 3 || !IsWindowsSeparator(name[0]) || !IsWindowsSeparator(name[1]) || IsWindowsSeparator(name[2])) {
    return 0;
  }
  // For "//host/a.png" this is 6, the separator that ends the host. Without such a separator the
  // result is 0, and SplitAbsolute then takes a name that begins with "/" as a POSIX one.
  const std::size_t end = std::find_if(name.begin() + 2, name.end(), IsWindowsSeparator) - name.begin();
  return end < name.size() ? end : 0;
}

// An absolute name as its sanitised folder and its file name: a Windows one (on
// every host) split at its last "/" or "\\", a POSIX one at its last "/". The
// folder keeps the root directory when it is nothing more. False for a relative
// name.
bool SplitAbsolute(const std::string& name, std::string* folder, std::string* file) {
  const std::size_t root = WindowsRootNameLength(name);
  const bool posix = root == 0 && !name.empty() && name[0] == '/';
  if (root == 0 && !posix) return false;
  const std::size_t last = posix ? name.rfind('/') : name.find_last_of("/\\");
  // A file directly in the root keeps the separator in its folder, so the folder is never empty:
  // "/a.png" gives "_" and "D:/a.png" gives "D__", while "D:/maps/a.png" gives "D__maps".
  const std::size_t folderEnd = last <= root ? last + 1 : last;
  *folder = SanitizeFolderName(name.substr(0, folderEnd));
  *file = name.substr(last + 1);
  return true;
}

// One line per cache folder, so that a cache that cannot be written does not
// fill the log.
void ReportWriteFailure(const std::string& cacheName, const std::string& reason) {
  static std::set<std::string> reported;
  // The set is keyed by the cache folder and not by the file, so a change of folder allows one
  // more report.
  if (!reported.insert(GetCachePath()).second) return;
  std::cout << "texture cache: cannot write " << cacheName << ": " << reason
            << " (the texture is kept; later failures in this folder are not reported)\n";
}

}  // namespace

std::string SanitizeFolderName(const std::string& text) {
  try {
    // Validation has to come before the loop, which finds code points merely by skipping
    // continuation bytes. The failure is rethrown as the exception type that the callers are
    // promised.
    utf8_util::Validate(text);
  } catch (const InvalidUtf8Exception&) {
    throw std::out_of_range("Invalid UTF-8 sequence encountered while trying to encode UTF-32 character");
  }
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // A code point of several bytes is written once, at its lead byte, so a two-byte letter gives
    // a single "_".
    if ((byte & 0xc0u) == 0x80u) continue;  // continuation of a code point already written
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.';
    out += keep ? c : (c == '-' ? '-' : '_');
  }
  return out;
}

std::string CacheFileName(const std::string& name, bool premultiplyAlpha, bool mipmaps, bool redGreen, bool scaleDown) {
  std::string folder, file, relative;
  if (SplitAbsolute(name, &folder, &file)) {
    // The file part is normalised too: a last part of ".." becomes "__" and cannot climb out of
    // the folder.
    relative = folder + "/" + NormaliseRelative(fs::path(file));
  } else {
    relative = NormaliseRelative(fs::path(name));
  }
  // Nothing is left of a name such as "a/..", and an absolute name that ends in a separator has no
  // file part. Neither can name a cache file.
  if (relative.empty() || relative.back() == '/') return std::string();
  // Each option adds its own suffix, so variants of one source do not overwrite each other:
  // "maps/a.png" with mipmaps and redGreen ends in "maps/a.png.compressed.mm.rg8".
  std::string cacheName = GetCachePath() + relative + ".compressed";
  if (premultiplyAlpha) cacheName += ".pa";
  if (mipmaps) cacheName += ".mm";
  if (redGreen) cacheName += ".rg8";
  if (scaleDown) cacheName += ".2x";
  return io::NamesPathInside(GetCachePath(), cacheName) ? cacheName : std::string();
}

// The stored format is later handed to glCompressedTexImage2D or glCompressedTexImage3D, which
// reject the generic formats because the layout of the bytes must be known.
GLenum SpecificCompressedFormat(GLenum internalFormat) {
  switch (internalFormat) {
    case GL_COMPRESSED_RGB:
      return GL_COMPRESSED_RGB_S3TC_DXT1_EXT;
    case GL_COMPRESSED_RGBA:
      return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    case GL_COMPRESSED_RED:
      return GL_COMPRESSED_RED_RGTC1;
    case GL_COMPRESSED_RG:
      return GL_COMPRESSED_RG_RGTC2;
    default:
      return internalFormat;
  }
}

bool LoadCompressedTextureData(int& internalFormat, int& width, int& height, int& layers, int& bytesPerPixel,
                               std::vector<std::vector<unsigned char>>& levels, const std::string& fileName) {
  levels.clear();
  const io::File file = io::OpenFile(fileName, "rb");
  if (!file) return false;
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return false;
  const long fileSize = std::ftell(file.get());
  if (fileSize < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return false;
  // Counts the bytes behind the read position, so that sizes taken from the file can be checked
  // before memory is allocated for them.
  std::int64_t remaining = fileSize;
  const auto readInt = [&](int& value) {
    remaining -= 4;
    return ReadInt(file.get(), value);
  };
  if (!readInt(internalFormat)) return false;
  if (!readInt(width) || !InRange(width, 1, io::kMaxImageExtent)) return false;
  if (!readInt(height) || !InRange(height, 1, io::kMaxImageExtent)) return false;
  // A nonzero value on entry is left as it is and no field is read, which would otherwise shift
  // every number after it.
  if (layers == 0 && (!readInt(layers) || !InRange(layers, 1, io::kMaxImageExtent))) return false;
  if (!readInt(bytesPerPixel) || !InRange(bytesPerPixel, 1, 4)) return false;
  int levelCount = 0;
  if (!readInt(levelCount) || !InRange(levelCount, 1, MipLevelCount(width, height))) return false;
  // Each level needs at least its 4-byte count, so a file too short for the counts alone is
  // refused here.
  if (static_cast<std::int64_t>(levelCount) * 4 > remaining) return false;
  // The levels are collected in a local vector, so a failure halfway leaves the caller's vector
  // empty.
  std::vector<std::vector<unsigned char>> read(levelCount);
  for (std::vector<unsigned char>& level : read) {
    int byteCount = 0;
    // readInt has already subtracted the count field, so the comparison is with the bytes that
    // really follow it.
    if (!readInt(byteCount) || byteCount < 1 || byteCount > remaining) return false;
    level.resize(static_cast<std::size_t>(byteCount));
    if (std::fread(level.data(), 1, level.size(), file.get()) != level.size()) return false;
    remaining -= byteCount;
  }
  levels = std::move(read);
  return true;
}

bool LoadCompressedTextureFromFile(GLenum target, int& width, int& height, int& bytesPerPixel, std::int64_t& byteSize,
                                   int& numMipMaps, const std::string& cacheName, const std::string& sourceName) {
  // The source must exist as well, since its time decides whether the cache file is fresh.
  if (cacheName.empty() || !FileExists(cacheName) || !FileExists(sourceName)) return false;
  boost::system::error_code cacheError, sourceError;
  const std::time_t cacheTime = fs::last_write_time(cacheName, cacheError);
  const std::time_t sourceTime = fs::last_write_time(sourceName, sourceError);
  if (cacheError || sourceError || cacheTime < sourceTime) return false;

  int internalFormat = 0, w = 0, h = 0, bpp = 0;
  // 0 asks LoadCompressedTextureData for the layers field that array files have; 1 says that the
  // file has none and serves as the factor below.
  int layers = target == GL_TEXTURE_2D_ARRAY ? 0 : 1;
  std::vector<std::vector<unsigned char>> levels;
  if (!LoadCompressedTextureData(internalFormat, w, h, layers, bpp, levels, cacheName) || levels.empty()) {
    return false;
  }
  // The whole chain of all layers is charged at once, before the first upload: 8 by 8 with 4
  // levels and 2 layers takes (64 + 16 + 4 + 1) * 2 = 170 texels.
  if (!TakeTexels(LevelTexels(w, h, static_cast<int>(levels.size())) * layers)) return false;
  // Errors left by earlier GL calls are drained first; otherwise the check after the first upload
  // would blame this file for them.
  while (glGetError() != GL_NO_ERROR) {
  }
  std::int64_t size = 0;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const int level = static_cast<int>(i);
    const int lw = std::max(w >> level, 1), lh = std::max(h >> level, 1);
    const auto count = static_cast<GLsizei>(levels[i].size());
    if (target == GL_TEXTURE_2D_ARRAY) {
      glCompressedTexImage3D(target, level, internalFormat, lw, lh, layers, 0, count, levels[i].data());
    } else {
      glCompressedTexImage2D(target, level, internalFormat, lw, lh, 0, count, levels[i].data());
    }
    // GL refuses a byte count that does not fit the format and size, so a header that disagrees
    // with its levels is caught here. Levels uploaded before the error stay in the bound texture.
    if (glGetError() != GL_NO_ERROR) return false;
    size += count;
  }
  // The outputs are set only after every level has uploaded, so the caller's values are untouched
  // on false.
  width = w;
  height = h;
  bytesPerPixel = bpp;
  byteSize = size;
  numMipMaps = static_cast<int>(levels.size());
  return true;
}

bool LoadCachedTexture(const std::string& fileName, GLenum target, bool premultiplyAlpha, bool mipmaps, bool redGreen,
                       bool scaleDown, int* width, int* height, int* bytesPerPixel, std::int64_t* byteSize,
                       int* numMipMaps) {
  const std::string cacheName = CacheFileName(fileName, premultiplyAlpha, mipmaps, redGreen, scaleDown);
  return !cacheName.empty() && LoadCompressedTextureFromFile(target, *width, *height, *bytesPerPixel, *byteSize,
                                                             *numMipMaps, cacheName, fileName);
}

void WriteCompressedTexture(const std::string& fileName, GLenum target, bool premultiplyAlpha, int levelCount,
                            bool redGreen, bool scaleDown, int width, int height, int bytesPerPixel) {
  // A single level is stored without ".mm", so a load has to pass mipmaps as false to find it.
  const std::string cacheName = CacheFileName(fileName, premultiplyAlpha, levelCount > 1, redGreen, scaleDown);
  if (cacheName.empty()) return;
  WriteCompressedTextureToFile(target, levelCount, width, height, bytesPerPixel, cacheName);
}

void WriteCompressedTextureToFile(GLenum target, int levelCount, int width, int height, int bytesPerPixel,
                                  const std::string& cacheName) {
  GLint compressed = GL_FALSE, internalFormat = 0;
  glGetTexLevelParameteriv(target, 0, GL_TEXTURE_COMPRESSED, &compressed);
  VANDRELLE_ASSERT(compressed == GL_TRUE);
  glGetTexLevelParameteriv(target, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
  std::vector<std::vector<unsigned char>> levels(levelCount);
  for (int i = 0; i < levelCount; ++i) {
    GLint levelCompressed = GL_FALSE, size = 0;
    glGetTexLevelParameteriv(target, i, GL_TEXTURE_COMPRESSED, &levelCompressed);
    // The compressed size may be queried only for a compressed level; for others GL raises an
    // error. The size then stays 0 and the check below ends the write before any file is made.
    if (levelCompressed == GL_TRUE) glGetTexLevelParameteriv(target, i, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &size);
    if (size <= 0) {
      std::cout << cacheName << ": mip level " << i << " is not compressed, no cache file written\n";
      return;
    }
    levels[i].resize(static_cast<std::size_t>(size));
    // For an array texture GL returns all layers of the level in one block, so one vector per
    // level is enough.
    glGetCompressedTexImage(target, i, levels[i].data());
  }
  // 0 stays for other targets and leaves the layers field out, matching the 1 that
  // LoadCompressedTextureFromFile starts with for them.
  GLint layers = 0;
  if (target == GL_TEXTURE_2D_ARRAY) glGetTexLevelParameteriv(target, 0, GL_TEXTURE_DEPTH, &layers);
  WriteCompressedFile(static_cast<int>(SpecificCompressedFormat(static_cast<GLenum>(internalFormat))), width, height,
                      layers, bytesPerPixel, levels, cacheName);
}

bool WriteCompressedFile(int internalFormat, int width, int height, int layers, int bytesPerPixel,
                         const std::vector<std::vector<unsigned char>>& levels, const std::string& cacheName) {
  // The complete file is built in memory before the disk is touched. A 2D texture with one level
  // of 8 bytes takes five numbers, one count and the data: 20 + 4 + 8 = 32 bytes.
  std::string bytes;
  PutInt(bytes, internalFormat);
  PutInt(bytes, width);
  PutInt(bytes, height);
  if (layers > 0) PutInt(bytes, layers);
  PutInt(bytes, bytesPerPixel);
  PutInt(bytes, static_cast<int>(levels.size()));
  for (const std::vector<unsigned char>& level : levels) {
    PutInt(bytes, static_cast<int>(level.size()));
    bytes.append(level.begin(), level.end());
  }

  std::string reason;
  // The folders must exist before the file can be placed. If making them fails, the replacement is
  // not tried and reason holds the cause of the step that failed.
  if (io::CreateFoldersInside(GetCachePath(), "the cache folder", fs::path(cacheName).parent_path().string(),
                              &reason) &&
      io::ReplaceFile(cacheName, bytes.data(), bytes.size(), &reason)) {
    return true;
  }
  ReportWriteFailure(cacheName, reason);
  return false;
}

}  // namespace tex_load
