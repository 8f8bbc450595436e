/*
 * Loads uncompressed TGA data into one block of pixels and can halve the result. LoadFromFile and
 * LoadFromMemory wrap their source in a stream buffer and both end in Load, which takes the header
 * fields in file order, checks them, then allocates, reads and reorders the pixels. Load begins
 * with Reset, and a refused image is left empty, so no half-read state stays behind. ReadSize is
 * separate: it reads only the header and touches no image.
 */
#include "lib/util/io/ltga.h"

#include "lib/util/io/fileio.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>
#include <new>
#include <streambuf>
#include <utility>

namespace {

// An input buffer over bytes in memory, seekable so the loader can see how much is left.
class MemoryReadBuffer : public std::streambuf {
 public:
  // The bytes are not copied, so data must outlive the buffer. The const_cast is there because
  // setg takes char*; the get area is only read.
  MemoryReadBuffer(const unsigned char* data, std::size_t size) {
    char* begin = const_cast<char*>(reinterpret_cast<const char*>(data));
    setg(begin, begin, begin + size);
  }

 protected:
  pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode) override {
    off_type base = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? gptr() - eback() : egptr() - eback();
    off_type target = base + offset;
    // A target equal to the size is allowed: it is the end position that RemainingBytes seeks to.
    if (target < 0 || target > egptr() - eback()) return pos_type(off_type(-1));
    setg(eback(), eback() + target, egptr());
    return pos_type(target);
  }
  pos_type seekpos(pos_type position, std::ios_base::openmode mode) override {
    return seekoff(off_type(position), std::ios_base::beg, mode);
  }
};

// An unbuffered input buffer over an open file: the pixel block is read with one
// fread straight into its allocation.
class StdioReadBuffer : public std::streambuf {
 public:
  // The buffer does not close the file. In LoadFromFile the io::File is declared first and so
  // outlives it.
  explicit StdioReadBuffer(std::FILE* file) : m_file(file) {}

 protected:
  // Serves access by single characters with a get area of one byte; istream::read goes to xsgetn
  // instead.
  int_type underflow() override {
    int c = std::fgetc(m_file);
    if (c == EOF) return traits_type::eof();
    m_byte = static_cast<char>(c);
    setg(&m_byte, &m_byte, &m_byte + 1);
    return traits_type::to_int_type(m_byte);
  }
  std::streamsize xsgetn(char* destination, std::streamsize count) override {
    // A byte that underflow has fetched is already gone from the FILE, so it must be handed out
    // before fread continues, or it would be lost.
    std::streamsize buffered = std::min<std::streamsize>(count, egptr() - gptr());
    if (buffered > 0) {
      std::memcpy(destination, gptr(), static_cast<std::size_t>(buffered));
      gbump(static_cast<int>(buffered));
    }
    return buffered + static_cast<std::streamsize>(
                          std::fread(destination + buffered, 1, static_cast<std::size_t>(count - buffered), m_file));
  }
  pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode) override {
    // The FILE stands ahead of the stream by the byte still held. With one byte held, a tellg
    // (offset 0 from the current position) becomes a seek by -1 and reports the stream's own
    // position. This must be done before the next line drops that byte.
    if (dir == std::ios_base::cur) offset -= egptr() - gptr();
    setg(nullptr, nullptr, nullptr);
    int whence = dir == std::ios_base::beg ? SEEK_SET : dir == std::ios_base::cur ? SEEK_CUR : SEEK_END;
    if (std::fseek(m_file, static_cast<long>(offset), whence) != 0) return pos_type(off_type(-1));
    return pos_type(off_type(std::ftell(m_file)));
  }
  pos_type seekpos(pos_type position, std::ios_base::openmode mode) override {
    return seekoff(off_type(position), std::ios_base::beg, mode);
  }

 private:
  std::FILE* m_file;
  char m_byte = 0;
};

// The bytes left in the stream, or -1 when it cannot tell.
std::streamoff RemainingBytes(std::istream& in) {
  std::streampos here = in.tellg();
  // The stream is still usable here, so Load passes over its length check and leaves a short file
  // to ReadData.
  if (here == std::streampos(-1)) return -1;
  in.seekg(0, std::ios::end);
  std::streampos end = in.tellg();
  in.seekg(here);
  if (!in || end == std::streampos(-1)) return -1;
  return end - here;
}

