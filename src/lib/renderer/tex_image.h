#pragma once
// CPU steps of the texture loader on Radiance HDR images and TGA pixels.

#include "lib/util/io/rgbe.h"

#include <vector>

namespace tex_load {

// Turns the image by r quarter turns (r modulo 4; -1 is 3). With W, H the old size
// and (x', y') a new pixel: 1 takes old (y', H - 1 - x') and swaps the size, 2 old
// (W - 1 - x', H - 1 - y'), 3 old (W - 1 - y', x') and swaps the size.
void Rotate(Rgbe::CImage& image, int r);

// Halves an image of positive, even width and height (the caller checks): each
// pixel the mean of its 2 by 2 block, per channel.
Rgbe::CImage ScaleDown(const Rgbe::CImage& image);

// The four upload bytes of a pixel: 0 0 0 0 below 1e-32, else with
// (f, e) = frexp(max) and k = f * 256 / max the truncated r k, g k, b k and the
// exponent byte 128 + 4 e (modulo 256), not the 128 + e of RGBE files.
void FloatToRgbe(const CVec3f& rgb, unsigned char bytes[4]);
std::vector<unsigned char> ToRgbeBytes(const Rgbe::CImage& image);

// R, G and B of RGBA pixels become value * alpha / 255 (integer arithmetic).
void PremultiplyAlpha(unsigned char* rgba, int pixelCount);

}  // namespace tex_load
