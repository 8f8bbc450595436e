// Writes the images of the sample game folder: TGA textures and Radiance HDR
// environment faces, for the textures that the sample materials, the render
// passes and the user interface name.
//
//   texgen <output> <kind> <width>x<height> <parameter>...
//
// The output's extension chooses the file: ".tga" is an uncompressed TGA (bottom
// row first, blue-green-red(-alpha) order), ".hdr" a run-length encoded Radiance
// file. A TGA colour is "r,g,b" (24 bits), "r,g,b,a" (32 bits) or "v" (8-bit
// greyscale), each 0..255; the first colour of a line sets the channels. An HDR
// colour is "r,g,b" in floats. Kinds (kKinds below, one row each):
//   flat C                  one colour
//   checker CELL C1 C2      squares of CELL pixels, C1 at the bottom left
//   stripes CELL C1 C2      horizontal bands of CELL pixels, C1 at the bottom
//   gradient C1 C2          C1 at the bottom row to C2 at the top row
//   glow C                  C at the centre, its alpha (or value) falling to 0 at the edge
//   noise SEED CHANNELS     random bytes (1, 3 or 4 channels) from a fixed generator
//   ridges CELL             a normal map of ridges CELL pixels apart across x
//   hdr-flat C              one HDR colour
//   hdr-gradient C1 C2      HDR, C1 at the bottom row to C2 at the top row
//   hdr-spot C1 C2 RADIUS   HDR C1 with a disc of C2 and RADIUS pixels in the middle
//   arrow X Y               a white arrow cursor outlined in black, its tip at (X, Y)
//   ibeam X Y HALF          a text cursor, the same, its bar HALF rows above and below (X, Y)
//   shadow C INSET          C inside the rectangle INSET pixels in from each edge, its
//                           alpha falling softly to 0 towards the edges
// Positions count from the bottom row.
//
// Parent folders are created; the file is written beside its target and renamed
// into place, so a reader never sees half a file.

#include "replace_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Pixels bottom row first, each of `channels` floats (0..255 for TGA, radiance for HDR).
struct Image {
  int width = 0;
  int height = 0;
  int channels = 0;
  std::vector<float> values;

  float* At(int x, int y) { return &values[(static_cast<std::size_t>(y) * width + x) * channels]; }
};

struct Colour {
  std::vector<float> v;
};

bool ParseColour(const std::string& text, Colour* colour) {
  std::stringstream in(text);
  std::string part;
  colour->v.clear();
  while (std::getline(in, part, ',')) {
    char* end = nullptr;
    const float value = std::strtof(part.c_str(), &end);
    if (part.empty() || *end != '\0') return false;
    colour->v.push_back(value);
  }
  const std::size_t n = colour->v.size();
  return n == 1 || n == 3 || n == 4;
}

bool ParseInt(const std::string& text, int* value) {
  char* end = nullptr;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || parsed < 1 || parsed > 1000000) return false;
  *value = static_cast<int>(parsed);
  return true;
}

struct Params {
  std::vector<std::string> args;
  std::string error;

  Colour ColourAt(std::size_t i) {
    Colour c;
    if (i >= args.size() || !ParseColour(args[i], &c)) error = "colour expected: " + Arg(i);
    return c;
  }
  int IntAt(std::size_t i) {
    int value = 1;
    if (i >= args.size() || !ParseInt(args[i], &value)) error = "positive number expected: " + Arg(i);
    return value;
  }
  std::string Arg(std::size_t i) const { return i < args.size() ? args[i] : "(missing)"; }
};

void Fill(Image& image, int channels, const std::function<void(int x, int y, float* out)>& pixel) {
  image.channels = channels;
  image.values.assign(static_cast<std::size_t>(image.width) * image.height * channels, 0.0f);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) pixel(x, y, image.At(x, y));
  }
}

void Put(float* out, const Colour& c) { std::copy(c.v.begin(), c.v.end(), out); }

void Mix(float* out, const Colour& a, const Colour& b, float t) {
  for (std::size_t k = 0; k < a.v.size(); ++k) out[k] = a.v[k] + (b.v[k] - a.v[k]) * t;
}

