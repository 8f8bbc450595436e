/*
 * Tests Window inside a WindowContainer of 1024 x 768: its tree, focus look, drawing, renaming,
 * closing, dragging and stacking. The helpers send input and then run a frame at an advanced time,
 * and the checks read the state after that frame. The static accessors reach inner parts by child
 * index, so they depend on the order that TheTreeIsBuiltInDrawingOrder pins down. The topmost
 * window is the container's last child.
 */
#include "lib/ui/window.h"

#include "lib/ui/button.h"
#include "lib/ui/contentview.h"
#include "lib/ui/imageview.h"
#include "lib/ui/textinputfield.h"
#include "lib/ui/textview.h"
#include "lib/ui/windowcontainer.h"
#include "placed_test_support.h"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using UI::CComponent;
using UI::CRect;
using UI::Window;

class WindowTest : public test_support::PlacedTest {
 protected:
  WindowTest() { m_container = Place(new UI::WindowContainer(), CRect(0, 0, 1024, 768)); }

  // A window with a 200 x 100 content at (x, y) of the container, laid out.
  // focusOnShow off: the window does not take the focus when it is added.
  Window* AddWindow(int x, int y, bool renamable = false, bool focusOnShow = true) {
    auto* content = new CComponent("content", "");
    content->SetMinimumSize(CVec2i(200, 100));
    auto* window = new Window("Title", content, renamable);
    // Has to be set before AddWindow, because adding the window is what gives it the focus.
    window->SetComponentFlag(UI::NO_FOCUS_ON_SHOW, !focusOnShow);
    m_container->AddWindow(window, x, y);
    // Runs the layout, so callers can read rectangles at once. The time only moves forward from
    // frame to frame.
    Frame(m_frameTime += 1000);
    return window;
  }
  static CVec2i Centre(const CComponent* comp) {
    const CRect& r = comp->GetRect();
    return CVec2i(r.x + r.width / 2, r.y + r.height / 2);
  }
  // A point on the bare content, away from the title bar's buttons, where a press starts a drag.
  static CVec2i ContentCentre(const Window* window) {
    return Centre(static_cast<const CComponent*>(window->GetContent()));
  }
  void Press(const CVec2i& p) {
    MoveMouse(p.x, p.y);
    PressButton(p.x, p.y);
    Frame(m_frameTime += 1000000);
  }
  // Expects the button to be held down by an earlier Press, and leaves it down.
  void DragTo(const CVec2i& p) {
    MoveMouse(p.x, p.y);
    Frame(m_frameTime += 1000);
  }
  void Release(const CVec2i& p) {
    ReleaseButton(p.x, p.y);
    Frame(m_frameTime += 1000000);
  }
  void Key(int key) {
    TypeKey(key);
    Frame(m_frameTime += 1000);
  }
  // Children 3 and 5 of the window are the title bar and the edge frame. Within the title bar, 2
  // is the rename button and 3 the editor.
  static CComponent* TitleBar(const Window* window) { return const_cast<Window*>(window)->GetChild(3); }
  static CComponent* Edges(const Window* window) { return const_cast<Window*>(window)->GetChild(5); }
  static CComponent* RenameButton(const Window* window) { return TitleBar(window)->GetChild(2); }
  // The cast is unchecked: if the title bar's order changes, this index has to change with it.
  static UI::CTextInputField* Editor(const Window* window) {
    return static_cast<UI::CTextInputField*>(TitleBar(window)->GetChild(3));
  }

  UI::WindowContainer* m_container;
};

