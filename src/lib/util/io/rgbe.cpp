#include "lib/util/io/rgbe.h"

#include "lib/util/io/fileio.h"
#include "lib/util/io/image_util.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <new>
#include <string>

namespace {

const int LINE_LIMIT = 128;
const int MIN_RLE_WIDTH = 8;
const int MAX_RLE_WIDTH = 0x7FFF;
const int MIN_RUN_LENGTH = 4;
const int MAX_RUN_LENGTH = 127;
const int MAX_LITERAL_LENGTH = 128;
// Flat pixels are read and written in blocks of this many.
const std::size_t PIXEL_BLOCK = 1024;

enum ErrorKind { WRITE_ERROR, FORMAT_ERROR, MEMORY_ERROR };

// The line of an error other than a read that comes short (ReadError).
int Error(ErrorKind kind, const char* reason) {
  switch (kind) {
    case WRITE_ERROR:
      std::perror("RGBE write error");
      break;
    case FORMAT_ERROR:
      std::fprintf(stderr, "RGBE bad file format: %s\n", reason);
      break;
    default:
      std::fprintf(stderr, "RGBE error: %s\n", reason);
      break;
  }
  return -1;
}

// Where the reader takes its bytes from: an open file or a block in memory.
class Input {
 public:
  virtual ~Input() = default;
  // Up to count bytes; fewer only at the end of the input or when reading stops.
  virtual std::size_t Read(void* destination, std::size_t count) = 0;
  // Empty while reading goes well, else the reason it stopped (the system's
  // error, or io::kFileGrows); empty too at the end of the input.
  virtual const std::string& Error() const = 0;

  // As fgets: at most size - 1 bytes, up to and including a line end, and a NUL
  // after them. Returns the number of bytes read (NULs among them count), 0 at
  // the end.
  int GetLine(char* line, int size) {
    int length = 0;
    while (length < size - 1 && Read(line + length, 1) == 1) {
      if (line[length++] == '\n') break;
    }
    line[length] = '\0';
    return length;
  }
};

// An open file, read no further than its size says (io::SizedReader), so a file
// of the system that reports no size and never ends is not read without end.
class FileInput : public Input {
 public:
  explicit FileInput(std::FILE* file) : m_reader(file) {}
  std::size_t Read(void* destination, std::size_t count) override { return m_reader.Read(destination, count); }
  const std::string& Error() const override { return m_reader.Error(); }

 private:
  io::SizedReader m_reader;
};

class MemoryInput : public Input {
 public:
  MemoryInput(const unsigned char* data, std::size_t size) : m_data(data), m_size(size) {}
  std::size_t Read(void* destination, std::size_t count) override {
    count = std::min(count, m_size - m_position);
    if (count > 0) std::memcpy(destination, m_data + m_position, count);
    m_position += count;
    return count;
  }
  const std::string& Error() const override { return m_noError; }

 private:
  const unsigned char* m_data;
  std::size_t m_size;
  std::size_t m_position = 0;
  const std::string m_noError;
};

// A read that came short: the system's error when there was one, else the end
// of the input (where the system's error would only say "Success").
int ReadError(const Input& in) {
  std::fprintf(stderr, "RGBE read error: %s\n", in.Error().empty() ? "the file ends early" : in.Error().c_str());
  return -1;
}

void RgbeToFloat(const unsigned char* rgbe, float* rgb) {
  if (rgbe[3] == 0) {
    rgb[0] = rgb[1] = rgb[2] = 0.0f;
    return;
  }
  float factor = std::ldexp(1.0f, rgbe[3] - (128 + 8));
  rgb[0] = rgbe[0] * factor;
  rgb[1] = rgbe[1] * factor;
  rgb[2] = rgbe[2] * factor;
}

// Where decoded pixels go: the caller's block, or an image's pixels that grow
// only as pixels arrive (at most to the size the header declares), so a header
// that promises more than the data holds costs nothing.
class PixelOut {
 public:
  explicit PixelOut(float* block) : m_block(block) {}
  PixelOut(std::vector<CVec3f>& growing, std::size_t declared) : m_growing(&growing), m_declared(declared) {}

