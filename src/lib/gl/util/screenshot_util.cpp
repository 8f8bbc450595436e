/*
 * Renders a scene off screen at a chosen size and sample count and writes it as an image, with an
 * optional depth file. Screenshot draws into a multisampled RenderTarget, resolves it by a blit
 * into a single-sample one and leaves that bound, since the export functions and WriteDepthRaw
 * read from the current read framebuffer. RGBA pixels may pass through ShadowToAlpha,
 * CropToContent and the caller's filter, in that order, before writing. Pixel buffers hold the
 * bottom row first, as GL returns them; the PNG and depth writers turn them over.
 */
#include "lib/gl/util/screenshot_util.h"

#include "lib/gl/shader.h"
#include "lib/gl/util/state_scope.h"
#include "lib/util/io/confined_write.h"
#include "lib/util/io/image_util.h"
#include "lib/util/io/png_util.h"

#include <boost/filesystem/path.hpp>
#include <boost/format.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>

namespace screenshot_util {

namespace {

GLint GetInteger(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

[[noreturn]] void Refuse(const std::string& message) {
  BOOST_THROW_EXCEPTION(GL::GLException() << error_infos::ErrorMessage(message));
}

// A framebuffer with a colour and a depth renderbuffer of one sample count,
// bound to GL_FRAMEBUFFER when made.
class RenderTarget {
 public:
  RenderTarget(int width, int height, int samples) {
    glGenRenderbuffers(1, &m_colour);
    glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glGenRenderbuffers(1, &m_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    const GLenum status = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
      Refuse((boost::format("Screenshot target of %d x %d pixels and %d samples is incomplete: status 0x%x") % width %
              height % samples % status)
                 .str());
    }
  }
  ~RenderTarget() {
    glDeleteFramebuffers(1, &m_framebuffer);
    glDeleteRenderbuffers(1, &m_colour);
    glDeleteRenderbuffers(1, &m_depth);
  }
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  GLuint GetFramebuffer() const { return m_framebuffer; }

 private:
  GLuint m_colour = 0;
  GLuint m_depth = 0;
  GLuint m_framebuffer = 0;
};

// What a shot changes, put back when it ends: pack alignment and framebuffer
// first, then the targets go (resolve target first), then scissor box and viewport.
class ShotScope {
 public:
  ~ShotScope() {
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  GL::BoxScope viewport{GL_VIEWPORT};
  GL::BoxScope scissor{GL_SCISSOR_BOX};
  std::unique_ptr<RenderTarget> multisampled;
  std::unique_ptr<RenderTarget> resolved;
};

// The buffer has no row padding, so GL_PACK_ALIGNMENT must be 1 unless width * channels is a
// multiple of 4: with alignment 4, rows of 5 RGB pixels would start 16 bytes apart instead of 15
// and overrun the buffer.
std::vector<unsigned char> ReadPixels(int width, int height, GLenum format, int channels) {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * channels);
  glReadPixels(0, 0, width, height, format, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

[[noreturn]] void FailToWrite(const std::string& path, const std::string& message) {
  BOOST_THROW_EXCEPTION(io::IOException() << error_infos::ErrorMessage(message) << error_infos::io::FileName(path));
}

void WriteTga(const std::string& path, int width, int height, int channels, const std::vector<unsigned char>& pixels) {
  if (!io::WriteTgaFile(path.c_str(), width, height, channels, pixels.data())) {
    FailToWrite(path, "Could not write the screenshot");
  }
}

void WritePng(const std::string& path, int width, int height, png_util::ColorType type, int channels,
              const std::vector<unsigned char>& pixels) {
  // PNG stores the top row first, so the rows are turned over here; WriteTga passes them on bottom
  // row first.
  png_util::SaveFile(path, FlipRows(pixels, width * channels, height), type, 8, width, height);
}

void Filter(const PixelFilter& filter, std::vector<unsigned char>& pixels, int width, int height) {
  if (filter) filter(pixels, width, height);
}

// The depth file's value of a depth d read back from GL: the eye distance
// lin = 2fn / ((f + n) - d (f - n)) scaled from n .. f to 0 .. 65535, which is
// 65535 n (1 + d) / ((f + n) - d (f - n)). In double, where the far plane (d = 1)
// gives exactly 65535; clip distances that make no frustum give 0.
class DepthScale {
 public:
  DepthScale(float zNear, float zFar)
      : m_scale(65535.0 * zNear),
        m_sum(static_cast<double>(zFar) + zNear),
        m_difference(static_cast<double>(zFar) - zNear),
        m_valid(zNear > 0.0f && zFar > zNear) {}

  std::uint16_t operator()(float d) const {
    const double v = m_scale * (1.0 + d) / (m_sum - d * m_difference);
    // The negated comparison lets a NaN give 0 as well; casting a NaN to an integer would be
    // undefined.
    if (!m_valid || !(v >= 0.0)) return 0;
    return v < 65535.0 ? static_cast<std::uint16_t>(v) : 65535;
  }

 private:
  double m_scale;
  double m_sum;
  double m_difference;
  bool m_valid;
};

}  // namespace

void Screenshot(int width, int height, int numSamples, bool alpha, bool shadowToAlpha, bool crop, bool writeDepth,
                float zNear, float zFar, const std::string& dir, const std::string& name, bool tga, bool alphaOnly,
                const std::function<void()>& render, const PixelFilter& filter) {
  VANDRELLE_ASSERT(width % 4 == 0);
  VANDRELLE_ASSERT(height % 4 == 0);
  // Cropping looks for content in the alpha channel, which the RGB export does not read.
  VANDRELLE_ASSERT(alpha || !crop);
  const int maxSize = GetInteger(GL_MAX_RENDERBUFFER_SIZE);
  if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) {
    Refuse((boost::format("Screenshot of %d x %d pixels: each side must be 1 to %d pixels") % width % height % maxSize)
               .str());
  }
  const int maxSamples = GetInteger(GL_MAX_SAMPLES);
  if (numSamples > maxSamples) {
    std::cout << "Screenshot: " << numSamples << " samples asked, " << maxSamples << " used (GL_MAX_SAMPLES)"
              << std::endl;
    numSamples = maxSamples;
  }

  ShotScope scope;
  glViewport(0, 0, width, height);
  // With the scissor test on, an older box would cut both the rendering and the blit below.
  glScissor(0, 0, width, height);
  scope.multisampled = std::make_unique<RenderTarget>(width, height, numSamples);
  const GLuint fb = scope.multisampled->GetFramebuffer();
  render();
  // render may bind other framebuffers but has to leave this one bound for reading when it
  // returns.
  VANDRELLE_ASSERT((GLuint)GetInteger(GL_READ_FRAMEBUFFER_BINDING) == fb);

  scope.resolved = std::make_unique<RenderTarget>(width, height, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fb);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scope.resolved->GetFramebuffer());
  // glReadPixels cannot read a multisampled framebuffer, so the samples are resolved first. Both
  // rectangles have the same size, which a multisample blit requires, and a blit that includes
  // depth accepts GL_NEAREST only.
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, scope.resolved->GetFramebuffer());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);

