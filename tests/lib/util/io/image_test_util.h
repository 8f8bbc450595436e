#pragma once
// Helpers of the image tests: TGA files made from bytes, captured output.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace image_test {

// What a call printed on standard output and on the error stream.
struct Output {
  std::string out;
  std::string err;
};

template <class F>
Output Capture(F&& call) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  call();
  Output output;
  output.out = testing::internal::GetCapturedStdout();
  output.err = testing::internal::GetCapturedStderr();
  return output;
}

inline const unsigned char* Data(const std::string& bytes) {
  return reinterpret_cast<const unsigned char*>(bytes.data());
}

// A TGA header as the file holds it.
struct Header {
  int imageType = 2;
  int width = 1;
  int height = 1;
  int depth = 24;
  int descriptor = 0;
  int colourMapType = 0;
  std::string id;
};

// An 18-byte header, the image ID, then pixels as given (the file's byte order).
inline std::string Tga(const Header& h, const std::string& pixels) {
  std::string bytes(18, '\0');
  bytes[0] = static_cast<char>(h.id.size());
  bytes[1] = static_cast<char>(h.colourMapType);
  bytes[2] = static_cast<char>(h.imageType);
  bytes[12] = static_cast<char>(h.width & 0xFF);
  bytes[13] = static_cast<char>(h.width >> 8);
  bytes[14] = static_cast<char>(h.height & 0xFF);
  bytes[15] = static_cast<char>(h.height >> 8);
  bytes[16] = static_cast<char>(h.depth);
  bytes[17] = static_cast<char>(h.descriptor);
  return bytes + h.id + pixels;
}

inline Header TrueColour(int width, int height, int depth) {
  Header h;
  h.width = width;
  h.height = height;
  h.depth = depth;
  return h;
}

inline Header Greyscale(int width, int height) {
  Header h = TrueColour(width, height, 8);
  h.imageType = 3;
  return h;
}

// Bytes from small numbers: Bytes({10, 20, 30}).
inline std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes += static_cast<char>(v);
  return bytes;
}

}  // namespace image_test
