/*
 * Charges decoded texels against one shared allowance: a mip chain is summed, taken as a whole,
 * and a refusal becomes a texture file failure unless a scope object has switched counting off.
 */
#include "lib/renderer/tex_budget.h"

#include "lib/renderer/tex_error.h"
#include "lib/lua/state.h"

#include <algorithm>

namespace tex_load {

namespace {

bool s_uncounted = false;

lua::OperationAllowance& Texels() {
  static lua::OperationAllowance texels(kMaxOperationTexels);
  return texels;
}

}  // namespace

bool TakeTexels(std::int64_t texels) { return s_uncounted || Texels().Take(static_cast<std::uint64_t>(texels)); }

void TakeImageTexels(const std::string& name, int width, int height, int levels) {
  if (TakeTexels(LevelTexels(width, height, levels))) return;
  FailTextureFile(name, "the textures of the open decode more than " + std::to_string(kMaxOperationTexels) +
                            " texels (this image " + std::to_string(width) + " by " + std::to_string(height) + ")");
}

std::int64_t LevelTexels(int width, int height, int levels) {
  std::int64_t texels = 0;
  for (int level = 0; level < levels; ++level) {
    // The clamp keeps a side at 1 once it runs out: 4 by 1 with 3 levels is 4 + 2 + 1 = 7.
    texels += static_cast<std::int64_t>(std::max(width >> level, 1)) * std::max(height >> level, 1);
  }
  return texels;
}

// The saved state lets scopes nest: an inner one ends without resuming the count.
UncountedTexels::UncountedTexels() : m_previous(s_uncounted) { s_uncounted = true; }

UncountedTexels::~UncountedTexels() { s_uncounted = m_previous; }

}  // namespace tex_load
