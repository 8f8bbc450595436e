/*
 * Assembles a window from five stacked layers and drives its renaming, focus look, closing and
 * dragging. The constructor builds the title bar and the content column, then installs handlers
 * whose lambdas hold the rename button and the editor, which the class does not keep as members. A
 * drag starts in DoMouseEvent, which records the starting rectangle and mouse position; DoStep
 * then polls the mouse through UpdateDrag until the release. GetContent and SetContent find the
 * content view by its index in the layouts, so the order in which the constructor adds items
 * matters.
 */
#include "lib/ui/window.h"

#include "lib/core/intl.h"
#include "lib/ui/absolutelayout.h"
#include "lib/ui/boxlayout.h"
#include "lib/ui/button.h"
#include "lib/ui/buttonfactory.h"
#include "lib/ui/contentview.h"
#include "lib/ui/core.h"
#include "lib/ui/event.h"
#include "lib/ui/floatinglayout.h"
#include "lib/ui/imageview.h"
#include "lib/ui/textinputfield.h"
#include "lib/ui/textview.h"
#include "lib/ui/ui_util.h"
#include "lib/util/cast.h"

#include <SDL_keycode.h>

#include <memory>
#include <vector>

namespace UI {

namespace {

// How near a parent's edge a dragged window snaps to it, in pixels (not scaled).
constexpr int kSnapDistance = 12;
// The title editor's longest name, in characters.
constexpr int kMaxNameLength = 50;

// A background layer: a tiled image that repeats, tinted, one pixel in.
ImageView* MakeTiledLayer(const std::string& file, const CVec4f& tint) {
  auto* layer = new ImageView(file, false, true, true);
  layer->GetInstanceStyle().color = tint;
  layer->GetInstanceStyle().padding = MakeInt4(1, 1, 1, 1);
  return layer;
}

// The position after snapping to [0, extent - length] from within the snap distance.
int Snap(int pos, int length, int extent) {
  // Positions already beyond an edge are left alone. With length 200 and extent 800, 7 becomes 0
  // and 590 becomes 600, while -5 and 605 stay. The second test sees the result of the first, so
  // when both edges are in reach the far one wins: length 90, extent 100 and position 5 give 0,
  // then 10.
  if (0 < pos && pos <= kSnapDistance) pos = 0;
  const int far = extent - length;
  if (far - kSnapDistance <= pos && pos < far) pos = far;
  return pos;
}

}  // namespace

Window::Window(std::string title, ILayoutItem* content, bool renamable) : CComponent("Window", "") {
  auto* base = new CComponent("window-background-base", "");
  base->GetInstanceStyle().backgroundColor = CVec4f(1.0f, 1.0f, 1.0f, 1.0f);
  base->GetInstanceStyle().backgroundImage = NinePatch("ui/window_base.tga", {0, 0, 32, 32}, {0, 32, 32, 64});

  // Must exist before BuildTitleBar runs, which styles it and puts it in the row.
  m_title = new TextView(std::move(title));
  CComponent* renameButton = nullptr;
  CTextInputField* editor = nullptr;
  CComponent* titleBar = BuildTitleBar(renamable, renameButton, editor);
  auto* contentView = new ContentView(content);
  contentView->AddStyleClass("window-content");
  auto* column = new CBoxLayout(1);
  column->SetSpacing(0, 0);
  column->AddItem(titleBar, true);
  column->AddItem(contentView, true);

  auto* edges = new CComponent("window-background-edges", "");
  // The frame spans the whole window and is added after the column, so it must not take the mouse
  // hits meant for the title bar and the content.
  edges->SetHitChildrenOnly(true);
  edges->GetInstanceStyle().backgroundColor = MakeColor(235, 248, 255, 150);
  edges->GetInstanceStyle().backgroundImage = NinePatch("ui/window_edges.tga", {0, 5, 123, 128}, {0, 5, 123, 128});

  auto* layout = new CFloatingLayout(0, 1.0f);
  layout->AddItem(base, -1.0f, -1.0f);
  layout->AddItem(MakeTiledLayer("ui/window_clouds.tga", MakeColor(55, 78, 106, 75)), -1.0f, -1.0f);
  layout->AddItem(MakeTiledLayer("ui/window_grid_02.tga", MakeColor(196, 233, 255, 15)), -1.0f, -1.0f);
  // Has to stay item 3, with the content view as item 1 of the column: GetContent and SetContent
  // look them up by these numbers.
  layout->AddItem(column, -1.0f, -1.0f);
  layout->AddItem(edges, -1.0f, -1.0f);
  SetLayout(layout);

  InstallRename(renameButton, editor);
  InstallFocusLook(edges, titleBar);
  // Cancelling only swaps the views back; the title keeps its text because the Enter handler alone
  // writes it. Other keys, and key releases, are reported as unhandled.
  SetKeyHandler([this, renameButton, editor](const KeyEvent& event) {
    if (!event.pressed || event.key != SDLK_ESCAPE) return false;
    if (editor->IsVisible()) {
      ShowEditor(renameButton, editor, false);
    } else {
      Close();
    }
    return true;
  });
}

Window::~Window() = default;

CComponent* Window::BuildTitleBar(bool renamable, CComponent*& renameButton, CTextInputField*& editor) {
  m_locateButton = CreateImageButton("ui/button/xxsmall/locate.tga", "simple-button", "");
  m_locateView = CreatePaddedView(m_locateButton, 2, 0, 2, 2);
  // Visibility is switched on the padded wrapper, here and in ShowLocateButton, not on the button
  // itself.
  m_locateView->SetVisible(false, true);

  m_title->AddStyleClass("window-title");
  m_title->GetInstanceStyle().padding = MakeInt4(2, 0, 0, 4);

  renameButton = CreateImageButton("ui/button/xxsmall/edit.tga", "simple-button", "");
  renameButton->SetTooltipText(GetText("Rename"));
  renameButton->GetInstanceStyle().padding = MakeInt4(2, 2, 2, 0);
  renameButton->SetVisible(renamable, true);

  editor = new CTextInputField(GetText("Name"));
  editor->SetMaxLength(kMaxNameLength);
  editor->SetVisible(false, true);
  editor->AddStyleClass("window-title-input");
  // Copies the title's values once, so the title's padding must be set before this point, and
  // later changes to the title's style do not reach the editor.
  StyleSheet& editorStyle = editor->GetInstanceStyle();
  const StyleSheet& titleStyle = m_title->GetInstanceStyle();
  editorStyle.borderWidths = MakeInt4(0, 0, 0, 0);
  editorStyle.fontSize = titleStyle.fontSize;
  editorStyle.padding = titleStyle.padding;

  m_closeButton = CreateImageButton("ui/button/xxsmall/close2.tga", "window-close", "");
  m_closeButton->GetInstanceStyle().padding = MakeInt4(1, 1, 1, 1);

  auto* row = new CBoxLayout(0);
  row->SetSpacing(0, 0);
  row->AddItem(m_locateView, true);
  row->AddItem(m_title, true);
  row->AddItem(renameButton, true);
  row->AddItem(editor, true);
  row->AddSpace();
  row->AddItem(m_closeButton, true);
  CComponent* titleBar = WrapLayout(row);
  titleBar->AddStyleClass("window-title-bar");
  return titleBar;
}

void Window::ShowEditor(CComponent* renameButton, CTextInputField* editor, bool editing) {
  m_title->SetVisible(!editing, true);
  renameButton->SetVisible(!editing, true);
  editor->SetVisible(editing, true);
}

void Window::InstallRename(CComponent* renameButton, CTextInputField* editor) {
  // Refilling the editor from the title on each opening discards text left over from a cancelled
  // rename.
  downcast<Button*>(renameButton)->ConnectClicked([this, renameButton, editor] {
    ShowEditor(renameButton, editor, true);
    editor->SetText(m_title->GetText(), true);
    editor->RequestFocus();
    editor->SelectAll();
  });
  // An empty or unchanged name closes the editor without firing the signal. Otherwise the title is
  // updated first, so renamed slots already see the new name there.
  editor->ConnectEnter([this, renameButton, editor] {
    ShowEditor(renameButton, editor, false);
    const std::string name = editor->GetText();
    if (name.empty() || name == m_title->GetText()) return;
    m_title->SetText(name);
    m_onRenamed(name);
  });
}

void Window::InstallFocusLook(CComponent* edges, CComponent* titleBar) {
  // Shared, so that copies of the callback use one flag. It starts as false, so a window that has
  // never had focus keeps the constructor's edge colour; the grey one appears only after focus is
  // lost.
  auto lastFocused = std::make_shared<bool>(false);
  edges->AddStepCallback([this, edges, lastFocused, titleBar](std::int64_t, std::int64_t) {
    const bool focused = HasFocus();
    if (focused == *lastFocused) return;
    edges->GetInstanceStyle().backgroundColor = focused ? MakeColor(235, 248, 255, 175) : MakeColor(127, 128, 129, 175);
    edges->UpdateStyle();
    std::vector<std::string> classes = titleBar->GetStyleClasses();
    // Overwrites the first style class, taken to be the one BuildTitleBar added; the list must not
    // be empty, and later classes are kept.
    classes.front() = focused ? "window-title-bar-focus" : "window-title-bar";
    titleBar->SetStyleClasses(classes);
    *lastFocused = focused;
  });
}

void Window::HideOnClose() {
  m_closeButton->ConnectClicked([this] { SetVisible(false, true); });
}

boost::signals2::connection Window::ConnectClose(std::function<void()> slot) {
  return m_closeButton->ConnectClicked(std::move(slot));
}

void Window::Close() { m_closeButton->Click(); }

ILayoutItem* Window::GetContent() const {
  auto* column = downcast<CBoxLayout*>(GetLayout()->GetItem(3));
  return downcast<ContentView*>(column->GetItem(1))->GetContent();
}

void Window::SetContent(CComponent* content) {
  auto* column = downcast<CBoxLayout*>(GetLayout()->GetItem(3));
  downcast<ContentView*>(column->GetItem(1))->SetContent(content);
}

void Window::SetState(bool state) {
  if (state == m_state) return;
  // Stored before the signal fires, so slots read the new value from GetState, and setting the
  // same value again from a slot ends at once.
  m_state = state;
  m_onStateChanged(state);
}

void Window::ShowLocateButton(bool show) { m_locateView->SetVisible(show, true); }

AbsoluteLayout* Window::GetParentLayout() const { return downcast<AbsoluteLayout*>(GetParent()->GetLayout()); }

CRect Window::GetLayoutRect() const {
  const AbsoluteLayout* layout = GetParentLayout();
  return layout->GetItemRect(FindItemIndex(layout, this));
}

void Window::DoMouseEvent(CMouseEvent& event) {
  if (event.button != 0) return;
  if (event.type == MOUSE_PRESS) {
    m_dragMode = 1;
    GetCore()->SetMotionFirst(true);
    // Each update works from these starting values, not from the last position, so snapping does
    // not hold the window. Starting at x 100, a move of -95 gives 5 and snaps to 0, while -87
    // gives 13 and does not.
    m_dragStartRect = GetLayoutRect();
    m_dragStartMouse = CVec2i(event.x, event.y);
    event.handled = true;
  } else if (event.type == MOUSE_RELEASE) {
    if (m_dragMode == 1) {
      // Applies mouse movement since the last step before the drag ends.
      UpdateDrag();
      GetCore()->SetMotionFirst(false);
      m_dragMode = 0;
    }
    event.handled = true;
  }
}

void Window::DoStep(std::int64_t /*time*/, std::int64_t /*dt*/) {
  if (m_dragMode == 1) UpdateDrag();
}

void Window::UpdateDrag() {
  const CVec2i delta = GetCore()->GetMousePosition() - m_dragStartMouse;
  // A press and release without movement neither snaps the window nor clears its state.
  if (delta.x == 0 && delta.y == 0) return;
  // Positions in the parent's layout count from its content rectangle's corner.
  const CRect& parent = GetParent()->GetContentRect();
  const int x = Snap(m_dragStartRect.x + delta.x, m_dragStartRect.width, parent.width);
  const int y = Snap(m_dragStartRect.y + delta.y, m_dragStartRect.height, parent.height);
  // Comes before the move, so state-changed slots run while the window is still at its previous
  // position.
  SetState(false);
  AbsoluteLayout* layout = GetParentLayout();
  layout->SetItemPosition(FindItemIndex(layout, this), x, y);
}

void Window::OnVisibilityChanged(bool visible) {
  // A window can be shown before it has a parent, and then there is no order to change.
  if (visible && GetParent() != nullptr) GetParent()->MoveToFront(this);
}

boost::signals2::connection Window::ConnectStateChanged(std::function<void(bool)> slot) {
  return m_onStateChanged.connect(std::move(slot));
}

boost::signals2::connection Window::ConnectRenamed(std::function<void(const std::string&)> slot) {
  return m_onRenamed.connect(std::move(slot));
}

}  // namespace UI
