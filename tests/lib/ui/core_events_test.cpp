/*
 * Drives the UI core with synthetic mouse, keyboard, wheel, drop and window events and compares
 * what components hear, in exact order, with what is expected. Helpers such as MoveMouse,
 * PressButton and TypeKey queue input, which takes effect when ProcessEvents or Frame runs. Probes
 * write what reaches them to one shared log, which TakeLog returns and empties. A frame has to lay
 * components out before the mouse can hit them, and its microsecond argument is the clock for
 * double clicks and tooltips. Later cases follow the focus through its history, the Tab order and
 * the loss of the focused component.
 */
#include "lib/ui/core.h"

#include "game/engine/glcontext.h"
#include "placed_test_support.h"
#include "lib/ui/tooltip.h"

#include <SDL_events.h>
#include <SDL_keyboard.h>
#include <SDL_mouse.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;
using UI::CComponent;
using UI::CRect;

class CoreEventsTest : public test_support::PlacedTest {};

// The limit holds per axis: (4, -4) still clicks although its diagonal is longer than 4, while 5
// on one axis does not. The moves are delivered to the pressed component whether or not a click
// follows.
TEST_F(CoreEventsTest, AReleaseClicksUnlessTheMouseWasDraggedMoreThanFourPixels) {
  Probe("b", CRect(40, 40, 100, 100));
  Frame(0);
  MoveMouse(50, 50);
  Core().ProcessEvents();
  EXPECT_EQ(TakeLog(), (Log{"b:enter@50,50", "b:move@50,50"}));
  struct Case {
    int dx;
    int dy;
    bool clicks;
  };
  std::int64_t time = 0;
  for (const Case& c : {Case{3, 0, true}, Case{4, -4, true}, Case{5, 0, false}, Case{0, -5, false}}) {
    // A second apart: no double clicks.
    Frame(time += 1000000);
    PressButton(50, 50);
    MoveMouse(50 + c.dx, 50 + c.dy);
    ReleaseButton(50 + c.dx, 50 + c.dy);
    // Back to the start, so that the next round's press at 50,50 needs no move before it. This
    // move is the last entry expected below.
    MoveMouse(50, 50);
    Core().ProcessEvents();
    const std::string at = std::to_string(50 + c.dx) + "," + std::to_string(50 + c.dy);
    Log expected{"b:press@50,50 b0", "b:move@" + at, "b:release@" + at + " b0"};
    if (c.clicks) expected.push_back("b:click@" + at + " b0");
    expected.push_back("b:move@50,50");
    EXPECT_EQ(TakeLog(), expected) << c.dx << "," << c.dy;
  }
}

// The capture keeps the pressed component as the hovered one while its HOVERED flag drops, so the
// release still finds it and clicks. It covers x 50 to 52: 54 is outside, but only 3 from the
// press at 51 and so under the drag limit.
TEST_F(CoreEventsTest, APressedComponentKeepsTheHoverAndHearsTheMouseLeaveAndComeBack) {
  // Three pixels wide: out and back stays within the drag limit.
  CComponent* small = Probe("s", CRect(50, 50, 3, 3));
  Probe("other", CRect(60, 40, 40, 40));
  Frame(0);
  MoveMouse(51, 51);
  Core().ProcessEvents();
  TakeLog();
  PressButton(51, 51);
  MoveMouse(54, 51);
  Core().ProcessEvents();
  EXPECT_EQ(Core().GetPressedComponent(), small);
  EXPECT_EQ(Core().GetHoveredComponent(), small);
  EXPECT_FALSE(small->GetComponentFlag(UI::HOVERED));
  MoveMouse(51, 51);
  ReleaseButton(51, 51);
  Core().ProcessEvents();
  // The leave carries the last position inside, 51,51, and comes before the move to 54,51.
  EXPECT_EQ(TakeLog(), (Log{"s:press@51,51 b0", "s:leave@51,51", "s:move@54,51", "s:enter@51,51", "s:move@51,51",
                            "s:release@51,51 b0", "s:click@51,51 b0"}));
  EXPECT_EQ(Core().GetPressedComponent(), nullptr);

  // Released elsewhere: the release and the leave go to the pressed component,
  // the enter to the one under the mouse once the capture ends.
  Frame(1000000);
  PressButton(51, 51);
  MoveMouse(70, 50);
  ReleaseButton(70, 50);
  Core().ProcessEvents();
  // After 19 pixels of drag there is no click. The pressed component hears a second leave when the
  // capture ends, this time at the release position.
  EXPECT_EQ(TakeLog(), (Log{"s:press@51,51 b0", "s:leave@51,51", "s:move@70,50", "s:release@70,50 b0", "s:leave@70,50",
                            "other:enter@70,50"}));
  EXPECT_EQ(Core().GetHoveredComponent(), Core().GetRootComponent()->GetComponentAt(70, 50));
}

