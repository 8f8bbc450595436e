/*
 * Draws small trees of components and reads single pixels back to check how a component paints
 * background, borders, image, frame, children and overlay, and when it lets go of its textures.
 * Components are placed at fixed window rectangles, so each expected pixel follows from simple
 * arithmetic. Style changes reach the screen through a state update and then a render, and the
 * later tests depend on keeping the two apart.
 */
#include "lib/ui/component.h"

#include "lib/renderer/tex_util.h"
#include "lib/renderer/texturemanager.h"
#include "lib/renderer/uirenderer/uirenderer.h"
#include "lib/ui/absolutelayout.h"
#include "lib/ui/core.h"
#include "lib/ui/style/classrule.h"
#include "lib/ui/ui_util.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>

namespace {

using test_support::ExpectPixel;
using test_support::Rgba;
using UI::AbsoluteLayout;
using UI::CComponent;
using UI::CRect;

const CVec4f kRed(1, 0, 0, 1);
const CVec4f kGreen(0, 1, 0, 1);
const CVec4f kBlue(0, 0, 1, 1);

// Components placed at fixed rectangles of the window; the root is made with the
// first of them, so a test can add style rules before.
class ComponentRenderTest : public test_support::UiTest {
 protected:
  // Adds to the given layer, or to the window's own layer when none is given. The root is set up
  // on the first call even if a layer is given.
  CComponent* Add(CComponent* comp, const CRect& rect, AbsoluteLayout* layer = nullptr) {
    if (m_layer == nullptr) {
      m_layer = new AbsoluteLayout();
      SetRoot(UI::WrapLayout(m_layer));
    }
    (layer != nullptr ? layer : m_layer)->AddItem(comp, rect);
    return comp;
  }
  // A component whose own style sets a background and borders.
  static CComponent* Box(const CVec4f& background, const CVec4f& border, int borderWidth) {
    auto* box = new CComponent("box", "");
    UI::StyleSheet& style = box->GetInstanceStyle();
    style.backgroundColor = background;
    style.borderColor = border;
    style.borderWidths = UI::MakeInt4(borderWidth, borderWidth, borderWidth, borderWidth);
    return box;
  }
  AbsoluteLayout* m_layer = nullptr;
};

// Alpha 0 marks a pixel that nothing was drawn on; something painted in opaque black would read
// 255 there.
const Rgba kBlack{0, 0, 0, 0};

TEST_F(ComponentRenderTest, AnOpaqueBackgroundFillsTheBordersAndThenTheInside) {
  // The box covers x 10 to 49 and y 10 to 29. With a border of 1 the inside begins at 11 and ends
  // at 48 and 28, so the points check both sides of each edge.
  Add(Box(kRed, kGreen, 1), CRect(10, 10, 40, 20));
  DrawFrame();
  ExpectPixel(Pixel(10, 10), {0, 255, 0, 255}, "top left corner");
  ExpectPixel(Pixel(49, 29), {0, 255, 0, 255}, "bottom right corner");
  ExpectPixel(Pixel(11, 11), {255, 0, 0, 255}, "inside");
  ExpectPixel(Pixel(48, 28), {255, 0, 0, 255}, "inside");
  ExpectPixel(Pixel(50, 30), kBlack, "outside");
}

TEST_F(ComponentRenderTest, ATranslucentBackgroundDrawsFourSeparateBandsAndNoFillWhenClear) {
  Add(Box(CVec4f(0, 0, 0, 0), CVec4f(0, 1, 0, 0.5f), 2), CRect(10, 10, 40, 20));
  Add(Box(CVec4f(1, 0, 0, 0.5f), kGreen, 0), CRect(100, 10, 40, 20));
  DrawFrame();
  // No band overlaps another: corners and sides carry the colour once.
  for (const auto& point : {CVec2i(10, 10), CVec2i(49, 29), CVec2i(10, 20), CVec2i(49, 20), CVec2i(30, 11)}) {
    // Blending half green once onto the empty window gives 0.5 * 255 = 128 for the colour and 0.5
    // * 0.5 * 255 = 64 for alpha. Two overlapping bands would show about 191 at the corners.
    ExpectPixel(Pixel(point.x, point.y), {0, 128, 0, 64}, "band");
  }
  ExpectPixel(Pixel(30, 20), kBlack, "inside, not filled");
  // Without borders the fill is the whole rectangle.
  ExpectPixel(Pixel(100, 10), {128, 0, 0, 64}, "fill corner");
  // The fill has to reach the far corner exactly, as no border is drawn over its edge.
  ExpectPixel(Pixel(139, 29), {128, 0, 0, 64}, "fill corner");
  ExpectPixel(Pixel(140, 30), kBlack, "outside");
}

TEST_F(ComponentRenderTest, ABackgroundImageIsDrawnInsideTheBordersInsteadOfFillAndBorders) {
  CComponent* box = Add(Box(CVec4f(1, 1, 1, 1), kGreen, 2), CRect(10, 10, 40, 40));
  box->GetInstanceStyle().backgroundImage = UI::NinePatch("ui/test/checker.tga", {0, 8, 24, 32}, {0, 8, 24, 32});
  DrawFrame();
  EXPECT_EQ(box->GetBackgroundImageRef(), "ui/test/checker.tga");
  // The border is set to 2 and still takes up room, but its green is not painted: the pixel stays
  // empty.
  ExpectPixel(Pixel(10, 10), kBlack, "no border");
  const Rgba inside = Pixel(13, 13);
  // Either colour of the checker pattern will do, so the test doesn't depend on how the nine patch
  // divides the image.
  EXPECT_TRUE((inside == Rgba{255, 0, 0, 255}) || (inside == Rgba{0, 0, 255, 255}));
}

TEST_F(ComponentRenderTest, ChildrenAreClippedToTheContentRectangleFramesAreNot) {
  auto* inner = new AbsoluteLayout();
  CComponent* parent = Add(UI::WrapLayout(inner), CRect(100, 100, 50, 50));
  parent->GetInstanceStyle().padding = UI::MakeInt4(5, 5, 5, 5);
  // The parent covers 100 to 150 and its padding of 5 leaves the content from 105 to 145. This
  // child starts at 85 and ends at 185, so it would cover the padding on every side if it were not
  // clipped.
  Add(Box(kBlue, kBlue, 0), CRect(-20, -20, 100, 100), inner);
  // Added after the blue child and so painted over it. Its place is relative to the content: 105 +
  // 30 = 135.
  CComponent* framed = Add(Box(kRed, kRed, 0), CRect(30, 30, 10, 10), inner);
  framed->GetInstanceStyle().frameImage = UI::NinePatch("ui/test/checker.tga", {0, 8, 24, 32}, {0, 8, 24, 32});
  framed->GetInstanceStyle().frameExtents = UI::MakeInt4(10, 10, 10, 10);
  DrawFrame();
  ExpectPixel(Pixel(104, 110), kBlack, "padding, outside the content");
  ExpectPixel(Pixel(110, 110), {0, 0, 255, 255}, "content");
  ExpectPixel(Pixel(144, 110), {0, 0, 255, 255}, "content");
  ExpectPixel(Pixel(146, 110), kBlack, "padding");
  ExpectPixel(Pixel(140, 140), {255, 0, 0, 255}, "framed child");
  // The frame reaches 10 pixels out of the child at (135, 135, 10, 10), beyond
  // the parent's geometry, which ends at 150.
  const Rgba frame = Pixel(152, 152);
  EXPECT_TRUE((frame == Rgba{255, 0, 0, 255}) || (frame == Rgba{0, 0, 255, 255}));
}

TEST_F(ComponentRenderTest, TheOverlayDrawsInTheContentRectangleAfterTheChildren) {
  class Overlaid : public CComponent {
   public:
    // The layout is set in the constructor because the test adds a child to it as soon as the
    // component is placed.
    Overlaid() : CComponent("overlaid", "") { SetLayout(new AbsoluteLayout()); }
    void DoRenderOverlay(UIRenderer* renderer) override {
      const CRect& r = GetContentRect();
      renderer->FillRect(CVec4f(1, 1, 1, 1), CVec2i(r.x, r.y), CVec2i(r.x + r.width, r.y + r.height));
    }
  };
  auto* overlaid = new Overlaid();
  Add(overlaid, CRect(300, 100, 60, 60));
  static_cast<AbsoluteLayout*>(overlaid->GetLayout())->AddItem(Box(kRed, kRed, 0), CRect(0, 0, 10, 10));
  DrawFrame();
  ExpectPixel(Pixel(350, 150), {255, 255, 255, 255}, "overlay beyond the child");
  // The child is red here, so white proves that the overlay comes after it and not merely beside
  // it.
  ExpectPixel(Pixel(305, 105), {255, 255, 255, 255}, "overlay over the child");
}

TEST_F(ComponentRenderTest, StyleImageReferencesFollowTheStateAtTheNextRender) {
  // The rule exists before the first Add, and so before the root is made. It applies only in the
  // hover state, which the test reaches by setting both SHOW_HOVER and HOVERED.
  UI::StyleSheet& hover = Core().GetStyleSheetRep().AddStyleSheet(UI::MakeClassList("tr", ":hover"));
  hover.backgroundImage = UI::NinePatch("ui/test/checker.tga", {0, 8, 24, 32}, {0, 8, 24, 32});
  CComponent* comp = Add(new CComponent("comp", ""), CRect(10, 10, 30, 30));
  comp->AddStyleClass("tr");
  comp->SetComponentFlag(UI::SHOW_HOVER, true);
  comp->SetComponentFlag(UI::HOVERED, true);
  DrawFrame();
  EXPECT_EQ(comp->GetBackgroundImageRef(), "ui/test/checker.tga");
  // Unused textures are dropped first, so the measured memory holds only what is in use and the
  // later difference comes from the checker image alone.
  Textures().PurgeUnused();
  const std::int64_t held = tex_util::GetTextureMemory();

  comp->SetComponentFlag(UI::HOVERED, false);
  // Updates the state without drawing. The image reference must survive this, because it is
  // exchanged only at the next render.
  Core().Step(0);
  EXPECT_EQ(comp->GetState(), UI::STATE_ENABLED);
  EXPECT_EQ(comp->GetBackgroundImageRef(), "ui/test/checker.tga");
  DrawFrame();
  EXPECT_EQ(comp->GetBackgroundImageRef(), "");
  Textures().PurgeUnused();
  // The checker image takes 32 * 32 pixels of 4 bytes, 4096 in all, and can be purged only once
  // the component no longer refers to it.
  EXPECT_EQ(tex_util::GetTextureMemory(), held - 32 * 32 * 4);
}

using ComponentTextureTest = test_support::UiTest;

TEST_F(ComponentTextureTest, EveryComponentHoldsTheHighlightImageWhileItLives) {
  Textures().PurgeUnused();
  const std::int64_t before = tex_util::GetTextureMemory();
  auto* comp = new CComponent("comp", "");
  // Asks for the image with the same description the component uses, so it must be found already
  // loaded. A second copy would make the growth checked below 8192 bytes instead of 4096.
  EXPECT_EQ(Textures().Get(UI::MakeStyleTextureDesc("ui/highlight.tga")).width, 32);
  EXPECT_EQ(tex_util::GetTextureMemory(), before + 32 * 32 * 4);
  delete comp;
  // Deleting the component ends its use of the image, and the purge then frees the memory.
  Textures().PurgeUnused();
  EXPECT_EQ(tex_util::GetTextureMemory(), before);
}

}  // namespace
