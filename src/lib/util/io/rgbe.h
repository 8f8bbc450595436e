#pragma once
// Radiance RGBE pictures (".hdr"): a text header, the resolution line
// "-Y <height> +X <width>", then scanlines of four-byte pixels (red, green and
// blue mantissas sharing one exponent byte), flat or with per-channel run-length
// encoding. Only the top-to-bottom, left-to-right orientation is read; the older
// run-length form is not recognised (such files read as flat pixels).
//
// A file is read no further than the size the system reports for it
// (io::SizedReader), and its header, the lines up to and including the resolution
// line, may take at most Rgbe::kMaxHeaderBytes: a file of the system that never
// ends, or a long run of bytes without the empty line, is refused at once.
//
// The RGBE_ functions return 0 on success and -1 on failure, after printing on
// the error stream: a read error as "RGBE read error: <the system's reason>" (or
// "the file grows while it is read"), input that ends too soon as "RGBE read
// error: the file ends early", a write error as perror ("RGBE write error: ..."),
// a format error as "RGBE bad file format: <reason>" ("the header is longer than
// 65536 bytes" among them), anything else as "RGBE error: <reason>". Pixels are
// RGB float triples.

#include "lib/core/mat.h"

#include <cstddef>
#include <cstdio>
#include <vector>

enum { RGBE_VALID_PROGRAMTYPE = 1, RGBE_VALID_GAMMA = 2, RGBE_VALID_EXPOSURE = 4 };

struct RGBE_HeaderInfo {
  int valid = 0;              // RGBE_VALID_ flags of the fields that are set
  char programType[16] = {};  // NUL-terminated, at most 15 characters
  float gamma = 1.0f;
  float exposure = 1.0f;
};

// Reads the header up to and including the resolution line. info, when not null,
// receives the program type of a first line "#?<type>"; no other header line is
// interpreted.
int RGBE_ReadHeader(std::FILE* file, int* width, int* height, RGBE_HeaderInfo* info);
// Reads scanlineCount scanlines of scanlineWidth pixels into pixels (3 floats each).
int RGBE_ReadPixels_RLE(std::FILE* file, float* pixels, int scanlineWidth, int scanlineCount);
// Reads pixelCount flat pixels.
int RGBE_ReadRawPixels(std::FILE* file, float* pixels, int pixelCount);

// Writes "#?<program type or RGBE>", the GAMMA and EXPOSURE lines whose flags
// are set, the FORMAT line, an empty line and the resolution line.
int RGBE_PutHeader(std::FILE* file, int width, int height, const RGBE_HeaderInfo* info);
int RGBE_PutRawPixels(std::FILE* file, const float* pixels, int pixelCount);
// Run-length encodes scanlines 8 to 32767 pixels wide; others are written flat.
int RGBE_PutPixelsRle(std::FILE* file, const float* pixels, int scanlineWidth, int scanlineCount);
// Writes count bytes of one channel plane as run and literal packets.
int RGBE_PutChannelRle(std::FILE* file, const unsigned char* bytes, int count);

namespace Rgbe {

// Far more than any header holds (a few short lines).
constexpr std::size_t kMaxHeaderBytes = 65536;

// width x height pixels, row after row, the bottom row of the picture first.
struct CImage {
  int width = 0;
  int height = 0;
  std::vector<CVec3f> pixels;
};

// Reads an RGBE file opened through io::FOpen. Never throws: a file that does
// not open or does not read prints its lines on the error stream and gives the
// empty image (0 by 0, no pixels). So does a width or height above
// io::kMaxImageExtent, refused before any pixel is read ("Rgbe::Load: <file>:
// <width> x <height> pixels, more than 16384 a side"), and memory that runs out
// while the pixels are read. Pixel memory grows with the pixels read, never
// beyond what the header declares.
CImage Load(const char* fileName);
// The same for the bytes of an RGBE file held in memory.
CImage LoadFromMemory(const unsigned char* data, std::size_t size);

// The width and height that the file's resolution line declares, read without
// any pixel; false, after the header reader's lines, when the header does not
// read.
bool ReadSize(const char* fileName, int* width, int* height);

}  // namespace Rgbe
