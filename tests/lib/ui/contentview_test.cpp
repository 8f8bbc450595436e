/*
 * Checks how a ContentView lays out, measures and owns its one content component. Views are mostly
 * put at a fixed rectangle, and a frame runs the layout before geometry and preferred size are
 * read. The rest swaps contents, follows their lifetime and probes hit testing and the check on
 * the layout's kind.
 */
#include "lib/ui/contentview.h"

#include "lib/ui/floatinglayout.h"
#include "lib/ui/ui_util.h"
#include "placed_test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>

namespace {

using UI::CComponent;
using UI::ContentView;
using UI::CRect;

class ContentViewTest : public test_support::PlacedTest {};

TEST_F(ContentViewTest, TheContentFillsTheViewWhateverItsOwnAlignment) {
  auto* content = new CComponent("content", "");
  content->SetMinimumSize(CVec2i(20, 10));
  content->SetAlignment(CVec2f(1.0f, 0.0f));
  auto* view = Place(new ContentView(content), CRect(10, 20, 200, 100));
  // The insets read top, right, bottom, left: the content starts at 10 + 4, 20 + 1 and measures
  // 200 - 6 by 100 - 4.
  view->GetInstanceStyle().padding = UI::MakeInt4(1, 2, 3, 4);
  Frame(0);
  EXPECT_EQ(view->GetContent(), content);
  EXPECT_EQ(content->GetGeometry(), CRect(14, 21, 194, 96));
  EXPECT_EQ(view->GetPreferredSize(), CVec2i(26, 14));
  // The view expands where its content does, unless its own alignment says.
  EXPECT_EQ(view->GetAlignment(), CVec2f(0.0f, 0.5f));
  content->SetAlignment(CVec2f(-1.0f, 0.0f));
  Frame(1);
  EXPECT_EQ(view->GetAlignment(), CVec2f(-1.0f, 0.5f));
  view->SetAlignment(CVec2f(0.5f, -2.0f));
  EXPECT_EQ(view->GetAlignment(), CVec2f(0.5f, 0.5f));
  // Anchored instead of filling.
  view->SetContentAlignment(1.0f, 0.0f);
  Frame(2);
  // Right-aligned at its minimum size: 14 + 194 - 20 = 188.
  EXPECT_EQ(content->GetGeometry(), CRect(188, 21, 20, 10));
}

TEST_F(ContentViewTest, AnEmptyViewPrefersItsInsetsAndSetContentReplacesAndDeletes) {
  auto* view = Place(new ContentView(nullptr), CRect(0, 0, 50, 50));
  view->GetInstanceStyle().padding = UI::MakeInt4(1, 1, 1, 1);
  Frame(0);
  EXPECT_EQ(view->GetContent(), nullptr);
  EXPECT_EQ(view->GetPreferredSize(), CVec2i(2, 2));
  auto* first = new CComponent("first", "");
  const std::weak_ptr<int> firstAlive = UI::GetLifetimeToken(first);
  view->SetContent(first);
  EXPECT_EQ(first->GetParent(), view);
  auto* second = new CComponent("second", "");
  view->SetContent(second);
  // The view owns its content; the token shows the deletion without touching the dead pointer.
  EXPECT_TRUE(firstAlive.expired());
  EXPECT_EQ(view->GetContent(), second);
  EXPECT_EQ(test_support::ChildrenOf(*view), (std::vector<CComponent*>{second}));
  view->SetContent(nullptr);
  EXPECT_EQ(view->GetContent(), nullptr);
  EXPECT_EQ(view->GetNumChildren(), 0);
}

TEST_F(ContentViewTest, APaddedViewIsPaddedAndTransparentToTheMouseItself) {
  auto* content = new CComponent("content", "");
  CComponent* padded = Place(UI::CreatePaddedView(content, 1, 2, 3, 4), CRect(0, 0, 100, 100));
  Frame(0);
  EXPECT_EQ(padded->GetName(), "ContentView");
  EXPECT_EQ(content->GetGeometry(), CRect(4, 1, 94, 96));
  EXPECT_EQ(Core().GetRootComponent()->GetComponentAt(50, 50), content);
  // x = 2 lies in the left inset of 4, so the hit goes through to the root.
  EXPECT_EQ(Core().GetRootComponent()->GetComponentAt(2, 50), m_root);
}

using ContentViewDeathTest = ContentViewTest;

TEST_F(ContentViewDeathTest, ReplacingTheContentUnderALayoutOfAnotherKindIsABrokenPrecondition) {
  ContentView view(nullptr);
  delete view.ReleaseLayout();
  view.SetLayout(new UI::AbsoluteLayout());
  // EXPECT_DEATH matches stderr, so dup2 sends the child's stdout there too. Even a null content
  // gets as far as the layout check.
  EXPECT_DEATH((dup2(2, 1), view.SetContent(nullptr)), "Assertion `dynamic_cast<Target>\\(x\\) == x' failed");
}

}  // namespace