TEST_F(WindowTest, TheTreeIsBuiltInDrawingOrder) {
  Window* window = AddWindow(100, 100);
  EXPECT_EQ(window->GetName(), "Window");
  std::vector<std::string> names;
  for (const CComponent* child : window->GetChildren()) names.push_back(child->GetName());
  // The first child is drawn first. The edge frame therefore comes last and lies over the content.
  EXPECT_EQ(names, (std::vector<std::string>{"window-background-base", "ImageView", "ImageView", "wrap", "ContentView",
                                             "window-background-edges"}));
  const UI::StyleSheet& base = window->GetChild(0)->GetInstanceStyle();
  EXPECT_EQ(base.backgroundImage.Get(), UI::NinePatch("ui/window_base.tga", {0, 0, 32, 32}, {0, 32, 32, 64}));
  EXPECT_EQ(static_cast<UI::ImageView*>(window->GetChild(1))->GetImage(), "ui/window_clouds.tga");
  EXPECT_EQ(static_cast<UI::ImageView*>(window->GetChild(2))->GetImage(), "ui/window_grid_02.tga");
  // A new window takes the focus, so its title bar shows it.
  EXPECT_EQ(TitleBar(window)->GetStyleClasses(), (std::vector<std::string>{"window-title-bar-focus"}));
  EXPECT_EQ(window->GetChild(4)->GetStyleClasses(), (std::vector<std::string>{"window-content"}));
  const UI::StyleSheet& edges = Edges(window)->GetInstanceStyle();
  EXPECT_EQ(edges.backgroundImage.Get(), UI::NinePatch("ui/window_edges.tga", {0, 5, 123, 128}, {0, 5, 123, 128}));
  // The frame covers the whole window, so it must not take mouse hits meant for the parts beneath
  // it.
  EXPECT_TRUE(Edges(window)->IsHitChildrenOnly());
  EXPECT_EQ(window->GetTitle()->GetText(), "Title");
  // Visibility is switched on the button's parent, not on the button.
  EXPECT_FALSE(window->GetLocateButton()->GetParent()->IsVisible());
  window->ShowLocateButton(true);
  EXPECT_TRUE(window->GetLocateButton()->GetParent()->IsVisible());
  // The content fills the window below the title bar.
  auto* content = static_cast<CComponent*>(window->GetContent());
  EXPECT_EQ(content->GetName(), "content");
  EXPECT_EQ(window->GetChild(4)->GetRect().y, TitleBar(window)->GetRect().y + TitleBar(window)->GetRect().height);
  auto* other = new CComponent("other", "");
  window->SetContent(other);
  EXPECT_EQ(window->GetContent(), other);
}

TEST_F(WindowTest, TheFocusSwapsTheTitleBarClassAndTheEdgeColour) {
  // Added without the focus, so the title bar starts with the plain class.
  Window* window = AddWindow(100, 100, false, false);
  EXPECT_EQ(TitleBar(window)->GetStyleClasses(), (std::vector<std::string>{"window-title-bar"}));
  CComponent* elsewhere = KeyProbe("elsewhere", CRect(900, 600, 50, 50));
  Frame(m_frameTime += 1000);
  // Only the opacity is compared here: 150 before the window has ever had the focus.
  EXPECT_EQ(Edges(window)->GetStyle().backgroundColor.w, UI::MakeColor(0, 0, 0, 150).w);
  Press(ContentCentre(window));
  Release(ContentCentre(window));
  EXPECT_TRUE(window->HasFocus());
  EXPECT_EQ(Edges(window)->GetStyle().backgroundColor, UI::MakeColor(235, 248, 255, 175));
  EXPECT_EQ(TitleBar(window)->GetStyleClasses(), (std::vector<std::string>{"window-title-bar-focus"}));
  ClickOn(elsewhere);
  EXPECT_EQ(Core().GetFocus(), elsewhere);
  // Losing the focus does not bring back the first look: the edge keeps opacity 175 and turns
  // grey.
  EXPECT_EQ(Edges(window)->GetStyle().backgroundColor, UI::MakeColor(127, 128, 129, 175));
  EXPECT_EQ(TitleBar(window)->GetStyleClasses(), (std::vector<std::string>{"window-title-bar"}));
}

TEST_F(WindowTest, TheWindowIsDrawnOverItsBackgroundLayers) {
  Window* window = AddWindow(100, 100);
  DrawFrame();
  SaveFrame("vandrelle_window.png");
  const CVec2i inside = ContentCentre(window);
  const CRect& rect = window->GetRect();
  // The sum of three channels, from 0 to 765.
  const auto brightness = [](const test_support::Rgba& p) { return p[0] + p[1] + p[2]; };
  // The dark base inside, the light edge frame along the border, nothing outside.
  test_support::ExpectPixel(Pixel(900, 700), {0, 0, 0, 0}, "outside (the clear colour)");
  const int base = brightness(Pixel(inside.x, inside.y));
  // One pixel inside the left border, at the same height as the inner sample.
  const int edge = brightness(Pixel(rect.x + 1, inside.y));
  EXPECT_LT(base, 300);
  EXPECT_GT(edge, base + 200);
}

