/*
 * Checks how a component tree steps, passes on input events, moves the focus and shows tooltips.
 * Cases build a small tree with AddChild, drive it through StepTree or the Handle methods, and
 * compare a log of entries, so that the order of calls is checked and not just their number. The
 * focus cases put their tree under the fixture's root and read the result from Core(), which holds
 * the current focus and its history. Children are created with new and go with their parent; a
 * test deletes one itself where its removal or destruction is the point.
 */
#include "lib/ui/component.h"

#include "lib/ui/core.h"
#include "lib/ui/event.h"
#include "lib/ui/tooltip.h"
#include "lib/ui/ui_util.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using UI::CComponent;
using UI::CMouseEvent;
using UI::CRect;

// Logs its hooks.
class LoggingComponent : public CComponent {
 public:
  // The log is borrowed, not owned, and must outlive the component.
  LoggingComponent(std::string name, std::vector<std::string>* log) : CComponent(std::move(name), ""), m_log(log) {}
  // The entry is written before onStep runs, so whatever onStep causes shows up after it in the
  // log.
  void DoStep(std::int64_t, std::int64_t) override {
    m_log->push_back(GetName() + ".DoStep");
    if (onStep) onStep();
  }
  // The number of the event type ends the entry: a press logs "DoMouseEvent0", a leave
  // "DoMouseEvent4".
  void DoMouseEvent(CMouseEvent& event) override {
    m_log->push_back(GetName() + ".DoMouseEvent" + std::to_string(event.type));
  }

  // Optional: while it is empty, DoStep only logs.
  std::function<void()> onStep;

 private:
  std::vector<std::string>* m_log;
};

// The log is a fixture member, so it outlives the components that tests declare as locals and that
// point to it.
class ComponentStepTest : public test_support::UiTest {
 protected:
  std::vector<std::string> m_log;
};

TEST_F(ComponentStepTest, AStepRunsDoStepCallbacksTimersThenTheVisibleChildren) {
  LoggingComponent parent("parent", &m_log);
  auto* child = new LoggingComponent("child", &m_log);
  auto* hidden = new LoggingComponent("hidden", &m_log);
  auto* hiddensChild = new LoggingComponent("hiddensChild", &m_log);
  parent.AddChild(child);
  parent.AddChild(hidden);
  hidden->AddChild(hiddensChild);
  // Hiding it takes its whole subtree out of the step: neither it nor hiddensChild may appear in
  // the log.
  hidden->SetVisible(false, false);
  parent.AddStepCallback([&](std::int64_t time, std::int64_t dt) {
    m_log.push_back("callback " + std::to_string(time) + " " + std::to_string(dt));
  });
  parent.OnStepTimer([&] { m_log.push_back("timer"); }, 0, false);
  // Added from DoStep: its due time is -1, so it runs in this very step.
  bool added = false;
  // The flag limits the adding to one timer, however often parent is stepped.
  parent.onStep = [&] {
    if (added) return;
    added = true;
    parent.OnStepTimer([&] { m_log.push_back("late timer"); }, 1000, false);
  };
  CComponent::StepTree(&parent, 5, 3);
  EXPECT_EQ(m_log, (std::vector<std::string>{"parent.DoStep", "callback 5 3", "timer", "late timer", "child.DoStep"}));
}

TEST_F(ComponentStepTest, StepTimersRunEveryIntervalFromTheStepAtWhichTheyRan) {
  CComponent comp("comp", "");
  int runs = 0;
  comp.OnStepTimer([&] { ++runs; }, 5, false);
  // The first step runs the timer at 100, which makes it due again at 100 + 5000 = 5100. 4000 and
  // 5099 are too early, 5100 is exactly on time, and 5200 is short of the next due time, 10100.
  for (std::int64_t time : {100, 4000, 5099, 5100, 5200}) CComponent::StepTree(&comp, time, 0);
  EXPECT_EQ(runs, 2);  // at 100 and 5100
  // Periods are given in milliseconds but kept in the microseconds that step times use.
  EXPECT_EQ(comp.GetStepTimers().front().interval, 5000);
}