  // dir is joined as it stands, so it has to end with a separator, and name may contain folders:
  // "shots/" and "a/b" give "shots/a/b.png", whose parent "shots/a" is made below.
  const std::string image = dir + name + (tga ? ".tga" : ".png");
  const std::string depth = dir + name + (boost::format("_%ix%i_depth.raw") % width % height).str();
  // Links planted in the screenshot folder lead nowhere outside it.
  std::string reason;
  if (!io::CreateFoldersInside(dir, "the screenshot folder", boost::filesystem::path(image).parent_path().string(),
                               &reason)) {
    FailToWrite(image, "Could not make the folder of the screenshot: " + reason);
  }
  if (!alpha) {
    ExportBufferRGB(image, tga, width, height, filter);
  } else if (alphaOnly) {
    ExportBufferAlpha(image, width, height, filter);
  } else {
    ExportBufferRGBA(image, tga, width, height, shadowToAlpha, crop, filter);
  }
  // The export functions take width and height by value, so cropping the image leaves the depth
  // file at the full size, which is also the size in its name.
  if (writeDepth) {
    WriteDepthRaw(depth, width, height, zNear, zFar);
    std::cout << "wrote " << image << " and " << depth << std::endl;
  } else {
    std::cout << "wrote " << image << std::endl;
  }
}

void ExportBufferRGBA(const std::string& path, bool tga, int width, int height, bool shadowToAlpha, bool crop,
                      const PixelFilter& filter) {
  std::vector<unsigned char> pixels = ReadPixels(width, height, tga ? GL_BGRA : GL_RGBA, 4);
  // Runs before the crop because it gives alpha to shadows on the background, which
  // FindContentBounds would otherwise take for empty pixels.
  if (shadowToAlpha) ShadowToAlpha(pixels);
  if (crop) pixels = CropToContent(pixels, &width, &height);
  // The filter gets the cropped size and the bytes in the order they were read: BGRA for TGA, RGBA
  // for PNG.
  Filter(filter, pixels, width, height);
  if (tga) {
    WriteTga(path, width, height, 4, pixels);
  } else {
    WritePng(path, width, height, png_util::ColorType::RGBA, 4, pixels);
  }
}

