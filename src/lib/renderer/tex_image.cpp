/*
 * Prepares pixels in memory: turns and halves float images, packs float colours into four bytes
 * with a shared exponent, and multiplies alpha into colour. Nothing is kept between calls. Rotate
 * and PremultiplyAlpha change the image they are given, while the others leave their input alone.
 */
#include "lib/renderer/tex_image.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tex_load {

void Rotate(Rgbe::CImage& image, int r) {
  // The remainder of a negative number is negative or zero in C++, so 4 is added before the second
  // modulo: -1 gives 3 and -4 gives 0.
  r = ((r % 4) + 4) % 4;
  if (r == 0) return;
  const int w = image.width, h = image.height;
  const bool swap = r != 2;
  const int newW = swap ? h : w, newH = swap ? w : h;
  std::vector<CVec3f> rotated(image.pixels.size());
  for (int y = 0; y < newH; ++y) {
    for (int x = 0; x < newW; ++x) {
      int ox = 0, oy = 0;
      if (r == 1) {
        ox = y;
        oy = h - 1 - x;
      } else if (r == 2) {
        ox = w - 1 - x;
        oy = h - 1 - y;
      } else {
        ox = w - 1 - y;
        oy = x;
      }
      rotated[static_cast<std::size_t>(y) * newW + x] = image.pixels[static_cast<std::size_t>(oy) * w + ox];
    }
  }
  image.pixels = std::move(rotated);
  image.width = newW;
  image.height = newH;
}

Rgbe::CImage ScaleDown(const Rgbe::CImage& image) {
  Rgbe::CImage half;
  half.width = image.width / 2;
  half.height = image.height / 2;
  half.pixels.resize(static_cast<std::size_t>(half.width) * half.height);
  const auto at = [&](int x, int y) -> const CVec3f& {
    return image.pixels[static_cast<std::size_t>(y) * image.width + x];
  };
  for (int y = 0; y < half.height; ++y) {
    for (int x = 0; x < half.width; ++x) {
      const CVec3f& a = at(2 * x, 2 * y);
      const CVec3f& b = at(2 * x + 1, 2 * y);
      const CVec3f& c = at(2 * x, 2 * y + 1);
      const CVec3f& d = at(2 * x + 1, 2 * y + 1);
      CVec3f& out = half.pixels[static_cast<std::size_t>(y) * half.width + x];
      out.x = (a.x + b.x + c.x + d.x) * 0.25f;
      out.y = (a.y + b.y + c.y + d.y) * 0.25f;
      out.z = (a.z + b.z + c.z + d.z) * 0.25f;
    }
  }
  return half;
}

void FloatToRgbe(const CVec3f& rgb, unsigned char bytes[4]) {
  const float m = std::max({rgb.x, rgb.y, rgb.z});
  // Written as a negation so that a NaN in m also ends here; the test keeps the division by m
  // below away from zero too.
  if (!(m >= 1e-32f)) {
    bytes[0] = bytes[1] = bytes[2] = bytes[3] = 0;
    return;
  }
  int e = 0;
  const float f = std::frexp(m, &e);
  // For a maximum of 1.0, frexp gives f = 0.5 and e = 1, so k is 128, that channel becomes 128 and
  // the exponent byte 132.
  const float k = f * 256.0f / m;
  const auto channel = [&](float v) {
    return static_cast<unsigned char>(std::min(255.0f, std::max(0.0f, std::trunc(v * k))));
  };
  bytes[0] = channel(rgb.x);
  bytes[1] = channel(rgb.y);
  bytes[2] = channel(rgb.z);
  bytes[3] = static_cast<unsigned char>(static_cast<unsigned>(4 * e + 128) & 0xffu);
}

std::vector<unsigned char> ToRgbeBytes(const Rgbe::CImage& image) {
  std::vector<unsigned char> bytes(image.pixels.size() * 4);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) FloatToRgbe(image.pixels[i], &bytes[i * 4]);
  return bytes;
}

void PremultiplyAlpha(unsigned char* rgba, int pixelCount) {
  for (int i = 0; i < pixelCount; ++i) {
    unsigned char* p = rgba + 4 * i;
    // The division truncates: 200 with alpha 128 gives 25600 / 255 = 100.
    for (int k = 0; k < 3; ++k) p[k] = static_cast<unsigned char>(p[k] * p[3] / 255);
  }
}

}  // namespace tex_load
