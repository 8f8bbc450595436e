/*
 * Exercises the base component on its own: ownership and order in the tree, size and scale
 * arithmetic, alignment, visibility, hit testing, invalidation, flags and registration. Most tests
 * build a small tree by hand, change one thing and read the result back without drawing.
 * Components are made with new once a parent or layout takes them over, and tests that delete or
 * release one early check that nothing still refers to it. A layout's items become children of the
 * component that carries the layout, which many of the expected child lists rest on.
 */
#include "lib/ui/component.h"

#include "lib/ui/boxlayout.h"
#include "lib/ui/core.h"
#include "lib/ui/ui_util.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using UI::CBoxLayout;
using UI::CComponent;
using UI::CRect;

// Records its own geometry passes.
class CountingComponent : public CComponent {
 public:
  // Both overrides only observe. SetGeometry must still pass on to the base class, or the
  // component would never get its rectangle and DoResize would not be reached.
  CountingComponent() : CComponent("counting", "") {}
  void SetGeometry(const CRect& rect) override {
    ++geometryPasses;
    CComponent::SetGeometry(rect);
  }
  void DoResize(const CVec2i& oldSize, const CVec2i& newSize) override { resizes.push_back({oldSize, newSize}); }

  int geometryPasses = 0;
  std::vector<std::pair<CVec2i, CVec2i>> resizes;
};

using ComponentTest = test_support::UiTest;

// Deleting a component directly must take it out of both its parent's child list and the layout
// that holds it, including a layout nested in another.
TEST_F(ComponentTest, AComponentDeletedWhileInATreeLeavesItsParentsLayoutAndChildren) {
  auto parent = std::make_unique<CComponent>("parent", "");
  auto* outer = new CBoxLayout(1);
  auto* nested = new CBoxLayout(0);
  auto* first = new CComponent("first", "");
  auto* inner = new CComponent("inner", "");
  auto* last = new CComponent("last", "");
  outer->AddItem(first);
  nested->AddItem(inner);
  outer->AddItem(nested);
  outer->AddItem(last);
  parent->SetLayout(outer);
  // The count is three because the item of the nested layout is also a child of the parent. The
  // nested layout itself is not a component and adds nothing.
  ASSERT_EQ(parent->GetNumChildren(), 3);

  delete first;
  delete inner;
  EXPECT_EQ(test_support::ChildrenOf(*parent), (std::vector<CComponent*>{last}));
  // The two remaining items are the nested layout, which stays although it is now empty, and the
  // last component.
  EXPECT_EQ(outer->NumItems(), 2);
  EXPECT_EQ(nested->NumItems(), 0);
  // Runs a layout pass over what is left. An item pointer kept for a deleted component would be
  // used here.
  parent->SetGeometry(CRect(0, 0, 100, 100));
  EXPECT_EQ(last->GetParent(), parent.get());
}

TEST_F(ComponentTest, TheDestructorDeletesTheLayoutWithItsItemsThenTheChildrenAddedAlone) {
  std::vector<std::string> destroyed;
  auto* parent = new CComponent("parent", "");
  auto* layout = new CBoxLayout(0);
  auto* item = new CComponent("item", "");
  auto* child = new CComponent("child", "");
  for (CComponent* comp : {parent, item, child}) {
    // The name is copied into the callback, since the signal comes while the component is being
    // destroyed and its own members should not be relied on.
    comp->ConnectDestroyed([&destroyed, name = comp->GetName()] { destroyed.push_back(name); });
  }
  layout->AddItem(item);
  parent->SetLayout(layout);
  parent->AddChild(child);
  const int before = CComponent::NumInstances();
  delete parent;
  // The drop of three covers the parent, its layout's item and the child added alone, so nothing
  // is leaked. The order checked next shows that the parent announces its end before those it
  // owns.
  EXPECT_EQ(CComponent::NumInstances(), before - 3);
  EXPECT_EQ(destroyed, (std::vector<std::string>{"parent", "item", "child"}));
}

TEST_F(ComponentTest, TreeOperationsKeepChildrenInOrder) {
  auto parent = std::make_unique<CComponent>("parent", "");
  std::vector<CComponent*> children;
  for (int i = 0; i < 3; ++i) {
    children.push_back(new CComponent("child", ""));
    parent->AddChild(children.back());
  }
  // The front is the end of the child list: [0, 1, 2] becomes [1, 2, 0].
  parent->MoveToFront(children[0]);
  EXPECT_EQ(test_support::ChildrenOf(*parent), (std::vector<CComponent*>{children[1], children[2], children[0]}));
  // Removing a child hands it back without deleting it, so the test has to delete it at the end.
  // The list is then [1, 0], which puts children[0] at index 1.
  parent->RemoveChild(children[2]);
  EXPECT_EQ(children[2]->GetParent(), nullptr);
  EXPECT_EQ(parent->GetChild(1), children[0]);
  delete children[2];
}

