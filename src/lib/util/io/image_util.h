#pragma once
// Image writers, the path functions for the names of image variants, and the
// largest image the readers take.
//
// The writers take the pixels as they are to go into the file, which they write
// through a temporary renamed into place (io::ReplaceFile): a link at the name is
// replaced, never written through, and a write that fails leaves what was there.
// A file that cannot be written ("WriteTgaFile: could not write '<file>':
// <reason>"), or a size that a TGA header cannot hold, is reported with a line on
// the error stream and nothing is written; they never throw. WriteTgaFile returns
// whether the whole file was written.

#include <boost/filesystem/path.hpp>

#include <string>

namespace io {

// The largest width or height, in pixels, of an image that the image readers and
// the texture containers and cache take (also the most layers of an array); a
// larger size is refused before any pixel memory is taken.
constexpr int kMaxImageExtent = 16384;

// Writes an uncompressed TGA file: an 18-byte header (image type 3 for one
// channel, else 2; depth 8, 24 or 32; no image ID, no colour map, origin at the
// bottom left, no alpha bits recorded) and width x height x channels bytes of
// data unchanged. The caller supplies TGA order: blue, green, red (alpha), the
// bottom row first. channels must be 1, 3 or 4 (assertion); width and height
// must fit the header's 16 bits.
bool WriteTgaFile(const char* fileName, int width, int height, int channels, const unsigned char* data);

// Writes the rows (width x channels bytes each) with no header, the last row
// first, so the file holds the image flipped top to bottom.
void WriteRawImage(const char* fileName, int width, int height, int channels, const unsigned char* data);

// The file called name in the folder of p.
boost::filesystem::path ReplaceFileName(const boost::filesystem::path& p, const std::string& name);

// The folder of p joined with prefix followed by the stem of p; the extension is dropped.
boost::filesystem::path PrependToStem(const boost::filesystem::path& p, const std::string& prefix);

}  // namespace io