bool SameArity(Params& p, const Colour& a, const Colour& b) {
  if (a.v.size() != b.v.size()) p.error = "both colours need the same number of channels";
  return p.error.empty();
}

float Along(int i, int n) { return n > 1 ? static_cast<float>(i) / (n - 1) : 0.0f; }

void Flat(Image& image, Params& p) {
  const Colour c = p.ColourAt(0);
  if (p.error.empty()) Fill(image, c.v.size(), [&](int, int, float* out) { Put(out, c); });
}

void Checker(Image& image, Params& p) {
  const int cell = p.IntAt(0);
  const Colour a = p.ColourAt(1), b = p.ColourAt(2);
  if (!p.error.empty() || !SameArity(p, a, b)) return;
  Fill(image, a.v.size(), [&](int x, int y, float* out) { Put(out, ((x / cell + y / cell) % 2 == 0) ? a : b); });
}

void Stripes(Image& image, Params& p) {
  const int cell = p.IntAt(0);
  const Colour a = p.ColourAt(1), b = p.ColourAt(2);
  if (!p.error.empty() || !SameArity(p, a, b)) return;
  Fill(image, a.v.size(), [&](int, int y, float* out) { Put(out, (y / cell) % 2 == 0 ? a : b); });
}

void Gradient(Image& image, Params& p) {
  const Colour a = p.ColourAt(0), b = p.ColourAt(1);
  if (!p.error.empty() || !SameArity(p, a, b)) return;
  Fill(image, a.v.size(), [&](int, int y, float* out) { Mix(out, a, b, Along(y, image.height)); });
}

void Glow(Image& image, Params& p) {
  const Colour c = p.ColourAt(0);
  if (!p.error.empty()) return;
  const float cx = (image.width - 1) * 0.5f, cy = (image.height - 1) * 0.5f;
  const float radius = std::max(0.5f, std::min(cx, cy) + 0.5f);
  Fill(image, c.v.size(), [&](int x, int y, float* out) {
    const float d = std::hypot(x - cx, y - cy) / radius;
    const float fall = std::max(0.0f, 1.0f - d);
    Put(out, c);
    out[c.v.size() - 1] *= fall;  // alpha, or the grey value
  });
}

void Noise(Image& image, Params& p) {
  const int seed = p.IntAt(0);
  const int channels = p.IntAt(1);
  if (p.error.empty() && channels != 1 && channels != 3 && channels != 4) p.error = "1, 3 or 4 channels";
  if (!p.error.empty()) return;
  std::uint32_t state = static_cast<std::uint32_t>(seed) * 2654435761u + 1u;
  Fill(image, channels, [&](int, int, float* out) {
    for (int k = 0; k < channels; ++k) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      out[k] = static_cast<float>(state % 256u);
    }
  });
}

void Ridges(Image& image, Params& p) {
  const int cell = p.IntAt(0);
  if (!p.error.empty()) return;
  Fill(image, 3, [&](int x, int, float* out) {
    const float slope = std::sin(6.2831853f * static_cast<float>(x) / cell) * 0.6f;
    const float length = std::sqrt(1.0f + slope * slope);
    out[0] = (slope / length * 0.5f + 0.5f) * 255.0f;
    out[1] = 127.5f;
    out[2] = (1.0f / length * 0.5f + 0.5f) * 255.0f;
  });
}

bool HdrColour(Params& p, std::size_t i, Colour* c) {
  *c = p.ColourAt(i);
  if (p.error.empty() && c->v.size() != 3) p.error = "an HDR colour has three channels: " + p.Arg(i);
  return p.error.empty();
}

void HdrFlat(Image& image, Params& p) {
  Colour c;
  if (HdrColour(p, 0, &c)) Fill(image, 3, [&](int, int, float* out) { Put(out, c); });
}

void HdrGradient(Image& image, Params& p) {
  Colour a, b;
  if (HdrColour(p, 0, &a) && HdrColour(p, 1, &b)) {
    Fill(image, 3, [&](int, int y, float* out) { Mix(out, a, b, Along(y, image.height)); });
  }
}

