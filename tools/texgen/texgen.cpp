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
//   streaks SEED C1 C2      vertical streaks of shades from C1 to C2 (bark)
//   slats CELL GAP SEED C1 C2 C3
//                           horizontal boards CELL pixels apart, grained along x in
//                           shades from C1 to C2, with GAP-pixel gaps of C3 below each
//   leaves COUNT SEED C1 C2 a round cluster of COUNT leaves, C1 (shaded side) to C2
//                           (lit side), transparent around it; RGB colours, RGBA file
//   tree-atlas SEED C1 C2 C3
//                           4 x 2 cells of a tree's pictures, transparent around them:
//                           cells 0-6 (bottom row first) from the side, a trunk of C3
//                           at the bottom centre under a crown 0.68 of the cell wide,
//                           cell 7 the round crown from above; leaves as in "leaves"
//   gravel CELL SEED C1 C2  stones about CELL pixels across, C1 in the joints to C2
//   pavers W H GAP SEED C1 C2 C3
//                           W x H stones (rows offset by half a stone) in shades from
//                           C1 to C2, GAP-pixel joints of C3
//   dashes WIDTH COUNT C KIND...
//                           the image of KIND with its parameters, and a dashed line
//                           of C, WIDTH pixels wide, along x through the middle: COUNT
//                           dashes, as long as the gaps between them
//   rails OFFSET WIDTH C KIND...
//                           the image of KIND, and two grooved rails along x at
//                           v = 0.5 +- OFFSET (a fraction of the height): heads of C,
//                           WIDTH pixels wide, with a dark groove on the inner side
//   frame WIDTH C1 C2       C1 within WIDTH pixels of each edge, C2 inside
//   disc C1 C2              C1 inside the largest centred circle, C2 around it
//   tree-line WIDTH C1 C2   C1 in a line WIDTH pixels wide down the middle, C2 around it
//   tree-branch WIDTH C1 C2 the same with a line from the middle to the right edge
//   triangle-up C1 C2       C1 inside the triangle on the bottom edge with its apex
//                           in the middle of the top row, C2 around it
//   triangle-down C1 C2     the same upside down
//   triangle-left C1 C2     the same with its base on the right column
//   triangle-right C1 C2    the same with its base on the left column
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
  float NumberAt(std::size_t i) {
    Colour c;
    if (i >= args.size() || !ParseColour(args[i], &c) || c.v.size() != 1) {
      error = "number expected: " + Arg(i);
      return 0.0f;
    }
    return c.v[0];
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

// A value in [0, 1) fixed by the seed and two integers.
float Hash(int seed, int a, int b) {
  std::uint32_t h = static_cast<std::uint32_t>(seed) * 0x9e3779b1u;
  h = (h ^ static_cast<std::uint32_t>(a) * 0x85ebca77u) * 0x2c1b3c6du;
  h ^= h >> 15;
  h = (h ^ static_cast<std::uint32_t>(b) * 0xc2b2ae3du) * 0x297a2d39u;
  h ^= h >> 13;
  return static_cast<float>(h >> 8) / 16777216.0f;
}

// Hash values of a line at whole steps t >= 0, joined smoothly between them; the
// line repeats after period steps.
float Wave(int seed, int line, float t, int period) {
  const int i = static_cast<int>(t);
  const float f = t - static_cast<float>(i);
  const float a = Hash(seed, line, i % period), b = Hash(seed, line, (i + 1) % period);
  return a + (b - a) * f * f * (3.0f - 2.0f * f);
}

// A kind that draws over another one: the image of the kind named at p.args[first],
// made with the parameters after that name.
bool Underlay(Image& image, Params& p, std::size_t first);

bool SameChannels(Params& p, const Image& image, const Colour& c) {
  if (p.error.empty() && c.v.size() != static_cast<std::size_t>(image.channels)) {
    p.error = "the colour needs the " + std::to_string(image.channels) + " channels of the image below";
  }
  return p.error.empty();
}

bool Rgb(Params& p, const Colour& c) {
  if (p.error.empty() && c.v.size() != 3) p.error = "an RGB colour expected";
  return p.error.empty();
}

void Streaks(Image& image, Params& p) {
  const int seed = p.IntAt(0);
  const Colour a = p.ColourAt(1), b = p.ColourAt(2);
  if (!p.error.empty() || !SameArity(p, a, b)) return;
  // Streaks about four pixels wide that repeat across x, each varying along y.
  const int across = std::max(1, image.width / 4);
  Fill(image, a.v.size(), [&](int x, int y, float* out) {
    const float streak = Wave(seed, 0, static_cast<float>(x) * across / image.width, across);
    const float along = Wave(seed, x + 1, y / 6.0f, image.height);
    Mix(out, a, b, 0.7f * streak * streak + 0.3f * along);
  });
}

void Slats(Image& image, Params& p) {
  const int cell = p.IntAt(0), gap = p.IntAt(1), seed = p.IntAt(2);
  const Colour a = p.ColourAt(3), b = p.ColourAt(4), joint = p.ColourAt(5);
  if (!p.error.empty() || !SameArity(p, a, b) || !SameArity(p, a, joint)) return;
  if (gap >= cell) {
    p.error = "the gaps must be narrower than the boards";
    return;
  }
  Fill(image, a.v.size(), [&](int x, int y, float* out) {
    if (y % cell < gap) return Put(out, joint);
    const float grain = Wave(seed, y, x / 10.0f, image.width);
    Mix(out, a, b, 0.5f * Hash(seed, y / cell, -1) + 0.5f * grain);
  });
}

struct Ellipse {
  float cx, cy, rx, ry;
  bool Holds(float x, float y) const {
    const float dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0f;
  }
};

// A transparent RGBA image whose colour is c, so that filtering at the edges of
// what is drawn on it takes on no other colour.
void ClearTo(Image& image, const Colour& c) {
  Fill(image, 4, [&](int, int, float* out) { Put(out, c); });
}

// count leaves about length pixels long at random places inside area: pointed ovals
// at random angles, from a (shaded) to b (lit), lighter towards the area's top,
// the half on one side of the midrib a little darker.
void PaintLeaves(Image& image, const Ellipse& area, int count, float length, int seed, const Colour& a,
                 const Colour& b) {
  for (int k = 0; k < count; ++k) {
    const float angle = 6.2831853f * Hash(seed, k, 0), r = std::sqrt(Hash(seed, k, 1));
    const float px = area.cx + area.rx * r * std::cos(angle), py = area.cy + area.ry * r * std::sin(angle);
    const float turn = 3.1415927f * Hash(seed, k, 2), ux = std::cos(turn), uy = std::sin(turn);
    const float half = 0.5f * length * (0.75f + 0.5f * Hash(seed, k, 3));
    const float light = 0.5f * Hash(seed, k, 4) + 0.25f + 0.25f * (py - area.cy) / area.ry;
    const int x0 = std::max(0, static_cast<int>(px - half)), y0 = std::max(0, static_cast<int>(py - half));
    const int x1 = std::min(image.width - 1, static_cast<int>(px + half));
    const int y1 = std::min(image.height - 1, static_cast<int>(py + half));
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const float dx = x + 0.5f - px, dy = y + 0.5f - py;
        const float along = (dx * ux + dy * uy) / half, across = (dy * ux - dx * uy) / (0.4f * half);
        if (std::fabs(along) > 1.0f || std::fabs(across) > 1.0f - along * along) continue;
        float* out = image.At(x, y);
        Mix(out, a, b, across > 0.0f ? light : 0.8f * light);
        out[3] = 255.0f;
      }
    }
  }
}