TEST_F(CoreEventsTest, AReleaseOutsideTheWindowEndsTheCaptureAtTheRecount) {
  CComponent* b = Probe("b", CRect(40, 40, 100, 100));
  Frame(0);
  MoveMouse(50, 50);
  PressButton(50, 50);
  Core().ProcessEvents();
  EXPECT_EQ(Core().GetPressedComponent(), b);
  Core().ProcessEvents();
  EXPECT_EQ(Core().GetPressedComponent(), b);  // still held
  // This changes the polled button state without queuing a release event. The next ProcessEvents
  // finds no button held and drops the capture, which would otherwise keep the mouse bound to the
  // component.
  test_support::TestMouse::SetButtons(0);
  Core().ProcessEvents();
  EXPECT_EQ(Core().GetPressedComponent(), nullptr);
  EXPECT_EQ(Core().GetNumPressedButtons(), 0);
}

// Each case feeds clicks at explicit frame times and counts the double events in the log. 400 ms
// apart counts and 500 does not; 3 pixels count and 5 do not; a press of another button in between
// breaks the pair. A pair is used up once it has matched: of presses at 3.0, 3.1 and 3.2 seconds
// only the second is a double click.
TEST_F(CoreEventsTest, DoubleClicksNeedOneButtonTwiceWithinHalfASecondAndFourPixels) {
  Probe("b", CRect(0, 0, 200, 200));
  Frame(0);
  struct Press {
    std::int64_t time;
    int x;
    int button;
  };
  struct Case {
    const char* name;
    std::vector<Press> presses;
    int doubleClicks;
  };
  const Case cases[] = {
      // Near (0, 0) right after the start: no partner in the past.
      {"first press", {{100000, 0, SDL_BUTTON_LEFT}}, 0},
      {"400 ms, 3 px", {{1000000, 10, SDL_BUTTON_LEFT}, {1400000, 13, SDL_BUTTON_LEFT}}, 1},
      {"a third press starts a new pair",
       {{3000000, 10, SDL_BUTTON_LEFT}, {3100000, 10, SDL_BUTTON_LEFT}, {3200000, 10, SDL_BUTTON_LEFT}},
       1},
      {"500 ms", {{5000000, 10, SDL_BUTTON_LEFT}, {5500000, 10, SDL_BUTTON_LEFT}}, 0},
      {"5 px", {{7000000, 10, SDL_BUTTON_LEFT}, {7100000, 15, SDL_BUTTON_LEFT}}, 0},
      {"a right press between",
       {{9000000, 10, SDL_BUTTON_LEFT}, {9100000, 10, SDL_BUTTON_RIGHT}, {9200000, 10, SDL_BUTTON_LEFT}},
       0},
      {"middle", {{11000000, 10, SDL_BUTTON_MIDDLE}, {11100000, 10, SDL_BUTTON_MIDDLE}}, 1},
  };
  for (const Case& c : cases) {
    TakeLog();
    for (const Press& p : c.presses) {
      // The click is queued first and handled inside Frame after the clock is set, which makes
      // p.time the time of the press.
      Click(p.x, 10, p.button);
      Frame(p.time);
    }
    int doubles = 0;
    for (const std::string& line : TakeLog()) {
      if (line.find(":double@") != std::string::npos) {
        ++doubles;
        // The log numbers buttons from 0 and SDL from 1, so SDL_BUTTON_MIDDLE (2) ends the line
        // with 1.
        EXPECT_EQ(line.back() - '0', c.presses.back().button - 1) << c.name;
      }
    }
    EXPECT_EQ(doubles, c.doubleClicks) << c.name;
  }
}

