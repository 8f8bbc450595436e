#pragma once
// The "Options" window of the main window: the renderer's switches, the
// background colour, the automatic reload, the reference object, the animation
// speed and the look of the open model. Every control writes its value into the
// main window's options and applies it at once; building the window changes
// nothing (each toggle takes its option before its handler is connected).
//
// Controls, top to bottom: "enable auto update" (enabled exactly while no
// imported model is open), "render environment", the "background color" fields
// "r", "g", "b", "render axes", "render debug info", "enable ssao", "enable
// shadows", "enable hdr", "model file", "speed scale:", "wireframe only", "center
// x" (never visible), "color (!):", "age:" and "logo:", "passengers:".

#include "lib/core/mat.h"

#include <functional>
#include <string>
#include <vector>

class Renderer;

namespace UI {
class CTextInputField;
class EditorUI;
class Window;

// A window that hides itself when its close button is pressed.
Window* CreateOptionsWindow(EditorUI* editor, Renderer* renderer);

// A text field of at most 3 characters that takes typed and pasted text only one
// digit at a time; onChanged gets its every new text.
CTextInputField* CreateDigitField(const std::string& hint, std::function<void(const std::string&)> onChanged);

// The colour chooser's 50 colours, five rows of ten, darkest row first.
std::vector<CVec3f> GetDefaultPalette();

// Each channel x becomes x * 0.6 + 0.2.
CVec3f LightenInstanceColor(const CVec3f& colour);

// A background field's new text: channel (0 red, 1 green, 2 blue) of colour
// becomes the text read as a decimal integer (empty: 0) over 255, clamped to
// [0, 1]; the GL clear colour, which the UI clears every frame with, becomes
// the colour, opaque.
void SetBackgroundChannel(const std::string& text, int channel, CVec3f& colour);

}  // namespace UI