void Leaves(Image& image, Params& p) {
  const int count = p.IntAt(0), seed = p.IntAt(1);
  const Colour a = p.ColourAt(2), b = p.ColourAt(3);
  if (!p.error.empty() || !Rgb(p, a) || !Rgb(p, b)) return;
  ClearTo(image, a);
  const float w = static_cast<float>(image.width), h = static_cast<float>(image.height);
  PaintLeaves(image, {0.5f * w, 0.5f * h, 0.36f * w, 0.36f * h}, count, 0.16f * std::min(w, h), seed, a, b);
}

void TreeAtlas(Image& image, Params& p) {
  const int seed = p.IntAt(0);
  const Colour a = p.ColourAt(1), b = p.ColourAt(2), trunk = p.ColourAt(3);
  if (!p.error.empty() || !Rgb(p, a) || !Rgb(p, b) || !Rgb(p, trunk)) return;
  ClearTo(image, a);
  const float w = image.width / 4.0f, h = image.height / 2.0f;
  const float leaf = 0.1f * std::min(w, h), overhang = 0.65f * leaf;
  for (int cell = 0; cell < 8; ++cell) {
    const float x0 = (cell % 4) * w, y0 = (cell / 4) * h;
    // The crown's outline, leaves included: from the side it reaches from a
    // quarter of the height to the top, from above it is round.
    const Ellipse crown = cell == 7 ? Ellipse{x0 + 0.5f * w, y0 + 0.5f * h, 0.34f * w, 0.34f * h}
                                    : Ellipse{x0 + 0.5f * w, y0 + 0.62f * h, 0.34f * w, 0.375f * h};
    const Ellipse inner{crown.cx, crown.cy, crown.rx - overhang, crown.ry - overhang};
    for (int y = static_cast<int>(y0); y < static_cast<int>(y0 + h); ++y) {
      for (int x = static_cast<int>(x0); x < static_cast<int>(x0 + w); ++x) {
        float* out = image.At(x, y);
        const bool stem = cell != 7 && std::fabs(x + 0.5f - crown.cx) < 0.03f * w && y < y0 + 0.45f * h;
        if (inner.Holds(x + 0.5f, y + 0.5f)) {
          Mix(out, a, b, 0.15f);
        } else if (stem) {
          Put(out, trunk);
        } else {
          continue;
        }
        out[3] = 255.0f;
      }
    }
    PaintLeaves(image, inner, 220, leaf, seed + cell, a, b);
  }
}