void HdrSpot(Image& image, Params& p) {
  Colour a, b;
  if (!HdrColour(p, 0, &a) || !HdrColour(p, 1, &b)) return;
  const int radius = p.IntAt(2);
  if (!p.error.empty()) return;
  const float cx = (image.width - 1) * 0.5f, cy = (image.height - 1) * 0.5f;
  Fill(image, 3, [&](int x, int y, float* out) { Put(out, std::hypot(x - cx, y - cy) <= radius ? b : a); });
}

// A white shape with a black outline one pixel wide, transparent around it:
// inside(dx, dy) tells whether the pixel dx columns right of and dy rows below the
// anchor (AX, AY), AY counted from the bottom row, belongs to the shape.
void Outlined(Image& image, Params& p, const std::function<bool(int dx, int dy)>& inside) {
  const int ax = p.IntAt(0), ay = p.IntAt(1);
  if (!p.error.empty()) return;
  auto in = [&](int x, int y) { return inside(x - ax, ay - y); };
  Fill(image, 4, [&](int x, int y, float* out) {
    bool edge = false;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) edge = edge || in(x + dx, y + dy);
    }
    const float v = in(x, y) ? 255.0f : 0.0f;
    out[0] = out[1] = out[2] = v;
    out[3] = edge ? 255.0f : 0.0f;
  });
}

// Whether (x, y) lies in the convex polygon of corners given clockwise on screen
// (y down), edges included.
bool InConvex(std::initializer_list<std::pair<float, float>> corners, float x, float y) {
  const auto* c = corners.begin();
  const std::size_t n = corners.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto& a = c[i];
    const auto& b = c[(i + 1) % n];
    if ((b.first - a.first) * (y - a.second) - (b.second - a.second) * (x - a.first) < 0.0f) return false;
  }
  return true;
}

void Arrow(Image& image, Params& p) {
  Outlined(image, p, [](int dx, int dy) {
    const float x = static_cast<float>(dx), y = static_cast<float>(dy);
    return InConvex({{0, 0}, {11, 11}, {0, 16}}, x, y) || InConvex({{6, 11}, {9, 17}, {7, 18}, {4, 12}}, x, y);
  });
}

void IBeam(Image& image, Params& p) {
  const int half = p.IntAt(2);
  Outlined(image, p, [half](int dx, int dy) {
    const int row = dy < 0 ? -dy : dy;
    return row <= half && (dx == 0 || (row == half && dx >= -2 && dx <= 2));
  });
}

void Shadow(Image& image, Params& p) {
  const Colour c = p.ColourAt(0);
  const int inset = p.IntAt(1);
  if (p.error.empty() && c.v.size() != 4) p.error = "a shadow colour has four channels";
  if (!p.error.empty()) return;
  const float x0 = inset, y0 = inset, x1 = image.width - inset, y1 = image.height - inset;
  Fill(image, 4, [&](int x, int y, float* out) {
    const float px = x + 0.5f, py = y + 0.5f;
    const float dx = std::max({x0 - px, 0.0f, px - x1}), dy = std::max({y0 - py, 0.0f, py - y1});
    const float fall = std::max(0.0f, 1.0f - std::hypot(dx, dy) / inset);
    Put(out, c);
    out[3] *= fall * fall;
  });
}

struct Kind {
  const char* name;
  bool hdr;
  void (*generate)(Image&, Params&);
};

const Kind kKinds[] = {
    {"flat", false, Flat},         {"checker", false, Checker},       {"stripes", false, Stripes},
    {"gradient", false, Gradient}, {"glow", false, Glow},             {"noise", false, Noise},
    {"ridges", false, Ridges},     {"hdr-flat", true, HdrFlat},       {"hdr-gradient", true, HdrGradient},
    {"hdr-spot", true, HdrSpot},   {"arrow", false, Arrow},           {"ibeam", false, IBeam},
    {"shadow", false, Shadow},
};

unsigned char Byte(float v) { return static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L)); }