void ExportBufferRGB(const std::string& path, bool tga, int width, int height, const PixelFilter& filter) {
  std::vector<unsigned char> pixels = ReadPixels(width, height, tga ? GL_BGR : GL_RGB, 3);
  Filter(filter, pixels, width, height);
  if (tga) {
    WriteTga(path, width, height, 3, pixels);
  } else {
    WritePng(path, width, height, png_util::ColorType::RGB, 3, pixels);
  }
}

void ExportBufferAlpha(const std::string& path, int width, int height, const PixelFilter& filter) {
  std::vector<unsigned char> pixels = ReadPixels(width, height, GL_BGRA, 4);
  Filter(filter, pixels, width, height);
  std::vector<unsigned char> mask(pixels.size() / 4);
  for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = pixels[4 * i + 3];
  WriteTga(path, width, height, 1, mask);
}

void WriteDepthRaw(const std::string& path, int width, int height, float zNear, float zFar) {
  std::vector<float> depths(static_cast<std::size_t>(width) * height);
  glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
  const DepthScale scale(zNear, zFar);
  std::vector<unsigned char> bytes(depths.size() * 2);
  for (int y = 0; y < height; ++y) {
    // The file starts with the top row, GL with the bottom one.
    const float* row = &depths[static_cast<std::size_t>(height - 1 - y) * width];
    unsigned char* out = &bytes[static_cast<std::size_t>(y) * width * 2];
    for (int x = 0; x < width; ++x) {
      const std::uint16_t v = scale(row[x]);
      // Low byte first whatever the host's byte order: 0x1234 is written as 34 12.
      out[2 * x] = static_cast<unsigned char>(v & 0xFF);
      out[2 * x + 1] = static_cast<unsigned char>(v >> 8);
    }
  }
  std::string reason;
  if (!io::ReplaceFile(path, bytes.data(), bytes.size(), &reason)) {
    FailToWrite(path, "Could not write the depth file: " + reason);
  }
}

// A line counts as content when at least count of its pixels have a last byte of threshold or
// more. Each side is searched from the edge inwards and only to the middle, so content wholly in
// the left half still gives right = width / 2. left and bottom are inclusive, right and top
// exclusive. An image without content gives an empty rectangle at the centre: for width 8, left
// and right are both 4.
ContentBounds FindContentBounds(const std::vector<unsigned char>& buffer, int width, int height, int bytesPerPixel,
                                int threshold, int count) {
  // Whether the n pixels from (x, y) in steps of (dx, dy) hold content.
  auto full = [&](int x, int y, int dx, int dy, int n) {
    int found = 0;
    for (int i = 0; i < n; ++i, x += dx, y += dy) {
      const std::size_t pixel = static_cast<std::size_t>(y) * width + x;
      found += buffer[pixel * bytesPerPixel + bytesPerPixel - 1] >= threshold ? 1 : 0;
    }
    return found >= count;
  };
  auto column = [&](int x) { return full(x, 0, 0, 1, height); };
  auto row = [&](int y) { return full(0, y, 1, 0, width); };
  // The first full line from first towards last (inclusive), or none.
  auto scan = [](int first, int last, const auto& isFull, int none) {
    const int step = first <= last ? 1 : -1;
    for (int i = first; i != last + step; i += step) {
      if (isFull(i)) return i;
    }
    return none;
  };
  ContentBounds bounds;
  bounds.left = scan(0, width / 2 - 1, column, width / 2);
  bounds.right = scan(width - 1, width / 2, column, width / 2 - 1) + 1;
  bounds.bottom = scan(0, height / 2 - 1, row, height / 2);
  bounds.top = scan(height - 1, height / 2, row, height / 2 - 1) + 1;
  return bounds;
}

// Strides, srcX, dstX and rowBytes are in bytes, while srcY, dstY and rows count lines; callers
// multiply pixel positions by the pixel size. Nothing is clipped, so the rectangle must lie inside
// both buffers.
void CopyRect(const unsigned char* src, unsigned char* dst, int srcStride, int dstStride, int srcX, int srcY,
              int rowBytes, int rows, int dstX, int dstY) {
  for (int i = 0; i < rows; ++i) {
    std::copy_n(src + static_cast<std::size_t>(srcY + i) * srcStride + srcX, rowBytes,
                dst + static_cast<std::size_t>(dstY + i) * dstStride + dstX);
  }
}