void Gravel(Image& image, Params& p) {
  const int cell = p.IntAt(0), seed = p.IntAt(1);
  const Colour a = p.ColourAt(2), b = p.ColourAt(3);
  if (!p.error.empty() || !SameArity(p, a, b)) return;
  // One stone per cell of a grid that repeats across the image, around a point
  // placed at random inside the cell; a pixel belongs to the nearest point.
  const int nx = std::max(1, image.width / cell), ny = std::max(1, image.height / cell);
  const float cw = static_cast<float>(image.width) / nx, ch = static_cast<float>(image.height) / ny;
  Fill(image, a.v.size(), [&](int x, int y, float* out) {
    const int ci = static_cast<int>(x / cw), cj = static_cast<int>(y / ch);
    float nearest = 1e9f, second = 1e9f, shade = 0.0f;
    for (int j = cj - 1; j <= cj + 1; ++j) {
      for (int i = ci - 1; i <= ci + 1; ++i) {
        const int wi = (i + nx) % nx, wj = (j + ny) % ny;
        const float px = (i + 0.15f + 0.7f * Hash(seed, wi, wj)) * cw;
        const float py = (j + 0.15f + 0.7f * Hash(seed, wj, wi + nx)) * ch;
        const float d = std::hypot(x + 0.5f - px, y + 0.5f - py);
        if (d < nearest) {
          second = nearest;
          nearest = d;
          shade = 0.35f + 0.65f * Hash(seed + 1, wi, wj);
        } else if (d < second) {
          second = d;
        }
      }
    }
    // Darker towards the joint with the next stone.
    const float edge = std::min(1.0f, (second - nearest) / (0.3f * cell));
    Mix(out, a, b, shade * std::sqrt(edge));
  });
}

