/*
 * Reads DDS and KTX 1 files into a container that holds all levels in one contiguous buffer. The
 * leading bytes choose the parser, which checks its header, maps the pixel format to one of a few
 * fixed descriptions and passes shape and data offset to a shared reader. That reader proves that
 * the file holds every level before it allocates and copies. Failures set the caller's error text
 * and return a default-constructed container. The size functions of the container decide both the
 * layout of the buffer and how much is copied, so they must agree with the file formats.
 */
#include "lib/renderer/tex_container.h"

#include "lib/core/assert.h"
#include "lib/util/io/fileio.h"
#include "lib/util/io/image_util.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tex_container {

namespace {

// The external format and type stay 0, as compressed uploads take neither.
Format Compressed(GLenum internalFormat, int blockBytes, int channels) {
  return {internalFormat, 0, 0, true, blockBytes, channels};
}
// Here the block size means bytes per texel, and LevelByteSize depends on that.
Format Uncompressed(GLenum externalFormat) { return {GL_RGBA8, externalFormat, GL_UNSIGNED_BYTE, false, 4, 4}; }

const Format kDxt1 = Compressed(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 8, 4);
const Format kDxt3 = Compressed(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 16, 4);
const Format kDxt5 = Compressed(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 16, 4);
const Format kRgtc1 = Compressed(GL_COMPRESSED_RED_RGTC1, 8, 1);
const Format kRgtc2 = Compressed(GL_COMPRESSED_RG_RGTC2, 16, 2);
const Format kBptc = Compressed(GL_COMPRESSED_RGBA_BPTC_UNORM, 16, 4);
const Format kRgba8 = Uncompressed(GL_RGBA);
const Format kBgra8 = Uncompressed(GL_BGRA);

// Little-endian reads at an offset that the caller has checked.
std::uint32_t U32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Packs the characters in the order in which U32 reads them, so a code from the file can be
// compared directly. The array length of 5 counts the terminator and admits only four-character
// literals.
constexpr std::uint32_t FourCC(const char (&text)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[3])) << 24;
}

// Borrows the caller's bytes and error string, which must both outlive it. Fail writes through
// error without a check, so it must not be null.
struct Reader {
  const unsigned char* data;
  std::size_t size;
  std::string* error;

  Container Fail(const std::string& reason) const {
    *error = reason;
    return Container();
  }
};

int MaxLevels(int width, int height) {
  int levels = 1;
  // The longer side sets the length of the chain, halved with rounding down: 5 by 3 goes 5, 2, 1
  // and has 3 levels.
  for (int s = std::max(width, height); s > 1; s >>= 1) ++levels;
  return levels;
}

// A 2D container of the shape from the bytes at offset, checked against the size.
Container Read2D(const Reader& in, const Format& format, std::uint32_t width, std::uint32_t height,
                 std::uint32_t levels, std::size_t offset, bool ktxSizes) {
  // The range is checked while the values are still unsigned, before they are narrowed to int and
  // used in size sums.
  if (width < 1 || height < 1 || width > io::kMaxImageExtent || height > io::kMaxImageExtent) {
    return in.Fail("size out of range: " + std::to_string(width) + " by " + std::to_string(height));
  }
  // A level count of 0 in the header is read as the base level alone.
  if (levels < 1) levels = 1;
  if (levels > static_cast<std::uint32_t>(MaxLevels(width, height))) {
    return in.Fail(std::to_string(levels) + " mip levels for " + std::to_string(width) + " by " +
                   std::to_string(height) + " texels");
  }
  // Every level's bytes (and in KTX its size field) must be in the file before
  // anything is allocated. The formats read here need no KTX padding.
  const int sizeField = ktxSizes ? 4 : 0;
  std::int64_t need = 0;
  for (std::uint32_t i = 0; i < levels; ++i) {
    // Small levels still occupy a whole block: DXT1 of 8 by 8 with 4 levels needs 32 + 8 + 8 + 8 =
    // 56 bytes, or 72 with the four KTX size fields.
    need += sizeField + LevelByteSize(format, std::max<int>(width >> i, 1), std::max<int>(height >> i, 1));
  }
  // The offset is compared first, as the unsigned subtraction would wrap for an offset past the
  // end.
  if (offset > in.size || need > static_cast<std::int64_t>(in.size - offset)) {
    return in.Fail("the file is shorter than its header says");
  }
  Container container(Kind::TWOD, format, static_cast<int>(width), static_cast<int>(height), 1,
                      static_cast<int>(levels));
  std::size_t at = offset;
  for (int i = 0; i < container.GetLevels(); ++i) {
    const std::int64_t bytes = container.ImageSize(i);
    // This read stays inside the file because the size fields were part of the total checked
    // above. A different size would put every later level at the wrong place.
    if (ktxSizes && U32(in.data + at) != bytes) {
      return in.Fail("mip level " + std::to_string(i) + " has the wrong size");
    }
    at += sizeField;
    std::memcpy(container.Data(0, 0, i), in.data + at, static_cast<std::size_t>(bytes));
    at += static_cast<std::size_t>(bytes);
  }
  return container;
}

