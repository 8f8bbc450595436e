/*
 * Caches fonts by file name and final pixel size, loading each on first request and owning it
 * until Clear.
 */
#include "lib/renderer/uirenderer/fontmanager.h"

#include "lib/core/assert.h"

#include <cmath>
#include <stdexcept>

namespace UI {

CFontManager& CFontManager::GetInstance() {
  static CFontManager instance;
  return instance;
}

CFontManager::~CFontManager() { VANDRELLE_ASSERT(m_fonts.empty()); }

// The key holds scaled pixels, so size 10 at scale 1.5 and size 15 at scale 1 share one font.
// Changing the scale drops nothing already loaded.
TextureFont* CFontManager::GetFont(const std::string& name, int size) {
  const int pixels = static_cast<int>(std::floor(static_cast<float>(size) * m_scale + 0.5f));
  Key key(name, pixels);
  auto it = m_fonts.find(key);
  if (it != m_fonts.end()) return it->second.get();
  const std::string path = "res/fonts/" + name;
  auto font = std::make_unique<TextureFont>(path);
  if (font->Error() != 0) throw std::runtime_error("Error loading " + path);
  if (!font->FaceSize(pixels, 72)) throw std::runtime_error("Could not set font size");
  // Reached only after both checks pass. The map owns the font through a pointer, so rehashing
  // does not move it.
  return m_fonts.emplace(std::move(key), std::move(font)).first->second.get();
}

void CFontManager::Clear() {
  m_fonts.clear();
  m_scale = 1.0f;
}

}  // namespace UI
