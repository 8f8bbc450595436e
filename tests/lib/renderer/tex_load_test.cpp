/*
 * Checks the default texture and cache folders and that the cache folder can be replaced.
 */
#include "lib/renderer/tex_load.h"

#include <gtest/gtest.h>

namespace {

TEST(TexLoadTest, CacheFolderDefaultsAndCanBeReplaced) {
  EXPECT_EQ(tex_load::GetTexturePath(), "res/textures/");
  EXPECT_EQ(tex_load::GetCachePath(), "userdata/texture_cache/");
  tex_load::SetCachePath("vandrelle/texture_cache/");
  EXPECT_EQ(tex_load::GetCachePath(), "vandrelle/texture_cache/");
  // Puts the default back for later tests.
  tex_load::SetCachePath("userdata/texture_cache/");
}

}  // namespace
