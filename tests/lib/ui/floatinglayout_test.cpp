/*
 * Checks how two layouts turn stored anchors or rectangles into item geometry. The floating layout
 * places items by anchor inside a centred share of its rectangle, while the absolute layout
 * offsets stored rectangles by the parent's origin. Each test attaches a layout, adds items, runs
 * a layout pass through Place and compares the resulting rectangles. In alignments -1 means fill
 * and -2 defers to the item's own value.
 */
#include "lib/ui/floatinglayout.h"

#include "lib/ui/absolutelayout.h"
#include "layout_test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>


namespace {

using UI::AbsoluteLayout;
using UI::CComponent;
using UI::CFloatingLayout;
using UI::CRect;

using test_support::Item;
using FloatingLayoutTest = test_support::LayoutTest;

TEST_F(FloatingLayoutTest, AnchorsPlaceItemsInTheCentredShareLessTheMargin) {
  // For 1000 x 800 the share of 0.6 is 600 x 480, centred at (200, 160). The margin of 20 on each
  // side leaves (220, 180, 560, 440).
  auto* layout = Attach(new CFloatingLayout(20, 0.6f));
  CComponent* fill = Item(10, 10);
  CComponent* wide = Item(100, 40);
  CComponent* corner = Item(30, 20);
  CComponent* own = Item(30, 20, CVec2f(-1, -1));
  CComponent* big = Item(700, 500);
  layout->AddItem(fill, 0);
  // Filling on one axis alone uses the anchoring area: the full width of 560, and vertically (440
  // - 40) / 2 = 200.
  layout->AddItem(wide, -1.0f, 0.5f);
  layout->AddItem(corner, 7);
  layout->AddItem(own, -2.0f, -2.0f);
  layout->AddItem(big, 5);
  Place(CRect(0, 0, 1000, 800));
  // The anchoring area is (220, 180, 560, 440); filling items get the whole rectangle.
  EXPECT_EQ(fill->GetGeometry(), CRect(0, 0, 1000, 800));
  EXPECT_EQ(wide->GetGeometry(), CRect(220, 180 + 200, 560, 40));
  EXPECT_EQ(corner->GetGeometry(), CRect(220 + 530, 180 + 420, 30, 20));
  EXPECT_EQ(own->GetGeometry(), CRect(0, 0, 1000, 800));
  // Not shrunk: centred, it sticks out on both sides.
  EXPECT_EQ(big->GetGeometry(), CRect(220 - 70, 180 - 30, 700, 500));
  // The preferred size is the largest item on each axis; neither the margin nor the share is added
  // to it.
  EXPECT_EQ(layout->GetPreferredSize(), CVec2i(700, 500));
}

TEST_F(FloatingLayoutTest, OnlyTheItemsOwnAlignmentsAndTheOverrideMakeItExpand) {
  auto* layout = Attach(new CFloatingLayout(0, 1.0f));
  layout->AddItem(Item(10, 10), 0);  // anchored to fill, but its own pair is (0, 0.5)
  Place(CRect(0, 0, 100, 100));
  EXPECT_EQ(layout->GetAlignment(), CVec2f(0.0f, 0.5f));
  layout->SetAlignment(CVec2f(-1.0f, -1.0f));
  Place(CRect(0, 0, 100, 100));
  EXPECT_EQ(layout->GetAlignment(), CVec2f(-1.0f, -1.0f));
  layout->AddItem(Item(10, 10, CVec2f(-2, -1)), 5);
  // An override of -2 hands the decision back to the items. The second item fills vertically by
  // its own pair, so only that axis expands.
  layout->SetAlignment(CVec2f(-2.0f, -2.0f));
  Place(CRect(0, 0, 100, 100));
  EXPECT_EQ(layout->GetAlignment(), CVec2f(0.0f, -1.0f));
}

using FloatingLayoutDeathTest = FloatingLayoutTest;

TEST_F(FloatingLayoutDeathTest, AnAnchorOutsideZeroToSevenIsABrokenInvariant) {
  CFloatingLayout layout(0, 1.0f);
  CComponent* item = Item(1, 1);
  EXPECT_DEATH((dup2(2, 1), layout.AddItem(item, 8)), "Assertion `anchor >= 0 && anchor < 8' failed");
  EXPECT_DEATH((dup2(2, 1), layout.AddItem(item, -1)), "Assertion `anchor >= 0 && anchor < 8' failed");
  // The two failing calls ran in child processes, so the item is added here for the first time,
  // with the highest anchor allowed.
  layout.AddItem(item, 7);
}

TEST_F(FloatingLayoutTest, AbsoluteItemsTakeTheirStoredSizeWithinMaximumAndPreferredSize) {
  auto* layout = Attach(new AbsoluteLayout());
  CComponent* preferred = Item(100, 40);
  CComponent* stretched = Item(100, 40);
  CComponent* bounded = Item(100, 40);
  bounded->SetMaximumSize(CVec2i(300, -1));
  layout->AddItem(preferred, CRect(10, 20, -1, -1));
  // The stored height of 20 is below the preferred 40 and is raised to it, and the stored
  // rectangle is updated as well, as GetItemRect shows below.
  layout->AddItem(stretched, CRect(10, 20, 500, 20));
  // The stored width of 500 is cut to the maximum of 300; a maximum of -1 leaves the height
  // unlimited.
  layout->AddItem(bounded, CRect(0, 0, 500, 40));
  Place(CRect(100, 200, 800, 600));
  EXPECT_EQ(preferred->GetGeometry(), CRect(110, 220, 100, 40));
  EXPECT_EQ(stretched->GetGeometry(), CRect(110, 220, 500, 40));
  EXPECT_EQ(bounded->GetGeometry(), CRect(100, 200, 300, 40));
  EXPECT_EQ(layout->GetItemRect(1), CRect(10, 20, 500, 40));
  EXPECT_EQ(layout->GetAlignment(), CVec2f(-1.0f, -1.0f));
  // A stored size of -1 follows the preferred size on every pass.
  preferred->SetMinimumSize(CVec2i(120, 40));
  Place(CRect(100, 200, 800, 600));
  EXPECT_EQ(preferred->GetGeometry(), CRect(110, 220, 120, 40));
  // A new position places the item at once.
  layout->SetItemPosition(0, 30, 40);
  EXPECT_EQ(preferred->GetGeometry(), CRect(130, 240, 120, 40));
}

TEST_F(FloatingLayoutTest, ARightAnchoredItemKeepsItsRightEdge) {
  auto* layout = Attach(new AbsoluteLayout());
  CComponent* item = Item(50, 10, CVec2f(1.0f, -2.0f));
  layout->AddItem(item, CRect(100, 5, -1, -1));
  Place(CRect(0, 0, 400, 300));
  EXPECT_EQ(layout->GetItemRect(0), CRect(100, 5, 50, 10));
  // The right edge lies at 100 + 50 = 150. When the width grows to 80, the left edge moves to 150
  // - 80 = 70.
  item->SetMinimumSize(CVec2i(80, 10));
  Place(CRect(0, 0, 400, 300));
  EXPECT_EQ(item->GetGeometry(), CRect(70, 5, 80, 10));
  // The current left edge is not the stored value (the right edge): placed anew,
  // the right edge recomputed from the current width.
  layout->SetItemPosition(0, 70, 5);
  EXPECT_EQ(layout->GetItemRect(0), CRect(70, 5, 80, 10));
  EXPECT_EQ(item->GetGeometry(), CRect(70, 5, 80, 10));
}

}  // namespace