using ComponentDeathTest = ComponentTest;

// Each death statement runs in a child process, so the tree here is unchanged from one check to
// the next. The dup2 call sends standard output to standard error, the only stream EXPECT_DEATH
// matches, so the assertion text is found whichever stream it is written to.
TEST_F(ComponentDeathTest, TreeMisuseIsABrokenInvariant) {
  auto parent = std::make_unique<CComponent>("parent", "");
  auto stranger = std::make_unique<CComponent>("stranger", "");
  auto* child = new CComponent("child", "");
  parent->AddChild(child);
  EXPECT_DEATH(
      (dup2(2, 1), parent->AddChild(child)),
      "Assertion `find\\(m_children.begin\\(\\), m_children.end\\(\\), comp\\) == m_children.end\\(\\)' failed");
  // The child still belongs to the first parent. It has to be removed there before another
  // component may take it.
  EXPECT_DEATH((dup2(2, 1), stranger->AddChild(child)), "Assertion `comp->m_pParent == nullptr' failed");
  EXPECT_DEATH((dup2(2, 1), parent->RemoveChild(stranger.get())), "Assertion `it != m_children.end\\(\\)' failed");
  EXPECT_DEATH((dup2(2, 1), parent->MoveToFront(stranger.get())), "Assertion `it != m_children.end\\(\\)' failed");
  EXPECT_DEATH((dup2(2, 1), parent->GetChild(1)), "Assertion `index < \\(int\\)m_children.size\\(\\)' failed");
  EXPECT_DEATH((dup2(2, 1), parent->SetLayout(nullptr)), "Assertion `layout != NULL' failed");
  // The null check above needs no layout to be set. From here on one is present, so a second
  // layout trips the other assertion: a layout is never silently replaced.
  parent->SetLayout(new CBoxLayout(0));
  EXPECT_DEATH((dup2(2, 1), parent->SetLayout(new CBoxLayout(0))), "Assertion `m_pLayout == NULL' failed");
}

TEST_F(ComponentTest, ContentSizeIsTheHintRaisedToTheMinimumAndBoundedByTheMaximum) {
  CComponent comp("comp", "");
  comp.SetSizeHint(CVec2i(-1, -1));
  // A hint of -1 means none and counts as 0, not as a negative size.
  EXPECT_EQ(comp.GetContentSize(true), CVec2i(0, 0));
  comp.SetSizeHint(CVec2i(60, 30));
  EXPECT_EQ(comp.GetContentSize(true), CVec2i(60, 30));
  // Here 0 is a real limit and -1 is no limit, so the width is cut to nothing and the height stays
  // free.
  comp.SetMaximumSize(CVec2i(0, -1));
  // The second and fourth values add to the width and the first and third to the height: 3 + 5
  // plus two borders make 10, and 2 + 4 plus two borders make 8.
  comp.GetInstanceStyle().padding = UI::MakeInt4(2, 3, 4, 5);
  comp.GetInstanceStyle().borderWidths = UI::MakeInt4(1, 1, 1, 1);
  comp.UpdateStyle();
  // The maximum bounds the content; the insets still add.
  EXPECT_EQ(comp.GetPreferredSize(), CVec2i(0 + 3 + 5 + 2, 30 + 2 + 4 + 2));
  // With false the maximum is ignored, so the hinted width of 60 returns.
  EXPECT_EQ(comp.GetPreferredSize(false), CVec2i(60 + 10, 30 + 8));
  comp.SetMinimumSize(CVec2i(10, 40));
  EXPECT_EQ(comp.GetContentSize(false), CVec2i(60, 40));
}

