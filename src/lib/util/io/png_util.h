#pragma once
// PNG files through LodePNG.
//
// Pixel buffers are rows top to bottom, packed, in the colour type and bit depth
// asked for. Every LodePNG error becomes a png_util::PngException whose message
// is the operation's prefix followed by LodePNG's text for the error; nothing is
// printed, and output arguments keep what they held when an operation fails.
// Reading a PNG file into pixels is LoadFile followed by Decode.

#include "lib/core/exception.h"

#include <string>
#include <vector>

namespace png_util {

// The colour types as the PNG format numbers them.
enum class ColorType { GREY = 0, RGB = 2, PALETTE = 3, GREY_ALPHA = 4, RGBA = 6 };

// The colour type and bit depth stored in a PNG file.
struct Info {
  ColorType colorType = ColorType::RGBA;
  int bitDepth = 8;
};

// Carries the message and, for the file operations, the file name.
struct PngException : Exception {};

// The pixels of the PNG bytes converted to colorType and bitDepth; the size is
// stored where the pointers are not null. "PNG decode failed: ..."
std::vector<unsigned char> Decode(const std::vector<unsigned char>& png, ColorType colorType, int bitDepth, int* width,
                                  int* height);

// The colour type and bit depth from the header, and the size where the
// pointers are not null. "PNG inspect failed: ..."
Info Inspect(const std::vector<unsigned char>& png, int* width, int* height);

// The file's bytes, undecoded. "PNG load failed: ..."
std::vector<unsigned char> LoadFile(const std::string& fileName);

// Encodes the pixels with LodePNG's default settings and writes the file through
// a temporary renamed into place (io::ReplaceFile), so a link at the name is
// replaced, not written through. "PNG save failed: ...", for a file that cannot
// be written with the reason after LodePNG's text:
// "PNG save failed: failed to open file for writing (<reason>)".
void SaveFile(const std::string& fileName, const std::vector<unsigned char>& pixels, ColorType colorType, int bitDepth,
              int width, int height);

}  // namespace png_util
