/*
 * Collects helpers that build small components and layouts, ask about a component's ancestors, do
 * pixel arithmetic and handle texture references and presses. Most are independent of each other
 * and keep no state. GetLifetimeToken and MakePressable do need state, and hold it in closures
 * attached to the component.
 */
#include "lib/ui/ui_util.h"

#include "lib/core/assert.h"
#include "lib/renderer/texturemanager.h"
#include "lib/ui/boxlayout.h"
#include "lib/ui/contentview.h"
#include "lib/ui/core.h"
#include "lib/ui/event.h"
#include "lib/ui/layoutitem.h"
#include "lib/ui/style/stylesheet.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace UI {

CComponent* CreateHorizontalSeparator() {
  auto* separator = new CComponent("HorizontalSeparator", "");
  separator->SetExpanding(0, 2);
  separator->GetInstanceStyle().backgroundColor = MakeColor(65, 65, 65, 200);
  separator->SetMinimumSize(CVec2i(0, 1));
  return separator;
}

CComponent* CreateSpace(int width, int height) {
  auto* space = new CComponent("Space", "");
  space->SetMinimumSize(CVec2i(width, height));
  return space;
}

// Unlike the overload without the flag, this one also turns on SetHitChildrenOnly, whatever the
// value of expandVertically.
CComponent* CreateSpace(int width, int height, bool expandVertically) {
  auto* space = new CComponent("Space", "");
  if (expandVertically) space->SetExpanding(1, 2);
  space->SetMinimumSize(CVec2i(width, height));
  space->SetHitChildrenOnly(true);
  return space;
}

CComponent* WrapLayout(ILayout* layout) {
  auto* wrap = new CComponent("wrap", "");
  wrap->SetLayout(layout);
  return wrap;
}

CComponent* CreatePaddedView(CComponent* content, int top, int right, int bottom, int left) {
  auto* view = new ContentView(content);
  // The order is top, right, bottom, left, as in the parameters.
  view->GetInstanceStyle().padding = MakeInt4(top, right, bottom, left);
  view->SetHitChildrenOnly(true);
  return view;
}

CBoxLayout* CreateBoxLayout(int orientation, ILayoutItem* item1, ILayoutItem* item2, bool spaced) {
  auto* layout = new CBoxLayout(orientation);
  layout->AddItem(item1, true);
  if (spaced) layout->AddSpace();
  layout->AddItem(item2, true);
  return layout;
}

CBoxLayout* CreateBoxLayout(int orientation, ILayoutItem* item1, ILayoutItem* item2, ILayoutItem* item3, bool spaced) {
  CBoxLayout* layout = CreateBoxLayout(orientation, item1, item2, spaced);
  // The two-item overload has already put a space between the first two items, so spaces end up
  // between neighbours and not at the ends.
  if (spaced) layout->AddSpace();
  layout->AddItem(item3, true);
  return layout;
}

CBoxLayout* CreateLabelRow(CComponent* left, CComponent* right, int leftMinWidth, int rightMinWidth) {
  // Both calls replace a minimum size set earlier, the height included.
  left->SetMinimumSize(CVec2i(leftMinWidth, 0));
  right->SetMinimumSize(CVec2i(rightMinWidth, 0));
  return CreateBoxLayout(0, left, right, true);
}

// The other axis keeps the component's own alignment and the component is returned, so calls can
// be nested: AlignRight(AlignBottom(c)) gives (1, 1).
CComponent* AlignLeft(CComponent* comp) {
  comp->SetAlignment(CVec2f(0.0f, comp->GetOwnAlignment().y));
  return comp;
}

CComponent* AlignHCenter(CComponent* comp) {
  comp->SetAlignment(CVec2f(0.5f, comp->GetOwnAlignment().y));
  return comp;
}

CComponent* AlignRight(CComponent* comp) {
  comp->SetAlignment(CVec2f(1.0f, comp->GetOwnAlignment().y));
  return comp;
}

CComponent* AlignBottom(CComponent* comp) {
  comp->SetAlignment(CVec2f(comp->GetOwnAlignment().x, 1.0f));
  return comp;
}

CComponent* WithFlag(CComponent* comp, ComponentFlag flag) {
  comp->SetComponentFlag(flag, true);
  return comp;
}

CComponent* EnableIfIndexValid(CComponent* comp, int index) {
  // A negative index, such as the -1 of FindItemIndex, disables; there is no upper bound to check
  // against here.
  comp->SetEnabled(index >= 0);
  return comp;
}