TEST_F(CoreEventsTest, OnlyTheThreeMainButtonsGiveEventsAndHideTheTooltip) {
  CComponent* b = Probe("b", CRect(0, 0, 200, 200));
  b->SetTooltipText("tip");
  MoveMouse(10, 10);
  Frame(0);
  Frame(600000);
  ASSERT_TRUE(Core().GetTooltip().IsShown());
  TakeLog();
  // Buttons 4 and 5 must leave no trace: neither a log entry nor a closed tooltip. The tooltip is
  // already up, as the frame at 600000 is past its delay of half a second.
  Click(10, 10, 4);
  Click(10, 10, 5);
  Frame(610000);
  EXPECT_TRUE(TakeLog().empty());
  EXPECT_TRUE(Core().GetTooltip().IsShown());
  Click(10, 10, SDL_BUTTON_MIDDLE);
  Frame(620000);
  EXPECT_EQ(TakeLog(), (Log{"b:press@10,10 b1", "b:release@10,10 b1", "b:click@10,10 b1"}));
  EXPECT_FALSE(Core().GetTooltip().IsShown());
  // No new tooltip until the mouse moves.
  Frame(5000000);
  EXPECT_FALSE(Core().GetTooltip().IsShown());
}

TEST_F(CoreEventsTest, TheMouseStateHoldsWhichOfTheThreeMainButtonsAreDown) {
  Probe("b", CRect(0, 0, 200, 200));
  Frame(0);
  MoveMouse(10, 10);
  Core().ProcessEvents();
  const auto down = [this] {
    const UI::CCore::MouseState& mouse = Core().GetMouseState();
    return std::vector<bool>{mouse.left, mouse.middle, mouse.right};
  };
  EXPECT_EQ(down(), (std::vector<bool>{false, false, false}));
  // Each row gives the flags expected after its step, in the order left, middle, right. The rows
  // build on each other, so moving one changes what the later ones must expect.
  const struct {
    bool press;
    int button;
    std::vector<bool> down;
  } steps[] = {
      // Button 4 while no main button is down, and let go while all three are.
      {true, 4, {false, false, false}},
      {true, SDL_BUTTON_LEFT, {true, false, false}},
      {true, SDL_BUTTON_MIDDLE, {true, true, false}},
      {true, SDL_BUTTON_RIGHT, {true, true, true}},
      {false, 4, {true, true, true}},
      {false, SDL_BUTTON_LEFT, {false, true, true}},
      {false, SDL_BUTTON_MIDDLE, {false, false, true}},
      {false, SDL_BUTTON_RIGHT, {false, false, false}},
  };
  for (const auto& step : steps) {
    if (step.press) {
      PressButton(10, 10, step.button);
    } else {
      ReleaseButton(10, 10, step.button);
    }
    Core().ProcessEvents();
    EXPECT_EQ(down(), step.down) << (step.press ? "press " : "release ") << step.button;
  }
  EXPECT_EQ(Core().GetMousePosition(), (CVec2i(10, 10)));
}

TEST_F(CoreEventsTest, TheWheelGoesAlongTheHoveredChainAtTheOriginAndNowhereWithoutHover) {
  CComponent* b = Probe("b", CRect(0, 0, 100, 100));
  std::vector<UI::CMouseEvent> seen;
  b->SetMouseHandler([&](const UI::CMouseEvent& e) {
    if (e.type == UI::MOUSE_WHEEL) seen.push_back(e);
    return false;
  });
  Frame(0);
  MoveMouse(2000, 500);  // outside the window
  Core().ProcessEvents();
  // Nothing is hovered at x = 2000, so this turn has no chain to go along and is dropped.
  TurnWheel(0, 1);
  Core().ProcessEvents();
  EXPECT_TRUE(seen.empty());
  MoveMouse(50, 60);
  TurnWheel(-2, 3);
  Core().ProcessEvents();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].target, b);
  // Wheel events carry no position: x and y are 0 though the mouse is at 50,60. A handler that
  // needs the place can ask the core with GetMousePosition.
  EXPECT_EQ(seen[0].x, 0);
  EXPECT_EQ(seen[0].y, 0);
  EXPECT_EQ(seen[0].dx, -2);
  EXPECT_EQ(seen[0].dy, 3);
}