TEST_F(ComponentStepTest, RandomisedPeriodsSpreadByUpToATenthAndStayExactInSixtyFourBits) {
  CComponent comp("comp", "");
  for (int i = 0; i < 50; ++i) comp.OnStepTimer([] {}, 1000, true);
  // A tenth of 5 is 0 in whole milliseconds, so this period has no room to spread and must stay at
  // 5000.
  comp.OnStepTimer([] {}, 5, true);
  comp.OnStepTimer([] {}, 2147483, true);
  std::vector<std::int64_t> intervals;
  for (const UI::StepTimer& timer : comp.GetStepTimers()) intervals.push_back(timer.interval);
  bool spread = false;
  for (int i = 0; i < 50; ++i) {
    EXPECT_GE(intervals[i], 900000);
    EXPECT_LE(intervals[i], 1100000);
    spread = spread || intervals[i] != intervals[0];
  }
  // Fails only if all 50 draws are equal, which would mean that nothing was randomised.
  EXPECT_TRUE(spread);
  EXPECT_EQ(intervals[50], 5000);
  // 2,147,483 ms less a tenth plus up to two tenths: beyond 2^31 microseconds.
  EXPECT_GE(intervals[51], std::int64_t{2147483 - 214748} * 1000);
  // The upper bound is 2,362,231,000, more than 2^31. The braces make the product 64 bits wide
  // here too; in 32-bit int it would overflow.
  EXPECT_LE(intervals[51], std::int64_t{2147483 + 214748} * 1000);
  // The spread is drawn in whole milliseconds, so no fraction of one may appear after the
  // conversion.
  EXPECT_EQ(intervals[51] % 1000, 0);
}

using ComponentStepDeathTest = ComponentStepTest;

// GoogleTest runs suites whose names end in DeathTest before the others, hence the alias for the
// same fixture.
TEST_F(ComponentStepDeathTest, ANegativeTimerPeriodIsABrokenInvariant) {
  CComponent comp("comp", "");
  // EXPECT_DEATH matches only what the dying process writes to stderr. The dup2 call points stdout
  // there too, so the message is found on either stream; it runs in the child process and leaves
  // the test's own stdout alone.
  EXPECT_DEATH((dup2(2, 1), comp.OnStepTimer([] {}, -1, false)), "Assertion `milliseconds >= 0' failed");
}

TEST_F(ComponentStepTest, RequestFocusQueuesTheFocusForTheFirstComponentThatAcceptsIt) {
  CComponent* root = SetRoot(new CComponent("root", ""));
  auto* panel = new CComponent("panel", "");
  auto* first = new CComponent("first", "");
  auto* second = new CComponent("second", "");
  root->AddChild(panel);
  panel->AddChild(first);
  panel->AddChild(second);
  // Having a key handler is what makes a component accept the focus; that this one returns false
  // does not matter. The component is also hidden below, and the explicit request still finds it.
  second->SetKeyHandler([](const UI::KeyEvent&) { return false; });
  second->SetVisible(false, false);
  EXPECT_TRUE(panel->RequestFocus());
  // The request is only queued; the focus moves when ProcessEvents runs.
  EXPECT_EQ(Core().GetFocus(), nullptr);
  Core().ProcessEvents();
  EXPECT_EQ(Core().GetFocus(), second);
  // HasFocus also holds for an ancestor of the focused component.
  EXPECT_TRUE(panel->HasFocus());
  EXPECT_FALSE(first->HasFocus());
  EXPECT_FALSE(first->RequestFocus());
  // Destroyed, the focus falls back: the history is empty and the root has no handler.
  delete second;
  EXPECT_EQ(Core().GetFocus(), nullptr);
}

TEST_F(ComponentStepTest, FocusFollowsAddedShownHiddenAndRemovedComponents) {
  CComponent* root = SetRoot(new CComponent("root", ""));
  auto handler = [](const UI::KeyEvent&) { return true; };
  auto* a = new CComponent("a", "");
  // The handler is in place before AddChild, so the component can take the focus at the moment it
  // is added.
  a->SetKeyHandler(handler);
  root->AddChild(a);
  EXPECT_EQ(Core().GetFocus(), a);
  auto* b = new CComponent("b", "");
  b->SetKeyHandler(handler);
  b->SetComponentFlag(UI::NO_FOCUS_ON_SHOW, true);
  root->AddChild(b);
  EXPECT_EQ(Core().GetFocus(), a);
  auto* c = new CComponent("c", "");
  c->SetKeyHandler(handler);
  root->AddChild(c);
  EXPECT_EQ(Core().GetFocus(), c);
  c->SetVisible(false, false);
  // Focus returns to a, not to b: b accepts keys but has never had the focus, so it is not in the
  // history.
  EXPECT_EQ(Core().GetFocus(), a);
  c->SetVisible(true, false);
  EXPECT_EQ(Core().GetFocus(), c);
  root->RemoveChild(c);
  EXPECT_EQ(Core().GetFocus(), a);
  // RemoveChild must also take c out of the history, or a dangling pointer would stay there after
  // the delete below. Once removed, c belongs to the caller.
  EXPECT_EQ(Core().GetFocusHistory(), (std::vector<CComponent*>{a}));
  delete c;
}

