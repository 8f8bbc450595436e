#pragma once
// Texture files written from bytes, for tests (and benchmarks) of the texture
// loader: TGA, Radiance HDR, DDS and KTX 1.
//
// Pixels are given bottom row first, as GL takes them.

#include "lib/util/io/rgbe.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace test_support {

inline void PutU32(std::string& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((v >> shift) & 0xffu);
}

// An uncompressed TGA of channels 1 (grey), 3 (RGB) or 4 (RGBA) from pixels in
// that channel order.
inline std::string TgaBytes(int width, int height, int channels, const std::vector<unsigned char>& pixels) {
  std::string out(18, '\0');
  out[2] = channels == 1 ? 3 : 2;
  out[12] = static_cast<char>(width & 0xff);
  out[13] = static_cast<char>(width >> 8);
  out[14] = static_cast<char>(height & 0xff);
  out[15] = static_cast<char>(height >> 8);
  out[16] = static_cast<char>(8 * channels);
  out[17] = channels == 4 ? 8 : 0;
  for (std::size_t i = 0; i + channels <= pixels.size(); i += channels) {
    if (channels == 1) {
      out += static_cast<char>(pixels[i]);
      continue;
    }
    out += static_cast<char>(pixels[i + 2]);
    out += static_cast<char>(pixels[i + 1]);
    out += static_cast<char>(pixels[i]);
    if (channels == 4) out += static_cast<char>(pixels[i + 3]);
  }
  return out;
}

// A TGA of one colour (1, 3 or 4 channels).
inline std::string SolidTga(int width, int height, const std::vector<unsigned char>& colour) {
  std::vector<unsigned char> pixels;
  for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), colour.begin(), colour.end());
  return TgaBytes(width, height, static_cast<int>(colour.size()), pixels);
}

// A Radiance HDR file (run-length encoded where the width allows) of RGB floats.
inline std::string HdrBytes(int width, int height, const std::vector<float>& rgb) {
  std::FILE* file = std::tmpfile();
  RGBE_PutHeader(file, width, height, nullptr);
  // The file holds the top row first.
  for (int y = height - 1; y >= 0; --y)
    RGBE_PutPixelsRle(file, &rgb[static_cast<std::size_t>(y) * width * 3], width, 1);
  std::string out(static_cast<std::size_t>(std::ftell(file)), '\0');
  std::rewind(file);
  const std::size_t read = std::fread(&out[0], 1, out.size(), file);
  out.resize(read);
  std::fclose(file);
  return out;
}

inline std::string SolidHdr(int width, int height, float r, float g, float b) {
  std::vector<float> rgb;
  for (int i = 0; i < width * height; ++i) rgb.insert(rgb.end(), {r, g, b});
  return HdrBytes(width, height, rgb);
}

// How a DDS file names its format.
struct DdsFormat {
  std::uint32_t fourCC = 0;  // "DXT1" etc. as FourCC, or "DX10" with dxgi
  std::uint32_t dxgi = 0;
  std::uint32_t bits = 0;  // plain RGB formats: 32 and the masks
  std::uint32_t masks[4] = {0, 0, 0, 0};
  std::uint32_t caps2 = 0;  // 0x200 for a cube map
  std::uint32_t arraySize = 1;
};

inline std::uint32_t FourCCOf(const char* text) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[3])) << 24;
}

inline DdsFormat DdsFourCC(const char* text) {
  DdsFormat f;
  f.fourCC = FourCCOf(text);
  return f;
}
inline DdsFormat DdsDx10(std::uint32_t dxgi) {
  DdsFormat f;
  f.fourCC = FourCCOf("DX10");
  f.dxgi = dxgi;
  return f;
}
inline DdsFormat DdsRgba(bool bgra) {
  DdsFormat f;
  f.bits = 32;
  f.masks[0] = bgra ? 0x00ff0000u : 0x000000ffu;
  f.masks[1] = 0x0000ff00u;
  f.masks[2] = bgra ? 0x000000ffu : 0x00ff0000u;
  f.masks[3] = 0xff000000u;
  return f;
}

// A DDS file: the header for width by height texels and levelCount levels, then
// the level bytes as given.
inline std::string DdsBytes(const DdsFormat& format, int width, int height, int levelCount,
                            const std::vector<std::string>& levels) {
  std::string out = "DDS ";
  PutU32(out, 124);
  PutU32(out, 0x1007u | (levelCount > 1 ? 0x20000u : 0u));
  PutU32(out, static_cast<std::uint32_t>(height));
  PutU32(out, static_cast<std::uint32_t>(width));
  PutU32(out, 0);  // pitch or linear size
  PutU32(out, 0);  // depth
  PutU32(out, static_cast<std::uint32_t>(levelCount));
  for (int i = 0; i < 11; ++i) PutU32(out, 0);
  PutU32(out, 32);
  PutU32(out, format.fourCC != 0 ? 0x4u : 0x41u);
  PutU32(out, format.fourCC);
  PutU32(out, format.bits);
  for (std::uint32_t mask : format.masks) PutU32(out, mask);
  PutU32(out, 0x1000u);  // caps
  PutU32(out, format.caps2);
  PutU32(out, 0);
  PutU32(out, 0);
  PutU32(out, 0);
  if (format.fourCC == FourCCOf("DX10")) {
    PutU32(out, format.dxgi);
    PutU32(out, 3);  // 2D
    PutU32(out, 0);
    PutU32(out, format.arraySize);
    PutU32(out, 0);
  }
  for (const std::string& level : levels) out += level;
  return out;
}

// A 2D KTX 1 file of a GL format (type and format 0 for compressed ones).
inline std::string KtxBytes(std::uint32_t glType, std::uint32_t glFormat, std::uint32_t internalFormat, int width,
                            int height, const std::vector<std::string>& levels, std::uint32_t faces = 1,
                            std::uint32_t arrayElements = 0) {
  std::string out("\xABKTX 11\xBB\r\n\x1A\n", 12);
  PutU32(out, 0x04030201u);
  PutU32(out, glType);
  PutU32(out, 1);  // glTypeSize
  PutU32(out, glFormat);
  PutU32(out, internalFormat);
  PutU32(out, glFormat != 0 ? glFormat : 0x1908u);
  PutU32(out, static_cast<std::uint32_t>(width));
  PutU32(out, static_cast<std::uint32_t>(height));
  PutU32(out, 0);
  PutU32(out, arrayElements);
  PutU32(out, faces);
  PutU32(out, static_cast<std::uint32_t>(levels.size()));
  PutU32(out, 8);  // one key-value entry of padding
  out += std::string(8, '\0');
  for (const std::string& level : levels) {
    PutU32(out, static_cast<std::uint32_t>(level.size()));
    out += level;
  }
  return out;
}

}  // namespace test_support
