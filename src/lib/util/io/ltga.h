#pragma once
// The TGA reader.
//
// LTGA reads uncompressed true-colour (image type 2) and greyscale (type 3) TGA
// files into one block of bytes. In memory an itRGB image has 3 bytes per pixel
// (red, green, blue), itRGBA 4 (red, green, blue, alpha) and itGreyscale 1; the
// loader refuses every file whose pixel depth does not fit its type that way.
// Rows keep the file's order: an ordinary TGA holds its bottom row first, which
// is what a GL texture upload expects.
//
// Loading reports trouble as a line (on standard output for a file that does not
// open: "LTGA: error loading '<file>': file not open", or "...: not a regular
// file" for a device, a FIFO or a folder; on the error stream otherwise) and
// returns false; only a run-length-
// encoded file (types 10 and 11) throws, TgaRleException. The file-name
// constructor turns every failure into a black 4 by 4 RGB stand-by image.

#include "lib/core/exception.h"

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>

enum class LImageType { itUndefined = 0, itRGB = 1, itRGBA = 2, itGreyscale = 3 };

// Thrown for run-length-encoded TGA files; carries the file name.
struct TgaRleException : Exception {};

// Reads exactly byteCount bytes; a short read prints
// "ReadData: tried to read <n> bytes, got <m>" on the error stream and returns false.
bool ReadData(std::istream& in, void* destination, unsigned byteCount);

class LTGA {
 public:
  // An empty image: no pixels, 0 by 0, itUndefined, not loaded.
  LTGA();
  // Loads the file; on failure prints "LTGA: there was an error reading <name>"
  // and holds the black 4 by 4 stand-by image. TgaRleException leaves it.
  explicit LTGA(const std::string& fileName);
  // Moving hands over the pixels and every field and leaves the source empty.
  LTGA(LTGA&& other) noexcept;
  LTGA& operator=(LTGA&& other) noexcept;
  LTGA(const LTGA&) = delete;
  LTGA& operator=(const LTGA&) = delete;
  ~LTGA();

  // Replaces what the image holds by the file (a UTF-8 name). False when the
  // file does not open or is not a TGA image of a supported kind; the image is
  // then empty.
  bool LoadFromFile(const std::string& fileName);
  // The same for a TGA file held in memory; name stands for it in messages and
  // in TgaRleException.
  bool LoadFromMemory(const unsigned char* data, std::size_t size, const std::string& name);

  // The width and height that the header of an uncompressed true-colour or
  // greyscale TGA file without a colour map declares, read without the pixels
  // (and without a message); false for any other file.
  static bool ReadSize(const std::string& fileName, int* width, int* height);

  LImageType GetImageType() const { return m_Type; }
  const unsigned char* GetPixels() const { return m_pixels.get(); }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  int GetBpp() const { return m_bpp; }
  int GetAlphaBits() const { return m_alphaBits; }
  bool IsLoaded() const { return m_loaded; }
  // Whether the image is the stand-by of a file that did not load.
  bool IsStandBy() const { return m_standBy; }

  // GL_RGBA for itRGBA, GL_RED for itGreyscale, GL_RGB otherwise (a GLenum).
  unsigned int GetGLFormat() const;

  // Halves the image in place with a 2 by 2 box average, rounded to nearest; an
  // odd last row or column is dropped. The image must be loaded, typed and at
  // least 2 by 2 (assertions).
  void ScaleDown();

 private:
  bool Load(std::istream& in, const std::string& name);
  void Reset();
  void MakeStandBy();

  std::unique_ptr<unsigned char[]> m_pixels;
  int m_bpp;
  int m_alphaBits;
  int m_height;
  int m_width;
  LImageType m_Type;
  bool m_loaded;
  bool m_standBy;
};
