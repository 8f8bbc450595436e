#pragma once
// UI::IMouseCursor: a mouse cursor, either handed to the operating system as an SDL
// cursor or drawn by the UI into its frame. The look and feel owns the registered
// cursors (lookandfeel.h); components hold plain pointers to them.

struct SDL_Cursor;
class UIRenderer;

namespace UI {

class IMouseCursor {
 public:
  virtual ~IMouseCursor() = default;
  // Draws the cursor with its hot spot at the window position (x, y).
  virtual void Draw(int x, int y, UIRenderer* renderer) = 0;
  // The SDL cursor for the UI scale; may be null where the video driver makes none.
  virtual SDL_Cursor* GetSdlCursor(float scale) = 0;
};

}  // namespace UI
