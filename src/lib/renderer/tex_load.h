#pragma once
// The process-wide settings of the texture loader: its two folders and its two
// compression switches.
//
// Header-only, so that code below the GL layer (the file system, the editor
// document) can read them without linking the loader. The values exist from
// their first use on; nothing here can fail.

#include <string>

namespace tex_load {

namespace detail {
struct Settings {
  std::string texturePath = "res/textures/";
  std::string cachePath = "userdata/texture_cache/";
  bool compressHdr = false;
  bool compressArrays = false;
};
inline Settings& GetSettings() {
  static Settings settings;
  return settings;
}
}  // namespace detail

// The folder that texture names are relative to, "res/textures/" until set.
inline const std::string& GetTexturePath() { return detail::GetSettings().texturePath; }
inline void SetTexturePath(const std::string& folder) { detail::GetSettings().texturePath = folder; }

// The folder of the compressed-texture cache, "userdata/texture_cache/" until set.
inline const std::string& GetCachePath() { return detail::GetSettings().cachePath; }
inline void SetCachePath(const std::string& folder) { detail::GetSettings().cachePath = folder; }

// While false (the default), Radiance HDR images are never compressed.
inline bool GetCompressHdr() { return detail::GetSettings().compressHdr; }
inline void SetCompressHdr(bool compress) { detail::GetSettings().compressHdr = compress; }

// While false (the default), 2D arrays read from numbered layer files are never
// compressed and never cached.
inline bool GetCompressArrays() { return detail::GetSettings().compressArrays; }
inline void SetCompressArrays(bool compress) { detail::GetSettings().compressArrays = compress; }

}  // namespace tex_load
