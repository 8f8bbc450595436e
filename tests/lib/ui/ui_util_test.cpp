/*
 * Checks the UI library's free helper functions: alignment, range mapping, colours, scaling,
 * questions about ancestors, factories, press handling and text. Helpers that work on plain values
 * run as simple tests, while those that need components, fonts or the core use the UiTest fixture
 * under the name UiUtilComponentTest. Drawing is checked by reading back the pixels of an
 * offscreen target.
 */
#include "lib/ui/ui_util.h"

#include "lib/renderer/uirenderer/fontmanager.h"
#include "lib/renderer/uirenderer/texturefont.h"
#include "lib/renderer/uirenderer/uirenderer.h"
#include "lib/ui/boxlayout.h"
#include "lib/ui/core.h"
#include "lib/ui/event.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using UI::CComponent;
using UI::CRect;

TEST(UiUtilTest, AlignRectSpansTheCellWhereNegativeAndPlacesTheSizeElsewhere) {
  struct Case {
    CVec2i size;
    CVec2f alignment;
    CRect cell;
    CRect result;
  };
  // An alignment from 0 to 1 shares out the free space: (31 - 10) * 0.5 = 10.5 gives 11, and (10 -
  // 4) * 1 gives 6. An item larger than its cell sticks out on both sides: 10 + (30 - 50) * 0.5 =
  // 0. Each axis is decided separately, as the last case shows.
  for (const Case& c : {Case{{10, 4}, {0.5f, 1.0f}, {0, 0, 31, 10}, {11, 6, 10, 4}},
                        Case{{10, 4}, {-1.0f, -2.0f}, {0, 0, 31, 10}, {0, 0, 31, 10}},
                        Case{{50, 4}, {0.5f, 0.0f}, {10, 5, 30, 10}, {0, 5, 50, 4}},
                        Case{{5, 5}, {0.0f, -1.0f}, {3, 4, 20, 20}, {3, 4, 5, 20}}}) {
    EXPECT_EQ(UI::AlignRect(c.size, c.alignment, c.cell), c.result) << c.cell.x << " " << c.alignment.x;
  }
}

TEST(UiUtilTest, MapRangeMapsLinearlyClampsBetweenTheTargetsAndRoundsHalfUp) {
  // For example, 50 in 0..100 onto 10..109 is 10 + 0.5 * 99 = 59.5, so 60. The cases with INT_MIN
  // and INT_MAX have spans that do not fit an int, so the calculation needs a wider type.
  struct Case {
    int a, from0, from1, to0, to1, result;
  };
  // clang-format off
  const Case cases[] = {
      {50, 0, 100, 10, 109, 60},     // 59.5 rounds up
      {0, 0, 100, 10, 109, 10},      {100, 0, 100, 10, 109, 109},
      {-20, 0, 100, 10, 109, 10},    {300, 0, 100, 10, 109, 109},   // clamped
      {25, 0, 100, 100, 0, 75},      {-5, 0, 100, 100, 0, 100},     // reversed targets
      {15, 10, 20, -100, 100, 0},    {3, 0, 2, 0, 1, 1},            // 1.5 rounds up
      {7, 5, 5, 30, 40, 30},         {5, 5, 5, -3, 40, -3},         // an empty source range: to0
      {INT_MAX, INT_MIN, INT_MAX, INT_MIN, INT_MAX, INT_MAX},
      {0, INT_MIN, INT_MAX, 0, 2, 1},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(UI::MapRange(c.a, c.from0, c.from1, c.to0, c.to1), c.result)
        << c.a << " in " << c.from0 << ".." << c.from1 << " onto " << c.to0 << ".." << c.to1;
  }
}

using UiUtilComponentTest = test_support::UiTest;

TEST_F(UiUtilComponentTest, AlignItemAlignsByTheItemsOwnSizeAndAlignment) {
  CComponent item("item", "");
  item.SetMinimumSize(CVec2i(10, 4));
  item.SetAlignment(CVec2f(0.5f, 1.0f));
  // The same numbers as the first AlignRect case, now taken from the component.
  EXPECT_EQ(UI::AlignItem(&item, CRect(0, 0, 31, 10)), CRect(11, 6, 10, 4));
}