// At scale 2, 101 pixels are stored as 50.5 units and come back as 101, so odd pixel sizes survive
// the round trip. A -1 is stored as it is, since halving it would turn "not set" into an ordinary
// number.
TEST_F(ComponentTest, PixelSettersDivideByTheUiScaleAndGettersRoundHalfUp) {
  Core().SetUiScale(2.0f);
  CComponent comp("comp", "");
  comp.SetScaledSizeHint(CVec2i(101, -1));
  EXPECT_EQ(comp.GetSizeHint(), CVec2f(50.5f, -1.0f));
  comp.SetScaledMinimumSize(CVec2i(-1, 8));
  EXPECT_EQ(comp.GetMinimumSize(), CVec2f(-1.0f, 4.0f));
  comp.SetScaledMaximumSize(CVec2i(300, -1));
  EXPECT_EQ(comp.GetScaledMaximumSize(), CVec2i(300, -1));
  EXPECT_EQ(comp.GetContentSize(true), CVec2i(101, 8));

  struct Case {
    float value;
    int pixels;
  };
  // Half up means adding 0.5 and taking the floor: -0.3 gives floor(0.2) = 0, and -0.6 gives
  // floor(-0.1) = -1. Plain truncation would give 0 for the second.
  for (const Case& c : {Case{2.5f, 3}, Case{1.49f, 1}, Case{-0.3f, 0}, Case{-0.6f, -1}, Case{-1.0f, -1}}) {
    EXPECT_EQ(UI::ScaleToPixels(c.value), c.pixels) << c.value;
  }
  EXPECT_EQ(UI::ScaleSizeValue(-1.0f, 2.0f), -1);
  // Only -1 is exempt from scaling; another negative number such as -2 is multiplied like any
  // value.
  EXPECT_EQ(UI::ScaleSizeValue(-2.0f, 2.0f), -4);
}

TEST_F(ComponentTest, ScrollContentClampsItsOffsetToWhatTheContentNeeds) {
  CComponent comp("comp", "");
  comp.SetScrollContent(true);
  comp.SetMinimumSize(CVec2i(300, 50));
  comp.SetContentOffset(CVec2i(-150, 0));
  comp.SetGeometry(CRect(10, 0, 200, 50));
  // The content needs 300 and 200 is available, so the offset may lie between -100 and 0, and -150
  // is cut to -100. The content then starts at 10 - 100 = -90 with its full width, while the
  // geometry keeps the visible rectangle.
  EXPECT_EQ(comp.GetContentOffset(), CVec2i(-100, 0));
  EXPECT_EQ(comp.GetRect(), CRect(-90, 0, 300, 50));
  EXPECT_EQ(comp.GetGeometry(), CRect(10, 0, 200, 50));
  // A positive offset would open a gap before the content, so it is clamped at once, without a new
  // geometry pass.
  comp.SetContentOffset(CVec2i(20, 0));
  EXPECT_EQ(comp.GetContentOffset(), CVec2i(0, 0));
  comp.SetContentOffset(CVec2i(-50, 0));
  // At 400 wide everything fits and the allowed range shrinks to 0. An offset that was valid
  // before must be corrected when the geometry grows.
  comp.SetGeometry(CRect(10, 0, 400, 50));
  EXPECT_EQ(comp.GetContentOffset(), CVec2i(0, 0));
  EXPECT_EQ(comp.GetRect(), CRect(10, 0, 400, 50));
}

TEST_F(ComponentTest, AlignmentSettersAndTheFallBackToTheOwnLayout) {
  CComponent comp("comp", "");
  struct Case {
    int alignment;
    float x;
  };
  // The 7 shows that a number above 2 is accepted and treated like 2.
  for (const Case& c : {Case{0, 0.0f}, Case{1, 0.5f}, Case{2, 1.0f}, Case{7, 1.0f}}) {
    comp.SetHorizontalAlignment(c.alignment);
    EXPECT_EQ(comp.GetOwnAlignment().x, c.x) << c.alignment;
  }
  struct Expanding {
    int orientation;
    int mode;
    CVec2f alignment;
  };
  // The rows build on each other: each call sets one axis and the other keeps its value from
  // earlier rows. Mode 0 stores -2 and mode 2 stores -1 on either axis, but mode 1 stores 0
  // horizontally and 0.5 vertically.
  for (const Expanding& c :
       {Expanding{0, 0, {-2.0f, -2.0f}}, Expanding{0, 1, {0.0f, -2.0f}}, Expanding{0, 2, {-1.0f, -2.0f}},
        Expanding{true, 1, {-1.0f, 0.5f}}, Expanding{1, 2, {-1.0f, -1.0f}}, Expanding{1, 0, {-1.0f, -2.0f}}}) {
    comp.SetExpanding(c.orientation, c.mode);
    EXPECT_EQ(comp.GetOwnAlignment(), c.alignment) << c.orientation << " " << c.mode;
  }

  comp.SetAlignment(CVec2f(-2.0f, 0.25f));
  // A component's own -2 means undecided. Without a layout it reads as 0, and once a layout is set
  // the layout's 0.5 is used. The 0.25 is a decision of its own, so the layout's 1 does not
  // override it.
  EXPECT_EQ(comp.GetAlignment(), CVec2f(0.0f, 0.25f));
  auto* layout = new CBoxLayout(0);
  layout->SetAlignment(CVec2f(0.5f, 1.0f));
  comp.SetLayout(layout);
  comp.Validate();
  EXPECT_EQ(comp.GetAlignment(), CVec2f(0.5f, 0.25f));
}

