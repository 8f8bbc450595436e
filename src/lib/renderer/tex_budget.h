#pragma once
// What the textures loaded within one operation (a lua::OperationBudget: the
// user's open of a model with everything it loads after it) may decode: at most
// kMaxOperationTexels texels in all. Each image counts before its pixels are read,
// with the size its header declares: level 0, every level file, cube face and
// array layer of a TGA or HDR texture, the levels of a container, and the levels
// of a cache file (which is not used when they do not fit). A texture past the
// bound loads the fallback image with the reason "<file>: the textures of the open
// decode more than ... texels (...)", and nothing is cached for it, so the cache
// writes no more than the bound either.
//
// Outside every operation nothing is counted (the user interface's images), and
// neither is the fallback image, the system's own file.

#include <cstdint>
#include <string>

namespace tex_load {

// Eight maps of 4096 by 4096 texels; half a gibibyte as 8-bit RGBA.
constexpr std::int64_t kMaxOperationTexels = std::int64_t(1) << 27;

// Whether the running operation has room for the texels, taking them when it has.
bool TakeTexels(std::int64_t texels);

// Takes the texels of the image name, width by height with levels levels (each
// half the last), raising TextureFileException when they do not fit.
void TakeImageTexels(const std::string& name, int width, int height, int levels = 1);

// The texels of levels levels of a width by height image, each level half the last.
std::int64_t LevelTexels(int width, int height, int levels);

// While one lives, nothing is counted: the loads of the fallback image.
class UncountedTexels {
 public:
  UncountedTexels();
  ~UncountedTexels();
  UncountedTexels(const UncountedTexels&) = delete;
  UncountedTexels& operator=(const UncountedTexels&) = delete;

 private:
  bool m_previous;
};

}  // namespace tex_load