CComponent* EnableIfNotEmpty(CComponent* comp, const std::string& text) {
  comp->SetEnabled(!text.empty());
  return comp;
}

int GetUiScaledValue(const CComponent* comp, int value) {
  VANDRELLE_ASSERT(comp);
  // Halves round up: 5 at scale 1.5 is 7.5 and gives 8.
  return static_cast<int>(std::floor(static_cast<float>(value) * comp->GetUiScale() + 0.5f));
}

CVec2i ScaleSize(const CVec2i& size, float scale) {
  return CVec2i(ScaleSizeValue(static_cast<float>(size.x), scale), ScaleSizeValue(static_cast<float>(size.y), scale));
}

bool IsEnabledRecursively(const CComponent* comp) {
  // The component itself counts as well as its ancestors, and a null component gives true.
  for (; comp != nullptr; comp = comp->GetParent()) {
    if (!comp->IsEnabled()) return false;
  }
  return true;
}

bool IsVisibleRecursively(const CComponent* comp) {
  for (; comp != nullptr; comp = comp->GetParent()) {
    if (!comp->IsVisible()) return false;
  }
  return true;
}

bool HasGroupHover(const CComponent* comp) {
  for (; comp != nullptr; comp = comp->GetParent()) {
    // comp is by now the nearest hovered component on the way up, so SHOW_HOVER is asked of that
    // one. Its answer is final, and components above it are not looked at.
    if (comp->GetComponentFlag(HOVERED)) return comp->HasInheritedComponentFlag(SHOW_HOVER);
  }
  return false;
}

bool IsActive(const CComponent* comp, bool hovered) {
  // ACTIVE_SELF counts for this component alone, while ACTIVE may also come from an ancestor. The
  // hover condition below restricts both.
  const bool active = comp->GetComponentFlag(ACTIVE_SELF) || comp->HasInheritedComponentFlag(ACTIVE);
  return active && (!comp->HasInheritedComponentFlag(ACTIVE_ONLY_WHEN_HOVERED) || hovered);
}

CVec2i GetLocalMousePosition(const CComponent* comp) {
  const CRect& rect = comp->GetRect();
  return comp->GetCore()->GetMousePosition() - CVec2i(rect.x, rect.y);
}

CVec2i GetLocalMousePositionFlipped(const CComponent* comp) {
  const CRect& rect = comp->GetRect();
  const CVec2i mouse = comp->GetCore()->GetMousePosition();
  // Rows count up from the bottom edge: for a rectangle at y 10 with height 20, mouse y 29 gives 0
  // and mouse y 10 gives 19.
  return CVec2i(mouse.x - rect.x, rect.y + rect.height - mouse.y - 1);
}

int FindItemIndex(const ILayout* layout, const ILayoutItem* item) {
  for (int i = 0; i < layout->NumItems(); ++i) {
    if (layout->GetItem(i) == item) return i;
  }
  return -1;
}

CVec2i ComputePreferredSizeNow(CComponent* comp) {
  const bool visible = comp->IsVisible();
  // A hidden component is made visible for the step and gets its earlier state back before
  // Validate. The closing Invalidate leaves it marked, so this early validation does not stand as
  // the final one.
  comp->SetVisible(true, true);
  CComponent::StepTree(comp, 0, 0);
  comp->SetVisible(visible, true);
  comp->Validate();
  comp->Invalidate();
  return comp->GetPreferredSize();
}

namespace {

// One axis of AlignRect: the start and the length.
std::pair<int, int> AlignAxis(int size, float alignment, int cellStart, int cellLength) {
  // A negative alignment means fill: the item takes the whole cell and its size is ignored.
  if (alignment < 0.0f) return {cellStart, cellLength};
  // A size of 40 in a cell from 10 with length 100 at 0.5 starts at 40. A size of 120 starts at 0
  // and so sticks out equally on both sides.
  const float offset = static_cast<float>(cellLength - size) * alignment + static_cast<float>(cellStart);
  return {static_cast<int>(std::floor(offset + 0.5f)), size};
}

}  // namespace

CRect AlignRect(const CVec2i& size, const CVec2f& alignment, const CRect& cell) {
  const auto [x, width] = AlignAxis(size.x, alignment.x, cell.x, cell.width);
  const auto [y, height] = AlignAxis(size.y, alignment.y, cell.y, cell.height);
  return CRect(x, y, width, height);
}