TEST_F(WindowTest, RenamingChangesTheTitleOnlyForANewNonEmptyText) {
  Window* window = AddWindow(100, 100, true);
  std::vector<std::string> renamed;
  window->ConnectRenamed([&](const std::string& name) { renamed.push_back(name); });
  ASSERT_TRUE(RenameButton(window)->IsVisible());
  EXPECT_EQ(RenameButton(window)->GetTooltipText(), "Rename");
  UI::CTextInputField* editor = Editor(window);
  EXPECT_FALSE(editor->IsVisible());

  ClickOn(RenameButton(window));
  EXPECT_TRUE(editor->IsVisible());
  EXPECT_FALSE(window->GetTitle()->IsVisible());
  EXPECT_FALSE(RenameButton(window)->IsVisible());
  EXPECT_EQ(Core().GetFocus(), editor);
  EXPECT_EQ(editor->GetText(), "Title");
  // Starting a rename selects the old title, so typing needs no deletion first.
  TypeText("Depot");  // replaces the selected title
  Key(SDLK_RETURN);
  EXPECT_EQ(window->GetTitle()->GetText(), "Depot");
  EXPECT_TRUE(window->GetTitle()->IsVisible());
  EXPECT_FALSE(editor->IsVisible());
  EXPECT_EQ(renamed, (std::vector<std::string>{"Depot"}));

  // The same text, and an empty one, rename nothing.
  ClickOn(RenameButton(window));
  Key(SDLK_RETURN);
  ClickOn(RenameButton(window));
  // Removes the selected title in one stroke, so that Return confirms an empty text.
  Key(SDLK_BACKSPACE);
  Key(SDLK_RETURN);
  EXPECT_EQ(window->GetTitle()->GetText(), "Depot");
  EXPECT_EQ(renamed.size(), 1u);

  // At most 50 characters: an insertion that would pass them is dropped whole.
  ClickOn(RenameButton(window));
  // Replaces the selection with 30 characters. The 21 that follow would make 51 and are dropped,
  // the 20 after them make exactly 50, and the last one no longer fits.
  TypeText(std::string(30, 'a'));
  TypeText(std::string(21, 'b'));
  TypeText(std::string(20, 'c'));
  TypeText("d");
  Frame(m_frameTime += 1000);
  EXPECT_EQ(editor->GetText(), std::string(30, 'a') + std::string(20, 'c'));
}

TEST_F(WindowTest, EscapeCancelsARenameOrElseClosesTheWindow) {
  Window* window = AddWindow(100, 100, true);
  // Closing then only hides the window, so the pointer can still be used in the checks below.
  window->HideOnClose();
  int closed = 0;
  window->ConnectClose([&] { ++closed; });
  std::vector<std::string> renamed;
  window->ConnectRenamed([&](const std::string& name) { renamed.push_back(name); });
  ClickOn(RenameButton(window));
  TypeText("Other");
  // The open editor takes the first Escape. The window gets the second, once the rename is over.
  Key(SDLK_ESCAPE);
  EXPECT_TRUE(window->IsVisible());
  EXPECT_FALSE(Editor(window)->IsVisible());
  EXPECT_TRUE(window->GetTitle()->IsVisible());
  EXPECT_EQ(window->GetTitle()->GetText(), "Title");
  EXPECT_TRUE(renamed.empty());
  EXPECT_EQ(closed, 0);
  Key(SDLK_ESCAPE);
  EXPECT_FALSE(window->IsVisible());
  EXPECT_EQ(closed, 1);
  // Close from code runs the same handlers.
  window->SetVisible(true, true);
  // The handler count rises to 2, just as if the key had been pressed.
  window->Close();
  EXPECT_FALSE(window->IsVisible());
  EXPECT_EQ(closed, 2);
}

TEST_F(WindowTest, AWindowThatIsNotRenamableHasNoRenameButton) {
  Window* window = AddWindow(100, 100, false);
  // Both parts still exist in the tree and are merely hidden, so the child indexes hold for either
  // kind of window.
  EXPECT_FALSE(RenameButton(window)->IsVisible());
  EXPECT_FALSE(Editor(window)->IsVisible());
}

TEST_F(WindowTest, ADragFollowsTheMouseAndSnapsWithinTwelvePixelsOfAnEdge) {
  Window* window = AddWindow(100, 100);
  const CRect start = window->GetLayoutRect();
  // The left edge at which the window's right side touches the container's.
  const int right = 1024 - start.width;
  struct Case {
    int x;         // where the drag would put the left edge
    int expected;  // where it goes
  };
  // Snapping works within 12 pixels on either side of an edge: 12 goes to 0 and 13 stays. At -50
  // or right + 40 the window is further out than that and may remain partly outside.
  const Case cases[] = {
      {12, 0}, {13, 13}, {1, 0}, {-50, -50}, {right - 12, right}, {right - 13, right - 13}, {right + 40, right + 40}};
  for (const Case& c : cases) {
    // Each case starts where the previous one ended, so the distance to move is worked out from
    // the current place.
    const CRect before = window->GetLayoutRect();
    const CVec2i from = ContentCentre(window);
    Press(from);
    EXPECT_TRUE(window->IsDragging());
    // Set only while a drag is running, and checked to be off again after the release.
    EXPECT_TRUE(Core().IsMotionFirst());
    const CVec2i to(from.x + c.x - before.x, from.y + 7);
    // Moves halfway first, so the drag consists of more than one motion.
    DragTo(CVec2i((from.x + to.x) / 2, from.y));
    DragTo(to);
    // Each case adds 7, so y runs from 100 to 149 and stays out of reach of the top edge.
    EXPECT_EQ(window->GetLayoutRect().y, before.y + 7) << "follows the mouse while dragged";
    Release(to);
    EXPECT_FALSE(window->IsDragging());
    EXPECT_FALSE(Core().IsMotionFirst());
    EXPECT_EQ(window->GetLayoutRect().x, c.expected) << c.x;
    EXPECT_EQ(window->GetRect().x, c.expected) << c.x;
  }
  // The top edge snaps too.
  const CVec2i from = ContentCentre(window);
  Press(from);
  DragTo(CVec2i(from.x, from.y - window->GetLayoutRect().y + 10));
  Release(CVec2i(from.x, from.y - window->GetLayoutRect().y + 10));
  EXPECT_EQ(window->GetLayoutRect().y, 0);
}

