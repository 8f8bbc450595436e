#pragma once
// engine::TextureDesc: which file a texture comes from and how it is turned into a
// GL texture and sampled. It is a plain value: the key of the texture cache, the
// argument of the texture loader and the value of every texture map of a material.
//
// Header-only on purpose: the model data holds descriptions without linking any GL
// code. The GL mappings of the modes live with the texture loader.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace engine {

enum class TexType : std::int32_t { TWOD = 0, CUBE_MAP = 1, TWOD_ARRAY = 2 };
enum class MagFilterMode : std::int32_t { NEAREST = 0, LINEAR = 1 };
// LINEAR_MIPMAP_LINEAR also means that the texture has a mip chain.
enum class MinFilterMode : std::int32_t { NEAREST = 0, LINEAR = 1, LINEAR_MIPMAP_LINEAR = 2 };
enum class WrapMode : std::int32_t { REPEAT = 0, CLAMP_TO_EDGE = 1 };

struct TextureDesc {
  TexType type = TexType::TWOD;
  // Relative to the texture folder; a leading "/" makes it relative to the working
  // directory, a leading "?" names a texture that the program makes itself.
  std::string fileName;
  MagFilterMode magFilter = MagFilterMode::NEAREST;
  MinFilterMode minFilter = MinFilterMode::NEAREST;
  WrapMode wrapS = WrapMode::REPEAT;
  WrapMode wrapT = WrapMode::REPEAT;
  // When > 0, the alpha of a 2D mip chain is scaled by this factor per level.
  float mipmapAlphaScale = 0.0f;
  bool compressionAllowed = true;
  bool redGreen = false;
  bool scaleDownAllowed = false;
};

// All ten fields, in declaration order; the float compares by value (0 == -0).
struct TextureDescEqual {
  bool operator()(const TextureDesc& a, const TextureDesc& b) const {
    return a.type == b.type && a.fileName == b.fileName && a.magFilter == b.magFilter && a.minFilter == b.minFilter &&
           a.wrapS == b.wrapS && a.wrapT == b.wrapT && a.mipmapAlphaScale == b.mipmapAlphaScale &&
           a.compressionAllowed == b.compressionAllowed && a.redGreen == b.redGreen &&
           a.scaleDownAllowed == b.scaleDownAllowed;
  }
};

// A plain 2D image with a mip chain, linear filters and clamped edges.
inline TextureDesc MakeTextureDesc(std::string fileName, bool compressionAllowed) {
  TextureDesc desc;
  desc.fileName = std::move(fileName);
  desc.magFilter = MagFilterMode::LINEAR;
  desc.minFilter = MinFilterMode::LINEAR_MIPMAP_LINEAR;
  desc.wrapS = WrapMode::CLAMP_TO_EDGE;
  desc.wrapT = WrapMode::CLAMP_TO_EDGE;
  desc.compressionAllowed = compressionAllowed;
  return desc;
}

inline bool operator==(const TextureDesc& a, const TextureDesc& b) { return TextureDescEqual()(a, b); }
inline bool operator!=(const TextureDesc& a, const TextureDesc& b) { return !(a == b); }

namespace texture_desc_detail {

// 64-bit FNV-1a of the bytes, its upper half folded into the lower.
inline std::uint64_t HashBytes(const unsigned char* bytes, std::size_t count) {
  std::uint64_t v = 0xcbf29ce484222325ull;
  for (std::size_t i = 0; i < count; ++i) {
    v ^= bytes[i];
    v *= 0x100000001b3ull;
  }
  return v ^ (v >> 32);
}

inline std::uint64_t HashUint32(std::uint32_t value) {
  const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                  static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
  return HashBytes(bytes, 4);
}

template <class Enum>
std::uint64_t HashEnum(Enum value) {
  return HashUint32(static_cast<std::uint32_t>(static_cast<std::int32_t>(value)));
}

// 0.0 and -0.0 are equal descriptions, so both hash as four zero bytes.
inline std::uint64_t HashFloat(float value) {
  std::uint32_t bits = 0;
  if (value != 0.0f) std::memcpy(&bits, &value, sizeof bits);
  return HashUint32(bits);
}

inline std::uint64_t HashBool(bool value) {
  const unsigned char byte = value ? 1 : 0;
  return HashBytes(&byte, 1);
}

inline void Combine(std::uint64_t& seed, std::uint64_t fieldHash) {
  seed ^= fieldHash + 0x9e3779b9ull + (seed << 6) + (seed >> 2);
}

}  // namespace texture_desc_detail

// The hash of all ten fields, consistent with TextureDescEqual.
struct TextureDescHash {
  std::uint64_t operator()(const TextureDesc& d) const {
    namespace detail = texture_desc_detail;
    std::uint64_t seed = 0;
    detail::Combine(seed, detail::HashEnum(d.type));
    detail::Combine(seed,
                    detail::HashBytes(reinterpret_cast<const unsigned char*>(d.fileName.data()), d.fileName.size()));
    detail::Combine(seed, detail::HashEnum(d.magFilter));
    detail::Combine(seed, detail::HashEnum(d.minFilter));
    detail::Combine(seed, detail::HashEnum(d.wrapS));
    detail::Combine(seed, detail::HashEnum(d.wrapT));
    detail::Combine(seed, detail::HashFloat(d.mipmapAlphaScale));
    detail::Combine(seed, detail::HashBool(d.compressionAllowed));
    detail::Combine(seed, detail::HashBool(d.redGreen));
    detail::Combine(seed, detail::HashBool(d.scaleDownAllowed));
    return seed;
  }
};

}  // namespace engine