std::vector<unsigned char> FlipRows(const std::vector<unsigned char>& image, int rowBytes, int rows) {
  std::vector<unsigned char> flipped(image.size());
  for (int y = 0; y < rows; ++y) {
    CopyRect(image.data(), flipped.data(), rowBytes, rowBytes, 0, rows - 1 - y, rowBytes, 1, 0, y);
  }
  return flipped;
}

// Turns darkening of the transparent background into alpha. The mean brightness of the pixels with
// alpha 0 is the reference, and m is how far a pixel falls below it. With a background of 200, a
// transparent pixel of grey 150 has m = 0.25 and becomes black with alpha 64; an opaque pixel
// keeps its colour and alpha 255. Colours come out multiplied by their old alpha. Averaging the
// three colour channels makes the result the same for RGBA and BGRA order.
void ShadowToAlpha(std::vector<unsigned char>& pixels) {
  double sum = 0.0;
  std::size_t transparent = 0;
  for (std::size_t p = 0; p + 3 < pixels.size(); p += 4) {
    if (pixels[p + 3] != 0) continue;
    sum += (pixels[p] / 255.0 + pixels[p + 1] / 255.0 + pixels[p + 2] / 255.0) / 3.0;
    ++transparent;
  }
  // The background's brightness; without a background, or a black one, nothing is
  // darker than it.
  const double background = transparent > 0 ? sum / transparent : 0.0;
  for (std::size_t p = 0; p + 3 < pixels.size(); p += 4) {
    const double k[3] = {pixels[p] / 255.0, pixels[p + 1] / 255.0, pixels[p + 2] / 255.0};
    const double a = pixels[p + 3] / 255.0;
    const double g = (k[0] + k[1] + k[2]) / 3.0;
    const double m = background > 0.0 ? std::max(1.0 - g / background, 0.0) : 0.0;
    for (int i = 0; i < 3; ++i) pixels[p + i] = static_cast<unsigned char>(std::floor(k[i] * a * 255.0 + 0.5));
    pixels[p + 3] = static_cast<unsigned char>(std::floor((1.0 - m) * a * 255.0 + m * 255.0 + 0.5));
  }
}

// Cuts the image to its content plus a margin of 8 pixels, limited to the image, and puts it in
// the lower left corner of a transparent 16:9 canvas. On return *width and *height hold the canvas
// size, which can exceed the original.
std::vector<unsigned char> CropToContent(const std::vector<unsigned char>& pixels, int* width, int* height) {
  const int w = *width;
  const int h = *height;
  // A row or column needs 5 pixels of alpha 16 or more, so a few stray or faint pixels do not
  // widen the crop.
  ContentBounds b = FindContentBounds(pixels, w, h, 4, 16, 5);
  b.left = std::max(b.left - 8, 0);
  b.right = std::min(b.right + 8, w);
  b.bottom = std::max(b.bottom - 8, 0);
  b.top = std::min(b.top + 8, h);
  VANDRELLE_ASSERT(b.left < b.right);
  VANDRELLE_ASSERT(b.bottom < b.top);
  // The canvas must cover the content's width and its height at 16:9; rounding the width up to a
  // multiple of 16 makes the height an exact 9/16 of it. Content of 100 x 90 needs max(100, 160) =
  // 160 and gives 160 x 90; 100 x 50 needs max(100, 88) = 100 and gives 112 x 63.
  const int m = std::max(b.right - b.left, (b.top - b.bottom) * 16 / 9);
  const int canvasWidth = (m + 15) / 16 * 16;
  const int canvasHeight = canvasWidth / 16 * 9;
  std::vector<unsigned char> canvas(static_cast<std::size_t>(canvasWidth) * canvasHeight * 4, 0);
  CopyRect(pixels.data(), canvas.data(), w * 4, canvasWidth * 4, b.left * 4, b.bottom, (b.right - b.left) * 4,
           b.top - b.bottom, 0, 0);
  *width = canvasWidth;
  *height = canvasHeight;
  return canvas;
}

std::uint16_t DepthToRaw(float d, float zNear, float zFar) { return DepthScale(zNear, zFar)(d); }

}  // namespace screenshot_util