bool ReadByte(std::istream& in, int& value) {
  unsigned char byte = 0;
  if (!ReadData(in, &byte, 1)) return false;
  value = byte;
  return true;
}

bool ReadWord(std::istream& in, int& value) {
  unsigned char bytes[2] = {};
  if (!ReadData(in, bytes, 2)) return false;
  // Little-endian: the bytes 0x00, 0x02 give 512.
  value = bytes[0] | (bytes[1] << 8);
  return true;
}

bool Skip(std::istream& in, unsigned byteCount) {
  // byteCount must not exceed 255. That is enough for the image ID, whose length is a single byte.
  // Reading instead of seeking makes data that ends inside the skipped part fail at once.
  unsigned char ignored[255];
  return ReadData(in, ignored, byteCount);
}

// The header: 18 bytes, the width and height 16 bits each, little-endian.
const int HEADER_SIZE = 18;
const int COLOUR_MAP_TYPE_OFFSET = 1;
const int IMAGE_TYPE_OFFSET = 2;
const int WIDTH_OFFSET = 12;
const int HEIGHT_OFFSET = 14;

const int IMAGE_TRUE_COLOUR = 2;
const int IMAGE_GREYSCALE = 3;
const int IMAGE_TRUE_COLOUR_RLE = 10;
const int IMAGE_GREYSCALE_RLE = 11;

// The default covers itUndefined as well as itGreyscale, so a caller that needs a real pixel size
// must rule out itUndefined first, as ScaleDown does.
int BytesPerPixelOf(LImageType type) {
  switch (type) {
    case LImageType::itRGB:
      return 3;
    case LImageType::itRGBA:
      return 4;
    default:
      return 1;
  }
}

}  // namespace

bool ReadData(std::istream& in, void* destination, unsigned byteCount) {
  in.read(static_cast<char*>(destination), static_cast<std::streamsize>(byteCount));
  // gcount is the number of bytes that really arrived. A byteCount of 0 succeeds, which an absent
  // image ID and an image without pixels rely on.
  std::streamsize got = in.gcount();
  if (got != static_cast<std::streamsize>(byteCount)) {
    std::cerr << "ReadData: tried to read " << byteCount << " bytes, got " << got << "\n";
    return false;
  }
  return true;
}

LTGA::LTGA()
    : m_bpp(0),
      m_alphaBits(0),
      m_height(0),
      m_width(0),
      m_Type(LImageType::itUndefined),
      m_loaded(false),
      m_standBy(false) {}

// The delegated constructor sets every field first. From then on the object counts as constructed,
// so its destructor runs when TgaRleException leaves the body.
LTGA::LTGA(const std::string& fileName) : LTGA() {
  if (!LoadFromFile(fileName)) {
    std::cerr << "LTGA: there was an error reading " << fileName << "\n";
    MakeStandBy();
  }
}

LTGA::LTGA(LTGA&& other) noexcept
    : m_pixels(std::move(other.m_pixels)),
      m_bpp(other.m_bpp),
      m_alphaBits(other.m_alphaBits),
      m_height(other.m_height),
      m_width(other.m_width),
      m_Type(other.m_Type),
      m_loaded(other.m_loaded),
      m_standBy(other.m_standBy) {
  // The pointer is already null after the move; Reset also clears the sizes and flags, so that the
  // source does not claim to be loaded without pixels.
  other.Reset();
}

LTGA& LTGA::operator=(LTGA&& other) noexcept {
  // Without this test a self-move would end in Reset and lose the image.
  if (this != &other) {
    m_pixels = std::move(other.m_pixels);
    m_bpp = other.m_bpp;
    m_alphaBits = other.m_alphaBits;
    m_height = other.m_height;
    m_width = other.m_width;
    m_Type = other.m_Type;
    m_loaded = other.m_loaded;
    m_standBy = other.m_standBy;
    other.Reset();
  }
  return *this;
}

LTGA::~LTGA() = default;

void LTGA::Reset() {
  m_pixels.reset();
  m_bpp = 0;
  m_alphaBits = 0;
  m_height = 0;
  m_width = 0;
  m_Type = LImageType::itUndefined;
  m_loaded = false;
  m_standBy = false;
}