TEST_F(ComponentStepTest, DestroyingAFocusedSubtreeLeavesTheFocusOnNoneOfIt) {
  CComponent* root = SetRoot(new CComponent("root", ""));
  auto handler = [](const UI::KeyEvent&) { return true; };
  auto* panel = new CComponent("panel", "");
  panel->SetKeyHandler(handler);
  root->AddChild(panel);
  auto* field = new CComponent("field", "");
  field->SetKeyHandler(handler);
  panel->AddChild(field);
  ASSERT_EQ(Core().GetFocus(), field);
  // The field's removal offers the focus to the panel, which is going as well.
  delete panel;
  EXPECT_EQ(Core().GetFocus(), nullptr);
  EXPECT_TRUE(Core().GetFocusHistory().empty());
}

TEST_F(ComponentStepTest, EnterAndLeaveSetTheHoverFlagsAlongTheChainEvenWhereDisabled) {
  LoggingComponent parent("parent", &m_log);
  auto* child = new LoggingComponent("child", &m_log);
  parent.AddChild(child);
  parent.SetEnabled(false);
  // The event's target is child. The same event is then handed up the chain by hand, so only child
  // becomes directly hovered while both become hovered.
  CMouseEvent enter(child, UI::MOUSE_ENTER, 5, 5, 0, 0);
  child->HandleMouseEvent(enter);
  parent.HandleMouseEvent(enter);
  EXPECT_TRUE(child->GetComponentFlag(UI::DIRECTLY_HOVERED));
  EXPECT_TRUE(child->GetComponentFlag(UI::HOVERED));
  EXPECT_FALSE(parent.GetComponentFlag(UI::DIRECTLY_HOVERED));
  EXPECT_TRUE(parent.GetComponentFlag(UI::HOVERED));
  EXPECT_TRUE(m_log.empty());  // disabled: no handler, no hook
  parent.SetEnabled(true);
  CMouseEvent leave(child, UI::MOUSE_LEAVE, 5, 5, 0, 0);
  child->HandleMouseEvent(leave);
  parent.HandleMouseEvent(leave);
  EXPECT_FALSE(child->GetComponentFlag(UI::HOVERED));
  EXPECT_FALSE(parent.GetComponentFlag(UI::HOVERED));
  // The leave is handled after the child's hook, so the parent's hook misses it.
  EXPECT_EQ(m_log, (std::vector<std::string>{"child.DoMouseEvent4"}));
  EXPECT_TRUE(leave.handled);
}

TEST_F(ComponentStepTest, AHandledMouseEventReachesOnlyThoseThatAskForHandledEvents) {
  LoggingComponent comp("comp", &m_log);
  int calls = 0;
  comp.SetMouseHandler([&](const CMouseEvent&) {
    ++calls;
    return true;
  });
  CMouseEvent press(&comp, UI::MOUSE_PRESS, 1, 1, 0);
  comp.HandleMouseEvent(press);
  EXPECT_TRUE(press.handled);
  // The handler returned true, so the hook was skipped.
  EXPECT_TRUE(m_log.empty());
  // The event object keeps its handled mark, so this second delivery reaches neither handler nor
  // hook.
  comp.HandleMouseEvent(press);
  EXPECT_EQ(calls, 1);
  comp.SetComponentFlag(UI::RECEIVE_HANDLED_MOUSE_EVENTS, true);
  comp.HandleMouseEvent(press);
  EXPECT_EQ(calls, 2);
  // With the flag set, a handled event reaches the handler and the hook as well.
  EXPECT_EQ(m_log, (std::vector<std::string>{"comp.DoMouseEvent0"}));
}