TEST_F(ComponentTest, HidingAParentTellsEveryDescendantItsEffectiveVisibilityDeepestFirst) {
  auto parent = std::make_unique<CComponent>("parent", "");
  auto* child = new CComponent("child", "");
  auto* grandchild = new CComponent("grandchild", "");
  auto* hiddenChild = new CComponent("hiddenChild", "");
  parent->AddChild(child);
  child->AddChild(grandchild);
  parent->AddChild(hiddenChild);
  // Hidden before the callbacks are connected, so this leaves no trace in the calls.
  hiddenChild->SetVisible(false, false);
  std::vector<std::string> calls;
  for (CComponent* comp : {parent.get(), child, grandchild, hiddenChild}) {
    comp->ConnectVisibilityChanged(
        [&calls, name = comp->GetName()](bool visible) { calls.push_back(name + (visible ? "+" : "-")); });
  }
  parent->SetVisible(false, true);
  EXPECT_EQ(calls, (std::vector<std::string>{"grandchild-", "child-", "hiddenChild-", "parent-"}));
  calls.clear();
  parent->SetVisible(true, true);
  // Every descendant is told again, but with what it effectively is: the child hidden by itself
  // hears false although its parent is now shown.
  EXPECT_EQ(calls, (std::vector<std::string>{"grandchild+", "child+", "hiddenChild-", "parent+"}));
  calls.clear();
  // Neither call may be heard: the first changes nothing, and the second passes false to suppress
  // the signal.
  parent->SetVisible(true, true);
  grandchild->SetVisible(false, false);
  EXPECT_TRUE(calls.empty());
}

TEST_F(ComponentTest, HitTestingExcludesTheFarEdgesAndSkipsHiddenAndDisabledChildren) {
  CComponent parent("parent", "");
  auto* back = new CComponent("back", "");
  auto* front = new CComponent("front", "");
  parent.AddChild(back);
  parent.AddChild(front);
  parent.SetGeometry(CRect(0, 0, 100, 50));
  back->SetGeometry(CRect(10, 10, 30, 30));
  front->SetGeometry(CRect(20, 20, 30, 30));
  // A rectangle covers x to x + width - 1, so 99 is the last column inside a width of 100.
  EXPECT_TRUE(parent.HitTest(99, 49));
  EXPECT_FALSE(parent.HitTest(100, 10));
  EXPECT_FALSE(parent.HitTest(10, 50));
  // The point lies in both children, and the one added later wins. Disabling and then hiding the
  // upper ones lets the search fall through to the next below.
  EXPECT_EQ(parent.GetComponentAt(25, 25), front);
  front->SetEnabled(false);
  EXPECT_EQ(parent.GetComponentAt(25, 25), back);
  back->SetVisible(false, false);
  EXPECT_EQ(parent.GetComponentAt(25, 25), &parent);
  EXPECT_EQ(parent.GetComponentAt(100, 25), nullptr);
  // Hit through its children only: a disabled child still counts as hit, so the
  // component itself is the answer.
  parent.SetHitChildrenOnly(true);
  EXPECT_FALSE(parent.HitTest(5, 5));
  EXPECT_TRUE(parent.HitTest(25, 25));
  EXPECT_EQ(parent.GetComponentAt(25, 25), &parent);
}

