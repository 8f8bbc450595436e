#pragma once
// Texture containers: DDS and KTX 1 files holding ready-made GL data, recognised
// by their content (a KTX file named ".dds" reads as KTX).
//
// Read: 2D textures with any number of levels.
//   DDS: FourCC DXT1, DXT3, DXT5, ATI1 (BC4U), ATI2 (BC5U); 32-bit RGBA or BGRA
//        with an alpha mask; a DX10 header with BC1, BC2, BC3, BC4, BC5, BC7,
//        R8G8B8A8 or B8G8R8A8, all UNORM.
//   KTX 1 (little-endian): the same GL formats, uncompressed as GL_RGBA8 with
//        GL_RGBA or GL_BGRA and GL_UNSIGNED_BYTE.
// Not read: KMG files, cube maps, arrays and volumes in one container, other
// formats. Every count in a header is checked against the file's size before
// anything is allocated; a level's size comes from its blocks (compressed) or
// its bytes per texel (uncompressed).
//
// The assembled forms (a cube map from six 2D files, a 2D array from numbered
// layer files) are built by tex_load::LoadDds from 2D containers.

#include "lib/gl/gl.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tex_container {

enum class Kind { TWOD, CUBE_MAP, TWOD_ARRAY };

struct Format {
  GLenum internalFormat = 0;
  GLenum externalFormat = 0;  // uncompressed formats only
  GLenum type = 0;            // uncompressed formats only
  bool compressed = false;
  int blockBytes = 0;  // bytes of a 4 by 4 block (compressed) or of a texel
  int channels = 0;    // what the data holds: 1 to 4
};

bool operator==(const Format& a, const Format& b);
inline bool operator!=(const Format& a, const Format& b) { return !(a == b); }

// The bytes of one level of width by height texels in format.
std::int64_t LevelByteSize(const Format& format, int width, int height);

class Container {
 public:
  // An empty container: no format, no levels.
  Container() = default;
  // A container of the given shape whose images are all zero bytes.
  Container(Kind kind, const Format& format, int width, int height, int layers, int levels);

  bool Empty() const { return m_levels == 0; }
  Kind GetKind() const { return m_kind; }
  const Format& GetFormat() const { return m_format; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  int GetDepth() const { return Empty() ? 0 : 1; }
  int GetLayers() const { return m_layers; }
  int GetFaces() const { return m_kind == Kind::CUBE_MAP ? 6 : 1; }
  int GetLevels() const { return m_levels; }
  int LevelWidth(int level) const;
  int LevelHeight(int level) const;

  // The image of one layer, face and level.
  unsigned char* Data(int layer, int face, int level);
  const unsigned char* Data(int layer, int face, int level) const;
  std::int64_t ImageSize(int level) const;
  // All the bytes of one layer and face, level after level.
  std::int64_t ImageSetSize() const;

  // The same images without the first `first` levels (half the size per level).
  Container DropLevels(int first) const;

 private:
  std::int64_t Offset(int layer, int face, int level) const;

  Kind m_kind = Kind::TWOD;
  Format m_format;
  int m_width = 0;
  int m_height = 0;
  int m_layers = 0;
  int m_levels = 0;
  std::vector<unsigned char> m_data;
};

// The container in the file, or an empty one with the reason in *error when the
// file does not open or is not a container this reader takes.
Container Load(const std::string& fileName, std::string* error);
Container LoadFromMemory(const unsigned char* data, std::size_t size, std::string* error);

}  // namespace tex_container
