#pragma once
// Mip chains built on the CPU, for what GL's generator cannot give: red-green
// textures (built from 8-bit RGBA data) and chains whose alpha grows or fades
// from level to level.
//
// Images are tightly packed RGBA8, rows one after the other, 4 bytes per pixel.
// Halving is a box filter rounded to nearest (floor(sum * weight + 0.5), limited
// to 255) in single precision; an odd last column or row is dropped. Sizes that
// do not match the pixels, and 1 by 1 inputs to ScaleDown, are assertion failures.

#include "lib/gl/gl.h"

#include <vector>

namespace mipmap_util {

struct Img {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;  // width * height * 4
};

// Levels 1, 2, ... down to 1 by 1 of a width by height image; level 0 not included.
std::vector<Img> MakeMipmapPyramid(int width, int height, const std::vector<unsigned char>& pixels);

// Replaces levels 1 .. n of the 2D texture (level 0 width by height, already in
// place) with halvings of level 0 whose alpha is scaled by alphaFactor per level.
// The texture is left bound to GL_TEXTURE_2D on the active unit.
void UploadMipmapChain(GLuint texture, int width, int height, float alphaFactor);

// The halved image: both directions when both are above 1, else the one that is.
// Colour is averaged, alpha averaged and scaled by alphaFactor.
std::vector<unsigned char> ScaleDown(const std::vector<unsigned char>& src, int width, int height, float alphaFactor);
std::vector<unsigned char> ScaleDownXY(const std::vector<unsigned char>& src, int width, int height, float alphaFactor);
std::vector<unsigned char> ScaleDownX(const std::vector<unsigned char>& src, int width, float alphaFactor);
std::vector<unsigned char> ScaleDownY(const std::vector<unsigned char>& src, int height, float alphaFactor);

}  // namespace mipmap_util