void LTGA::MakeStandBy() {
  m_width = 4;
  m_height = 4;
  m_bpp = 24;
  m_alphaBits = 0;
  m_Type = LImageType::itRGB;
  // The trailing parentheses zero the 48 bytes, which makes the image black.
  m_pixels.reset(new unsigned char[4 * 4 * 3]());
  // The stand-by counts as loaded, so code that asks for a loaded image accepts it; only m_standBy
  // tells it apart.
  m_loaded = true;
  m_standBy = true;
}

bool LTGA::LoadFromFile(const std::string& fileName) {
  Reset();
  std::string reason;
  const io::File file = io::OpenFile(fileName, "rb", &reason);
  if (!file) {
    std::cout << "LTGA: error loading '" << fileName
              << "': " << (reason == io::kNotRegularFile ? reason : "file not open") << "\n";
    return false;
  }
  StdioReadBuffer buffer(file.get());
  std::istream in(&buffer);
  return Load(in, fileName);
}

bool LTGA::ReadSize(const std::string& fileName, int* width, int* height) {
  const io::File file = io::OpenFile(fileName, "rb");
  unsigned char header[HEADER_SIZE];
  // The null test comes first so that fread never gets a null file. The outputs are written only
  // once all checks have passed.
  if (!file || std::fread(header, 1, HEADER_SIZE, file.get()) != HEADER_SIZE) return false;
  if (header[COLOUR_MAP_TYPE_OFFSET] == 1) return false;
  // The pixel depth is not looked at: a 16-bit colour file gets its size here although Load
  // refuses it.
  if (header[IMAGE_TYPE_OFFSET] != IMAGE_TRUE_COLOUR && header[IMAGE_TYPE_OFFSET] != IMAGE_GREYSCALE) return false;
  *width = header[WIDTH_OFFSET] | (header[WIDTH_OFFSET + 1] << 8);
  *height = header[HEIGHT_OFFSET] | (header[HEIGHT_OFFSET + 1] << 8);
  return true;
}

bool LTGA::LoadFromMemory(const unsigned char* data, std::size_t size, const std::string& name) {
  MemoryReadBuffer buffer(data, size);
  std::istream in(&buffer);
  return Load(in, name);
}