Container ReadDds(const Reader& in) {
  constexpr std::size_t kHeader = 4 + 124;
  if (in.size < kHeader) return in.Fail("the DDS header is cut short");
  // h points behind the 4-byte magic, so the offsets below are 4 less than positions in the file.
  const unsigned char* h = in.data + 4;
  if (U32(h) != 124 || U32(h + 72) != 32) return in.Fail("not a DDS header");
  const std::uint32_t height = U32(h + 8), width = U32(h + 12), depth = U32(h + 20), levels = U32(h + 24);
  const std::uint32_t flags = U32(h + 4);
  const std::uint32_t pfFlags = U32(h + 76), fourCC = U32(h + 80), bits = U32(h + 84);
  const std::uint32_t rMask = U32(h + 88), gMask = U32(h + 92), bMask = U32(h + 96), aMask = U32(h + 100);
  const std::uint32_t caps2 = U32(h + 108);
  if ((caps2 & 0x200u) != 0) return in.Fail("DDS cube maps are not read; give each face its own file");
  // The depth field counts only when the flags mark it as present, and a depth of 1 is still
  // accepted as a 2D texture.
  if ((caps2 & 0x200000u) != 0 || ((flags & 0x800000u) != 0 && depth > 1))
    return in.Fail("volume textures are not read");

  std::size_t offset = kHeader;
  Format format;
  if ((pfFlags & 0x4u) != 0) {  // FourCC
    if (fourCC == FourCC("DX10")) {
      if (in.size < kHeader + 20) return in.Fail("the DX10 header is cut short");
      const unsigned char* x = in.data + kHeader;
      const std::uint32_t dxgi = U32(x), dimension = U32(x + 4), misc = U32(x + 8), arraySize = U32(x + 12);
      if (dimension != 3) return in.Fail("only 2D textures are read");
      if ((misc & 0x4u) != 0) return in.Fail("DDS cube maps are not read; give each face its own file");
      if (arraySize > 1) return in.Fail("DDS arrays are not read; give each layer its own file");
      // The pixel data begins after the extra header, at 128 + 20 = 148.
      offset += 20;
      // clang-format off
      switch (dxgi) {
        // These are the unsigned normalised formats. Their sRGB and signed relatives have other
        // DXGI numbers and are refused by the default case.
        case 71: format = kDxt1; break;
        case 74: format = kDxt3; break;
        case 77: format = kDxt5; break;
        case 80: format = kRgtc1; break;
        case 83: format = kRgtc2; break;
        case 98: format = kBptc; break;
        case 28: format = kRgba8; break;
        case 87: format = kBgra8; break;
        default: return in.Fail("DXGI format " + std::to_string(dxgi) + " is not read");
      }
      // clang-format on
    } else if (fourCC == FourCC("DXT1")) {
      format = kDxt1;
    } else if (fourCC == FourCC("DXT3")) {
      format = kDxt3;
    } else if (fourCC == FourCC("DXT5")) {
      format = kDxt5;
    } else if (fourCC == FourCC("ATI1") || fourCC == FourCC("BC4U")) {
      format = kRgtc1;
    } else if (fourCC == FourCC("ATI2") || fourCC == FourCC("BC5U")) {
      format = kRgtc2;
    } else {
      return in.Fail("this FourCC format is not read");
    }
  } else if ((pfFlags & 0x40u) != 0 && (pfFlags & 0x1u) != 0 && bits == 32 && aMask == 0xff000000u &&
             gMask == 0x0000ff00u && rMask == 0x000000ffu && bMask == 0x00ff0000u) {
    // The masks apply to a little-endian 32-bit texel, so red in the lowest byte means the bytes
    // lie in the order R, G, B, A.
    format = kRgba8;
  } else if ((pfFlags & 0x40u) != 0 && (pfFlags & 0x1u) != 0 && bits == 32 && aMask == 0xff000000u &&
             gMask == 0x0000ff00u && rMask == 0x00ff0000u && bMask == 0x000000ffu) {
    // Blue in the lowest byte means B, G, R, A. The bytes are kept in that order, and the external
    // format tells GL about it.
    format = kBgra8;
  } else {
    return in.Fail("this pixel format is not read");
  }
  return Read2D(in, format, width, height, levels, offset, false);
}

