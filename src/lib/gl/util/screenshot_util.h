#pragma once
// Off-screen screenshots: one picture of any size drawn by a caller's function
// into a multisampled framebuffer, resolved, and written as a TGA or PNG image,
// optionally with a raw 16-bit depth image beside it.
//
// Files: dir + name + ".tga" or ".png"; the depth file dir + name +
// "_<width>x<height>_depth.raw" (width x height little-endian 16-bit values, the
// top row first, each the linearised depth scaled to 0..65535). TGA rows are
// written as GL reads them (bottom first, BGR or BGRA); PNG rows are flipped to
// top first (RGB or RGBA); the alpha-only mask is always an 8-bit grey TGA.
// Missing folders are made, inside dir only: a part of name's folder that leads
// out of dir (through a link, or "..") is refused before anything is made there.
// Each file is written through a temporary renamed into place, so a link at its
// name is replaced, never written through. On success "wrote <image>" (and
// " and <depth>") goes to standard output.
//
// Failures: sizes not divisible by 4 and crop without alpha are assertion
// failures. A sample count above GL_MAX_SAMPLES is lowered to it with one line on
// standard output. A width or height outside 1..GL_MAX_RENDERBUFFER_SIZE, or a
// target that is not complete, raises GL::GLException with the reason and writes
// nothing. A folder that cannot be made or leads out of dir, an image that
// cannot be written and a depth file that cannot be written raise
// io::IOException (a PNG image png_util::PngException), all with the file name
// and the reason. Whatever happens, on return framebuffer 0 is bound, the pack
// alignment is 4, viewport and scissor box are as before, and the call's GL
// objects are deleted.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace screenshot_util {

// May change the pixels (packed, rows bottom first, in the file's channel order)
// and is given their width and height, just before the image is written.
using PixelFilter = std::function<void(std::vector<unsigned char>&, int, int)>;

// render draws into the framebuffer bound when it is called and leaves it bound.
// shadowToAlpha turns the darkening of the empty (alpha 0) background into black
// of partial alpha; crop cuts the picture to its content on a 16:9 canvas; both
// need alpha. alphaOnly writes the alpha channel alone. zNear and zFar are the
// camera's clip distances, used for the depth file only.
void Screenshot(int width, int height, int numSamples, bool alpha, bool shadowToAlpha, bool crop, bool writeDepth,
                float zNear, float zFar, const std::string& dir, const std::string& name, bool tga, bool alphaOnly,
                const std::function<void()>& render, const PixelFilter& filter);

// The writers behind Screenshot: each reads the bound read framebuffer (pack
// alignment 1) and writes one file.
void ExportBufferRGBA(const std::string& path, bool tga, int width, int height, bool shadowToAlpha, bool crop,
                      const PixelFilter& filter);
void ExportBufferRGB(const std::string& path, bool tga, int width, int height, const PixelFilter& filter);
void ExportBufferAlpha(const std::string& path, int width, int height, const PixelFilter& filter);
void WriteDepthRaw(const std::string& path, int width, int height, float zNear, float zFar);

// ---------------------------------------------------------------------------
// Pixel work, on packed buffers with the bottom row first.

// Columns [left, right) and rows [bottom, top) that hold content: a column or
// row counts when at least count of its pixels have an alpha (the last byte of a
// pixel) of threshold or more. Each side is searched from the edge up to the
// middle; a side without content is the middle (w / 2 or h / 2).
struct ContentBounds {
  int left = 0;
  int right = 0;
  int bottom = 0;
  int top = 0;
};
ContentBounds FindContentBounds(const std::vector<unsigned char>& buffer, int width, int height, int bytesPerPixel,
                                int threshold, int count);

// Copies rows rows of rowBytes bytes from src at (srcY + i) * srcStride + srcX to
// dst at (dstY + i) * dstStride + dstX.
void CopyRect(const unsigned char* src, unsigned char* dst, int srcStride, int dstStride, int srcX, int srcY,
              int rowBytes, int rows, int dstX, int dstY);

// The image with its rows in the other order.
std::vector<unsigned char> FlipRows(const std::vector<unsigned char>& image, int rowBytes, int rows);

// Four bytes a pixel, alpha last. M is the mean brightness of the pixels of alpha
// 0 (0 to 1); each pixel becomes its colour premultiplied by its alpha, with the
// alpha raised by m = max(1 - brightness / M, 0), so background that a shadow
// darkened becomes black of alpha m. Without such pixels, or when M is 0, m is 0.
void ShadowToAlpha(std::vector<unsigned char>& pixels);

// Four bytes a pixel: the content (FindContentBounds with threshold 16 and count
// 5, plus a margin of 8 cut at the edges) copied to the bottom left corner of a
// transparent 16:9 canvas whose width is a multiple of 16; width and height
// become the canvas size.
std::vector<unsigned char> CropToContent(const std::vector<unsigned char>& pixels, int* width, int* height);

// The value of the depth file for a depth d (0..1) read back from GL.
std::uint16_t DepthToRaw(float d, float zNear, float zFar);

}  // namespace screenshot_util
