#pragma once
// SDL surfaces over pixel memory, made from TGA files for the window icon and
// the image mouse cursors, and the list of logo textures.
//
// Surface pixels are 3 or 4 bytes in memory order red, green, blue (alpha), rows
// top to bottom, pitch width x channels; the masks are red 0x000000FF, green
// 0x0000FF00, blue 0x00FF0000 and alpha 0xFF000000 (0 for three channels).

#include <SDL_surface.h>

#include <memory>
#include <string>
#include <vector>

class FileSystem;

// A surface over the caller's pixels (not copied): the caller keeps them alive
// and frees the surface. channels must be 3 or 4 (assertion).
SDL_Surface* CreateSdlSurface(unsigned char* pixels, int width, int height, int channels);

// out = the rows of source in reverse order (the last row first). channels must
// be 3 or 4 (assertion).
void FlipY(const unsigned char* source, int width, int height, int channels, std::vector<unsigned char>& out);

// A surface of the TGA file, top row first, optionally halved. The surface owns
// its pixels and frees them with itself. A missing or unreadable file gives the
// black 4 by 4 stand-by image of LTGA; a greyscale file becomes grey RGB; an
// image too small to halve is kept at its size with a line on the error stream.
// A run-length-encoded file throws TgaRleException.
std::shared_ptr<SDL_Surface> CreateSdlSurfaceFromFile(const std::string& fileName, bool scaleDown);

// The logo textures of folder (below prefix, both ending in "/"), as folder +
// name: folder + "empty_logo.tga" first, then every ".tga" file of the folder
// (the game's folder and every active mod, sorted by name) whose size equals
// that of the empty logo. Others are skipped with a warning line on standard
// output. Every name is resolved through the file system; an unreadable file
// counts as the 4 by 4 stand-by image.
std::vector<std::string> GetLogoFileNames(const FileSystem& fileSystem, const std::string& prefix,
                                          const std::string& folder);