TEST(UiUtilTest, ColourHelpersTreatANegativeChannelAsNoColour) {
  EXPECT_EQ(UI::ColorComponentToString(0.0f), "0");
  EXPECT_EQ(UI::ColorComponentToString(1.0f), "255");
  // 0.5 * 255 = 127.5, rounded up.
  EXPECT_EQ(UI::ColorComponentToString(0.5f), "128");
  EXPECT_EQ(UI::ColorComponentToString(-0.1f), "-1");
  // NaN fails every ordered comparison, so a plain "less than zero" test would let it through.
  EXPECT_EQ(UI::ColorComponentToString(std::nanf("")), "-1");
  // One negative channel is enough to make the whole colour transparent. Real black, on the next
  // line, is opaque.
  EXPECT_EQ(UI::ToColor4(CVec3f(0.2f, -1.0f, 0.5f)), CVec4f(0, 0, 0, 0));
  EXPECT_EQ(UI::ToColor4(CVec3f(0, 0, 0)), CVec4f(0, 0, 0, 1));
  EXPECT_TRUE(UI::IsColorUnset(CVec3f(-1, -1, -1)));
  EXPECT_FALSE(UI::IsColorUnset(CVec3f(0, 0, 0)));
  // A negative size passes through unscaled, while 3 * 1.5 = 4.5 rounds up to 5.
  EXPECT_EQ(UI::ScaleSize(CVec2i(-1, 3), 1.5f), CVec2i(-1, 5));
  const engine::TextureDesc desc = UI::MakeUiTextureDesc("ui/a.tga");
  EXPECT_EQ(desc.minFilter, engine::MinFilterMode::LINEAR_MIPMAP_LINEAR);
  EXPECT_FALSE(desc.compressionAllowed);
}

TEST_F(UiUtilComponentTest, ScaledValuesFollowTheCoresUiScale) {
  CComponent comp("comp", "");
  EXPECT_EQ(UI::GetUiScaledValue(&comp, 3), 3);
  Core().SetUiScale(1.5f);
  EXPECT_EQ(UI::GetUiScaledValue(&comp, 3), 5);
}

TEST_F(UiUtilComponentTest, AncestryQuestionsWalkUpTheParents) {
  CComponent grandparent("grandparent", "");
  auto* parent = new CComponent("parent", "");
  auto* comp = new CComponent("comp", "");
  grandparent.AddChild(parent);
  parent->AddChild(comp);
  // Only the grandparent is hidden. The answer for comp has to come from the walk up the parents.
  grandparent.SetVisible(false, false);
  EXPECT_FALSE(UI::IsVisibleRecursively(comp));
  EXPECT_TRUE(UI::IsEnabledRecursively(comp));
  parent->SetEnabled(false);
  EXPECT_FALSE(UI::IsEnabledRecursively(comp));

  // A hovered item that shows its hover on its children.
  EXPECT_FALSE(UI::HasGroupHover(comp));
  // A hovered ancestor is not enough by itself. The group hover appears once SHOW_HOVER is set as
  // well, here on the grandparent above the hovered parent.
  parent->SetComponentFlag(UI::HOVERED, true);
  EXPECT_FALSE(UI::HasGroupHover(comp));
  grandparent.SetComponentFlag(UI::SHOW_HOVER, true);
  EXPECT_TRUE(UI::HasGroupHover(comp));
  comp->SetComponentFlag(UI::HOVERED, true);  // the first hovered one decides
  EXPECT_TRUE(UI::HasGroupHover(comp));

  EXPECT_FALSE(UI::IsActive(comp, false));
  grandparent.SetComponentFlag(UI::ACTIVE, true);
  EXPECT_TRUE(UI::IsActive(comp, false));
  // The flag on the parent blocks the activity inherited from the grandparent, unless the second
  // argument is true.
  parent->SetComponentFlag(UI::ACTIVE_ONLY_WHEN_HOVERED, true);
  EXPECT_FALSE(UI::IsActive(comp, false));
  EXPECT_TRUE(UI::IsActive(comp, true));
}

TEST_F(UiUtilComponentTest, ComputePreferredSizeNowShowsAHiddenComponentForAMoment) {
  auto comp = std::make_unique<CComponent>("comp", "");
  comp->SetMinimumSize(CVec2i(30, 12));
  comp->GetInstanceStyle().padding = UI::MakeInt4(1, 2, 3, 4);
  comp->SetVisible(false, false);
  std::vector<bool> signals;
  comp->ConnectVisibilityChanged([&](bool visible) { signals.push_back(visible); });
  // The padding runs top, right, bottom, left: 30 + 2 + 4 = 36 wide and 12 + 1 + 3 = 16 high.
  EXPECT_EQ(UI::ComputePreferredSizeNow(comp.get()), CVec2i(36, 16));
  // Listeners do see the brief change: the component is shown for the measurement and then hidden
  // again.
  EXPECT_EQ(signals, (std::vector<bool>{true, false}));
  EXPECT_FALSE(comp->IsVisible());
  EXPECT_FALSE(comp->IsValid());
}

