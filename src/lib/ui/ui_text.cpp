/*
 * Turns font metrics into whole pixels and draws text with the font and colour of a component's
 * style. Callers pass positions relative to the content rectangle; its origin is added here.
 */
#include "lib/ui/ui_util.h"

#include "lib/renderer/uirenderer/fontmanager.h"
#include "lib/renderer/uirenderer/texturefont.h"
#include "lib/renderer/uirenderer/uirenderer.h"
#include "lib/renderer/uirenderer/uitextrenderer.h"

#include <algorithm>
#include <cmath>

// Text in a component's style: its font, line height and text widths, and
// drawing inside its content rectangle.

namespace UI {

TextureFont* GetFont(const CComponent* comp) {
  const ComputedStyle& style = comp->GetStyle();
  return CFontManager::GetInstance().GetFont(*style.font, style.fontSize);
}

int GetFontHeight(TextureFont* font) {
  // Rounds to the nearest pixel: an ascender of 11.2 and a descender of -3.1 give 14.3, so 14.
  return static_cast<int>(std::floor(font->Ascender() - font->Descender() + 0.5f));
}

int GetTextWidth(const std::string& text, TextureFont* font) {
  // The advance is rounded up and then reduced by one pixel: 40.3 becomes 41, then 40. An advance
  // of 0 would give -1, which max raises to 0.
  return std::max(0, static_cast<int>(std::ceil(font->Advance(text))) - 1);
}

int DrawComponentText(UITextRenderer& textRenderer, const std::string& text, int x, int y, const CComponent* comp,
                      const CMat4f& projection) {
  const CRect& content = comp->GetContentRect();
  return textRenderer.Render(text, x + content.x, y + content.y, GetFont(comp), comp->GetStyle().color, projection,
                             true);
}

int DrawComponentText(UIRenderer* renderer, const std::string& text, int x, int y, const CComponent* comp) {
  return DrawComponentText(renderer->GetTextRenderer(), text, x, y, comp, renderer->GetProjection());
}

}  // namespace UI