  void Put(const unsigned char* rgbe) {
    if (m_growing == nullptr) {
      RgbeToFloat(rgbe, m_block + 3 * m_count++);
      return;
    }
    if (m_growing->size() == m_growing->capacity()) {
      m_growing->reserve(std::min(m_declared, std::max<std::size_t>(PIXEL_BLOCK, 2 * m_growing->capacity())));
    }
    float rgb[3];
    RgbeToFloat(rgbe, rgb);
    m_growing->emplace_back(rgb[0], rgb[1], rgb[2]);
  }

 private:
  float* m_block = nullptr;
  std::size_t m_count = 0;
  std::vector<CVec3f>* m_growing = nullptr;
  std::size_t m_declared = 0;
};

unsigned char ToByte(float value) {
  return value >= 255.0f ? 255 : value > 0.0f ? static_cast<unsigned char>(value) : 0;
}

void FloatToRgbe(const float* rgb, unsigned char* rgbe) {
  float v = std::max(rgb[0], std::max(rgb[1], rgb[2]));
  if (!(v >= 1e-32f)) {
    rgbe[0] = rgbe[1] = rgbe[2] = rgbe[3] = 0;
    return;
  }
  int exponent = 0;
  float scale = std::frexp(v, &exponent) * 256.0f / v;
  rgbe[0] = ToByte(rgb[0] * scale);
  rgbe[1] = ToByte(rgb[1] * scale);
  rgbe[2] = ToByte(rgb[2] * scale);
  rgbe[3] = static_cast<unsigned char>(std::min(exponent + 128, 255));
}

// One number of the resolution line in the manner of "%d"; false when there is
// none or it does not fit an int.
bool ParseInt(const char*& text, int& value, bool& outOfRange) {
  char* end = nullptr;
  errno = 0;
  long parsed = std::strtol(text, &end, 10);
  if (end == text) return false;
  text = end;
  if (errno == ERANGE || parsed > INT_MAX || parsed < INT_MIN) {
    outOfRange = true;
    return false;
  }
  value = static_cast<int>(parsed);
  return true;
}

void SkipSpace(const char*& text) {
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
}

// The resolution line "-Y <height> +X <width>", with any white space (or none)
// between its parts.
int ParseResolution(const char* text, int* width, int* height) {
  int h = 0;
  int w = 0;
  bool outOfRange = false;
  bool ok = text[0] == '-' && text[1] == 'Y' && ParseInt(text += 2, h, outOfRange);
  if (ok) {
    SkipSpace(text);
    ok = text[0] == '+' && text[1] == 'X' && ParseInt(text += 2, w, outOfRange);
  }
  if (outOfRange) return Error(FORMAT_ERROR, "image size out of range");
  if (!ok) return Error(FORMAT_ERROR, "missing image size specifier");
  *width = w;
  *height = h;
  return 0;
}

// The header's lines, counted against kMaxHeaderBytes.
class HeaderLines {
 public:
  explicit HeaderLines(Input& in) : m_in(in) {}
  // The next line into line (LINE_LIMIT bytes), or -1 after the line of the error.
  int Next(char* line) {
    const int length = m_in.GetLine(line, LINE_LIMIT);
    if (length == 0) return ReadError(m_in);
    m_bytes += static_cast<std::size_t>(length);
    if (m_bytes <= Rgbe::kMaxHeaderBytes) return 0;
    const std::string reason = "the header is longer than " + std::to_string(Rgbe::kMaxHeaderBytes) + " bytes";
    return Error(FORMAT_ERROR, reason.c_str());
  }