Container ReadKtx(const Reader& in) {
  constexpr std::size_t kHeader = 12 + 13 * 4;
  if (in.size < kHeader) return in.Fail("the KTX header is cut short");
  const unsigned char* h = in.data + 12;
  // The field is a byte order mark: it gives this value only if the file was written
  // little-endian, as U32 reads all the others.
  if (U32(h) != 0x04030201u) return in.Fail("big-endian KTX files are not read");
  const std::uint32_t type = U32(h + 4), format = U32(h + 12), internalFormat = U32(h + 16);
  const std::uint32_t width = U32(h + 24), height = U32(h + 28), depth = U32(h + 32);
  const std::uint32_t elements = U32(h + 36), faces = U32(h + 40), levels = U32(h + 44);
  const std::uint32_t keyValueBytes = U32(h + 48);
  if (faces != 1) return in.Fail("KTX cube maps are not read; give each face its own file");
  if (elements != 0) return in.Fail("KTX arrays are not read; give each layer its own file");
  // KTX marks a 1D texture by a height of 0, and a texture without a third dimension by a depth of
  // 0.
  if (height == 0 || depth != 0) return in.Fail("only 2D textures are read");
  // The header check above keeps this subtraction from wrapping, and passing it means that the
  // start of the pixel data given to Read2D lies within the file.
  if (keyValueBytes > in.size - kHeader) return in.Fail("the file is shorter than its header says");
  Format f;
  const Format known[] = {kDxt1, kDxt3, kDxt5, kRgtc1, kRgtc2, kBptc};
  bool found = false;
  for (const Format& k : known) {
    // KTX stores type 0 for compressed data, so another value contradicts the compressed internal
    // format and no match is made.
    if (internalFormat == k.internalFormat && type == 0) {
      f = k;
      found = true;
    }
  }
  if (!found && internalFormat == GL_RGBA8 && type == GL_UNSIGNED_BYTE && (format == GL_RGBA || format == GL_BGRA)) {
    // The internal format is the same for both orders, so only the external format can tell them
    // apart.
    f = format == GL_RGBA ? kRgba8 : kBgra8;
    found = true;
  }
  if (!found) return in.Fail("GL format " + std::to_string(internalFormat) + " is not read");
  return Read2D(in, f, width, height, levels, kHeader + keyValueBytes, true);
}

}  // namespace

bool operator==(const Format& a, const Format& b) {
  return a.internalFormat == b.internalFormat && a.externalFormat == b.externalFormat && a.type == b.type &&
         a.compressed == b.compressed && a.blockBytes == b.blockBytes && a.channels == b.channels;
}

std::int64_t LevelByteSize(const Format& format, int width, int height) {
  if (format.compressed) {
    // Sides are rounded up to whole blocks of 4 by 4 texels: 5 by 3 in DXT1 is 2 * 1 blocks of 8
    // bytes, 16 in all.
    return static_cast<std::int64_t>((width + 3) / 4) * ((height + 3) / 4) * format.blockBytes;
  }
  return static_cast<std::int64_t>(width) * height * format.blockBytes;
}