TEST_F(ComponentTest, ChangesInvalidateUpwardOnlyAlongThePathAndGeometryPassesOnlyOnChange) {
  auto root = std::make_unique<CComponent>("root", "");
  auto* layout = new CBoxLayout(1);
  auto* branch = new CComponent("branch", "");
  auto* sibling = new CComponent("sibling", "");
  auto* leaf = new CountingComponent();
  branch->SetLayout(new CBoxLayout(0));
  static_cast<CBoxLayout*>(branch->GetLayout())->AddItem(leaf);
  layout->AddItem(branch);
  layout->AddItem(sibling);
  root->SetLayout(layout);
  root->SetGeometry(CRect(0, 0, 200, 200));
  for (CComponent* comp : {root.get(), branch, sibling, static_cast<CComponent*>(leaf)}) EXPECT_TRUE(comp->IsValid());
  const int passes = leaf->geometryPasses;

  // Invalidation climbs from the leaf through the branch to the root and leaves the sibling valid,
  // so the next pass can tell which part needs work.
  leaf->SetMinimumSize(CVec2i(20, 10));
  EXPECT_FALSE(root->IsValid());
  EXPECT_FALSE(branch->IsValid());
  EXPECT_FALSE(leaf->IsValid());
  EXPECT_TRUE(sibling->IsValid());
  // The rectangle is the same as before, yet the pass must go down because the root is invalid.
  // The validity flag, not just a changed rectangle, triggers the layout.
  root->SetGeometry(CRect(0, 0, 200, 200));
  EXPECT_EQ(leaf->GetGeometry(), CRect(0, 0, 20, 10));
  EXPECT_EQ(leaf->resizes.back(), std::make_pair(CVec2i(0, 0), CVec2i(20, 10)));
  const int afterChange = leaf->geometryPasses;
  // Only more passes are required, not a fixed number, since one change may lead to several passes
  // over the leaf.
  EXPECT_GT(afterChange, passes);

  // Unchanged: the root's content rectangle is the same, so no layout pass below it.
  root->SetGeometry(CRect(0, 0, 200, 200));
  EXPECT_EQ(leaf->geometryPasses, afterChange);
}

TEST_F(ComponentTest, FlagsSignalOnlyChangesAndPositionsBeyondThirtyOneThrow) {
  CComponent parent("parent", "");
  auto* child = new CComponent("child", "");
  parent.AddChild(child);
  std::vector<std::pair<int, bool>> changes;
  child->ConnectFlagChanged([&](UI::ComponentFlag flag, bool value) { changes.emplace_back(flag, value); });
  child->SetComponentFlag(UI::ACTIVE, true);
  child->SetComponentFlag(UI::ACTIVE, true);
  child->SetComponentFlag(UI::ACTIVE, false);
  EXPECT_EQ(changes, (std::vector<std::pair<int, bool>>{{UI::ACTIVE, true}, {UI::ACTIVE, false}}));
  // A flag set on a parent is not copied to its children: the plain getter sees only the
  // component's own flags, while the inherited lookup also asks the ancestors.
  parent.SetComponentFlag(UI::SHOW_HOVER, true);
  EXPECT_FALSE(child->GetComponentFlag(UI::SHOW_HOVER));
  EXPECT_TRUE(child->HasInheritedComponentFlag(UI::SHOW_HOVER));
  // Positions 0 to 31 are valid. Reading beyond them throws as well, instead of returning false.
  EXPECT_THROW(child->SetComponentFlag(static_cast<UI::ComponentFlag>(32), true), std::out_of_range);
  EXPECT_THROW(child->GetComponentFlag(static_cast<UI::ComponentFlag>(40)), std::out_of_range);
}

TEST_F(ComponentTest, IdsAndTagsAreRegisteredWhileTheComponentCarriesThem) {
  auto comp = std::make_unique<CComponent>("comp", "first");
  EXPECT_EQ(Core().GetById("first"), comp.get());
  // Setting a new id must drop the old entry too, otherwise the first lookup would still find the
  // component under a name it no longer has.
  comp->SetId("second");
  EXPECT_EQ(Core().GetById("first"), nullptr);
  EXPECT_EQ(Core().GetById("second"), comp.get());
  comp->SetTag("group");
  EXPECT_EQ(Core().GetByTag("group"), (std::vector<CComponent*>{comp.get()}));
  comp.reset();
  EXPECT_EQ(Core().GetById("second"), nullptr);
  EXPECT_TRUE(Core().GetByTag("group").empty());
}

TEST_F(ComponentTest, ReleaseLayoutHandsTheDetachedLayoutBack) {
  CComponent comp("comp", "");
  EXPECT_EQ(comp.ReleaseLayout(), nullptr);
  auto* layout = new CBoxLayout(0);
  auto* item = new CComponent("item", "");
  layout->AddItem(item);
  comp.SetLayout(layout);
  EXPECT_EQ(item->GetParent(), &comp);
  // The caller now owns the layout and, through it, the item. Released is declared after comp and
  // so destroyed first; the item must be detached from comp by then, or both would claim it.
  std::unique_ptr<UI::ILayout> released(comp.ReleaseLayout());
  EXPECT_EQ(released.get(), layout);
  EXPECT_EQ(item->GetParent(), nullptr);
  EXPECT_EQ(comp.GetNumChildren(), 0);
}

}  // namespace
