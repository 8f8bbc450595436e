/*
 * Checks how a table layout sizes its columns and rows, places the items, and keeps its display
 * order when rows are reordered, inserted or deleted. A test builds the table on the fixture's
 * parent, adds rows of fixed-size items and calls Place, and then compares widths, heights and
 * item rectangles with sums worked out by hand. Item positions are results of a placement, so
 * Place comes before the first look at a cell and again after an insertion. The last test covers
 * the preconditions, each of which ends the process with an assertion.
 */
#include "lib/ui/tablelayout.h"

#include "layout_test_support.h"
#include "lib/ui/core.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

namespace {

using UI::CComponent;
using UI::CRect;
using UI::TableLayout;

using test_support::Item;

// A table layout on a parent whose style gives a spacing of (4, 3) and a margin
// of (2, 1).
class TableLayoutTest : public test_support::LayoutTest {
 protected:
  // Spacing and margin come from the parent's style, not from the layout, so the sums in the tests
  // use 4 and 3 between cells, and 2 and 1 at each edge.
  TableLayout* Table(int numCols) {
    auto* layout = Attach(new TableLayout(numCols));
    m_parent->GetInstanceStyle().spacing = std::array<int, 2>{4, 3};
    m_parent->GetInstanceStyle().margin = std::array<int, 2>{2, 1};
    return layout;
  }
  // Reads the geometry that the last placement gave the item, which is the item's own rectangle
  // and not that of the whole cell.
  static CRect Cell(const TableLayout* layout, int row, int col) {
    return static_cast<const CComponent*>(layout->GetItem(row, col))->GetGeometry();
  }
  // Five rows of one item of height 10 + row.
  TableLayout* FiveRows() {
    // The heights 10 to 14 differ, so a row in the wrong place shows up in the y of the rows below
    // it.
    TableLayout* layout = Table(1);
    for (int row = 0; row < 5; ++row) layout->AddRow({Item(20, 10 + row)});
    return layout;
  }
};

// Column 0 is max(30, 50) wide. Column 1 would be max(10, 15) = 15, but its minimum raises it to
// 40.
TEST_F(TableLayoutTest, ColumnsTakeTheWidestItemAndRowsTheTallest) {
  TableLayout* layout = Table(2);
  layout->AddRow({Item(30, 10), Item(10, 20)});
  layout->AddRow({Item(50, 5, CVec2f(-1, -2)), Item(15, 8)});
  layout->SetMinColWidth(1, 40);
  Place(CRect(100, 200, 400, 300));
  EXPECT_EQ(layout->GetColWidth(0), 50);
  EXPECT_EQ(layout->GetColWidth(1), 40);
  EXPECT_EQ(layout->GetRowHeight(0), 20);
  EXPECT_EQ(layout->GetRowHeight(1), 8);
  // 50 + 4 + 40 + 2 x 2 wide, 20 + 3 + 8 + 2 x 1 high; one item expands in x.
  EXPECT_EQ(layout->GetPreferredSize(), CVec2i(98, 33));
  // The override further down replaces x with 0.25, while its -2 in y leaves the computed 0.5
  // standing.
  EXPECT_EQ(layout->GetAlignment(), CVec2f(-1.0f, 0.5f));
  // Cells from the margin on; items keep their size, centred vertically by default.
  EXPECT_EQ(Cell(layout, 0, 0), CRect(102, 206, 30, 10));
  // x is 100 + 2 + 50 + 4: the left edge, the margin, column 0 and the gap.
  EXPECT_EQ(Cell(layout, 0, 1), CRect(156, 201, 10, 20));
  // Row 1 starts at 201 + 20 + 3 = 224. Centring a height of 5 in 8 adds 1.5, and 225.5 is rounded
  // to 226.
  EXPECT_EQ(Cell(layout, 1, 0), CRect(102, 226, 50, 5));  // fills its column
  EXPECT_EQ(Cell(layout, 1, 1), CRect(156, 224, 15, 8));
  layout->SetAlignmentOverride(CVec2f(0.25f, -2.0f));
  Place(CRect(100, 200, 400, 300));
  EXPECT_EQ(layout->GetAlignment(), CVec2f(0.25f, 0.5f));
}

// Row 1 is hidden completely and so is column 1, but they are treated differently: the row loses
// its height and its gap, the column keeps its minimum width and its gap.
TEST_F(TableLayoutTest, HiddenRowsTakeNoGapAndHiddenColumnsKeepTheirs) {
  TableLayout* layout = Table(2);
  layout->AddRow({Item(10, 10), Item(10, 10)});
  layout->AddRow({Item(10, 30), Item(10, 30)});
  layout->AddRow({Item(10, 10), Item(10, 10)});
  for (int col = 0; col < 2; ++col) static_cast<CComponent*>(layout->GetItem(1, col))->SetVisible(false, false);
  static_cast<CComponent*>(layout->GetItem(0, 1))->SetVisible(false, false);
  static_cast<CComponent*>(layout->GetItem(2, 1))->SetVisible(false, false);
  layout->SetMinColWidth(1, 7);
  Place(CRect(0, 0, 200, 200));
  EXPECT_EQ(layout->GetRowHeight(1), 0);
  EXPECT_EQ(layout->GetColWidth(1), 7);
  // The width has the column gap of 4 and twice the margin of 2. The height has a single gap of 3,
  // although the table has three rows.
  EXPECT_EQ(layout->GetPreferredSize(), CVec2i(10 + 4 + 7 + 4, 10 + 3 + 10 + 2));
  EXPECT_EQ(Cell(layout, 2, 0).y, 1 + 10 + 3);
}

// Without rows the column gaps still count, two of them for three columns, while the height is
// just the two margins of 1. No item expands, so the x alignment is 0 and not -1.
TEST_F(TableLayoutTest, AnEmptyLayoutIsHiddenAndPrefersItsMarginsAndMinimumWidths) {
  TableLayout* layout = Table(3);
  layout->SetMinColWidth(0, 10);
  layout->SetMinColWidth(2, 5);
  Place(CRect(0, 0, 100, 100));
  EXPECT_TRUE(layout->IsHidden());
  EXPECT_EQ(layout->GetPreferredSize(), CVec2i(10 + 0 + 5 + 2 * 4 + 2 * 2, 2));
  EXPECT_EQ(layout->GetAlignment(), CVec2f(0.0f, 0.5f));
}

// 50.25 x 2 = 100.5 becomes 101. The items' 10, the spacing and the margins double as well, so the
// height is 20 + 20 + 6 + 4 = 50.
TEST_F(TableLayoutTest, MinimumWidthsAndStyleMetricsScale) {
  Core().SetUiScale(2.0f);
  TableLayout* layout = Table(1);
  layout->SetMinColWidth(0, 50.25f);
  layout->AddRow({Item(10, 10)});
  layout->AddRow({Item(10, 10)});
  Place(CRect(0, 0, 300, 300));
  EXPECT_EQ(layout->GetColWidth(0), 101);
  EXPECT_EQ(layout->GetPreferredSize(), CVec2i(101 + 2 * 4, 20 + 20 + 6 + 2 * 2));
}

// Two of the five rows go. The survivors stay reversed on screen, and their numbers close up, so
// that old row 4 is now row 2 and the order reads 2, 1, 0.
TEST_F(TableLayoutTest, DeletingRowsKeepsTheOtherRowsInDisplayOrderRenumbered) {
  TableLayout* layout = FiveRows();
  std::vector<int> order{4, 3, 2, 1, 0};
  Place(CRect(0, 0, 100, 200));
  // SetOrder exchanges its argument with the layout's order, so the vector holds different
  // contents after the call.
  layout->SetOrder(order);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));  // the previous order comes back
  CComponent* last = static_cast<CComponent*>(layout->GetItem(4, 0));
  layout->DeleteRows(1, 3);
  EXPECT_EQ(layout->GetOrder(), (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(layout->GetNumRows(), 3);
  EXPECT_EQ(layout->GetItem(2, 0), last);
  // The items of deleted rows leave the parent too.
  EXPECT_EQ(m_parent->GetNumChildren(), 3);
}

// The new row takes index 2 and pushes the later ones down: it starts at 28, and the former row 2
// follows at 28 + 40 + 3 = 71.
TEST_F(TableLayoutTest, InsertingWithTheIdentityOrderKeepsIt) {
  TableLayout* layout = FiveRows();
  Place(CRect(0, 0, 100, 200));
  CComponent* inserted = Item(20, 40);
  layout->InsertRow(2, {inserted});
  EXPECT_EQ(layout->GetOrder(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(layout->GetItem(2, 0), inserted);
  EXPECT_EQ(inserted->GetParent(), m_parent.get());
  Place(CRect(0, 0, 100, 200));
  EXPECT_EQ(inserted->GetGeometry().y, 1 + 10 + 3 + 11 + 3);
  EXPECT_EQ(Cell(layout, 3, 0).y, 1 + 10 + 3 + 11 + 3 + 40 + 3);
}

TEST_F(TableLayoutTest, SetOrderPlacesOnlyTheRowsThatMoved) {
  TableLayout* layout = Table(1);
  for (int row = 0; row < 3; ++row) layout->AddRow({Item(20, 10)});
  Place(CRect(0, 0, 100, 200));
  // Rows of equal height: exchanging the first two moves them and leaves the third.
  auto* third = static_cast<CComponent*>(layout->GetItem(2, 0));
  third->SetGeometry(CRect(50, 50, 5, 5));  // a placement SetOrder must not undo
  std::vector<int> order{1, 0, 2};
  layout->SetOrder(order);
  // Each row takes 10 + 3 = 13, so row 0, now shown second, starts one step below the margin.
  EXPECT_EQ(Cell(layout, 0, 0).y, 1 + 13);
  EXPECT_EQ(Cell(layout, 1, 0).y, 1);
  EXPECT_EQ(third->GetGeometry(), CRect(50, 50, 5, 5));
  std::vector<int> same{1, 0, 2};
  layout->SetOrder(same);
  EXPECT_EQ(same, (std::vector<int>{1, 0, 2}));  // equal: nothing exchanged
}

// EXPECT_DEATH runs its statement in a child process, so the layout here keeps its one row
// throughout. It matches the child's stderr, and dup2 sends stdout there as well, so the message
// is found on either stream.
TEST_F(TableLayoutTest, MisuseIsAnAssertion) {
  TableLayout* layout = Table(2);
  layout->AddRow({Item(1, 1), Item(1, 1)});
  EXPECT_DEATH((dup2(2, 1), layout->RemoveItem(layout->GetItem(0))), "Assertion `false' failed");
  EXPECT_DEATH((dup2(2, 1), layout->AddRow({Item(1, 1)})), "Assertion `\\(int\\)items.size\\(\\) == m_numCols' failed");
  EXPECT_DEATH((dup2(2, 1), layout->SetNumCols(3)), "Assertion `m_items.empty\\(\\)' failed");
  EXPECT_DEATH((dup2(2, 1), TableLayout(0)), "Assertion `numCols > 0' failed");
  EXPECT_DEATH((dup2(2, 1), layout->SetMinColWidth(0, -1.0f)), "Assertion `width >= .0f' failed");
  // Two entries against a single row: the order must have exactly one entry for each row.
  std::vector<int> shortOrder{0, 1};
  EXPECT_DEATH((dup2(2, 1), layout->SetOrder(shortOrder)), "Assertion `order.size\\(\\) == m_order.size\\(\\)' failed");
}

}  // namespace
