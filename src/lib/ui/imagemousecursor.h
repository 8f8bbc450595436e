#pragma once
// UI::CImageMouseCursor: a mouse cursor made from an image in the texture folder,
// for example "ui/cursors/default.tga", with its hot spot in image pixels at scale
// 1, x from the left column and y from the bottom row.
//
// It holds the image as a texture, for the UI to draw the cursor into its frame
// (Draw, at the renderer's UI scale), and two SDL colour cursors: one at the
// image's own size and one at double size for UI scales above 1.5. When the image
// has a double-size file beside it (its name with "@2x" after the stem), the
// normal cursor is that file halved and the double one that file; otherwise the
// double one is the image scaled up. Where SDL makes no cursor (the offscreen
// video driver) or a surface cannot be made or scaled, GetSdlCursor gives null
// and the UI keeps the current cursor.
//
// Construction needs the GL context (the texture); the destructor releases the
// texture and frees the SDL cursors.

#include "lib/core/mat.h"
#include "lib/renderer/tex_util.h"
#include "lib/ui/mousecursor.h"

#include <SDL_surface.h>

#include <memory>
#include <string>

namespace UI {

// SDL counts hot-spot rows from the top: the row of the image pixel that a
// bottom-up hot spot names, on a surface of the given height at scale 1 or at
// double size (where the hot spot is doubled too).
CVec2i ToSdlHotSpot(int hotX, int hotY, int surfaceHeight, bool doubleSize);

// The surfaces of the two SDL cursors of an image (a path), as described above;
// either is null when it cannot be made.
struct CursorSurfaces {
  std::shared_ptr<SDL_Surface> normal;
  std::shared_ptr<SDL_Surface> doubleSize;
};
CursorSurfaces LoadCursorSurfaces(const std::string& path);

class CImageMouseCursor : public IMouseCursor {
 public:
  CImageMouseCursor(const std::string& image, int hotX, int hotY);
  ~CImageMouseCursor() override;
  CImageMouseCursor(const CImageMouseCursor&) = delete;
  CImageMouseCursor& operator=(const CImageMouseCursor&) = delete;

  // The image at the renderer's UI scale s, untinted, its hot spot pixel over (x,
  // y): from x - R(hotX s), y + R(hotY s + 1) to width and height R(size s) up
  // and right, R(v) = floor(v + 0.5).
  void Draw(int x, int y, UIRenderer* renderer) override;
  // The double-size cursor above 1.5, the normal one otherwise; may be null.
  SDL_Cursor* GetSdlCursor(float scale) override;

 private:
  Texture m_texture;
  CVec2i m_hotSpot;
  SDL_Cursor* m_sdlCursor[2] = {nullptr, nullptr};
};

}  // namespace UI
