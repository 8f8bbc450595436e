#include "lib/ui/flowlayout.h"

#include "layout_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using UI::CComponent;
using UI::CRect;
using UI::FlowLayout;

class FlowLayoutTest : public test_support::LayoutTest {
 protected:
  // A flow layout of items of these sizes, attached.
  FlowLayout* Flow(const std::vector<CVec2i>& sizes) {
    auto* layout = new FlowLayout();
    for (const CVec2i& size : sizes) layout->AddItem(test_support::Item(size.x, size.y));
    return Attach(layout);
  }
};

TEST_F(FlowLayoutTest, ItemsWrapIntoRowsAlignedLeftCentredOrRight) {
  FlowLayout* flow = Flow({{40, 20}, {40, 30}, {40, 20}});
  m_parent->SetGeometry(CRect(10, 0, 100, 100));
  EXPECT_EQ(Geometry(0), CRect(10, 0, 40, 20));
  EXPECT_EQ(Geometry(1), CRect(55, 0, 40, 30));  // rows align their items at the top
  EXPECT_EQ(Geometry(2), CRect(10, 35, 40, 20));
  EXPECT_EQ(flow->GetHeightForWidth(100), 55);
  EXPECT_EQ(flow->GetPreferredSize(), CVec2i(130, 30));
  EXPECT_EQ(flow->GetAlignment(), CVec2f(-1.0f, -1.0f));

  // Centred: the rooms 10 and 55 give offsets 5 and 27.
  flow->SetAlignment(CVec2f(0.5f, -1.0f));
  m_parent->SetGeometry(CRect(10, 0, 100, 100));
  EXPECT_EQ(Geometry(0).x, 15);
  EXPECT_EQ(Geometry(2).x, 37);
  flow->SetAlignment(CVec2f(1.0f, -1.0f));
  m_parent->SetGeometry(CRect(10, 0, 100, 100));
  EXPECT_EQ(Geometry(1).x, 65);
  EXPECT_EQ(Geometry(2).x, 65);
}

TEST_F(FlowLayoutTest, AnItemWiderThanTheRowStandsAloneAndSticksOut) {
  FlowLayout* flow = Flow({{30, 10}, {150, 10}, {30, 10}});
  flow->SetSpacing(5, 2);
  flow->SetAlignment(CVec2f(0.5f, -1.0f));
  m_parent->SetGeometry(CRect(0, 0, 104, 100));
  // Rows of width 100: the wide one's room is 100 - 155 = -55, so it moves left
  // of the margin by 27 (the halved room, truncated).
  EXPECT_EQ(Geometry(1), CRect(2 - 27, 2 + 15, 150, 10));
  EXPECT_EQ(Geometry(2).y, 2 + 30);
  EXPECT_EQ(flow->GetHeightForWidth(104), 2 + 10 + 5 + 10 + 5 + 10 + 2);
}

TEST_F(FlowLayoutTest, WithoutVisibleItemsNothingIsPlacedAndTheHeightIsTwiceTheMargin) {
  FlowLayout* flow = Flow({{30, 10}});
  flow->SetSpacing(5, 4);
  auto* item = static_cast<CComponent*>(flow->GetItem(0));
  item->SetVisible(false, false);
  m_parent->SetGeometry(CRect(0, 0, 100, 100));
  EXPECT_EQ(item->GetGeometry(), CRect());
  EXPECT_EQ(flow->GetHeightForWidth(100), 8);
}

TEST_F(FlowLayoutTest, AComponentAsksForTheHeightItsItemsNeedAtItsWidth) {
  Flow({{40, 20}, {40, 20}, {40, 20}});
  // One row at the preferred width; at most 100 wide, the items wrap.
  EXPECT_TRUE(m_parent->HasHeightForWidth());
  m_parent->Validate();
  EXPECT_EQ(m_parent->GetPreferredSize(), CVec2i(130, 20));
  m_parent->SetMaximumSize(CVec2i(100, -1));
  m_parent->Validate();
  EXPECT_EQ(m_parent->GetPreferredSize(), CVec2i(100, 45));
}

}  // namespace