bool LTGA::Load(std::istream& in, const std::string& name) {
  Reset();

  int idLength = 0;
  int colourMapType = 0;
  int imageType = 0;
  if (!ReadByte(in, idLength) || !ReadByte(in, colourMapType)) return false;
  if (colourMapType == 1) return false;
  if (!ReadByte(in, imageType)) return false;

  switch (imageType) {
    case IMAGE_TRUE_COLOUR:
      // The type stays open until the depth is known, which decides between itRGB and itRGBA.
      break;
    case IMAGE_GREYSCALE:
      m_Type = LImageType::itGreyscale;
      break;
    case IMAGE_TRUE_COLOUR_RLE:
    case IMAGE_GREYSCALE_RLE:
      BOOST_THROW_EXCEPTION(TgaRleException() << error_infos::io::FileName(name));
    default:
      return false;
  }

  int width = 0;
  int height = 0;
  int depth = 0;
  int descriptor = 0;
  // The skips pass offsets 3 to 7 (colour map) and 8 to 11 (origin), which puts the stream at the
  // width, offset 12. The order of the reads must follow the header.
  if (!Skip(in, 5) || !Skip(in, 4) || !ReadWord(in, width) || !ReadWord(in, height) || !ReadByte(in, depth)) {
    Reset();
    return false;
  }
  if (depth != 8 && depth != 16 && depth != 24 && depth != 32) {
    Reset();
    return false;
  }
  // The low four bits count the alpha bits, and only 0 or 8 is taken. The upper bits are ignored,
  // so rows are not turned over whatever origin they state.
  if (!ReadByte(in, descriptor) || ((descriptor & 0x0F) != 0 && (descriptor & 0x0F) != 8)) {
    Reset();
    return false;
  }
  if (imageType == IMAGE_TRUE_COLOUR) m_Type = depth == 32 ? LImageType::itRGBA : LImageType::itRGB;

  // The rest of the system takes the pixel size from the type, so a depth that
  // does not match it (16-bit colour, grey with alpha) is refused.
  if (depth != 8 * BytesPerPixelOf(m_Type)) {
    std::cerr << "LTGA: '" << name << "': pixel depth " << depth << " does not fit image type " << imageType << "\n";
    Reset();
    return false;
  }

  // Computed in 64 bits, since 65535 x 65535 x 4 is 17179344900. The limit below exists because
  // ReadData takes an unsigned count.
  std::uint64_t byteCount = static_cast<std::uint64_t>(depth / 8) * width * height;
  if (byteCount > std::numeric_limits<unsigned>::max()) {
    std::cerr << "LTGA: '" << name << "': image of " << width << " x " << height << " pixels is too large\n";
    Reset();
    return false;
  }
  // The image ID lies between header and pixels, so it must be passed before the remaining bytes
  // are measured.
  if (!Skip(in, static_cast<unsigned>(idLength))) {
    Reset();
    return false;
  }
  // A truncated file is found before the block is allocated.
  std::streamoff remaining = RemainingBytes(in);
  // An unknown length (-1) passes. So do extra bytes after the pixels, which are simply not read.
  if (remaining >= 0 && static_cast<std::uint64_t>(remaining) < byteCount) {
    std::cerr << "ReadData: tried to read " << byteCount << " bytes, got " << remaining << "\n";
    Reset();
    return false;
  }

  // With nothrow, a lack of memory becomes a failed load, not an exception. An image of 0 pixels
  // still gets a non-null block and loads.
  m_pixels.reset(new (std::nothrow) unsigned char[byteCount]);
  if (!m_pixels) {
    std::cerr << "LTGA: '" << name << "': not enough memory for " << width << " x " << height << " pixels\n";
    Reset();
    return false;
  }
  if (!ReadData(in, m_pixels.get(), static_cast<unsigned>(byteCount))) {
    Reset();
    return false;
  }
  // The size and m_loaded are set only after the whole block has been read, so a loaded image has
  // complete pixels.
  m_width = width;
  m_height = height;
  m_bpp = depth;
  m_alphaBits = descriptor & 0x0F;
  m_loaded = true;

  if (m_Type == LImageType::itRGB || m_Type == LImageType::itRGBA) {
    int step = depth / 8;
    // The file stores blue first; swapping bytes 0 and 2 gives red first, while green and alpha
    // stay. byteCount is a multiple of step, so p meets end exactly.
    for (unsigned char *p = m_pixels.get(), *end = p + byteCount; p != end; p += step) std::swap(p[0], p[2]);
  }
  return true;
}

unsigned int LTGA::GetGLFormat() const {
  switch (m_Type) {
    case LImageType::itRGBA:
      return GL_RGBA;
    case LImageType::itGreyscale:
      return GL_RED;
    default:
      return GL_RGB;
  }
}

void LTGA::ScaleDown() {
  VANDRELLE_ASSERT(m_loaded);
  VANDRELLE_ASSERT(m_pixels != nullptr);
  // A side of 1 would be halved to 0.
  VANDRELLE_ASSERT(m_width >= 2 && m_height >= 2);
  VANDRELLE_ASSERT(m_Type != LImageType::itUndefined);

  const int channels = BytesPerPixelOf(m_Type);
  const int width = m_width / 2;
  const int height = m_height / 2;
  // The stride uses the old full width, so a dropped odd column is still stepped over: a width of
  // 5 gives 2 pixels from columns 0 to 3, and column 4 is passed by.
  const std::size_t inRow = static_cast<std::size_t>(m_width) * channels;
  std::unique_ptr<unsigned char[]> scaled(new unsigned char[static_cast<std::size_t>(width) * height * channels]);
  unsigned char* out = scaled.get();
  for (int y = 0; y < height; ++y) {
    const unsigned char* row0 = m_pixels.get() + 2 * y * inRow;
    const unsigned char* row1 = row0 + inRow;
    for (int x = 0; x < width; ++x) {
      for (int k = 0; k < channels; ++k) {
        // Index of channel k in the left pixel of the pair; adding channels reaches the right one.
        // The + 2 below rounds: 10, 10, 11, 11 sum to 42, and 44 / 4 gives 11 where plain division
        // would give 10.
        int i = 2 * x * channels + k;
        *out++ = static_cast<unsigned char>((row0[i] + row0[i + channels] + row1[i] + row1[i + channels] + 2) / 4);
      }
    }
  }
  // The old block is released only now, because row0 and row1 point into it during the loop. Type
  // and depth stay as they were.
  m_pixels = std::move(scaled);
  m_width = width;
  m_height = height;
}