void Pavers(Image& image, Params& p) {
  const int w = p.IntAt(0), h = p.IntAt(1), gap = p.IntAt(2), seed = p.IntAt(3);
  const Colour a = p.ColourAt(4), b = p.ColourAt(5), joint = p.ColourAt(6);
  if (!p.error.empty() || !SameArity(p, a, b) || !SameArity(p, a, joint)) return;
  if (gap >= w || gap >= h) {
    p.error = "the joints must be narrower than the stones";
    return;
  }
  Fill(image, a.v.size(), [&](int x, int y, float* out) {
    const int row = y / h, shifted = x + (row % 2) * (w / 2);
    const int lx = shifted % w, ly = y % h;
    if (lx < gap || ly < gap) return Put(out, joint);
    // Each stone one shade with a little grain, its right and lower rims in shadow.
    const float shade = 0.75f * Hash(seed, shifted / w, row) + 0.25f * Hash(seed + 1, x, y);
    Mix(out, a, b, lx == w - 1 || ly == gap ? 0.7f * shade : shade);
  });
}

void Dashes(Image& image, Params& p) {
  const int width = p.IntAt(0), count = p.IntAt(1);
  const Colour c = p.ColourAt(2);
  if (!p.error.empty() || !Underlay(image, p, 3) || !SameChannels(p, image, c)) return;
  for (int y = 0; y < image.height; ++y) {
    if (std::fabs(y + 0.5f - 0.5f * image.height) >= 0.5f * width) continue;
    for (int x = 0; x < image.width; ++x) {
      if ((x * 2 * count / image.width) % 2 == 0) Put(image.At(x, y), c);
    }
  }
}

void Rails(Image& image, Params& p) {
  const float offset = p.NumberAt(0);
  const int width = p.IntAt(1);
  const Colour c = p.ColourAt(2);
  if (!p.error.empty() || !Underlay(image, p, 3) || !SameChannels(p, image, c)) return;
  Colour groove = c;
  for (std::size_t k = 0; k < std::min<std::size_t>(3, groove.v.size()); ++k) groove.v[k] *= 0.3f;
  const float half = 0.5f * width, grooveWidth = std::max(1.0f, half);
  for (const float side : {-1.0f, 1.0f}) {
    const float centre = (0.5f + side * offset) * image.height;
    for (int y = 0; y < image.height; ++y) {
      const float inward = (centre - (y + 0.5f)) * side;  // towards the middle of the image
      const bool head = std::fabs(inward) < half, inGroove = inward >= half && inward < half + grooveWidth;
      if (!head && !inGroove) continue;
      for (int x = 0; x < image.width; ++x) Put(image.At(x, y), head ? c : groove);
    }
  }
}

void Frame(Image& image, Params& p) {
  const int width = p.IntAt(0);
  const Colour a = p.ColourAt(1), b = p.ColourAt(2);
  if (!p.error.empty() || !SameArity(p, a, b)) return;
  Fill(image, a.v.size(), [&](int x, int y, float* out) {
    const int edge = std::min({x, y, image.width - 1 - x, image.height - 1 - y});
    Put(out, edge < width ? a : b);
  });
}

void Disc(Image& image, Params& p) {
  const Colour a = p.ColourAt(0), b = p.ColourAt(1);
  if (!p.error.empty() || !SameArity(p, a, b)) return;
  const float cx = 0.5f * image.width, cy = 0.5f * image.height, radius = std::min(cx, cy);
  Fill(image, a.v.size(),
       [&](int x, int y, float* out) { Put(out, std::hypot(x + 0.5f - cx, y + 0.5f - cy) <= radius ? a : b); });
}

// A tree's indent: a line of the width down the middle column and, with arm, a
// line of the same width from the middle to the right edge.
void TreeIndent(Image& image, Params& p, bool arm) {
  const int width = p.IntAt(0);
  const Colour a = p.ColourAt(1), b = p.ColourAt(2);
  if (!p.error.empty() || !SameArity(p, a, b)) return;
  const int x0 = (image.width - width) / 2, y0 = (image.height - width) / 2;
  Fill(image, a.v.size(), [&](int x, int y, float* out) {
    const bool down = x >= x0 && x < x0 + width;
    const bool across = arm && x >= x0 && y >= y0 && y < y0 + width;
    Put(out, down || across ? a : b);
  });
}

void TreeLine(Image& image, Params& p) { TreeIndent(image, p, false); }