// At 15,15 both components are hovered, but only the innermost one directly. At 50,50 the mouse is
// outside the inner one, which covers 10 to 29, so the direct flag moves up to the outer one.
TEST_F(CoreEventsTest, HoverFlagsFollowTheChainAndTheWindowsEnterAndLeave) {
  auto* outer = new CComponent("outer", "");
  auto* inner = new CComponent("inner", "");
  m_layout->AddItem(outer, CRect(0, 0, 100, 100));
  auto* innerLayout = new UI::AbsoluteLayout();
  outer->SetLayout(innerLayout);
  innerLayout->AddItem(inner, CRect(10, 10, 20, 20));
  Frame(0);
  MoveMouse(15, 15);
  Core().ProcessEvents();
  EXPECT_TRUE(inner->GetComponentFlag(UI::HOVERED));
  EXPECT_TRUE(inner->GetComponentFlag(UI::DIRECTLY_HOVERED));
  EXPECT_TRUE(outer->GetComponentFlag(UI::HOVERED));
  EXPECT_FALSE(outer->GetComponentFlag(UI::DIRECTLY_HOVERED));
  MoveMouse(50, 50);
  Core().ProcessEvents();
  EXPECT_FALSE(inner->GetComponentFlag(UI::HOVERED));
  EXPECT_TRUE(outer->GetComponentFlag(UI::DIRECTLY_HOVERED));

  // Leaving the window clears the flag but keeps the hovered component, so the enter event can set
  // the flag again without a mouse move.
  PushWindowEvent(SDL_WINDOWEVENT_LEAVE);
  Core().ProcessEvents();
  EXPECT_FALSE(outer->GetComponentFlag(UI::HOVERED));
  EXPECT_EQ(Core().GetHoveredComponent(), outer);  // it stays
  PushWindowEvent(SDL_WINDOWEVENT_ENTER);
  Core().ProcessEvents();
  EXPECT_TRUE(outer->GetComponentFlag(UI::HOVERED));
}

// With motion first, the move goes to the component hovered so far and the new one hears just its
// enter. By default the hover changes first and the new component gets the move. In both orders
// the leave carries the old position and the enter the new one.
TEST_F(CoreEventsTest, MotionFirstDeliversTheMoveBeforeTheHoverChanges) {
  Probe("a", CRect(0, 0, 50, 50));
  Probe("b", CRect(50, 0, 50, 50));
  Frame(0);
  MoveMouse(10, 10);
  Core().ProcessEvents();
  TakeLog();
  Core().SetMotionFirst(true);
  MoveMouse(60, 10);
  Core().ProcessEvents();
  EXPECT_EQ(TakeLog(), (Log{"a:move@60,10", "a:leave@10,10", "b:enter@60,10"}));
  Core().SetMotionFirst(false);
  MoveMouse(10, 10);
  Core().ProcessEvents();
  EXPECT_EQ(TakeLog(), (Log{"b:leave@60,10", "a:enter@10,10", "a:move@10,10"}));
}

// The label lies on top but takes no keys, so the press at 5,5 climbs from it to the field. The
// other component holds the focus beforehand, which makes the change visible.
TEST_F(CoreEventsTest, APressFocusesTheFirstFocusableUpTheChain) {
  auto* field = new CComponent("field", "");
  TakeKeys(field, "field");
  auto* label = new CComponent("label", "");
  auto* fieldLayout = new UI::AbsoluteLayout();
  field->SetLayout(fieldLayout);
  fieldLayout->AddItem(label, CRect(0, 0, 10, 10));
  m_layout->AddItem(field, CRect(0, 0, 100, 100));
  CComponent* other = KeyProbe("other", CRect(200, 0, 100, 100));
  EXPECT_EQ(Core().GetFocus(), other);  // the last one added
  Frame(0);
  MoveMouse(5, 5);
  Click(5, 5);
  Core().ProcessEvents();
  EXPECT_EQ(Core().GetFocus(), field);
  EXPECT_EQ(Core().GetFocusHistory().back(), field);
  // Text goes to the focus only, typed UTF-8 as it came.
  TakeLog();
  // Multi-byte characters, so text that was cut or delivered byte by byte would show up in the
  // log.
  TypeText("\xC3\xA9\xE2\x82\xAC");
  Core().ProcessEvents();
  EXPECT_EQ(TakeLog(), (Log{"field:text \xC3\xA9\xE2\x82\xAC"}));
}

