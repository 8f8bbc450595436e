/*
 * Halves RGBA8 images on the CPU and repeats that down to 1 by 1. ScaleDown chooses between
 * halving both directions and halving one, and each variant ends in Halve, which averages 4 or 2
 * source pixels. MakeMipmapPyramid returns the levels as images, while UploadMipmapChain reads
 * level 0 back from GL and writes the others to the texture. Both make a level from the one before
 * it, already rounded to bytes, so rounding and the alpha factor accumulate along the chain.
 */
#include "lib/renderer/mipmap_util.h"

#include "lib/core/assert.h"
#include "lib/renderer/tex_state.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace mipmap_util {

namespace {

unsigned char Average(float sum, float weight) {
  // Values 10, 11, 11, 11 sum to 43, and 43 * 0.25 + 0.5 = 11.25 gives 11. The limit matters for
  // alpha, where a factor above 1 can carry the result past what a byte holds.
  return static_cast<unsigned char>(std::min(255.0f, std::floor(sum * weight + 0.5f)));
}

// Output pixel i is the weighted sum of the source pixels at offsets[0..n) from
// the first one; the alpha weight is scaled by alphaFactor.
void Halve(const unsigned char* first, const std::size_t* offsets, int n, float alphaFactor, unsigned char* out) {
  const float weight = 1.0f / static_cast<float>(n);
  for (int k = 0; k < 4; ++k) {
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) sum += first[offsets[i] + k];
    out[k] = Average(sum, k == 3 ? weight * alphaFactor : weight);
  }
}

// An image one pixel high or one pixel wide, of length pixels, halved along its
// length: pixel i from pixels 2i and 2i + 1, which lie side by side either way.
std::vector<unsigned char> HalveLine(const std::vector<unsigned char>& src, int length, float alphaFactor) {
  const std::size_t offsets[2] = {0, 4};
  std::vector<unsigned char> out(static_cast<std::size_t>(length / 2) * 4);
  for (int i = 0; i < length / 2; ++i) Halve(&src[2 * i * 4], offsets, 2, alphaFactor, &out[i * 4]);
  return out;
}

}  // namespace

std::vector<unsigned char> ScaleDownXY(const std::vector<unsigned char>& src, int width, int height,
                                       float alphaFactor) {
  VANDRELLE_ASSERT(width > 1 && height > 1);
  const int w = width / 2, h = height / 2;
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  // A 2 by 2 block: the pixel, its right neighbour and the two below. The row step is the full
  // source width, so an odd last column is passed over without shifting later rows; at width 5 the
  // offsets are 0, 4, 20 and 24.
  const std::size_t offsets[4] = {0, 4, row, row + 4};
  std::vector<unsigned char> out(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      Halve(&src[2 * y * row + 2 * x * 4], offsets, 4, alphaFactor, &out[(static_cast<std::size_t>(y) * w + x) * 4]);
    }
  }
  return out;
}

std::vector<unsigned char> ScaleDownX(const std::vector<unsigned char>& src, int width, float alphaFactor) {
  VANDRELLE_ASSERT(width > 1);
  return HalveLine(src, width, alphaFactor);
}

std::vector<unsigned char> ScaleDownY(const std::vector<unsigned char>& src, int height, float alphaFactor) {
  VANDRELLE_ASSERT(height > 1);
  return HalveLine(src, height, alphaFactor);
}

std::vector<unsigned char> ScaleDown(const std::vector<unsigned char>& src, int width, int height, float alphaFactor) {
  VANDRELLE_ASSERT(static_cast<std::size_t>(src.size()) == 4u * static_cast<std::size_t>(width) * height);
  if (width > 1 && height > 1) return ScaleDownXY(src, width, height, alphaFactor);
  if (width > 1) return ScaleDownX(src, width, alphaFactor);
  if (height > 1) return ScaleDownY(src, height, alphaFactor);
  VANDRELLE_ASSERT(width > 1 || height > 1);
  return {};
}

std::vector<Img> MakeMipmapPyramid(int width, int height, const std::vector<unsigned char>& pixels) {
  VANDRELLE_ASSERT(pixels.size() == 4u * static_cast<std::size_t>(width) * height);
  std::vector<Img> levels;
  const std::vector<unsigned char>* source = &pixels;
  int w = width, h = height;
  while (w > 1 || h > 1) {
    std::vector<unsigned char> image = ScaleDown(*source, w, h, 1.0f);
    // Held at 1 so that the longer side can go on alone: 8 by 2 becomes 4 by 1, 2 by 1, 1 by 1.
    w = std::max(w / 2, 1);
    h = std::max(h / 2, 1);
    levels.push_back({w, h, std::move(image)});
    // Taken anew after each push_back, which may move the images.
    source = &levels.back().pixels;
  }
  return levels;
}

void UploadMipmapChain(GLuint texture, int width, int height, float alphaFactor) {
  glBindTexture(GL_TEXTURE_2D, texture);
  GLint internalFormat = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
  std::vector<unsigned char> buffer(static_cast<std::size_t>(width) * height * 4);
  {
    tex_load::PackAlignmentScope pack(4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, buffer.data());
  }
  tex_load::UnpackAlignmentScope unpack(4);
  int level = 0, w = width, h = height;
  while (w > 1 || h > 1) {
    // The factor applies again at each level: with 1.2 an even alpha of 100 becomes 120, then 144.
    buffer = ScaleDown(buffer, w, h, alphaFactor);
    w = std::max(w / 2, 1);
    h = std::max(h / 2, 1);
    ++level;
    glTexImage2D(GL_TEXTURE_2D, level, internalFormat, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, buffer.data());
  }
}

}  // namespace mipmap_util