CRect AlignItem(const ILayoutItem* item, const CRect& cell) {
  return AlignRect(item->GetPreferredSize(), item->GetAlignment(), cell);
}

int MapRange(int a, int from0, int from1, int to0, int to1) {
  // An empty source range would divide by zero below.
  if (from0 == from1) return to0;
  const double t = (static_cast<double>(a) - from0) / (static_cast<double>(from1) - from0);
  const double x = t * (static_cast<double>(to1) - to0) + to0;
  // Ordered so that clamp also works for a falling target range. Mapping 0..100 to 200..0, 25
  // gives 150, and 150 gives -100, which is clamped to 0.
  const double low = std::min<double>(to0, to1);
  const double high = std::max<double>(to0, to1);
  return static_cast<int>(std::floor(std::clamp(x, low, high) + 0.5));
}

bool IsColorUnset(const CVec3f& rgb) { return rgb.x < 0.0f || rgb.y < 0.0f || rgb.z < 0.0f; }

CVec4f ToColor4(const CVec3f& rgb) { return IsColorUnset(rgb) ? CVec4f(0.0f, 0.0f, 0.0f, 0.0f) : CVec4f(rgb, 1.0f); }

std::string ColorComponentToString(float x) {
  // Written as a negated comparison so that NaN ends here too, along with negative values.
  // Otherwise 0.5 gives 127.5 and then "128".
  if (!(x >= 0.0f)) return "-1";
  return std::to_string(static_cast<int>(std::floor(x * 255.0f + 0.5f)));
}

// AcquireUiTexture and ReleaseUiTexture both build their description here, so the same file name
// leads to the same description when a reference is added and removed.
engine::TextureDesc MakeUiTextureDesc(std::string file) { return engine::MakeTextureDesc(std::move(file), false); }

TextureManager& GetTextures(const CComponent* comp) {
  TextureManager* textures = comp->GetTextureManager();
  VANDRELLE_ASSERT(textures != nullptr);
  return *textures;
}

Texture AcquireUiTexture(const CComponent* comp, const std::string& file) {
  const engine::TextureDesc desc = MakeUiTextureDesc(file);
  // The reference is added before the texture is fetched. Each call adds one, to be given back by
  // a ReleaseUiTexture with the same file.
  GetTextures(comp).AddRef(desc);
  return GetTextures(comp).Get(desc);
}

void ReleaseUiTexture(const CComponent* comp, const std::string& file) {
  GetTextures(comp).RemoveRef(MakeUiTextureDesc(file));
}

std::weak_ptr<int> GetLifetimeToken(CComponent* comp) {
  auto token = std::make_shared<int>(0);
  // The slot does nothing when called; its capture holds the token once this function has
  // returned. The token therefore expires when the component's signal lets go of the slot, which
  // is how MakeExclusive notices destroyed buttons.
  comp->ConnectDestroyed([token] {});
  return token;
}

void MakePressable(CComponent* comp, std::function<void()> onPress, std::function<void()> onRelease) {
  comp->SetComponentFlag(SHOW_HOVER, true);
  comp->SetComponentFlag(ACTIVE_ONLY_WHEN_HOVERED, true);
  // Shared because the handler is a const closure that may be copied inside std::function: the
  // copies then see one flag, and the closure can still change it.
  auto pressed = std::make_shared<bool>(false);
  comp->SetMouseHandler(
      [comp, onPress = std::move(onPress), onRelease = std::move(onRelease), pressed](const CMouseEvent& event) {
        const bool left = event.button == 0;
        switch (event.type) {
          case MOUSE_PRESS:
            // The position is tested for the press alone. A release after it runs onRelease
            // wherever the mouse is.
            if (!left || !comp->HitTest(event.x, event.y)) return false;
            *pressed = true;
            comp->SetComponentFlag(ACTIVE, true);
            onPress();
            return true;
          case MOUSE_RELEASE:
            if (!left) return false;
            if (*pressed) {
              // Runs while ACTIVE and the pressed flag are still set; both are cleared afterwards.
              onRelease();
              comp->SetComponentFlag(ACTIVE, false);
              *pressed = false;
            }
            // A left release answers true even when no press preceded it.
            return true;
          case MOUSE_CLICK:
          case MOUSE_DOUBLE_CLICK:
            return left;
          default:
            return false;
        }
      });
}

}  // namespace UI