TEST_F(CoreEventsTest, KeysGoAlongTheFocusChainWithTheEventsModifiers) {
  CComponent* field = KeyProbe("field", CRect(0, 0, 100, 100));
  std::vector<int> modifiers;
  TakeKeys(m_root, "root");
  // This handler takes the place of the probe's own; by returning false it lets each key go on to
  // the root.
  field->SetKeyHandler([&](const UI::KeyEvent& e) {
    modifiers.push_back(e.modifiers);
    m_log.push_back("field:key");
    return false;
  });
  Core().SetFocus(field);
  MoveMouse(2000, 0);  // no hover events in the log
  Frame(0);
  TypeKey(SDLK_RETURN, KMOD_LSHIFT);
  Core().ProcessEvents();
  EXPECT_EQ(TakeLog(), (Log{"field:key", "root:key 13 down", "field:key", "root:key 13 up"}));
  EXPECT_EQ(modifiers, (std::vector<int>{KMOD_LSHIFT, KMOD_LSHIFT}));
  EXPECT_EQ(Core().GetModState(), KMOD_LSHIFT);
  // A disabled focus passes the keys to its first focusable ancestor.
  field->SetEnabled(false);
  TypeKey(SDLK_a);
  Core().ProcessEvents();
  EXPECT_EQ(TakeLog(), (Log{"root:key 97 down", "root:key 97 up"}));
  // Not just the keys are passed on: the focus itself moves to the root.
  EXPECT_EQ(Core().GetFocus(), m_root);
}

TEST_F(CoreEventsTest, AltReturnIsTheCoresOwnAndCtrlQAsksTheDelegate) {
  KeyProbe("field", CRect(0, 0, 100, 100));
  MoveMouse(2000, 0);  // no hover events in the log
  Frame(0);
  // The context is one shared instance, so the second Alt+Return also puts the window mode back
  // for the cases that follow.
  engine::GLContextImpl& context = engine::GLContext::GetInstance();
  const bool fullscreen = context.IsFullScreen();
  KeyDown(SDLK_RETURN, KMOD_RALT);
  Core().ProcessEvents();
  EXPECT_TRUE(TakeLog().empty());
  EXPECT_NE(context.IsFullScreen(), fullscreen);
  KeyDown(SDLK_RETURN, KMOD_LALT);
  Core().ProcessEvents();
  EXPECT_EQ(context.IsFullScreen(), fullscreen);
  // The key up is not a shortcut.
  KeyUp(SDLK_RETURN, KMOD_LALT);
  Core().ProcessEvents();
  EXPECT_EQ(TakeLog(), (Log{"field:key 13 up"}));

  EXPECT_EQ(Core().GetExitCode(), UI::CCore::RUNNING);
  KeyDown(SDLK_q, KMOD_LCTRL);
  Core().ProcessEvents();
  EXPECT_TRUE(TakeLog().empty());
  // The quit event it pushed comes with the next pump.
  EXPECT_EQ(Core().GetExitCode(), UI::CCore::RUNNING);
  Core().ProcessEvents();
  EXPECT_EQ(Core().GetExitCode(), UI::CCore::QUIT);
}

// The focusable components of a tree in post-order: a1 a2 A B (the root's own
// children after A's), and a hidden one that Tab passes over.
class TabOrderTest : public CoreEventsTest {
 protected:
  // One child takes keys but is hidden, another is visible but takes none, so Tab has two
  // different reasons to pass a child over. Adding key probes moves the focus, so a case has to
  // set its own starting point.
  TabOrderTest() {
    A = KeyProbe("A", CRect(0, 0, 100, 100));
    auto* layout = new UI::AbsoluteLayout();
    A->SetLayout(layout);
    a1 = new CComponent("a1", "");
    a2 = new CComponent("a2", "");
    auto* hidden = new CComponent("hidden", "");
    auto* plain = new CComponent("plain", "");
    for (CComponent* c : {a1, plain, hidden, a2}) layout->AddItem(c, CRect(0, 0, 10, 10));
    TakeKeys(a1, "a1");
    TakeKeys(a2, "a2");
    TakeKeys(hidden, "hidden");
    hidden->SetVisible(false, true);
    B = KeyProbe("B", CRect(200, 0, 100, 100));
  }

  // The focus after each of n presses of Tab.
  std::vector<std::string> Walk(int n, int modifiers) {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
      // Each Tab is pumped by itself, so the focus can be noted after every step.
      TypeKey(SDLK_TAB, modifiers);
      Core().ProcessEvents();
      names.push_back(Core().GetFocus()->GetName());
    }
    return names;
  }

  CComponent* A;
  CComponent* a1;
  CComponent* a2;
  CComponent* B;
};