Container::Container(Kind kind, const Format& format, int width, int height, int layers, int levels)
    : m_kind(kind), m_format(format), m_width(width), m_height(height), m_layers(layers), m_levels(levels) {
  VANDRELLE_ASSERT(width > 0 && height > 0 && layers > 0 && levels > 0);
  // The buffer gets its full size here, for all layers and faces. ImageSetSize reads the shape
  // members, so they have to be initialised before this body runs.
  m_data.resize(static_cast<std::size_t>(ImageSetSize() * GetFaces() * layers));
}

int Container::LevelWidth(int level) const { return std::max(m_width >> level, 1); }
int Container::LevelHeight(int level) const { return std::max(m_height >> level, 1); }

std::int64_t Container::ImageSize(int level) const {
  return LevelByteSize(m_format, LevelWidth(level), LevelHeight(level));
}

std::int64_t Container::ImageSetSize() const {
  std::int64_t size = 0;
  for (int i = 0; i < m_levels; ++i) size += ImageSize(i);
  return size;
}

std::int64_t Container::Offset(int layer, int face, int level) const {
  VANDRELLE_ASSERT(layer >= 0 && layer < m_layers && face >= 0 && face < GetFaces() && level >= 0 && level < m_levels);
  // Levels lie within a face and faces within a layer. For RGBA8 of 2 by 2 with 2 levels and one
  // face, a set is 16 + 4 = 20 bytes, so layer 1, level 1 begins at 20 + 16 = 36.
  std::int64_t offset = (static_cast<std::int64_t>(layer) * GetFaces() + face) * ImageSetSize();
  for (int i = 0; i < level; ++i) offset += ImageSize(i);
  return offset;
}

// The pointer leads into the container's own buffer, and ImageSize(level) bytes from it belong to
// that image.
unsigned char* Container::Data(int layer, int face, int level) { return m_data.data() + Offset(layer, face, level); }
const unsigned char* Container::Data(int layer, int face, int level) const {
  return m_data.data() + Offset(layer, face, level);
}

Container Container::DropLevels(int first) const {
  VANDRELLE_ASSERT(first >= 0 && first < m_levels);
  // The new base is the size of level first, so level n here has the size of level n + first there
  // and the copies below match: 8 by 8 with 4 levels and first 1 becomes 4 by 4 with 3. At least
  // one level remains.
  Container dropped(m_kind, m_format, LevelWidth(first), LevelHeight(first), m_layers, m_levels - first);
  for (int layer = 0; layer < m_layers; ++layer) {
    for (int face = 0; face < GetFaces(); ++face) {
      for (int level = 0; level < dropped.m_levels; ++level) {
        std::memcpy(dropped.Data(layer, face, level), Data(layer, face, level + first),
                    static_cast<std::size_t>(dropped.ImageSize(level)));
      }
    }
  }
  return dropped;
}

Container LoadFromMemory(const unsigned char* data, std::size_t size, std::string* error) {
  static const unsigned char kKtxId[12] = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
  const Reader in{data, size, error};
  // Each size test stands before its comparison, so a short or empty buffer is not read past its
  // end.
  if (size >= 4 && std::memcmp(data, "DDS ", 4) == 0) return ReadDds(in);
  if (size >= 12 && std::memcmp(data, kKtxId, 12) == 0) return ReadKtx(in);
  // KTX 1 files have already been taken by the full identifier above, so what still carries these
  // letters is refused with a more precise reason.
  if (size >= 4 && std::memcmp(data + 1, "KTX", 3) == 0) return in.Fail("only KTX 1 files are read");
  return in.Fail("neither a DDS nor a KTX file");
}

Container Load(const std::string& fileName, std::string* error) {
  std::vector<unsigned char> bytes;
  if (!io::ReadBytes(fileName, &bytes, error)) return Container();
  // The container copies the levels into its own buffer, so the file's bytes may go when this
  // returns.
  return LoadFromMemory(bytes.data(), bytes.size(), error);
}

}  // namespace tex_container
