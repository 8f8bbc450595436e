/*
 * Builds buttons and toggle buttons from the inside out: first a view or the small-button face,
 * then, where content lies over the face, a floating layout, and last the outer widget. The text,
 * content, image and layered image factories go through templates whose Outer parameter is Button
 * or ToggleButton, so both kinds share one construction path. StackOnFace joins content and face
 * for the content buttons, while the small image buttons use the face directly. WithSound runs
 * last because it needs the finished outer widget to connect to. Nothing is remembered here
 * between calls.
 */
#include "lib/ui/buttonfactory.h"

#include "lib/ui/button.h"
#include "lib/ui/core.h"
#include "lib/ui/floatinglayout.h"
#include "lib/ui/textview.h"
#include "lib/ui/togglebutton.h"

#include <utility>

namespace UI {

namespace {

const LayeredImageView::Slices kUncut{-1, -1, -1, -1};
const LayeredImageView::Slices kFaceSlices{0, 9, 10, 19};

// An empty name is skipped here, so the callers can pass their style class on without testing it.
// The component is not touched at all in that case.
void AddClass(CComponent* comp, const std::string& styleClass) {
  if (!styleClass.empty()) comp->AddStyleClass(styleClass);
}

// The sound of a main-style widget: on every click, or on switching on.
void ConnectSound(Button* button, const std::string& sound) {
  // The slot holds its own copy of the name, since the reference parameter is gone by the time of
  // a click. The core is asked for at the click and not here, where the button has just been made
  // and is not yet in any layout.
  button->ConnectClicked([button, sound] { button->GetCore()->PlaySound(sound); });
}

// The toggle counterpart listens to toggled instead of clicked, and the test of checked inside the
// slot is what keeps switching off silent.
void ConnectSound(ToggleButton* button, const std::string& sound) {
  button->ConnectToggled([button, sound](bool checked) {
    if (checked) button->GetCore()->PlaySound(sound);
  });
}

// The static type Outer selects the ConnectSound overload, so the pointer must keep its exact type
// up to this call. It is handed back unchanged, which lets a factory build, connect and return in
// one expression.
template <class Outer>
Outer* WithSound(Outer* outer, bool mainStyle, const std::string& sound) {
  if (mainStyle && !sound.empty()) ConnectSound(outer, sound);
  return outer;
}

// The face filling a floating layout, the content over it at the anchor.
CFloatingLayout* StackOnFace(ILayoutItem* content, const std::string& styleClass, bool mainStyle, float anchor) {
  // The face goes in before the content so that the content ends up over it. An anchor of -1 fills
  // and 0.5 centres, on both axes. The style class reaches the face alone here; a caller that
  // wants it on the content as well must add it itself.
  auto* layout = new CFloatingLayout(0, 1.0f);
  layout->AddItem(CreateSmallButtonFace("", styleClass, mainStyle), -1.0f, -1.0f);
  layout->AddItem(content, anchor, anchor);
  layout->SetAlignment(CVec2f(-1.0f, -1.0f));
  return layout;
}

template <class Outer>
Outer* MakeContentButton(CComponent* content, const std::string& styleClass, bool mainStyle, bool expand,
                         const std::string& sound) {
  // CreateSmallButtonContent has already put the style class on content and face, so the outer
  // widget is left without it. With a non-empty class, content must not be null, because AddClass
  // calls through it.
  auto* outer = new Outer(CreateSmallButtonContent(content, styleClass, mainStyle));
  outer->SetAlignment(CVec2f(0.0f, 0.5f));
  if (expand) outer->SetExpanding(0, 2);
  return WithSound(outer, mainStyle, sound);
}

template <class Outer>
Outer* MakeImageButton(const std::string& image, const std::string& styleClass) {
  auto* view = new ImageView(image, false, false, false);
  AddClass(view, styleClass);
  return new Outer(view);
}

// The caller's class goes on the inner view and "invisible" on the outer widget, so a style rule
// for the caller's class has to address the view.
template <class Outer>
Outer* MakeLayeredImageButton(const std::string& styleClass, const LayeredImageView::ImageList& layer0,
                              const LayeredImageView::ImageList& layer1, const LayeredImageView::ImageList& layer2) {
  auto* view = new LayeredImageView(layer0, layer1, layer2);
  AddClass(view, styleClass);
  auto* outer = new Outer(view);
  outer->AddStyleClass("invisible");
  return outer;
}

// An empty name becomes a list of no images, not a list holding one empty name, so that layer has
// nothing to load.
LayeredImageView::ImageList OneOrNone(const std::string& file) {
  return file.empty() ? LayeredImageView::ImageList() : LayeredImageView::ImageList{file};
}

}  // namespace

LayeredImageView* CreateSmallButtonFace(std::string icon, std::string styleClass, bool mainStyle) {
  // The icon is moved from here, so later lines must use iconFile.
  const std::string iconFile = icon.empty() ? "ui/l1_small_button_empty.tga" : std::move(icon);
  const std::string edge = mainStyle ? "ui/main_small_button_edge.tga" : "ui/l1_small_button_edge.tga";
  const std::string border = mainStyle ? "ui/main_small_button_border.tga" : "ui/l1_small_button.tga";
  // The two slice lists are the two directions, with one entry per layer in the order icon, edge,
  // border. Reordering the layers means reordering both lists too.
  auto* face = new LayeredImageView({iconFile}, {edge}, {border}, {kUncut, kFaceSlices, kFaceSlices},
                                    {kUncut, kFaceSlices, kFaceSlices});
  AddClass(face, styleClass);
  return face;
}

// The class is added to the content here and to the face inside StackOnFace; this first step is
// the whole difference from the path CreateSmallContentButton takes.
CFloatingLayout* CreateSmallButtonContent(CComponent* content, std::string styleClass, bool mainStyle) {
  AddClass(content, styleClass);
  return StackOnFace(content, styleClass, mainStyle, 0.5f);
}

Button* CreateSimpleButton(std::string text) {
  auto* view = new TextView(std::move(text));
  view->AddStyleClass("simple-button");
  auto* button = new Button(view);
  button->SetExpanding(0, 2);
  button->AddStyleClass("simple-button");
  return button;
}

Button* CreateTextButton(std::string text, std::string styleClass, bool mainStyle, bool expand, std::string sound) {
  return CreateContentButton(new TextView(std::move(text)), std::move(styleClass), mainStyle, expand, std::move(sound));
}

ToggleButton* CreateTextToggleButton(std::string text, std::string styleClass, bool mainStyle, bool expand,
                                     std::string sound) {
  return CreateContentToggleButton(new TextView(std::move(text)), std::move(styleClass), mainStyle, expand,
                                   std::move(sound));
}

Button* CreateContentButton(CComponent* content, std::string styleClass, bool mainStyle, bool expand,
                            std::string sound) {
  return MakeContentButton<Button>(content, styleClass, mainStyle, expand, sound);
}

ToggleButton* CreateContentToggleButton(CComponent* content, std::string styleClass, bool mainStyle, bool expand,
                                        std::string sound) {
  return MakeContentButton<ToggleButton>(content, styleClass, mainStyle, expand, sound);
}

// Calls StackOnFace directly, bypassing CreateSmallButtonContent, so the content's style classes
// stay as they were. It takes an ILayoutItem, which may be a layout and not a component.
Button* CreateSmallContentButton(ILayoutItem* content, std::string styleClass, bool mainStyle, bool expand, bool fill,
                                 std::string sound) {
  auto* button = new Button(StackOnFace(content, styleClass, mainStyle, fill ? -1.0f : 0.5f));
  button->SetAlignment(CVec2f(0.0f, 0.5f));
  if (expand) button->SetExpanding(0, 2);
  return WithSound(button, mainStyle, sound);
}

Button* CreateSmallImageButton(std::string icon, std::string styleClass, bool mainStyle, int /*unused*/,
                               std::string sound) {
  return WithSound(new Button(CreateSmallButtonFace(std::move(icon), std::move(styleClass), mainStyle)), mainStyle,
                   sound);
}

ToggleButton* CreateSmallImageToggleButton(std::string icon, std::string styleClass, bool mainStyle, int /*unused*/,
                                           std::string sound) {
  return WithSound(new ToggleButton(CreateSmallButtonFace(std::move(icon), std::move(styleClass), mainStyle)),
                   mainStyle, sound);
}

Button* CreateImageButton(std::string image, std::string styleClass, std::string /*unused*/) {
  return MakeImageButton<Button>(image, styleClass);
}

ToggleButton* CreateImageToggleButton(std::string image, std::string styleClass, std::string /*unused*/) {
  return MakeImageButton<ToggleButton>(image, styleClass);
}

Button* CreateLayeredImageButton(const std::string& styleClass, const LayeredImageView::ImageList& layer0,
                                 const LayeredImageView::ImageList& layer1, const LayeredImageView::ImageList& layer2,
                                 std::string /*unused*/) {
  return MakeLayeredImageButton<Button>(styleClass, layer0, layer1, layer2);
}

// Turning the names into lists makes the inner call choose the list overload; passing the strings
// on would call this function again.
Button* CreateLayeredImageButton(const std::string& styleClass, const std::string& layer0, const std::string& layer1,
                                 const std::string& layer2, std::string unused) {
  return CreateLayeredImageButton(styleClass, OneOrNone(layer0), OneOrNone(layer1), OneOrNone(layer2),
                                  std::move(unused));
}

ToggleButton* CreateLayeredImageToggleButton(const std::string& styleClass, const LayeredImageView::ImageList& layer0,
                                             const LayeredImageView::ImageList& layer1,
                                             const LayeredImageView::ImageList& layer2, std::string /*unused*/) {
  return MakeLayeredImageButton<ToggleButton>(styleClass, layer0, layer1, layer2);
}

}  // namespace UI
