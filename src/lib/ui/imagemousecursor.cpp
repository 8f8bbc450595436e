/*
 * Prepares one image in two forms: a texture that Draw paints through the UI renderer, and SDL
 * cursors that GetSdlCursor picks by scale. The constructor loads the surfaces, converts the
 * bottom-up hot spot using the height of the surface at hand, and makes a cursor from it. The
 * surfaces go when the constructor ends, while the texture and cursors last until the destructor.
 */
#include "lib/ui/imagemousecursor.h"

#include "lib/renderer/tex_load.h"
#include "lib/renderer/uirenderer/uirenderer.h"
#include "lib/util/io/fileio.h"
#include "lib/util/sdl_surface_util.h"

#include <SDL_mouse.h>
#include <boost/filesystem/operations.hpp>

#include <cmath>

namespace UI {

namespace {

int Round(float value) { return static_cast<int>(std::floor(value + 0.5f)); }

bool FileExists(const std::string& path) {
  // With an error_code the call reports failure without throwing; an error counts as no file.
  boost::system::error_code error;
  const boost::filesystem::file_status status = boost::filesystem::status(path, error);
  return !error && status.type() != boost::filesystem::file_not_found;
}

// The surface scaled to twice its size, alpha copied unchanged; null on failure.
std::shared_ptr<SDL_Surface> ScaleUp(SDL_Surface* surface) {
  const SDL_PixelFormat* format = surface->format;
  std::shared_ptr<SDL_Surface> doubled(SDL_CreateRGBSurface(0, 2 * surface->w, 2 * surface->h, format->BitsPerPixel,
                                                            format->Rmask, format->Gmask, format->Bmask, format->Amask),
                                       SDL_FreeSurface);
  if (doubled == nullptr) return nullptr;
  // Without this, a surface set to alpha blending would be mixed into the blank target instead of
  // copied. The mode stays changed on the source surface.
  SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
  if (SDL_UpperBlitScaled(surface, nullptr, doubled.get(), nullptr) != 0) return nullptr;
  return doubled;
}

SDL_Cursor* MakeCursor(SDL_Surface* surface, const CVec2i& hotSpot) {
  return surface != nullptr ? SDL_CreateColorCursor(surface, hotSpot.x, hotSpot.y) : nullptr;
}

}  // namespace

// For a 32 row image, hotY 31 (the top row) gives 32 - 31 - 1 = 0, and at double size 64 - 62 - 2
// = 0. hotY 0 gives 31 and 62, the upper of the two rows that the bottom one becomes.
CVec2i ToSdlHotSpot(int hotX, int hotY, int surfaceHeight, bool doubleSize) {
  return doubleSize ? CVec2i(2 * hotX, surfaceHeight - 2 * hotY - 2) : CVec2i(hotX, surfaceHeight - hotY - 1);
}

CursorSurfaces LoadCursorSurfaces(const std::string& path) {
  CursorSurfaces surfaces;
  const std::string doublePath = io::AppendToStem(path, "@2x").generic_string();
  // Once the double file exists, path itself is not read here, even if loading the double file
  // fails.
  if (FileExists(doublePath)) {
    surfaces.normal = CreateSdlSurfaceFromFile(doublePath, true);
    surfaces.doubleSize = CreateSdlSurfaceFromFile(doublePath, false);
  } else {
    surfaces.normal = CreateSdlSurfaceFromFile(path, false);
    if (surfaces.normal != nullptr) surfaces.doubleSize = ScaleUp(surfaces.normal.get());
  }
  return surfaces;
}

CImageMouseCursor::CImageMouseCursor(const std::string& image, int hotX, int hotY)
    : m_texture(tex_util::Load(nullptr, engine::MakeTextureDesc(image, false))), m_hotSpot(hotX, hotY) {
  // The texture loader takes the bare image name, but the surfaces are read from a full path, so
  // the texture folder is put in front.
  const CursorSurfaces surfaces = LoadCursorSurfaces(tex_load::GetTexturePath() + image);
  if (surfaces.normal != nullptr) {
    m_sdlCursor[0] = MakeCursor(surfaces.normal.get(), ToSdlHotSpot(hotX, hotY, surfaces.normal->h, false));
  }
  if (surfaces.doubleSize != nullptr) {
    m_sdlCursor[1] = MakeCursor(surfaces.doubleSize.get(), ToSdlHotSpot(hotX, hotY, surfaces.doubleSize->h, true));
  }
}

CImageMouseCursor::~CImageMouseCursor() {
  m_texture.Release();
  for (SDL_Cursor* cursor : m_sdlCursor) {
    if (cursor != nullptr) SDL_FreeCursor(cursor);
  }
}

void CImageMouseCursor::Draw(int x, int y, UIRenderer* renderer) {
  const float s = renderer->GetScale();
  const int left = x - Round(static_cast<float>(m_hotSpot.x) * s);
  // Screen y grows downwards, and the added 1 goes from the hot spot's row to its lower edge. At s
  // = 1 with hotY 31 and height 32, the bottom is y + 32 and the top is y.
  const int bottom = y + Round(static_cast<float>(m_hotSpot.y) * s + 1.0f);
  const int width = Round(static_cast<float>(m_texture.width) * s);
  const int height = Round(static_cast<float>(m_texture.height) * s);
  renderer->DrawTexture(m_texture.id, CVec4f(1.0f, 1.0f, 1.0f, 1.0f), CVec2i(left, bottom),
                        CVec2i(left + width, bottom - height), CVec2f(0.0f, 0.0f), CVec2f(1.0f, 1.0f));
}

// A null double cursor is returned as it is, with no fall back to the normal one.
SDL_Cursor* CImageMouseCursor::GetSdlCursor(float scale) { return m_sdlCursor[scale > 1.5f ? 1 : 0]; }

}  // namespace UI