TEST_F(TabOrderTest, TabWalksForwardInPostOrderAndShiftTabBack) {
  Core().SetFocus(a1);
  // The walk wraps at both ends: forward from B to a1, and back from a1 to B.
  EXPECT_EQ(Walk(5, KMOD_NONE), (std::vector<std::string>{"a2", "A", "B", "a1", "a2"}));
  EXPECT_EQ(Walk(5, KMOD_LSHIFT), (std::vector<std::string>{"a1", "B", "A", "a2", "a1"}));
  // A handled Tab stays where it is.
  a1->SetKeyHandler([](const UI::KeyEvent&) { return true; });
  EXPECT_EQ(Walk(1, KMOD_NONE), (std::vector<std::string>{"a1"}));
}

TEST_F(CoreEventsTest, TabKeepsASingleFocusableAndWalksTreesOfAnyDepth) {
  CComponent* only = KeyProbe("only", CRect(0, 0, 10, 10));
  Core().SetFocus(only);
  TypeKey(SDLK_TAB);
  Core().ProcessEvents();
  EXPECT_EQ(Core().GetFocus(), only);

  // Forty levels below the root, the deepest and the top of the chain focusable.
  CComponent* top = KeyProbe("top", CRect(100, 0, 10, 10));
  CComponent* comp = top;
  for (int i = 0; i < 40; ++i) {
    auto* child = new CComponent("level" + std::to_string(i), "");
    comp->AddChild(child);
    comp = child;
  }
  TakeKeys(comp, "deepest");
  // In post-order the deepest component comes before its ancestor, so the order is only, deepest,
  // top. The 39 components between the last two take no keys and are passed over.
  EXPECT_EQ(UI::CCore::GetNextFocusable(only, true), comp);
  EXPECT_EQ(UI::CCore::GetNextFocusable(comp, true), top);
  EXPECT_EQ(UI::CCore::GetNextFocusable(top, false), comp);
  EXPECT_EQ(UI::CCore::GetNextFocusable(comp, false), only);
  EXPECT_EQ(UI::CCore::GetNextFocusable(nullptr, true), nullptr);
}

TEST_F(CoreEventsTest, DestroyingTheFocusWithAnEmptyHistoryFallsBackToTheRootWithAKeyHandler) {
  TakeKeys(m_root, "root");
  auto* field = new CComponent("field", "");
  m_layout->AddItem(field, CRect(0, 0, 10, 10));
  TakeKeys(field, "field");
  Core().SetFocus(field);
  // Nothing was given the focus before the field, so there is no earlier component to return to,
  // and the root takes over because it has a key handler. The focus is right as soon as the delete
  // returns, without a pump.
  delete field;
  EXPECT_EQ(Core().GetFocus(), m_root);
}

TEST_F(CoreEventsTest, ANullFocusClearsTheFocusAndKeepsTheHistory) {
  CComponent* first = KeyProbe("first", CRect(50, 50, 10, 10));
  CComponent* second = KeyProbe("second", CRect(70, 50, 10, 10));
  // The history runs from the oldest focus to the latest. Focusing a component already in it moves
  // it to the end instead of entering it twice: first, second becomes second, first.
  Core().SetFocus(first);
  const std::vector<CComponent*> history = Core().GetFocusHistory();
  ASSERT_EQ(history, (std::vector<CComponent*>{second, first}));
  Core().SetFocus(nullptr);
  EXPECT_EQ(Core().GetFocus(), nullptr);
  EXPECT_EQ(Core().GetFocusHistory(), history);
  // Without a focus a key reaches nobody.
  Frame(0);
  TakeLog();
  TypeKey(SDLK_a);
  Core().ProcessEvents();
  EXPECT_EQ(TakeLog(), Log());

  Core().SetFocus(second);
  EXPECT_EQ(Core().GetFocus(), second);
  EXPECT_EQ(Core().GetFocusHistory(), (std::vector<CComponent*>{first, second}));
}