TEST_F(WindowTest, ADragClearsTheStateAndAStillPressMovesNothing) {
  Window* window = AddWindow(100, 100);
  std::vector<bool> states;
  window->ConnectStateChanged([&](bool state) { states.push_back(state); });
  window->SetState(true);
  // Repeating the same state sends no signal, which is why the list at the end holds a single
  // true.
  window->SetState(true);
  const CVec2i at = ContentCentre(window);
  Press(at);
  // Without a motion in between, neither the place nor the state changes.
  Release(at);
  EXPECT_EQ(window->GetLayoutRect().x, 100);
  EXPECT_TRUE(window->GetState());
  Press(at);
  DragTo(CVec2i(at.x + 30, at.y));
  Release(CVec2i(at.x + 30, at.y));
  EXPECT_EQ(window->GetLayoutRect().x, 130);
  // The false comes from the drag, which resets the state without a call to SetState here.
  EXPECT_EQ(states, (std::vector<bool>{true, false}));
}

TEST_F(WindowTest, APressAnywhereInAWindowRaisesItButAButtonStartsNoDrag) {
  Window* back = AddWindow(100, 100);
  Window* front = AddWindow(400, 100);
  ASSERT_EQ(m_container->GetChildren().back(), front);
  int closed = 0;
  back->ConnectClose([&] { ++closed; });
  const CVec2i close = Centre(back->GetCloseButton());
  Press(close);
  // The window is raised by the press itself, before the button is released.
  EXPECT_EQ(m_container->GetChildren().back(), back);
  EXPECT_FALSE(back->IsDragging());
  // A small movement with the button held must not turn into a drag, and the release still counts
  // as a click on the close button.
  DragTo(CVec2i(close.x + 2, close.y + 2));
  Release(CVec2i(close.x + 2, close.y + 2));
  EXPECT_EQ(back->GetLayoutRect().x, 100);
  EXPECT_EQ(closed, 1);
  Press(ContentCentre(front));
  Release(ContentCentre(front));
  EXPECT_EQ(m_container->GetChildren().back(), front);
}

TEST_F(WindowTest, APressRaisesEveryWindowOnTheWayUp) {
  // A container used as the content of a window: a press in an inner window passes two levels of
  // windows.
  auto* inner = new UI::WindowContainer();
  inner->SetMinimumSize(CVec2i(300, 200));
  auto* outer = new Window("Outer", inner, false);
  m_container->AddWindow(outer, 50, 50);
  // Added after outer, so it lies on top and outer has something to be raised above.
  Window* other = AddWindow(500, 50);
  auto* back = new Window("Back", nullptr, false);
  auto* front = new Window("Front", nullptr, false);
  inner->AddWindow(back, 0, 0);
  inner->AddWindow(front, 150, 100);
  Frame(m_frameTime += 1000);
  ASSERT_EQ(m_container->GetChildren().back(), other);
  ASSERT_EQ(inner->GetChildren().back(), front);
  // One click has to reorder both containers: back rises within inner, and outer within
  // m_container.
  ClickOn(back->GetTitle());
  EXPECT_EQ(inner->GetChildren().back(), back);
  EXPECT_EQ(m_container->GetChildren().back(), outer);
}

TEST_F(WindowTest, ShowingAWindowPutsItOnTop) {
  Window* first = AddWindow(100, 100);
  Window* second = AddWindow(150, 150);
  first->SetVisible(false, true);
  EXPECT_EQ(m_container->GetChildren().back(), second);
  // Showing again raises the window without any mouse press.
  first->SetVisible(true, true);
  EXPECT_EQ(m_container->GetChildren().back(), first);
  Frame(m_frameTime += 1000);
  // (200, 200) lies within both windows, so the hit tells which is on top. The component found is
  // the content, its parent the content view, and the parent of that the window.
  EXPECT_EQ(m_root->GetComponentAt(200, 200)->GetParent()->GetParent(), first);
}

}  // namespace
