#pragma once
// The button factories: buttons and toggle buttons around a text, an image, a
// layered image, any content, or the small-button face.
//
// Every factory returns a new widget that the caller hands to a layout, which
// then owns it. The main-style flag picks the main menu's images of the face and
// is the condition for the sound: a button made with it and a non-empty sound
// name plays that UI sound effect on every click, a toggle button when it is
// switched on (switching off is silent); otherwise nothing is connected.
//
// The content buttons (text and content factories) stack the small-button face
// under the content in one floating layout: the face fills, the content is
// centred, and both carry the style class (not the outer widget); the outer
// widget is aligned left and centred vertically, and expands horizontally with
// expand. Style classes are added only when not empty.

#include "lib/ui/imageview.h"

#include <string>

namespace UI {

class Button;
class CComponent;
class CFloatingLayout;
class ILayoutItem;
class ToggleButton;

// The small-button face: layer 0 the icon uncut (an empty name:
// "ui/l1_small_button_empty.tga"), layer 1 the edge and layer 2 the border, both
// cut at (0, 9, 10, 19) each way: "ui/main_small_button_edge.tga" and
// "ui/main_small_button_border.tga" in the main style, else
// "ui/l1_small_button_edge.tga" and "ui/l1_small_button.tga".
LayeredImageView* CreateSmallButtonFace(std::string icon, std::string styleClass, bool mainStyle);
// The face without an icon filling a floating layout (margin 0, fraction 1,
// itself filling both ways), the content centred over it with the style class.
CFloatingLayout* CreateSmallButtonContent(CComponent* content, std::string styleClass, bool mainStyle);

// A text view with "simple-button" in a button that carries it too and expands
// horizontally.
Button* CreateSimpleButton(std::string text);
Button* CreateTextButton(std::string text, std::string styleClass, bool mainStyle, bool expand, std::string sound);
ToggleButton* CreateTextToggleButton(std::string text, std::string styleClass, bool mainStyle, bool expand,
                                     std::string sound);
Button* CreateContentButton(CComponent* content, std::string styleClass, bool mainStyle, bool expand,
                            std::string sound);
ToggleButton* CreateContentToggleButton(CComponent* content, std::string styleClass, bool mainStyle, bool expand,
                                        std::string sound);
// As a content button, but the content keeps its own style classes and fills
// the face when fill is set (else it is centred); the combo box's button.
Button* CreateSmallContentButton(ILayoutItem* content, std::string styleClass, bool mainStyle, bool expand, bool fill,
                                 std::string sound);
// The face of the icon as the whole content, with no alignment of its own.
// unused: kept for the callers' signature; it has no effect.
Button* CreateSmallImageButton(std::string icon, std::string styleClass, bool mainStyle, int unused, std::string sound);
ToggleButton* CreateSmallImageToggleButton(std::string icon, std::string styleClass, bool mainStyle, int unused,
                                           std::string sound);
// An image view of the file (plain options) with the style class. unused: no effect.
Button* CreateImageButton(std::string image, std::string styleClass, std::string unused);
ToggleButton* CreateImageToggleButton(std::string image, std::string styleClass, std::string unused);
// A layered image view of the three lists, uncut, with the style class, in a
// button of style class "invisible". unused: no effect.
Button* CreateLayeredImageButton(const std::string& styleClass, const LayeredImageView::ImageList& layer0,
                                 const LayeredImageView::ImageList& layer1, const LayeredImageView::ImageList& layer2,
                                 std::string unused);
// The same with one file per layer; an empty name leaves its layer empty.
Button* CreateLayeredImageButton(const std::string& styleClass, const std::string& layer0, const std::string& layer1,
                                 const std::string& layer2, std::string unused);
ToggleButton* CreateLayeredImageToggleButton(const std::string& styleClass, const LayeredImageView::ImageList& layer0,
                                             const LayeredImageView::ImageList& layer1,
                                             const LayeredImageView::ImageList& layer2, std::string unused);

}  // namespace UI
