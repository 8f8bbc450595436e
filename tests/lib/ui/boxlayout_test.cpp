/*
 * Checks how a box places its items along and across its line, on pixel positions worked out by
 * hand. A test builds a tree through the fixture, gives it a rectangle with Place, which lays it
 * out, and then reads geometry, extents, preferred size or alignment back. Results are current
 * only after a Place, so a test that changes an item or a setting places again before reading.
 * Unless SetSpacing is called, the expected numbers rest on a spacing of 5 and no margin.
 */
#include "lib/ui/boxlayout.h"

#include "layout_test_support.h"
#include "lib/ui/core.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <vector>

namespace {

using UI::CBoxLayout;
using UI::CComponent;
using UI::CRect;

using test_support::Item;

class BoxLayoutTest : public test_support::LayoutTest {
 protected:
  // The items are added before the layout is attached, in list order, which is also their order
  // along the line. Tests may still add items to the returned box, as long as they do so before
  // the Place whose result they read.
  CBoxLayout* Layout(int orientation, const std::vector<CComponent*>& items) {
    auto* layout = new CBoxLayout(orientation);
    for (CComponent* item : items) layout->AddItem(item);
    return Attach(layout);
  }
};

// The items' placed rectangles along the line, as (start, end).
std::vector<std::pair<int, int>> Spans(const CBoxLayout* layout, int axis) {
  std::vector<std::pair<int, int>> spans;
  for (int i = 0; i < layout->NumItems(); ++i) {
    // The cast holds for spaces too, since they are components with a geometry of their own; a
    // nested layout among the items would break it. The second number of a span is the end, start
    // plus length, so neighbours can be compared directly.
    const CRect g = static_cast<CComponent*>(layout->GetItem(i))->GetGeometry();
    spans.emplace_back(axis == 0 ? g.x : g.y, axis == 0 ? g.x + g.width : g.y + g.height);
  }
  return spans;
}

TEST_F(BoxLayoutTest, ExpandingItemsShareTheLengthInProportionToTheirPreferredLengths) {
  // An alignment of -1 makes an item expand on that axis, and -2 leaves the axis to its default.
  // Two gaps of 5 and the fixed 50 leave 300 - 10 - 50 = 240, split 20 : 40 into 80 and 160. One
  // expanding item is enough to make the whole box expand along its line.
  CBoxLayout* box = Layout(0, {Item(50, 10), Item(20, 10, CVec2f(-1, -2)), Item(40, 10, CVec2f(-1, -2))});
  Place(CRect(0, 0, 300, 40));
  EXPECT_EQ(Spans(box, 0), (std::vector<std::pair<int, int>>{{0, 50}, {55, 135}, {140, 300}}));
  EXPECT_EQ(box->GetExtents(), (std::vector<int>{50, 80, 160}));
  EXPECT_EQ(box->GetPreferredSize(), CVec2i(120, 10));
  EXPECT_EQ(box->GetAlignment(), CVec2f(-1.0f, 0.5f));
}

TEST_F(BoxLayoutTest, ASpaceTakesTheLeftoverAndIsFollowedByNoSpacing) {
  CBoxLayout* box = Layout(0, {Item(50, 10)});
  // The gap before the space counts but none follows it: 300 - 50 - 40 - 5 = 205 for the space,
  // and the last item starts right at 260. The preferred length is 50 + 5 + 40 = 95, with nothing
  // for the space itself.
  box->AddSpace();
  box->AddItem(Item(40, 10));
  Place(CRect(0, 0, 300, 40));
  EXPECT_EQ(Spans(box, 0), (std::vector<std::pair<int, int>>{{0, 50}, {55, 260}, {260, 300}}));
  // The space fills the line's cross extent; the items keep their height, centred.
  EXPECT_EQ(static_cast<CComponent*>(box->GetItem(1))->GetGeometry(), CRect(55, 0, 205, 40));
  EXPECT_EQ(static_cast<CComponent*>(box->GetItem(0))->GetGeometry(), CRect(0, 15, 50, 10));
  // A layout holding a space expands along its line; spaces add no spacing.
  EXPECT_EQ(box->GetAlignment(), CVec2f(-1.0f, 0.5f));
  EXPECT_EQ(box->GetPreferredSize(), CVec2i(95, 10));
}

TEST_F(BoxLayoutTest, SpacesAroundAnItemCentreItAndTwoSpacesTruncateTheirShares) {
  CBoxLayout* box = Layout(1, {});
  box->AddSpace();
  box->AddItem(Item(10, 20));
  box->AddSpace();
  // The odd length forces the truncation. The gap before the last space is not taken off the
  // leftover, so that space ends at 125, 4 past the line's end at 121.
  Place(CRect(0, 0, 30, 121));
  // 121 - 20 = 101 left: 50 each, the last space starting one spacing after the item.
  EXPECT_EQ(Spans(box, 1), (std::vector<std::pair<int, int>>{{0, 50}, {50, 70}, {75, 125}}));
}

TEST_F(BoxLayoutTest, HiddenItemsTakeNoRoomAndKeepTheirLastGeometry) {
  CComponent* hidden = Item(30, 10);
  CBoxLayout* box = Layout(0, {Item(20, 10), hidden, Item(20, 10)});
  Place(CRect(0, 0, 200, 10));
  EXPECT_EQ(hidden->GetGeometry(), CRect(25, 0, 30, 10));
  // A hidden item gives up both its length and its gap: the third item moves to 25, where the
  // hidden one still reports its old 25 to 55. The overlap in the expected spans is therefore
  // intended, and the extent of 0 is what tells that the item took no part.
  hidden->SetVisible(false, false);
  Place(CRect(0, 0, 201, 10));
  EXPECT_EQ(Spans(box, 0), (std::vector<std::pair<int, int>>{{0, 20}, {25, 55}, {25, 45}}));
  EXPECT_EQ(box->GetExtents(), (std::vector<int>{20, 0, 20}));
  EXPECT_EQ(box->GetPreferredSize(), CVec2i(45, 10));
}

TEST_F(BoxLayoutTest, AnEmptyOrAllHiddenBoxIsHiddenAndPrefersTwiceItsMargin) {
  CBoxLayout* box = Layout(0, {});
  box->SetSpacing(5, 3);
  Place(CRect(0, 0, 100, 100));
  EXPECT_TRUE(box->IsHidden());
  // With no visible item there are no gaps to count, so just the margin of 3 on either side
  // remains, 6 each way.
  EXPECT_EQ(box->GetPreferredSize(), CVec2i(6, 6));
  CComponent* item = Item(10, 10);
  box->AddItem(item);
  item->SetVisible(false, false);
  Place(CRect(0, 0, 90, 90));
  EXPECT_TRUE(box->IsHidden());
  // The item was hidden before its first layout, so it still has the default rectangle.
  EXPECT_EQ(item->GetGeometry(), CRect());
}

TEST_F(BoxLayoutTest, FixedItemsLongerThanTheLineLeaveExpandingItemsNothingAndOverflow) {
  CComponent* grows = Item(30, 10, CVec2f(-1, -2));
  CBoxLayout* box = Layout(0, {Item(80, 10), grows, Item(60, 10)});
  // The fixed items and two gaps need 80 + 60 + 10 = 150 of the 100 available. The expanding share
  // stops at 0 instead of going negative, and the last item starts at 80 + 5 + 0 + 5 = 90. Fixed
  // items are not shrunk to fit.
  Place(CRect(0, 0, 100, 10));
  EXPECT_EQ(grows->GetGeometry().width, 0);
  EXPECT_EQ(Spans(box, 0).back(), std::make_pair(90, 150));
}

TEST_F(BoxLayoutTest, ItemsSitAcrossTheLineByTheirAlignment) {
  // Default alignment (0, 0.5): left in a column; 0.5 across: centred; -1: fills.
  CBoxLayout* box = Layout(1, {Item(31, 10), Item(31, 10, CVec2f(0.5f, -2)), Item(31, 10, CVec2f(-1, -2))});
  box->SetSpacing(0, 2);
  // The margin of 2 leaves x from 12 and a width of 100. Centring 31 in that gives (100 - 31) / 2
  // = 34.5, rounded up to 35.
  Place(CRect(10, 10, 104, 40));
  EXPECT_EQ(static_cast<CComponent*>(box->GetItem(0))->GetGeometry(), CRect(12, 12, 31, 10));
  EXPECT_EQ(static_cast<CComponent*>(box->GetItem(1))->GetGeometry(), CRect(12 + 35, 22, 31, 10));
  EXPECT_EQ(static_cast<CComponent*>(box->GetItem(2))->GetGeometry(), CRect(12, 32, 100, 10));
  // An item taller than the line sticks out.
  CComponent* tall = Item(10, 80);
  box->AddItem(tall);
  Place(CRect(0, 0, 50, 50));
  EXPECT_EQ(tall->GetGeometry().height, 80);
}

TEST_F(BoxLayoutTest, SpacingAndMarginScaleWithTheUi) {
  CBoxLayout* box = Layout(0, {Item(10, 10), Item(10, 10)});
  box->SetSpacing(5, 3);
  // The scale changes after the box was built, so sizes must be scaled at layout time. Each length
  // is rounded by itself, 7.5 to 8 and 4.5 to 5, and the sums are made from the rounded values.
  Core().SetUiScale(1.5f);
  Place(CRect(0, 0, 200, 40));
  // Spacing 5 -> 8, margin 3 -> 5; items 10 -> 15.
  EXPECT_EQ(Spans(box, 0), (std::vector<std::pair<int, int>>{{5, 20}, {28, 43}}));
  EXPECT_EQ(box->GetPreferredSize(), CVec2i(15 + 8 + 15 + 10, 15 + 10));
}

TEST_F(BoxLayoutTest, OverridesReplaceTheComputedAlignmentAndChangesRelayout) {
  CBoxLayout* box = Layout(0, {Item(10, 10, CVec2f(-1, -2))});
  Place(CRect(0, 0, 50, 50));
  EXPECT_TRUE(m_parent->IsValid());
  // The -2 keeps the computed 0.5 on that axis while 0.25 replaces the other. A changed alignment
  // invalidates the parent too, as it may have to place the box anew; setting the same value again
  // must not cost a layout.
  box->SetAlignment(CVec2f(0.25f, -2.0f));
  EXPECT_FALSE(m_parent->IsValid());
  Place(CRect(0, 0, 50, 50));
  EXPECT_EQ(box->GetAlignment(), CVec2f(0.25f, 0.5f));
  box->SetAlignment(CVec2f(0.25f, -2.0f));
  EXPECT_TRUE(m_parent->IsValid());
}

using BoxLayoutDeathTest = BoxLayoutTest;

TEST_F(BoxLayoutDeathTest, ADetachedBoxCannotComputeItsSizes) {
  CBoxLayout box(0);
  // EXPECT_DEATH matches its pattern against the standard error of a child process. The dup2 sends
  // standard output there as well, so the message is found on either stream; it runs in the child,
  // so the test's own output is untouched.
  EXPECT_DEATH((dup2(2, 1), box.Validate()), "Assertion `comp' failed");
}

}  // namespace