// Dispatching by hand goes along the target's chain as the pump does and answers
// whether someone handled the event.
TEST_F(CoreEventsTest, DispatchingAnEventGoesAlongItsTargetsChainAndAnswersWhetherItWasHandled) {
  auto* outer = new CComponent("outer", "");
  m_layout->AddItem(outer, CRect(0, 0, 100, 100));
  auto* inner = MakeProbe("inner");
  outer->AddChild(inner);
  LogMouseEvents(m_root, "root");
  bool outerHandles = false;
  outer->SetMouseHandler([&](const UI::CMouseEvent& e) {
    m_log.push_back(test_support::Describe("outer", e));
    return outerHandles;
  });
  const UI::CMouseEvent press(inner, UI::MOUSE_PRESS, 5, 6, 0);
  EXPECT_FALSE(Core().DispatchMouseEvent(press));
  EXPECT_EQ(TakeLog(), (Log{"inner:press@5,6 b0", "outer:press@5,6 b0", "root:press@5,6 b0"}));
  outerHandles = true;
  EXPECT_TRUE(Core().DispatchMouseEvent(press));
  EXPECT_FALSE(press.handled) << "the mouse form hands on a copy";
  // The root does not take handled mouse events.
  EXPECT_EQ(TakeLog(), (Log{"inner:press@5,6 b0", "outer:press@5,6 b0"}));

  // The generic form, with the key dispatcher: the event itself goes along.
  TakeKeys(inner, "inner");
  TakeKeys(m_root, "root");
  // The same event object is dispatched twice. In the first round the outer component has no key
  // handler and nobody handles the event, so it can be used again. The second round stops at the
  // outer component, and the root hears nothing.
  UI::KeyEvent key(inner, true, SDLK_b, 0);
  EXPECT_FALSE(Core().DispatchMouseEvent(&CComponent::HandleKeyEvent, key));
  EXPECT_EQ(TakeLog(), (Log{"inner:key 98 down", "root:key 98 down"}));
  outer->SetKeyHandler([](const UI::KeyEvent&) { return true; });
  EXPECT_TRUE(Core().DispatchMouseEvent(&CComponent::HandleKeyEvent, key));
  EXPECT_TRUE(key.handled);
  EXPECT_EQ(TakeLog(), (Log{"inner:key 98 down"}));
}

TEST_F(CoreEventsTest, AHandlerMayDestroyComponentsOfTheChainBeingWalked) {
  auto* outer = new CComponent("outer", "");
  m_layout->AddItem(outer, CRect(0, 0, 100, 100));
  auto* inner = new CComponent("inner", "");
  outer->AddChild(inner);
  TakeKeys(m_root, "root");
  // The delete destroys the component whose handler is running, so nothing after it may touch
  // either component; only a constant is returned. Of the chain inner, outer, root just the root
  // is left for the walk.
  inner->SetKeyHandler([&](const UI::KeyEvent&) {
    delete outer;  // and inner with it
    return false;
  });
  Core().SetFocus(inner);
  KeyDown(SDLK_a);
  Core().ProcessEvents();
  // The root still gets the key: the walk passed over the two destroyed.
  EXPECT_EQ(TakeLog(), (Log{"root:key 97 down"}));
}

TEST_F(CoreEventsTest, ADroppedPathArrivesWithForwardSlashesAlongTheHoveredChain) {
  CComponent* target = Probe("target", CRect(0, 0, 100, 100));
  std::vector<std::string> paths;
  target->SetDropHandler([&](const UI::DropEvent& e) {
    paths.push_back(e.path);
    return true;
  });
  // The root is the target at 500,500, where nothing else lies. At 50,50 the component above it
  // returns true, which ends the walk, so the second path is recorded without the root's prefix.
  m_root->SetDropHandler([&](const UI::DropEvent& e) {
    paths.push_back("root " + e.path);
    return true;
  });
  Frame(0);
  MoveMouse(500, 500);
  DropFile("C:\\models\\bus.mdl");
  Core().ProcessEvents();
  MoveMouse(50, 50);
  DropFile("C:\\models\\tram one.mdl");
  Core().ProcessEvents();
  EXPECT_EQ(paths, (std::vector<std::string>{"root C:/models/bus.mdl", "C:/models/tram one.mdl"}));
  // Nothing hovered (outside the window): nothing gets it, and the name is still freed.
  MoveMouse(2000, 50);
  DropFile("a.mdl");
  Core().ProcessEvents();
  EXPECT_EQ(Core().GetHoveredComponent(), nullptr);
  EXPECT_EQ(paths.size(), 2u);
}

}  // namespace
