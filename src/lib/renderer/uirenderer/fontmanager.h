#pragma once
// UI::CFontManager: the process-wide cache of UI fonts, one UI::TextureFont per
// font file under "res/fonts/" (relative to the working directory) and pixel size.
//
// GetFont(name, size) asks for size x the UI scale pixels, (int)floor(size x scale
// + 0.5) in single precision, so 11 at scale 1.5 is 17 and 13 at 1.25 is 16. A
// font is loaded on its first request; the pointer stays valid until Clear. A file
// that does not open raises std::runtime_error "Error loading res/fonts/<name>",
// a size the face refuses "Could not set font size"; neither is cached.
//
// Fonts own GL textures once they have drawn: Clear (which also sets the scale back
// to 1.0) runs at the end of every window cycle and in test fixtures, while the GL
// context lives. The manager must be empty when it is destroyed (an assertion).

#include "lib/renderer/uirenderer/texturefont.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace UI {

class CFontManager {
 public:
  static CFontManager& GetInstance();

  CFontManager() = default;
  ~CFontManager();
  CFontManager(const CFontManager&) = delete;
  CFontManager& operator=(const CFontManager&) = delete;

  void SetScale(float scale) { m_scale = scale; }
  float GetScale() const { return m_scale; }
  TextureFont* GetFont(const std::string& name, int size);
  void Clear();

 private:
  using Key = std::pair<std::string, int>;
  struct KeyHash {
    std::size_t operator()(const Key& key) const {
      return std::hash<std::string>()(key.first) ^ (static_cast<std::size_t>(key.second) * 0x9e3779b97f4a7c15ull);
    }
  };

  float m_scale = 1.0f;
  std::unordered_map<Key, std::unique_ptr<TextureFont>, KeyHash> m_fonts;
};

}  // namespace UI