 private:
  Input& m_in;
  std::size_t m_bytes = 0;
};

int ReadHeader(Input& in, int* width, int* height, RGBE_HeaderInfo* info) {
  char line[LINE_LIMIT];
  HeaderLines lines(in);
  if (info != nullptr) *info = RGBE_HeaderInfo();
  if (lines.Next(line) != 0) return -1;
  if (info != nullptr && line[0] == '#' && line[1] == '?') {
    info->valid |= RGBE_VALID_PROGRAMTYPE;
    int i = 0;
    for (; i < static_cast<int>(sizeof info->programType) - 1; ++i) {
      char c = line[i + 2];
      if (c == '\0' || std::isspace(static_cast<unsigned char>(c))) break;
      info->programType[i] = c;
    }
    info->programType[i] = '\0';
    if (lines.Next(line) != 0) return -1;
  }
  while (std::strcmp(line, "\n") != 0) {
    if (lines.Next(line) != 0) return -1;
  }
  if (lines.Next(line) != 0) return -1;
  return ParseResolution(line, width, height);
}

int ReadRawPixels(Input& in, PixelOut& out, std::size_t count) {
  unsigned char bytes[4 * PIXEL_BLOCK];
  while (count > 0) {
    std::size_t block = std::min(count, PIXEL_BLOCK);
    if (in.Read(bytes, 4 * block) != 4 * block) return ReadError(in);
    for (std::size_t i = 0; i < block; ++i) out.Put(bytes + 4 * i);
    count -= block;
  }
  return 0;
}

// Reads one plane of a run-length-encoded scanline: packets of a count byte k
// and a data byte, k > 128 a run of k - 128 copies, else k literal bytes.
int ReadPlane(Input& in, unsigned char* plane, int width) {
  unsigned char* p = plane;
  unsigned char* end = plane + width;
  while (p < end) {
    unsigned char packet[2];
    if (in.Read(packet, 2) != 2) return ReadError(in);
    int count = packet[0];
    if (count > 128) {
      count -= 128;
      if (count > end - p) return Error(FORMAT_ERROR, "bad scanline data");
      std::memset(p, packet[1], static_cast<std::size_t>(count));
      p += count;
    } else {
      if (count == 0 || count > end - p) return Error(FORMAT_ERROR, "bad scanline data");
      *p++ = packet[1];
      std::size_t more = static_cast<std::size_t>(count - 1);
      if (more > 0 && in.Read(p, more) != more) return ReadError(in);
      p += more;
    }
  }
  return 0;
}

int ReadPixelsRle(Input& in, PixelOut& out, int width, int scanlineCount) {
  if (width <= 0 || scanlineCount <= 0) return 0;
  if (width < MIN_RLE_WIDTH || width > MAX_RLE_WIDTH) {
    return ReadRawPixels(in, out, static_cast<std::size_t>(width) * static_cast<std::size_t>(scanlineCount));
  }
  std::unique_ptr<unsigned char[]> scanline;
  for (int left = scanlineCount; left > 0; --left) {
    unsigned char rgbe[4];
    if (in.Read(rgbe, 4) != 4) return ReadError(in);
    if (rgbe[0] != 2 || rgbe[1] != 2 || (rgbe[2] & 0x80) != 0) {
      // Not run-length encoded from here on.
      out.Put(rgbe);
      return ReadRawPixels(in, out, static_cast<std::size_t>(width) * static_cast<std::size_t>(left) - 1);
    }
    if (((rgbe[2] << 8) | rgbe[3]) != width) return Error(FORMAT_ERROR, "wrong scanline width");
    if (!scanline) {
      scanline.reset(new (std::nothrow) unsigned char[4 * static_cast<std::size_t>(width)]);
      if (!scanline) return Error(MEMORY_ERROR, "unable to allocate buffer space");
    }
    for (int plane = 0; plane < 4; ++plane) {
      if (ReadPlane(in, scanline.get() + plane * width, width) != 0) return -1;
    }
    const unsigned char* s = scanline.get();
    for (int i = 0; i < width; ++i) {
      const unsigned char pixel[4] = {s[i], s[width + i], s[2 * width + i], s[3 * width + i]};
      out.Put(pixel);
    }
  }
  return 0;
}

// name stands for the input in the lines printed.
Rgbe::CImage LoadFrom(Input& in, const char* name) {
  int width = 0;
  int height = 0;
  if (ReadHeader(in, &width, &height, nullptr) != 0) {
    std::cerr << "RGBE_ReadHeader error" << std::endl;
    return Rgbe::CImage();
  }
  if (width <= 0 || height <= 0) {
    std::cerr << "Rgbe::Load: width / height negative" << std::endl;
    return Rgbe::CImage();
  }
  if (width > io::kMaxImageExtent || height > io::kMaxImageExtent) {
    std::cerr << "Rgbe::Load: " << name << ": " << width << " x " << height << " pixels, more than "
              << io::kMaxImageExtent << " a side" << std::endl;
    return Rgbe::CImage();
  }
  Rgbe::CImage image;
  PixelOut out(image.pixels, static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  int read = -1;
  try {
    read = ReadPixelsRle(in, out, width, height);
  } catch (const std::bad_alloc&) {
    std::cerr << "Rgbe::Load: " << name << ": not enough memory for " << width << " x " << height << " pixels"
              << std::endl;
    return Rgbe::CImage();
  }
  if (read != 0) {
    std::cerr << "RGBE_ReadPixels_RLE error" << std::endl;
    return Rgbe::CImage();
  }
  // The file's first scanline is the top of the picture; the image starts at the bottom.
  image.width = width;
  image.height = height;
  const auto row = [&](int y) { return image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * width; };
  for (int y = 0; y < height / 2; ++y) std::swap_ranges(row(y), row(y + 1), row(height - 1 - y));
  return image;
}

bool WriteAll(std::FILE* file, const unsigned char* bytes, std::size_t count) {
  return std::fwrite(bytes, 1, count, file) == count;
}

}  // namespace

int RGBE_ReadHeader(std::FILE* file, int* width, int* height, RGBE_HeaderInfo* info) {
  FileInput in(file);
  return ReadHeader(in, width, height, info);
}

int RGBE_ReadPixels_RLE(std::FILE* file, float* pixels, int scanlineWidth, int scanlineCount) {
  FileInput in(file);
  PixelOut out(pixels);
  return ReadPixelsRle(in, out, scanlineWidth, scanlineCount);
}

int RGBE_ReadRawPixels(std::FILE* file, float* pixels, int pixelCount) {
  FileInput in(file);
  PixelOut out(pixels);
  return ReadRawPixels(in, out, pixelCount > 0 ? static_cast<std::size_t>(pixelCount) : 0);
}

int RGBE_PutHeader(std::FILE* file, int width, int height, const RGBE_HeaderInfo* info) {
  const char* programType = "RGBE";
  if (info != nullptr && (info->valid & RGBE_VALID_PROGRAMTYPE) != 0) programType = info->programType;
  if (std::fprintf(file, "#?%.15s\n", programType) < 0) return Error(WRITE_ERROR, nullptr);
  if (info != nullptr && (info->valid & RGBE_VALID_GAMMA) != 0) {
    if (std::fprintf(file, "GAMMA=%g\n", info->gamma) < 0) return Error(WRITE_ERROR, nullptr);
  }
  if (info != nullptr && (info->valid & RGBE_VALID_EXPOSURE) != 0) {
    if (std::fprintf(file, "EXPOSURE=%g\n", info->exposure) < 0) return Error(WRITE_ERROR, nullptr);
  }
  if (std::fprintf(file, "FORMAT=32-bit_rle_rgbe\n\n") < 0) return Error(WRITE_ERROR, nullptr);
  if (std::fprintf(file, "-Y %d +X %d\n", height, width) < 0) return Error(WRITE_ERROR, nullptr);
  return 0;
}

int RGBE_PutRawPixels(std::FILE* file, const float* pixels, int pixelCount) {
  unsigned char bytes[4 * PIXEL_BLOCK];
  std::size_t left = pixelCount > 0 ? static_cast<std::size_t>(pixelCount) : 0;
  while (left > 0) {
    std::size_t block = std::min(left, PIXEL_BLOCK);
    for (std::size_t i = 0; i < block; ++i) FloatToRgbe(pixels + 3 * i, bytes + 4 * i);
    if (!WriteAll(file, bytes, 4 * block)) return Error(WRITE_ERROR, nullptr);
    pixels += 3 * block;
    left -= block;
  }
  return 0;
}

int RGBE_PutPixelsRle(std::FILE* file, const float* pixels, int scanlineWidth, int scanlineCount) {
  if (scanlineWidth < MIN_RLE_WIDTH || scanlineWidth > MAX_RLE_WIDTH) {
    return RGBE_PutRawPixels(file, pixels, scanlineWidth * scanlineCount);
  }
  std::unique_ptr<unsigned char[]> planes(
      new (std::nothrow) unsigned char[4 * static_cast<std::size_t>(scanlineWidth)]);
  if (!planes) return RGBE_PutRawPixels(file, pixels, scanlineWidth * scanlineCount);
  const int w = scanlineWidth;
  for (int line = 0; line < scanlineCount; ++line) {
    unsigned char header[4] = {2, 2, static_cast<unsigned char>(w >> 8), static_cast<unsigned char>(w & 0xFF)};
    if (!WriteAll(file, header, 4)) return Error(WRITE_ERROR, nullptr);
    for (int i = 0; i < w; ++i, pixels += 3) {
      unsigned char rgbe[4];
      FloatToRgbe(pixels, rgbe);
      for (int plane = 0; plane < 4; ++plane) planes[plane * w + i] = rgbe[plane];
    }
    for (int plane = 0; plane < 4; ++plane) {
      if (RGBE_PutChannelRle(file, planes.get() + plane * w, w) != 0) return -1;
    }
  }
  return 0;
}

int RGBE_PutChannelRle(std::FILE* file, const unsigned char* bytes, int count) {
  std::vector<unsigned char> packets;
  int current = 0;
  while (current < count) {
    // The next run of at least MIN_RUN_LENGTH equal bytes, and the length of the
    // short run just before it.
    int runStart = current;
    int runLength = 0;
    int previousLength = 0;
    while (runLength < MIN_RUN_LENGTH && runStart < count) {
      runStart += runLength;
      previousLength = runLength;
      runLength = 1;
      while (runStart + runLength < count && runLength < MAX_RUN_LENGTH &&
             bytes[runStart + runLength] == bytes[runStart]) {
        ++runLength;
      }
    }
    if (previousLength > 1 && previousLength == runStart - current) {
      packets.push_back(static_cast<unsigned char>(128 + previousLength));
      packets.push_back(bytes[current]);
      current = runStart;
    }
    while (current < runStart) {
      int literal = std::min(runStart - current, MAX_LITERAL_LENGTH);
      packets.push_back(static_cast<unsigned char>(literal));
      packets.insert(packets.end(), bytes + current, bytes + current + literal);
      current += literal;
    }
    if (runLength >= MIN_RUN_LENGTH) {
      packets.push_back(static_cast<unsigned char>(128 + runLength));
      packets.push_back(bytes[runStart]);
      current += runLength;
    }
  }
  if (!WriteAll(file, packets.data(), packets.size())) return Error(WRITE_ERROR, nullptr);
  return 0;
}

namespace Rgbe {

namespace {

// The file opened for reading, or null after the read-error lines.
io::File OpenForReading(const char* fileName) {
  std::string reason;
  io::File file = io::OpenFile(fileName, "rb", &reason);
  if (!file) {
    std::fprintf(stderr, "RGBE read error: %s\n", reason.c_str());
    std::cerr << "RGBE_ReadHeader error" << std::endl;
  }
  return file;
}

}  // namespace

CImage Load(const char* fileName) {
  const io::File file = OpenForReading(fileName);
  if (!file) return CImage();
  FileInput in(file.get());
  return LoadFrom(in, fileName);
}

CImage LoadFromMemory(const unsigned char* data, std::size_t size) {
  MemoryInput in(data, size);
  return LoadFrom(in, "(memory)");
}

bool ReadSize(const char* fileName, int* width, int* height) {
  const io::File file = OpenForReading(fileName);
  if (!file) return false;
  FileInput in(file.get());
  if (ReadHeader(in, width, height, nullptr) == 0) return true;
  std::cerr << "RGBE_ReadHeader error" << std::endl;
  return false;
}

}  // namespace Rgbe