void TreeBranch(Image& image, Params& p) { TreeIndent(image, p, true); }

// A triangle as wide as the image, its base on the bottom row (up) or the top row;
// sideways as high as the image, its base on the left column (right) or the right.
void Triangle(Image& image, Params& p, bool up, bool sideways) {
  const Colour a = p.ColourAt(0), b = p.ColourAt(1);
  if (!p.error.empty() || !SameArity(p, a, b)) return;
  const float w = static_cast<float>(sideways ? image.height : image.width);
  const float h = static_cast<float>(sideways ? image.width : image.height);
  Fill(image, a.v.size(), [&](int x, int y, float* out) {
    const float across = sideways ? y + 0.5f : x + 0.5f;
    const float along = sideways ? x + 0.5f : y + 0.5f;
    const float height = up ? along : h - along;  // from the base
    const float half = 0.5f * w * (1.0f - height / h);
    Put(out, std::fabs(across - 0.5f * w) <= half ? a : b);
  });
}

void TriangleUp(Image& image, Params& p) { Triangle(image, p, true, false); }

void TriangleDown(Image& image, Params& p) { Triangle(image, p, false, false); }

void TriangleRight(Image& image, Params& p) { Triangle(image, p, true, true); }

void TriangleLeft(Image& image, Params& p) { Triangle(image, p, false, true); }

struct Kind {
  const char* name;
  bool hdr;
  void (*generate)(Image&, Params&);
};

const Kind kKinds[] = {
    {"flat", false, Flat},
    {"checker", false, Checker},
    {"stripes", false, Stripes},
    {"gradient", false, Gradient},
    {"glow", false, Glow},
    {"noise", false, Noise},
    {"ridges", false, Ridges},
    {"hdr-flat", true, HdrFlat},
    {"hdr-gradient", true, HdrGradient},
    {"hdr-spot", true, HdrSpot},
    {"arrow", false, Arrow},
    {"ibeam", false, IBeam},
    {"shadow", false, Shadow},
    {"streaks", false, Streaks},
    {"slats", false, Slats},
    {"leaves", false, Leaves},
    {"tree-atlas", false, TreeAtlas},
    {"gravel", false, Gravel},
    {"pavers", false, Pavers},
    {"dashes", false, Dashes},
    {"rails", false, Rails},
    {"frame", false, Frame},
    {"disc", false, Disc},
    {"tree-line", false, TreeLine},
    {"tree-branch", false, TreeBranch},
    {"triangle-up", false, TriangleUp},
    {"triangle-down", false, TriangleDown},
    {"triangle-left", false, TriangleLeft},
    {"triangle-right", false, TriangleRight},
};

const Kind* FindKind(const std::string& name) {
  for (const Kind& k : kKinds) {
    if (name == k.name) return &k;
  }
  return nullptr;
}

bool Underlay(Image& image, Params& p, std::size_t first) {
  const Kind* kind = FindKind(p.Arg(first));
  if (kind == nullptr || kind->hdr) {
    p.error = "a TGA kind expected: " + p.Arg(first);
    return false;
  }
  Params below;
  below.args.assign(p.args.begin() + std::min(first + 1, p.args.size()), p.args.end());
  kind->generate(image, below);
  if (!below.error.empty()) p.error = p.Arg(first) + ": " + below.error;
  return p.error.empty();
}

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
  std::cerr << "texgen: " << message
            << "\nusage: texgen <output.tga|output.hdr> <kind> <width>x<height> <parameter>...\n";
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

  const Kind* kind = FindKind(kindName);
  if (kind == nullptr) return Usage("unknown kind: " + kindName);
  if (kind->hdr != hdr) return Usage("kind " + kindName + (hdr ? " does not make HDR files" : " makes HDR files"));

  Params params;
  params.args.assign(argv + 4, argv + argc);
  kind->generate(image, params);
  if (!params.error.empty()) return Usage(kindName + ": " + params.error);

  return tools::ReplaceFile(output, hdr ? EncodeHdr(image) : EncodeTga(image), "texgen") ? 0 : 1;
}