TEST_F(UiUtilComponentTest, FactoriesBuildTheirStandardComponents) {
  std::unique_ptr<CComponent> separator(UI::CreateHorizontalSeparator());
  // Applies the instance style, so that GetStyle below returns the computed values.
  separator->UpdateStyle();
  EXPECT_EQ(separator->GetName(), "HorizontalSeparator");
  EXPECT_EQ(separator->GetOwnAlignment().x, -1.0f);
  EXPECT_EQ(separator->GetMinimumSize(), CVec2f(0, 1));
  EXPECT_EQ(separator->GetStyle().backgroundColor, UI::MakeColor(65, 65, 65, 200));

  std::unique_ptr<CComponent> space(UI::CreateSpace(4, 5, true));
  EXPECT_EQ(space->GetName(), "Space");
  EXPECT_EQ(space->GetOwnAlignment().y, -1.0f);
  EXPECT_TRUE(space->IsHitChildrenOnly());

  auto* left = new CComponent("left", "");
  auto* right = new CComponent("right", "");
  std::unique_ptr<CComponent> row(UI::WrapLayout(UI::CreateLabelRow(left, right, 80, 40)));
  EXPECT_EQ(row->GetName(), "wrap");
  const UI::ILayout* layout = row->GetLayout();
  // The row has a third item between the two components, so right is at index 2.
  ASSERT_EQ(layout->NumItems(), 3);
  EXPECT_EQ(UI::FindItemIndex(layout, right), 2);
  EXPECT_EQ(UI::FindItemIndex(layout, row.get()), -1);
  EXPECT_EQ(left->GetMinimumSize(), CVec2f(80, 0));
  // The right component starts at 300 - 40 = 260: it takes the last 40 pixels of the row.
  row->SetGeometry(CRect(0, 0, 300, 20));
  EXPECT_EQ(right->GetGeometry().x, 260);

  // Each wrapper sets one axis and returns the same component, so the calls can be nested.
  std::unique_ptr<CComponent> aligned(UI::AlignBottom(UI::AlignRight(new CComponent("a", ""))));
  EXPECT_EQ(aligned->GetOwnAlignment(), CVec2f(1.0f, 1.0f));
  EXPECT_FALSE(UI::EnableIfIndexValid(aligned.get(), -1)->IsEnabled());
  // Also undoes the disabling by the line before, since the text is not empty.
  EXPECT_TRUE(UI::EnableIfNotEmpty(aligned.get(), "x")->IsEnabled());
  EXPECT_TRUE(UI::WithFlag(aligned.get(), UI::ACTIVE)->GetComponentFlag(UI::ACTIVE));
}

TEST_F(UiUtilComponentTest, APressableComponentIsActiveFromAPressInsideToTheNextRelease) {
  CComponent comp("comp", "");
  comp.SetGeometry(CRect(0, 0, 20, 20));
  std::vector<std::string> calls;
  UI::MakePressable(
      &comp, [&] { calls.push_back("press"); }, [&] { calls.push_back("release"); });
  EXPECT_TRUE(comp.GetComponentFlag(UI::SHOW_HOVER));
  EXPECT_TRUE(comp.GetComponentFlag(UI::ACTIVE_ONLY_WHEN_HOVERED));
  // y stays at 5, inside the 20 x 20 component, so x alone decides between inside and outside. The
  // result tells whether the component consumed the event.
  auto send = [&](int type, int x, int button) {
    UI::CMouseEvent event(&comp, type, x, 5, button);
    comp.HandleMouseEvent(event);
    return event.handled;
  };
  EXPECT_FALSE(send(UI::MOUSE_PRESS, 30, 0));  // outside
  EXPECT_FALSE(send(UI::MOUSE_PRESS, 5, 2));   // right button
  EXPECT_TRUE(send(UI::MOUSE_PRESS, 5, 0));
  EXPECT_TRUE(comp.GetComponentFlag(UI::ACTIVE));
  EXPECT_FALSE(send(UI::MOUSE_RELEASE, 5, 1));
  EXPECT_TRUE(send(UI::MOUSE_RELEASE, 90, 0));  // released outside, all the same
  EXPECT_FALSE(comp.GetComponentFlag(UI::ACTIVE));
  // Consumed although no press came before it, but the release handler does not run a second time.
  EXPECT_TRUE(send(UI::MOUSE_RELEASE, 5, 0));
  // Left clicks and double clicks are swallowed without calling either handler.
  EXPECT_TRUE(send(UI::MOUSE_CLICK, 5, 0));
  EXPECT_TRUE(send(UI::MOUSE_DOUBLE_CLICK, 5, 0));
  EXPECT_FALSE(send(UI::MOUSE_CLICK, 5, 1));
  EXPECT_FALSE(send(UI::MOUSE_MOVE, 5, 0));
  EXPECT_EQ(calls, (std::vector<std::string>{"press", "release"}));
}

