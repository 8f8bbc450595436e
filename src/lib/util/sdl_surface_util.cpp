/*
 * Loads TGA images into SDL surfaces and lists the logo textures of usable size. A loaded image is
 * optionally halved, widened to RGB if grey, and copied with its rows reversed into a block that
 * the surface then points into. SDL neither copies nor frees that block, so the returned shared
 * pointer's deleter holds it for as long as the surface lives.
 */
#include "lib/util/sdl_surface_util.h"

#include "lib/core/assert.h"
#include "lib/util/filesystem.h"
#include "lib/util/io/ltga.h"

#include <algorithm>
#include <cstring>
#include <iostream>

namespace {

// Ties the pixel block's life to the surface that points into it.
struct SurfaceDeleter {
  std::shared_ptr<std::vector<unsigned char>> pixels;
  // The deleter still holds pixels while this runs, so the surface is freed before its block can
  // be.
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};

// Greyscale pixels as grey RGB.
std::vector<unsigned char> GreyToRgb(const unsigned char* grey, std::size_t count) {
  std::vector<unsigned char> rgb(3 * count);
  for (std::size_t i = 0; i < count; ++i) rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = grey[i];
  return rgb;
}

}  // namespace

SDL_Surface* CreateSdlSurface(unsigned char* pixels, int width, int height, int channels) {
  VANDRELLE_ASSERT(channels == 3 || channels == 4);
  // The masks put red in the lowest byte, which on a little-endian machine matches pixels stored
  // as R, G, B and then A. The pitch of width * channels means rows follow each other without
  // padding. The caller must keep pixels alive while the surface is in use.
  return SDL_CreateRGBSurfaceFrom(pixels, width, height, channels * 8, width * channels, 0x000000FF, 0x0000FF00,
                                  0x00FF0000, channels == 4 ? 0xFF000000 : 0);
}

void FlipY(const unsigned char* source, int width, int height, int channels, std::vector<unsigned char>& out) {
  VANDRELLE_ASSERT(channels == 3 || channels == 4);
  // Widening before the multiplication keeps the size of a large image from overflowing int.
  const std::size_t row = static_cast<std::size_t>(width) * channels;
  out.resize(row * height);
  if (out.empty()) return;  // an image of no pixels: nothing to copy, and no block to copy into
  for (int y = 0; y < height; ++y) {
    // With a height of 3, rows 0, 1, 2 are copied from rows 2, 1, 0. The source must not be out's
    // own storage, which the resize above may move.
    std::memcpy(out.data() + y * row, source + (height - 1 - y) * row, row);
  }
}

std::shared_ptr<SDL_Surface> CreateSdlSurfaceFromFile(const std::string& fileName, bool scaleDown) {
  LTGA tga(fileName);
  if (scaleDown) {
    if (tga.GetWidth() >= 2 && tga.GetHeight() >= 2) {
      tga.ScaleDown();
    } else {
      std::cerr << "CreateSdlSurfaceFromFile: '" << fileName << "' of " << tga.GetWidth() << " x " << tga.GetHeight()
                << " pixels is too small to halve\n";
    }
  }

  // Fetched after the scaling, so that the pixels and the sizes read below belong to the same
  // image.
  const unsigned char* pixels = tga.GetPixels();
  // Declared outside the branch because pixels may point into it until FlipY has made its copy.
  std::vector<unsigned char> rgb;
  if (tga.GetImageType() == LImageType::itGreyscale) {
    rgb = GreyToRgb(pixels, static_cast<std::size_t>(tga.GetWidth()) * tga.GetHeight());
    pixels = rgb.data();
  } else {
    VANDRELLE_ASSERT(tga.GetImageType() == LImageType::itRGB || tga.GetImageType() == LImageType::itRGBA);
  }
  // Greyscale counts as three channels, having been expanded above.
  const int channels = tga.GetImageType() == LImageType::itRGBA ? 4 : 3;

  auto block = std::make_shared<std::vector<unsigned char>>();
  FlipY(pixels, tga.GetWidth(), tga.GetHeight(), channels, *block);
  // The block has its final size by now; resizing it later could leave the surface with a dangling
  // pointer.
  SDL_Surface* surface = CreateSdlSurface(block->data(), tga.GetWidth(), tga.GetHeight(), channels);
  VANDRELLE_ASSERT(surface != nullptr);
  return std::shared_ptr<SDL_Surface>(surface, SurfaceDeleter{block});
}

std::vector<std::string> GetLogoFileNames(const FileSystem& fileSystem, const std::string& prefix,
                                          const std::string& folder) {
  const std::string emptyLogo = "empty_logo.tga";
  LTGA reference(fileSystem.Resolve(prefix + folder + emptyLogo, true, nullptr));
  // The empty logo leads the list whatever the sorting below yields. Entries carry the folder but
  // not the prefix.
  std::vector<std::string> logos = {folder + emptyLogo};

  std::vector<std::string> names = fileSystem.GetFileNames(prefix + folder, ".tga", true, false);
  // Makes the order of the logos independent of the order in which the file system lists them.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    // Already in the list; without this it would appear twice.
    if (name == emptyLogo) continue;
    // Each candidate is opened as an image because its size is needed for the comparison with the
    // empty logo.
    LTGA logo(fileSystem.Resolve(prefix + folder + name, true, nullptr));
    if (logo.GetWidth() == reference.GetWidth() && logo.GetHeight() == reference.GetHeight()) {
      logos.push_back(folder + name);
    } else {
      std::cout << "WARNING skipping logo texture " << name << ": invalid size " << logo.GetWidth() << " x "
                << logo.GetHeight() << " (should be " << reference.GetWidth() << " x " << reference.GetHeight()
                << ")\n";
    }
  }
  return logos;
}