std::string EncodeTga(const Image& image) {
  std::string out(18, '\0');
  out[2] = image.channels == 1 ? 3 : 2;
  out[12] = static_cast<char>(image.width & 0xff);
  out[13] = static_cast<char>(image.width >> 8);
  out[14] = static_cast<char>(image.height & 0xff);
  out[15] = static_cast<char>(image.height >> 8);
  out[16] = static_cast<char>(8 * image.channels);
  out[17] = image.channels == 4 ? 8 : 0;  // alpha bits
  for (std::size_t i = 0; i < image.values.size(); i += image.channels) {
    const float* v = &image.values[i];
    if (image.channels == 1) {
      out += static_cast<char>(Byte(v[0]));
      continue;
    }
    out += static_cast<char>(Byte(v[2]));
    out += static_cast<char>(Byte(v[1]));
    out += static_cast<char>(Byte(v[0]));
    if (image.channels == 4) out += static_cast<char>(Byte(v[3]));
  }
  return out;
}

void ToRgbe(const float* rgb, unsigned char* e) {
  const float m = std::max({rgb[0], rgb[1], rgb[2]});
  if (m < 1e-32f) {
    e[0] = e[1] = e[2] = e[3] = 0;
    return;
  }
  int exponent = 0;
  const float scale = std::frexp(m, &exponent) * 256.0f / m;
  for (int k = 0; k < 3; ++k) e[k] = static_cast<unsigned char>(std::max(0.0f, rgb[k]) * scale);
  e[3] = static_cast<unsigned char>(exponent + 128);
}

// Scanlines top first, each as the four channel planes in literal packets.
std::string EncodeHdr(const Image& image) {
  std::string out = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(image.height) + " +X " +
                    std::to_string(image.width) + "\n";
  std::vector<unsigned char> line(static_cast<std::size_t>(image.width) * 4);
  for (int y = image.height - 1; y >= 0; --y) {
    for (int x = 0; x < image.width; ++x) {
      ToRgbe(&image.values[(static_cast<std::size_t>(y) * image.width + x) * 3], &line[x * 4]);
    }
    out += static_cast<char>(2);
    out += static_cast<char>(2);
    out += static_cast<char>(image.width >> 8);
    out += static_cast<char>(image.width & 0xff);
    for (int k = 0; k < 4; ++k) {
      for (int x = 0; x < image.width; x += 128) {
        const int count = std::min(128, image.width - x);
        out += static_cast<char>(count);
        for (int i = 0; i < count; ++i) out += static_cast<char>(line[(x + i) * 4 + k]);
      }
    }
  }
  return out;
}

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

int Usage(const std::string& message) {
  std::cerr << "texgen: " << message << "\nusage: texgen <output.tga|output.hdr> <kind> <width>x<height> <parameter>...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage("too few arguments");
  const std::string output = argv[1];
  const std::string kindName = argv[2];
  const std::string size = argv[3];
  const bool hdr = EndsWith(output, ".hdr");
  if (!hdr && !EndsWith(output, ".tga")) return Usage("the output must end in .tga or .hdr: " + output);

  Image image;
  const std::size_t x = size.find('x');
  if (x == std::string::npos || !ParseInt(size.substr(0, x), &image.width) ||
      !ParseInt(size.substr(x + 1), &image.height) || image.width > 16384 || image.height > 16384) {
    return Usage("size expected as <width>x<height>, 1 to 16384 each: " + size);
  }

  const Kind* kind = nullptr;
  for (const Kind& k : kKinds) {
    if (kindName == k.name) kind = &k;
  }
  if (kind == nullptr) return Usage("unknown kind: " + kindName);
  if (kind->hdr != hdr) return Usage("kind " + kindName + (hdr ? " does not make HDR files" : " makes HDR files"));

  Params params;
  params.args.assign(argv + 4, argv + argc);
  kind->generate(image, params);
  if (!params.error.empty()) return Usage(kindName + ": " + params.error);

  return tools::ReplaceFile(output, hdr ? EncodeHdr(image) : EncodeTga(image), "texgen") ? 0 : 1;
}