TEST_F(UiUtilComponentTest, TextIsMeasuredInTheComponentsFont) {
  CComponent comp("comp", "");
  comp.GetInstanceStyle().fontSize = 20;
  comp.UpdateStyle();
  UI::TextureFont* font = UI::GetFont(&comp);
  // The same pointer is expected, so the font has to come from the manager's cache and not be
  // loaded a second time.
  EXPECT_EQ(font, UI::CFontManager::GetInstance().GetFont("Lato-Regular.ttf", 20));
  EXPECT_EQ(UI::GetTextWidth("", font), 0);
  // The width is one less than the rounded-up advance, but an empty text stays at 0 instead of
  // going to -1.
  EXPECT_EQ(UI::GetTextWidth("Hello", font), static_cast<int>(std::ceil(font->Advance("Hello"))) - 1);
  // The descender is negative below the baseline, so subtracting it adds its depth. Adding 0.5
  // before the floor rounds to the nearest pixel.
  EXPECT_EQ(UI::GetFontHeight(font), static_cast<int>(std::floor(font->Ascender() - font->Descender() + 0.5f)));
  EXPECT_GT(UI::GetFontHeight(font), 15);
}

TEST_F(UiUtilComponentTest, ComponentTextIsDrawnInsideTheContentRectangleInTheTextColour) {
  CComponent comp("comp", "");
  // 10 at the top and 20 at the left move the content corner from (30, 40) to (50, 50).
  comp.GetInstanceStyle().padding = UI::MakeInt4(10, 0, 0, 20);
  comp.GetInstanceStyle().color = CVec4f(0, 1, 0, 1);
  comp.SetGeometry(CRect(30, 40, 200, 60));
  test_support::PixelTarget target(300, 200);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  Renderer().Clear();
  Renderer().Prepare(CRect(0, 0, 300, 200), 200);
  const int advance =
      UI::DrawComponentText(Renderer().GetTextRenderer(), "Hello", 0, 0, &comp, Renderer().GetProjection());
  Renderer().Finish();
  // The returned advance is the full rounded-up value, without the pixel that GetTextWidth takes
  // off.
  EXPECT_EQ(advance, static_cast<int>(std::ceil(UI::GetFont(&comp)->Advance("Hello"))));
  // Lit only right of and below the content rectangle's corner (50, 50), in green.
  bool lit = false;
  // Scans the whole target, so a stray pixel anywhere above or left of the corner fails the test.
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 300; ++x) {
      const auto p = target.ReadPixel(x, 199 - y);
      // Skips the black clear colour. Smoothed glyph edges may be darker, but they still have to
      // be pure green.
      if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
      EXPECT_GE(x, 50);
      EXPECT_GE(y, 50);
      EXPECT_EQ(p[0], 0);
      EXPECT_EQ(p[2], 0);
      lit = true;
    }
  }
  EXPECT_TRUE(lit);
}

TEST_F(UiUtilComponentTest, LocalMousePositionsCountFromTheRectangle) {
  CComponent comp("comp", "");
  comp.SetGeometry(CRect(10, 20, 30, 40));
  // The expectations are relative to wherever the mouse happens to be.
  const CVec2i mouse = Core().GetMousePosition();
  EXPECT_EQ(UI::GetLocalMousePosition(&comp), CVec2i(mouse.x - 10, mouse.y - 20));
  // The flipped position counts upwards from the last row: a mouse at y = 59 gives 20 + 40 - 59 -
  // 1 = 0.
  EXPECT_EQ(UI::GetLocalMousePositionFlipped(&comp), CVec2i(mouse.x - 10, 20 + 40 - mouse.y - 1));
}

}  // namespace