TEST_F(ComponentStepTest, KeyTextAndDropEventsReachTheirHandlersByTheSameRules) {
  CComponent parent("parent", "");
  auto* child = new CComponent("child", "");
  parent.AddChild(child);
  std::vector<std::string> log;
  child->SetKeyHandler([&](const UI::KeyEvent& e) {
    log.push_back("child key " + std::to_string(e.key));
    return true;
  });
  parent.SetKeyHandler([&](const UI::KeyEvent&) {
    log.push_back("parent key");
    return false;
  });
  UI::KeyEvent key(child, true, 'a', 0);
  child->HandleKeyEvent(key);
  parent.HandleKeyEvent(key);
  EXPECT_EQ(log, (std::vector<std::string>{"child key 97"}));
  parent.SetComponentFlag(UI::RECEIVE_HANDLED_KEY_EVENTS, true);
  parent.HandleKeyEvent(key);
  EXPECT_EQ(log.back(), "parent key");

  child->SetTextHandler([&](const UI::TextEvent& e) { log.push_back("text " + e.text); });
  child->SetDropHandler([&](const UI::DropEvent& e) {
    log.push_back("drop " + e.path);
    return true;
  });
  UI::DropEvent drop(child, "a/b.mdl");
  child->HandleDropEvent(drop);
  // The first delivery marked the drop as handled, so this one adds no entry.
  child->HandleDropEvent(drop);
  child->HandleTextEvent(UI::TextEvent(child, "x"));
  // Disabling the parent also silences the child: "y" and the key 'b' leave no entry, and the key
  // stays unhandled.
  parent.SetEnabled(false);
  child->HandleTextEvent(UI::TextEvent(child, "y"));
  UI::KeyEvent ignored(child, true, 'b', 0);
  child->HandleKeyEvent(ignored);
  EXPECT_FALSE(ignored.handled);
  EXPECT_EQ(log, (std::vector<std::string>{"child key 97", "parent key", "drop a/b.mdl", "text x"}));
  EXPECT_TRUE(child->AcceptsFocus());
}

TEST_F(ComponentStepTest, TooltipsAnchorByTheirPositionAndTheNearestTextShows) {
  CComponent parent("parent", "");
  auto* child = new CComponent("child", "");
  parent.AddChild(child);
  parent.SetGeometry(CRect(0, 0, 400, 300));
  child->SetGeometry(CRect(10, 20, 100, 30));
  // Neither component has a text yet, so there is nothing to show.
  EXPECT_FALSE(CComponent::ShowTooltipOfNearest(child, 15, 25));
  parent.SetTooltip("below", 3);
  UI::Tooltip& tooltip = Core().GetTooltip();
  // x = 500 lies outside the parent's width of 400.
  EXPECT_FALSE(parent.ShowTooltip(500, 25));
  // Anchor (60, 53): the box hangs below it, centred.
  // The parent's anchor (200, 303): the box hangs below it, centred.
  ASSERT_TRUE(CComponent::ShowTooltipOfNearest(child, 15, 25));
  EXPECT_EQ(tooltip.GetText(), "below");
  EXPECT_EQ(tooltip.GetPosition(), CVec2i(200 - tooltip.GetWidth(tooltip.GetFont()) / 2, 303));
  tooltip.Hide();
  // The child at (10, 20) of size 100 by 30 anchors at (60, 53).
  child->SetTooltip("child", 3);
  ASSERT_TRUE(child->ShowTooltip(15, 25));
  EXPECT_EQ(tooltip.GetPosition(), CVec2i(60 - tooltip.GetWidth(tooltip.GetFont()) / 2, 53));
  tooltip.Hide();
  child->SetTooltipPosition(7);
  child->ShowTooltip(15, 25);
  // With position 7 the box sits at the given point itself; with 0, below, it is 16 further right
  // and down: 15 + 16 = 31, 25 + 16 = 41.
  EXPECT_EQ(tooltip.GetPosition(), CVec2i(15, 25));
  tooltip.Hide();
  child->SetTooltipPosition(0);
  child->ShowTooltip(15, 25);
  EXPECT_EQ(tooltip.GetPosition(), CVec2i(31, 41));
}

TEST_F(ComponentStepTest, ALifetimeTokenExpiresWhenItsComponentIsDestroyed) {
  auto comp = std::make_unique<CComponent>("comp", "");
  // A weak pointer can tell whether the component still exists but does not keep it alive.
  std::weak_ptr<int> token = UI::GetLifetimeToken(comp.get());
  EXPECT_FALSE(token.expired());
  comp.reset();
  EXPECT_TRUE(token.expired());
}

}  // namespace
