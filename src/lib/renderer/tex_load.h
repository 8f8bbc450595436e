#pragma once
// The process-wide folders of the texture loader.
//
// Header-only, so that code below the GL layer (the file system, the editor
// document) can read them without linking the loader. The strings exist from
// their first use on; nothing here can fail.

#include <string>

namespace tex_load {

namespace detail {
inline std::string& CachePath() {
  static std::string path = "userdata/texture_cache/";
  return path;
}
}  // namespace detail

// The folder that texture names are relative to; callers prepend it themselves.
inline std::string GetTexturePath() { return "res/textures/"; }

// The folder of the compressed-texture cache, "userdata/texture_cache/" until set.
inline std::string GetCachePath() { return detail::CachePath(); }
inline void SetCachePath(const std::string& folder) { detail::CachePath() = folder; }

}  // namespace tex_load
