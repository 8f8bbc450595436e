#pragma once
// The toolkit's free functions: small standard components, measuring and
// aligning, questions about a component and its ancestors, text in a
// component's style, lifetime tokens and press behaviour.
//
// Factories return new components (or layouts) that the caller hands to a
// layout, which then owns them. Sizes are pixels unless a function says units.

#include "lib/core/mat.h"
#include "lib/renderer/texturedesc.h"
#include "lib/renderer/uirenderer/rect.h"
#include "lib/ui/component.h"

#include <functional>
#include <memory>
#include <string>

class TextureManager;
class UITextRenderer;
struct Texture;

namespace UI {

class CBoxLayout;
class ILayout;
class ILayoutItem;
class TextureFont;

// Factories.
// Expands horizontally, one unit high, a faint line colour of its own.
CComponent* CreateHorizontalSeparator();
// A plain component of that minimum size (units).
CComponent* CreateSpace(int width, int height);
// The same, expanding vertically when asked, and transparent to the mouse.
CComponent* CreateSpace(int width, int height, bool expandVertically);
// A plain component named "wrap" that owns the layout.
CComponent* WrapLayout(ILayout* layout);
// A ContentView around content with that instance padding (units), transparent
// to the mouse itself (only its content is hit).
CComponent* CreatePaddedView(CComponent* content, int top, int right, int bottom, int left);
// The items in order; spaced puts a stretchable space between each two.
CBoxLayout* CreateBoxLayout(int orientation, ILayoutItem* item1, ILayoutItem* item2, bool spaced);
CBoxLayout* CreateBoxLayout(int orientation, ILayoutItem* item1, ILayoutItem* item2, ILayoutItem* item3, bool spaced);
// left, a stretchable space and right in a row, with those minimum widths (units).
CBoxLayout* CreateLabelRow(CComponent* left, CComponent* right, int leftMinWidth, int rightMinWidth);

// Chaining helpers; each returns its component.
CComponent* AlignLeft(CComponent* comp);
CComponent* AlignHCenter(CComponent* comp);
CComponent* AlignRight(CComponent* comp);
CComponent* AlignBottom(CComponent* comp);
CComponent* WithFlag(CComponent* comp, ComponentFlag flag);
CComponent* EnableIfIndexValid(CComponent* comp, int index);
CComponent* EnableIfNotEmpty(CComponent* comp, const std::string& text);

// Measures and queries.
// floor(value x the UI scale of comp's core + 0.5); comp must not be null.
int GetUiScaledValue(const CComponent* comp, int value);
// Per axis by the pixel rule; -1 stays -1.
CVec2i ScaleSize(const CVec2i& size, float scale);
// The component and every ancestor have their own flag set.
bool IsEnabledRecursively(const CComponent* comp);
bool IsVisibleRecursively(const CComponent* comp);
// Walking up, the first component with HOVERED, and that one or one above it
// has SHOW_HOVER.
bool HasGroupHover(const CComponent* comp);
// (ACTIVE_SELF on comp, or ACTIVE on it or an ancestor) and (ACTIVE_ONLY_WHEN_HOVERED
// on none of them, or hovered).
bool IsActive(const CComponent* comp, bool hovered);
// The core's mouse position less the rectangle's origin; the flipped form counts
// y upwards from the rectangle's bottom row.
CVec2i GetLocalMousePosition(const CComponent* comp);
CVec2i GetLocalMousePositionFlipped(const CComponent* comp);
// The index of the item in the layout, or -1.
int FindItemIndex(const ILayout* layout, const ILayoutItem* item);
// The preferred size before the component was laid out or shown: shown for a
// moment (with notification), stepped once at time 0, validated, invalidated.
CVec2i ComputePreferredSizeNow(CComponent* comp);
// Per axis: a negative alignment spans the cell; else the size placed at
// floor((cell length - size) x alignment + cell origin + 0.5), not clipped.
CRect AlignRect(const CVec2i& size, const CVec2f& alignment, const CRect& cell);
CRect AlignItem(const ILayoutItem* item, const CRect& cell);
// a mapped linearly from [from0, from1] onto [to0, to1] in double precision,
// clamped between to0 and to1 (either may be the larger), then floor(x + 0.5);
// to0 when from0 equals from1. The sliders and the scroll bar place their
// handles and read their values with it.
int MapRange(int a, int from0, int from1, int to0, int to1);

// Colours: a channel below 0 means no colour.
bool IsColorUnset(const CVec3f& rgb);
// (r, g, b, 1), or (0, 0, 0, 0) for no colour.
CVec4f ToColor4(const CVec3f& rgb);
// floor(x x 255 + 0.5) as text, "-1" for a negative (or not-a-number) channel.
std::string ColorComponentToString(float x);

// A mipmapped, uncompressed 2D texture description of the file.
engine::TextureDesc MakeUiTextureDesc(std::string file);
// The texture manager of comp's core, which must have one.
TextureManager& GetTextures(const CComponent* comp);
// Takes a reference on the UI image of the file (MakeUiTextureDesc) and returns
// its record; ReleaseUiTexture drops such a reference.
Texture AcquireUiTexture(const CComponent* comp, const std::string& file);
void ReleaseUiTexture(const CComponent* comp, const std::string& file);

// Fonts and text.
// The font and size of the component's current style, from the font manager.
TextureFont* GetFont(const CComponent* comp);
// floor(ascender - descender + 0.5).
int GetFontHeight(TextureFont* font);
// max(0, ceil(advance) - 1).
int GetTextWidth(const std::string& text, TextureFont* font);
// Draws the text at (x, y) of comp's content rectangle in comp's font and text
// colour; returns the advance.
int DrawComponentText(UITextRenderer& textRenderer, const std::string& text, int x, int y, const CComponent* comp,
                      const CMat4f& projection);
// The same through the renderer's text renderer and projection.
int DrawComponentText(UIRenderer* renderer, const std::string& text, int x, int y, const CComponent* comp);

// Lifetime and press handling.
// Expires when the component is destroyed.
std::weak_ptr<int> GetLifetimeToken(CComponent* comp);
// SHOW_HOVER and ACTIVE_ONLY_WHEN_HOVERED on comp, and a mouse handler: a left
// press inside sets ACTIVE and runs onPress; the next left release (anywhere) runs
// onRelease and clears ACTIVE. Left presses, releases, clicks and double clicks
// count as handled. Both functions must be set.
void MakePressable(CComponent* comp, std::function<void()> onPress, std::function<void()> onRelease);

}  // namespace UI
