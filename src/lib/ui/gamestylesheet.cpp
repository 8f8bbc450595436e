#include "lib/ui/gamestylesheet.h"

#include "lib/ui/style/classrule.h"
#include "lib/ui/style/stylesheet.h"
#include "lib/ui/style/stylesheetrep.h"
#include "lib/ui/widgettypes.h"

#include <array>
#include <string>
#include <vector>

namespace {

using UI::MakeColor;
using W = UI::WidgetClass;

// A rule's record, written as a chain of the slots it sets.
class Style {
 public:
  operator const UI::StyleSheet&() const { return m_sheet; }

  Style& backgroundColor(const CVec4f& c) { return Set(m_sheet.backgroundColor, c); }
  Style& secondaryColor(const CVec4f& c) { return Set(m_sheet.secondaryColor, c); }
  Style& tertiaryColor(const CVec4f& c) { return Set(m_sheet.tertiaryColor, c); }
  Style& backgroundImage(const char* image, const std::array<int, 4>& x, const std::array<int, 4>& y) {
    return Set(m_sheet.backgroundImage, UI::NinePatch(image, x, y));
  }
  Style& borderColor(const CVec4f& c) { return Set(m_sheet.borderColor, c); }
  Style& borderWidths(int top, int right, int bottom, int left) {
    return Set(m_sheet.borderWidths, UI::MakeInt4(top, right, bottom, left));
  }
  Style& color(const CVec4f& c) { return Set(m_sheet.color, c); }
  Style& font(const std::string& name) { return Set(m_sheet.font, name); }
  Style& fontSize(int size) { return Set(m_sheet.fontSize, size); }
  Style& spacing(int horizontal, int vertical) { return Set(m_sheet.spacing, UI::MakeInt2(horizontal, vertical)); }
  Style& padding(int top, int right, int bottom, int left) {
    return Set(m_sheet.padding, UI::MakeInt4(top, right, bottom, left));
  }
  Style& frameImage(const char* image, const std::array<int, 4>& x, const std::array<int, 4>& y) {
    return Set(m_sheet.frameImage, UI::NinePatch(image, x, y));
  }
  Style& frameExtents(int top, int right, int bottom, int left) {
    return Set(m_sheet.frameExtents, UI::MakeInt4(top, right, bottom, left));
  }

 private:
  template <class Slot, class Value>
  Style& Set(Slot& slot, const Value& value) {
    slot = value;
    return *this;
  }

  UI::StyleSheet m_sheet;
};

// Adds a rule to the store and returns its record: rule(names...) for any widget,
// rule(widget class, names...) for that class only. Names are style classes, the
// state name last.
class RuleAdder {
 public:
  explicit RuleAdder(UI::StyleSheetRep& rep) : m_rep(rep) {}

  template <class... Names>
  UI::StyleSheet& operator()(const char* name, const Names&... names) {
    return m_rep.AddStyleSheet(UI::MakeClassList(name, names...));
  }
  template <class... Names>
  UI::StyleSheet& operator()(W widget, const Names&... names) {
    if constexpr (sizeof...(Names) == 0) {
      return m_rep.AddStyleSheet(UI::GetWidgetType(widget), std::vector<std::string>());
    } else {
      return m_rep.AddStyleSheet(UI::GetWidgetType(widget), UI::MakeClassList(names...));
    }
  }

 private:
  UI::StyleSheetRep& m_rep;
};

}  // namespace

void BuildGameStyleSheet(UI::StyleSheetRep& rep) {
  RuleAdder rule(rep);
  const std::string& regular = rep.GetRegularFontName();
  const std::string& bold = rep.GetBoldFontName();

  const CVec4f white = MakeColor(255, 255, 255, 255);
  const CVec4f clear = MakeColor(0, 0, 0, 0);
  const CVec4f lightGrey = MakeColor(214, 214, 214, 255);  // ordinary text
  const CVec4f accent = MakeColor(130, 155, 175, 255);     // active backgrounds, hovered text
  const CVec4f grey = MakeColor(102, 102, 102, 255);       // disabled text
  const CVec4f mutedBlue = MakeColor(119, 144, 161, 255);  // disabled text on dark buttons
  CVec4f editorMenuActive = accent;
  editorMenuActive.w = 0.25f;

  // Legends.
  rule(W::GradientLegend) = Style().tertiaryColor(MakeColor(0, 0, 0, 255));

  // The debug button and plain transparency.
  rule(W::Button, "debug-special-button") = Style().backgroundColor(MakeColor(0, 0, 0, 10)).borderWidths(0, 0, 0, 0)
      .color(MakeColor(255, 255, 255, 10));
  rule(W::Button, "debug-special-button", ":hover") = Style().color(MakeColor(255, 255, 255, 20));
  rule(W::Button, "debug-special-button", ":active") = Style().backgroundColor(MakeColor(0, 0, 0, 20))
      .color(MakeColor(255, 255, 255, 20));
  rule(W::TextView, "debug-special-button") = Style().backgroundColor(clear).color(MakeColor(255, 255, 255, 10));
  rule(W::TextView, "debug-special-button", ":hover") = Style().color(MakeColor(255, 255, 255, 20));
  rule(W::TextView, "debug-special-button", ":active") = Style().color(MakeColor(255, 255, 255, 20));
  rule("transparent") = Style().backgroundColor(clear);

  // Bordered text buttons.
  const Style textButton = Style().backgroundColor(white).borderColor(MakeColor(95, 108, 117, 255))
      .borderWidths(1, 1, 1, 1).color(MakeColor(60, 77, 87, 255)).padding(1, 1, 1, 1);
  rule(W::Button, "text-button") = textButton;
  rule(W::ToggleButton, "text-button") = textButton;
  const Style textButtonActive = Style().backgroundColor(MakeColor(130, 155, 175, 200))
      .borderColor(MakeColor(76, 82, 80, 255)).color(white);
  rule(W::Button, "text-button", ":active") = textButtonActive;
  rule(W::ToggleButton, "text-button", ":active") = textButtonActive;
  const Style thirdLevelTextButton = Style().backgroundColor(MakeColor(240, 240, 240, 255))
      .borderColor(MakeColor(160, 170, 178, 255)).borderWidths(1, 1, 1, 1).color(MakeColor(60, 77, 87, 255))
      .padding(1, 4, 1, 4);
  rule(W::Button, "third-level-text-button") = thirdLevelTextButton;
  rule(W::ToggleButton, "third-level-text-button") = thirdLevelTextButton;
  const Style thirdLevelTextButtonActive = Style().backgroundColor(MakeColor(130, 155, 175, 200))
      .borderColor(MakeColor(76, 82, 80, 255)).color(white);
  rule(W::Button, "third-level-text-button", ":active") = thirdLevelTextButtonActive;
  rule(W::ToggleButton, "third-level-text-button", ":active") = thirdLevelTextButtonActive;

  // Check boxes.
  rule(W::CheckBox) = Style().backgroundColor(MakeColor(255, 255, 255, 0)).secondaryColor(MakeColor(58, 58, 58, 255))
      .color(MakeColor(63, 77, 86, 255)).padding(1, 1, 1, 1);
  rule(W::CheckBox, ":active") = Style().backgroundColor(MakeColor(255, 255, 255, 0)).secondaryColor(accent)
      .color(MakeColor(63, 77, 86, 255));
  rule(W::CheckBox, "check-box") = Style().backgroundColor(MakeColor(255, 255, 255, 0))
      .secondaryColor(MakeColor(173, 173, 173, 255)).color(lightGrey).padding(1, 1, 1, 1);
  rule(W::CheckBox, "check-box", ":disabled") = Style().secondaryColor(MakeColor(127, 127, 127, 255));
  rule(W::CheckBox, "check-box", ":hover") = Style().secondaryColor(accent);
  rule(W::CheckBox, "check-box", ":active") = Style().backgroundColor(MakeColor(255, 255, 255, 0))
      .secondaryColor(accent).color(lightGrey);
  rule("check-box") = Style().color(lightGrey);
  rule("check-box", ":hover") = Style().color(accent);
  rule("check-box", ":active") = Style().color(white);
  rule(W::CheckBox, "on-off") = Style().backgroundColor(MakeColor(255, 255, 255, 0))
      .secondaryColor(MakeColor(173, 173, 173, 255)).color(lightGrey).padding(1, 1, 1, 1);
  rule(W::CheckBox, "on-off", ":hover") = Style().secondaryColor(accent).color(white);
  rule(W::CheckBox, "on-off", ":active") = Style().secondaryColor(accent).color(white);

  // Tinted and masked images.
  rule(W::ImageView, "color-image") = Style().color(white);
  rule(W::ImageView, "color-image", ":disabled") = Style().color(MakeColor(199, 198, 200, 127));
  rule(W::ImageView, "color-image", ":hover") = Style().color(MakeColor(191, 191, 191, 255));
  rule(W::ImageView, "color-image", ":active") = Style().color(white);
  rule(W::ImageView, "color-mask-image", ":disabled") = Style().color(MakeColor(199, 198, 200, 127));
  rule(W::ImageView, "color-mask-image", ":active") = Style().color(white);
  rule(W::ImageView, "accept-mask-image") = Style().color(MakeColor(96, 176, 76, 255));
  rule(W::ImageView, "accept-mask-image", ":hover") = Style().color(MakeColor(136, 206, 106, 255));
  rule(W::ImageView, "cancel-mask-image") = Style().color(MakeColor(200, 64, 64, 255));
  rule(W::ImageView, "cancel-mask-image", ":hover") = Style().color(MakeColor(235, 104, 104, 255));
  rule(W::LayeredImageView, "scroll-mask-image") = Style().secondaryColor(clear).tertiaryColor(clear)
      .color(MakeColor(255, 255, 255, 150));
  rule(W::LayeredImageView, "scroll-mask-image", ":hover") = Style().secondaryColor(MakeColor(255, 255, 255, 100))
      .tertiaryColor(clear).color(white);
  rule(W::LayeredImageView, "scroll-mask-image", ":active") = Style().secondaryColor(accent)
      .tertiaryColor(MakeColor(255, 255, 255, 50)).color(white);

  // Buttons on dark backgrounds.
  rule("special-opaque-50") = Style().frameImage("ui/special_opaque.tga", {0, 16, 48, 64}, {0, 16, 48, 64})
      .frameExtents(16, 16, 16, 16);
  rule("button-light") = Style().backgroundColor(MakeColor(255, 255, 255, 30))
      .secondaryColor(MakeColor(255, 255, 255, 20)).tertiaryColor(MakeColor(255, 255, 255, 50)).color(white);
  rule("button-dark") = Style().backgroundColor(clear).secondaryColor(MakeColor(255, 255, 255, 0))
      .tertiaryColor(MakeColor(255, 255, 255, 30)).color(lightGrey);
  rule("finances-button") = Style().backgroundColor(clear).secondaryColor(MakeColor(255, 255, 255, 0))
      .tertiaryColor(MakeColor(255, 255, 255, 30)).borderColor(MakeColor(255, 255, 255, 30)).borderWidths(0, 0, 1, 0)
      .color(lightGrey).padding(2, 5, 2, 5);
  rule("main-big-button-dark") = Style().backgroundColor(clear).secondaryColor(MakeColor(255, 255, 255, 0))
      .tertiaryColor(MakeColor(255, 255, 255, 30)).color(lightGrey).padding(8, 12, 8, 12);
  rule("main-medium-button-dark") = Style().backgroundColor(clear).secondaryColor(MakeColor(255, 255, 255, 0))
      .tertiaryColor(MakeColor(255, 255, 255, 30)).color(lightGrey).padding(5, 8, 5, 8);
  rule("main-button-dark") = Style().backgroundColor(clear).secondaryColor(MakeColor(255, 255, 255, 0))
      .tertiaryColor(MakeColor(255, 255, 255, 30)).color(lightGrey).padding(3, 5, 3, 5);
  rule("button-light", ":disabled") = Style().color(mutedBlue);
  rule("button-dark", ":disabled") = Style().color(mutedBlue);
  rule("finances-button", ":disabled") = Style().color(grey);
  rule("main-button-dark", ":disabled") = Style().color(mutedBlue);
  rule("main-big-button-dark", ":disabled") = Style().color(mutedBlue);
  rule("main-medium-button-dark", ":disabled") = Style().color(mutedBlue);
  rule("button-light", ":hover") = Style().backgroundColor(MakeColor(255, 255, 255, 60))
      .secondaryColor(MakeColor(255, 255, 255, 100)).color(white);
  rule("button-dark", ":hover") = Style().backgroundColor(MakeColor(255, 255, 255, 20))
      .secondaryColor(MakeColor(255, 255, 255, 100)).color(lightGrey);
  rule("finances-button", ":hover") = Style().backgroundColor(MakeColor(255, 255, 255, 20))
      .secondaryColor(MakeColor(255, 255, 255, 100)).color(white);
  rule("main-big-button-dark", ":hover") = Style().backgroundColor(MakeColor(255, 255, 255, 20))
      .secondaryColor(MakeColor(255, 255, 255, 100)).color(lightGrey);
  rule("main-medium-button-dark", ":hover") = Style().backgroundColor(MakeColor(255, 255, 255, 20))
      .secondaryColor(MakeColor(255, 255, 255, 100)).color(lightGrey);
  rule("main-button-dark", ":hover") = Style().backgroundColor(MakeColor(255, 255, 255, 20))
      .secondaryColor(MakeColor(255, 255, 255, 100)).color(lightGrey);
  rule("finances-button", ":active") = Style().backgroundColor(MakeColor(130, 155, 175, 200))
      .secondaryColor(MakeColor(255, 255, 255, 50)).tertiaryColor(clear).color(white);
  rule("button-light", ":active") = Style().backgroundColor(accent).secondaryColor(MakeColor(255, 255, 255, 50))
      .tertiaryColor(clear).color(white);
  rule("button-dark", ":active") = Style().backgroundColor(accent).secondaryColor(MakeColor(255, 255, 255, 50))
      .tertiaryColor(MakeColor(255, 255, 255, 0)).color(white);
  rule("main-big-button-dark", ":active") = Style().backgroundColor(0.9f * accent)
      .secondaryColor(MakeColor(255, 255, 255, 50)).tertiaryColor(MakeColor(255, 255, 255, 0)).color(white);
  rule("main-medium-button-dark", ":active") = Style().backgroundColor(0.9f * accent)
      .secondaryColor(MakeColor(255, 255, 255, 50)).tertiaryColor(MakeColor(255, 255, 255, 0)).color(white);
  rule("main-button-dark", ":active") = Style().backgroundColor(0.9f * accent)
      .secondaryColor(MakeColor(255, 255, 255, 50)).tertiaryColor(MakeColor(255, 255, 255, 0)).color(white);
  rule("main-component-dark") = Style().backgroundColor(MakeColor(0, 0, 0, 100))
      .secondaryColor(MakeColor(255, 255, 255, 0)).tertiaryColor(MakeColor(255, 255, 255, 30))
      .borderColor(MakeColor(255, 255, 255, 20)).borderWidths(1, 1, 1, 1).color(lightGrey);
  rule("main-component-dark", ":disabled") = Style().color(grey);
  rule("main-component-dark", ":hover") = Style().backgroundColor(MakeColor(255, 255, 255, 20))
      .secondaryColor(MakeColor(255, 255, 255, 100));
  rule("main-component-dark", ":active") = Style().backgroundColor(MakeColor(130, 155, 175, 200))
      .secondaryColor(MakeColor(255, 255, 255, 50)).tertiaryColor(clear).borderColor(accent).color(white);
  rule("build-button") = Style().backgroundColor(MakeColor(255, 255, 255, 0))
      .secondaryColor(MakeColor(255, 255, 255, 0)).tertiaryColor(MakeColor(255, 255, 255, 30));
  rule("build-accept-button") = Style().backgroundColor(MakeColor(96, 176, 76, 255))
      .secondaryColor(MakeColor(255, 255, 255, 0)).tertiaryColor(MakeColor(255, 255, 255, 30));
  rule("bulldoze-confirm-button") = Style().backgroundColor(MakeColor(96, 176, 76, 255))
      .secondaryColor(MakeColor(255, 255, 255, 0)).tertiaryColor(MakeColor(255, 255, 255, 30));
  rule("bulldoze-cancel-button") = Style().backgroundColor(MakeColor(200, 64, 64, 255))
      .secondaryColor(MakeColor(255, 255, 255, 0)).tertiaryColor(MakeColor(255, 255, 255, 30));
  rule("build-cancel-button") = Style().backgroundColor(MakeColor(200, 64, 64, 255))
      .secondaryColor(MakeColor(255, 255, 255, 0)).tertiaryColor(MakeColor(255, 255, 255, 30));
  rule("build-button", ":disabled") = Style().backgroundColor(MakeColor(255, 255, 255, 20))
      .secondaryColor(MakeColor(255, 255, 255, 0)).color(mutedBlue);
  rule("build-accept-button", ":disabled") = Style().backgroundColor(MakeColor(96, 176, 76, 100))
      .secondaryColor(MakeColor(255, 255, 255, 0)).color(mutedBlue);
  rule("bulldoze-confirm-button", ":disabled") = Style().backgroundColor(MakeColor(96, 176, 76, 100))
      .secondaryColor(MakeColor(255, 255, 255, 0)).color(mutedBlue);
  rule("bulldoze-cancel-button", ":disabled") = Style().backgroundColor(MakeColor(200, 64, 64, 100))
      .secondaryColor(MakeColor(255, 255, 255, 0)).color(mutedBlue);
  rule("build-cancel-button", ":disabled") = Style().backgroundColor(MakeColor(200, 64, 64, 100))
      .secondaryColor(MakeColor(255, 255, 255, 0)).color(mutedBlue);
  rule("build-button", ":hover") = Style().backgroundColor(MakeColor(255, 255, 255, 30))
      .secondaryColor(MakeColor(255, 255, 255, 60));
  rule("build-accept-button", ":hover") = Style().backgroundColor(MakeColor(136, 206, 106, 255))
      .secondaryColor(MakeColor(255, 255, 255, 60));
  rule("bulldoze-confirm-button", ":hover") = Style().backgroundColor(MakeColor(136, 206, 106, 255))
      .secondaryColor(MakeColor(255, 255, 255, 60));
  rule("bulldoze-cancel-button", ":hover") = Style().backgroundColor(MakeColor(235, 104, 104, 255))
      .secondaryColor(MakeColor(255, 255, 255, 60));
  rule("build-cancel-button", ":hover") = Style().backgroundColor(MakeColor(235, 104, 104, 255))
      .secondaryColor(MakeColor(255, 255, 255, 60));
  rule("build-button", ":active") = Style().backgroundColor(MakeColor(130, 155, 175, 200))
      .secondaryColor(MakeColor(255, 255, 255, 100)).tertiaryColor(clear).color(white);
  rule("build-accept-button", ":active") = Style().backgroundColor(MakeColor(76, 146, 56, 255))
      .secondaryColor(MakeColor(255, 255, 255, 100)).tertiaryColor(clear).color(white);
  rule("bulldoze-confirm-button", ":active") = Style().backgroundColor(MakeColor(76, 146, 56, 255))
      .secondaryColor(MakeColor(255, 255, 255, 100)).tertiaryColor(clear).color(white);
  rule("bulldoze-cancel-button", ":active") = Style().backgroundColor(MakeColor(170, 44, 44, 255))
      .secondaryColor(MakeColor(255, 255, 255, 100)).tertiaryColor(clear).color(white);
  rule("build-cancel-button", ":active") = Style().backgroundColor(MakeColor(170, 44, 44, 255))
      .secondaryColor(MakeColor(255, 255, 255, 100)).tertiaryColor(clear).color(white);
  rule("campaign-button") = Style().backgroundColor(clear).secondaryColor(MakeColor(255, 255, 255, 0))
      .tertiaryColor(MakeColor(255, 255, 255, 30)).borderColor(MakeColor(255, 255, 255, 50)).borderWidths(1, 1, 1, 1)
      .color(white).padding(4, 10, 4, 10);
  rule("campaign-button", ":disabled") = Style().color(mutedBlue);
  rule("campaign-button", ":hover") = Style().backgroundColor(MakeColor(255, 255, 255, 20))
      .secondaryColor(MakeColor(255, 255, 255, 100)).borderColor(accent).color(white);
  rule("campaign-button", ":active") = Style().backgroundColor(MakeColor(130, 155, 175, 200))
      .secondaryColor(MakeColor(255, 255, 255, 50)).tertiaryColor(clear).borderColor(accent).borderWidths(1, 1, 1, 1)
      .color(white);

  // The labels of those buttons.
  rule(W::TextView, "button-light") = Style().backgroundColor(clear).color(white).padding(0, 2, 0, 3);
  rule(W::TextView, "button-dark") = Style().backgroundColor(clear).color(white).padding(0, 2, 0, 3);
  rule(W::TextView, "main-button-dark") = Style().backgroundColor(clear).color(lightGrey).padding(0, 2, 0, 3);
  rule(W::TextView, "main-big-button-dark") = Style().backgroundColor(clear).color(lightGrey).fontSize(20)
      .padding(0, 4, 0, 4);
  rule(W::TextView, "main-medium-button-dark") = Style().backgroundColor(clear).color(lightGrey).fontSize(16)
      .padding(0, 3, 0, 3);
  rule(W::TextView, "button-light", ":disabled") = Style().color(MakeColor(128, 128, 128, 255));
  rule(W::TextView, "button-dark", ":disabled") = Style().color(MakeColor(128, 128, 128, 255));
  rule(W::TextView, "main-button-dark", ":disabled") = Style().color(mutedBlue);
  rule(W::TextView, "main-big-button-dark", ":disabled") = Style().color(mutedBlue);
  rule(W::TextView, "main-medium-button-dark", ":disabled") = Style().color(mutedBlue);
  rule(W::TextView, "button-light", ":hover") = Style().backgroundColor(clear);
  rule(W::TextView, "button-dark", ":hover") = Style().backgroundColor(clear).color(white);
  rule(W::TextView, "main-button-dark", ":hover") = Style().color(white);
  rule(W::TextView, "main-big-button-dark", ":hover") = Style().color(white);
  rule(W::TextView, "main-medium-button-dark", ":hover") = Style().color(white);
  rule(W::TextView, "button-light", ":active") = Style().backgroundColor(clear);
  rule(W::TextView, "button-dark", ":active") = Style().backgroundColor(clear).color(white);
  rule(W::TextView, "main-button-dark", ":active") = Style().color(white);
  rule(W::TextView, "main-big-button-dark", ":active") = Style().color(white);
  rule(W::TextView, "main-medium-button-dark", ":active") = Style().color(white);

  // Colour samples, bordered containers, warnings, list and table items, fields.
  rule("color-sample") = Style().borderColor(MakeColor(0, 0, 0, 150)).borderWidths(1, 1, 1, 1);
  rule(W::List, "list-with-border") = Style().secondaryColor(MakeColor(255, 255, 255, 10))
      .borderColor(MakeColor(0, 0, 0, 80)).borderWidths(1, 1, 1, 1).padding(1, 1, 1, 1);
  rule(W::ScrollArea, "scroll-area-with-border") = Style().borderColor(MakeColor(0, 0, 0, 80))
      .borderWidths(1, 1, 1, 1);
  rule(W::Table, "table-with-border") = Style().borderColor(MakeColor(0, 0, 0, 80)).borderWidths(1, 1, 1, 1)
      .padding(1, 1, 1, 1);
  rule(W::TextView, "vehicle-warning") = Style().color(MakeColor(240, 190, 60, 255)).padding(2, 2, 2, 2);
  rule(W::TextView, "intel-hd-warning") = Style().color(MakeColor(240, 190, 60, 255));
  rule("vehicle-list-item") = Style().backgroundColor(MakeColor(126, 127, 128, 200))
      .backgroundImage("ui/vehicle_list_background.tga", {0, 0, 100, 100}, {0, 0, 10, 10});
  rule("game-menu-list-item", ":active") = Style().backgroundColor(MakeColor(130, 155, 175, 200)).color(white);
  rule("main-menu-list-item", ":active") = Style().backgroundColor(accent).color(white);
  rule("combo-box-list-item", ":active") = Style().backgroundColor(accent).color(white);
  rule("main-menu-table-item", ":hover") = Style().backgroundColor(MakeColor(255, 255, 255, 20)).color(white);
  rule(W::ImageView, "main-menu-table-item", ":hover") = Style().color(accent);
  rule("game-menu-table-item", ":active") = Style().backgroundColor(MakeColor(130, 155, 175, 200)).color(white);
  rule("main-menu-table-item", ":active") = Style().backgroundColor(MakeColor(130, 155, 175, 200)).color(white);
  rule(W::ImageView, "main-menu-table-item", ":active") = Style().color(white);
  rule(W::Table) = Style().spacing(20, 2);
  rule(W::CTextInputField) = Style().backgroundColor(white).borderWidths(1, 1, 1, 1).padding(1, 1, 1, 1);
  rule(W::DoubleSpinBox) = Style().backgroundColor(white).borderWidths(1, 1, 1, 1).padding(0, 1, 0, 1);

  // Overlay labels, messages and dialog titles.
  rule(W::TextView, "overlay-label") = Style().backgroundColor(MakeColor(0, 0, 0, 150)).color(white)
      .padding(2, 4, 2, 4);
  rule(W::TextView, "overlay-label", ":active") = Style().backgroundColor(clear).color(white);
  rule(W::TextView, "error-message") = Style().color(MakeColor(230, 80, 80, 255));
  rule(W::TextView, "warning-message") = Style().color(MakeColor(240, 190, 60, 255));
  rule(W::TextView, "success-message") = Style().color(MakeColor(120, 200, 100, 255));
  rule(W::TextView, "task-message") = Style().color(lightGrey).fontSize(14);
  rule(W::TextView, "hint-message") = Style().backgroundColor(MakeColor(190, 202, 214, 255))
      .backgroundImage("ui/campaign/hint-icon.tga", {0, 11, 11, 11}, {0, 18, 18, 18})
      .color(MakeColor(190, 202, 214, 255)).fontSize(12).padding(2, 3, 3, 20);
  rule("error-list-item") = Style().backgroundColor(clear).padding(2, 4, 2, 4);
  rule("error-list-item", ":hover") = Style().backgroundColor(MakeColor(255, 255, 255, 20)).color(white);
  rule("error-list-item", ":active") = Style().backgroundColor(MakeColor(130, 155, 175, 200)).color(white);
  rule(W::TextView, "dialog-title") = Style().color(white).font(bold).fontSize(20);

  // Tabs and windows.
  rule("tab-widget-indicator") = Style().borderColor(MakeColor(130, 155, 175, 0)).borderWidths(0, 0, 2, 0)
      .color(lightGrey).padding(3, 3, 3, 3);
  rule("tab-widget-indicator", ":hover") = Style().color(accent);
  rule("tab-widget-indicator", ":active") = Style().backgroundColor(MakeColor(255, 255, 255, 0)).borderColor(accent)
      .borderWidths(0, 0, 2, 0).color(white);
  rule("tab-widget-content") = Style().backgroundColor(MakeColor(255, 255, 255, 0)).padding(10, 0, 0, 0);
  rule(W::Window) = Style().frameImage("ui/l1_window_shadow.tga", {0, 16, 48, 64}, {0, 16, 48, 64})
      .frameExtents(16, 16, 16, 16);
  rule(W::Window, ":active") = Style().backgroundColor(MakeColor(255, 255, 255, 150));

  // Window shadows, title bars and the close button.
  rule("window-shadow") = Style().frameImage("ui/window_shadow.tga", {0, 8, 24, 32}, {0, 8, 24, 32})
      .frameExtents(4, 4, 4, 4);
  rule("window-shadow-top-left") = Style().frameImage("ui/window_shadow.tga", {0, 8, 16, 16}, {0, 8, 16, 16})
      .frameExtents(4, 0, 0, 4);
  rule("window-shadow-top-right") = Style().frameImage("ui/window_shadow.tga", {16, 16, 24, 32}, {0, 8, 16, 16})
      .frameExtents(4, 4, 0, 0);
  rule("window-shadow-top") = Style().frameImage("ui/window_shadow.tga", {16, 16, 16, 16}, {0, 8, 16, 16})
      .frameExtents(4, 0, 0, 0);
  rule("window-shadow-bottom-left") = Style().frameImage("ui/window_shadow.tga", {0, 8, 16, 16}, {16, 16, 24, 32})
      .frameExtents(0, 0, 4, 4);
  rule("window-shadow-bottom-right") = Style().frameImage("ui/window_shadow.tga", {16, 16, 24, 32}, {16, 16, 24, 32})
      .frameExtents(0, 4, 4, 0);
  rule("window-shadow-right-bottom-left") = Style()
      .frameImage("ui/window_shadow.tga", {0, 8, 24, 32}, {16, 16, 24, 32}).frameExtents(0, 4, 4, 4);
  rule("window-title-bar") = Style().color(0.9f * lightGrey);
  rule("window-title-bar-focus") = Style().color(white);
  rule(W::TextView, "window-title") = Style().font(bold).fontSize(14);
  rule("window-title-input") = Style().backgroundColor(white).color(MakeColor(85, 85, 85, 255));
  rule(W::ImageView, "window-close") = Style().color(white);
  rule(W::ImageView, "window-close", ":hover") = Style().backgroundColor(MakeColor(190, 5, 5, 255)).color(white);
  rule(W::ImageView, "window-close", ":active") = Style().backgroundColor(MakeColor(190, 75, 75, 255)).color(white);

  // Window content and masks, popups, third-level panels and the in-game buttons.
  rule("window-content") = Style().backgroundColor(clear).color(lightGrey).padding(5, 5, 5, 5);
  rule("window-mask") = Style().backgroundImage("ui/window_mask.tga", {0, 3, 13, 16}, {0, 3, 13, 16});
  rule("window-mask-top") = Style().backgroundImage("ui/window_mask.tga", {0, 3, 13, 16}, {0, 3, 8, 8});
  rule("window-mask-right") = Style().backgroundImage("ui/window_mask.tga", {8, 8, 13, 16}, {0, 3, 13, 16});
  rule("window-mask-bottom") = Style().backgroundImage("ui/window_mask.tga", {0, 3, 13, 16}, {8, 8, 13, 16});
  rule("window-mask-left") = Style().backgroundImage("ui/window_mask.tga", {0, 3, 8, 8}, {0, 3, 13, 16});
  rule("window-mask-top-left") = Style().backgroundImage("ui/window_mask.tga", {0, 3, 8, 8}, {0, 3, 8, 8});
  rule("window-mask-top-right") = Style().backgroundImage("ui/window_mask.tga", {8, 8, 13, 16}, {0, 3, 8, 8});
  rule("window-mask-bottom-left") = Style().backgroundImage("ui/window_mask.tga", {0, 3, 8, 8}, {8, 8, 13, 16});
  rule("window-mask-bottom-right") = Style().backgroundImage("ui/window_mask.tga", {8, 8, 13, 16}, {8, 8, 13, 16});
  rule("bulldozer-bar") = Style().backgroundColor(MakeColor(241, 229, 50, 255))
      .backgroundImage("ui/bulldozer_bar.tga", {0, 5, 1115, 1120}, {0, 10, 20, 40});
  rule("window-title-bar", "error-dialog") = Style().backgroundColor(MakeColor(150, 40, 40, 255))
      .color(0.935f * lightGrey);
  rule("window-title-bar-focus", "error-dialog") = Style().backgroundColor(MakeColor(190, 50, 50, 255)).color(white);
  rule("popup") = Style().backgroundColor(MakeColor(35, 35, 35, 230)).borderColor(MakeColor(60, 60, 60, 250))
      .borderWidths(1, 1, 1, 1).color(lightGrey).padding(3, 3, 3, 3)
      .frameImage("ui/l1_window_shadow.tga", {0, 16, 48, 64}, {0, 16, 48, 64}).frameExtents(16, 16, 16, 16);
  rule("third-level") = Style().backgroundColor(MakeColor(255, 255, 255, 235)).color(MakeColor(58, 58, 58, 255));
  rule("third-level-content") = Style().backgroundColor(clear).padding(5, 5, 5, 5);
  rule("third-level-background") = Style().backgroundColor(white)
      .backgroundImage("ui/menu_bar.tga", {0, 23, 27, 50}, {0, 10, 20, 80});
  rule("third-level-params") = Style().backgroundColor(MakeColor(255, 255, 255, 0))
      .frameImage("ui/l1_settings_window_shadow.tga", {0, 16, 48, 64}, {0, 16, 48, 64}).frameExtents(16, 16, 16, 16);
  rule("third-level-params-title-bar") = Style().backgroundColor(MakeColor(235, 235, 235, 255))
      .color(MakeColor(58, 58, 58, 255)).padding(3, 5, 3, 5);
  rule("third-level-params-content") = Style().backgroundColor(white).padding(5, 5, 5, 5);
  rule("different") = Style().color(MakeColor(240, 190, 60, 255));
  rule("construction-menu-indicator") = Style().backgroundColor(clear).padding(3, 3, 3, 3);
  rule("construction-menu-indicator", ":disabled") = Style().color(MakeColor(255, 255, 255, 80));
  rule("construction-menu-indicator", ":hover") = Style().color(white);
  rule("construction-menu-indicator", ":active") = Style().backgroundColor(0.9f * accent).color(white);
  rule("construction-menu-indicator-background") = Style().backgroundColor(MakeColor(0, 0, 0, 80));
  rule("construction-menu-indicator-background", ":hover") = Style().backgroundColor(MakeColor(255, 255, 255, 40));
  rule("construction-menu-indicator-background", ":active") = Style().backgroundColor(MakeColor(130, 155, 175, 150));
  rule("stats-button") = Style().backgroundColor(clear).secondaryColor(MakeColor(255, 255, 255, 0));
  rule("stats-button", ":disabled") = Style().color(grey);
  rule("stats-button", ":hover") = Style().color(white);
  rule("stats-button", ":active") = Style().backgroundColor(clear).color(white);
  rule("stats-button", "color-image") = Style().color(white);
  rule("gamespeed-button") = Style().backgroundColor(clear).secondaryColor(MakeColor(255, 255, 255, 0));
  rule("gamespeed-button", ":disabled") = Style().color(grey);
  rule("gamespeed-button", ":hover") = Style().color(white);
  rule("gamespeed-button", ":active") = Style().color(white);
  rule("gamespeed-button-background") = Style().backgroundColor(MakeColor(0, 0, 0, 80));
  rule("gamespeed-button-background", ":hover") = Style().backgroundColor(MakeColor(255, 255, 255, 30));
  rule("gamespeed-button-background", ":active") = Style().backgroundColor(MakeColor(130, 155, 175, 150));
  rule("message-button") = Style().backgroundColor(clear).secondaryColor(MakeColor(255, 255, 255, 0));
  rule("message-button", ":disabled") = Style().color(grey);
  rule("message-button", ":hover") = Style().color(white);
  rule("message-button", ":active") = Style().backgroundColor(0.9f * accent).color(white);
  rule("warnings-component") = Style().backgroundColor(MakeColor(0, 0, 0, 120)).padding(2, 2, 2, 2);
  rule("simple-button") = Style().backgroundColor(clear).color(lightGrey);
  rule("simple-button", ":disabled") = Style().backgroundColor(clear).color(MakeColor(150, 150, 150, 255));
  rule("simple-button", ":hover") = Style().backgroundColor(clear).color(accent);
  rule("simple-button", ":active") = Style().backgroundColor(clear).color(white);
  rule("message-button", "color-image") = Style().color(white);
  rule("invisible") = Style().backgroundColor(clear).color(clear);
  rule("invisible", ":active") = Style().backgroundColor(clear).color(clear);

  // Construction, in-game menu, bulldozer, zone tables and loading screens.
  rule(W::ImageView, "construction") = Style().backgroundColor(MakeColor(255, 255, 255, 0));
  rule(W::ImageView, "construction", ":disabled") = Style().color(MakeColor(255, 255, 255, 100));
  rule(W::ImageView, "construction", ":hover") = Style().backgroundColor(MakeColor(217, 237, 253, 230))
      .backgroundImage("ui/l3_construction_edge.tga", {0, 50, 50, 100}, {0, 50, 50, 100}).color(white);
  rule(W::ImageView, "construction", ":active") = Style().backgroundColor(MakeColor(217, 237, 253, 230))
      .backgroundImage("ui/l3_construction_active.tga", {0, 50, 50, 100}, {0, 50, 50, 100}).color(white);
  rule("ingame-menu-button") = Style().backgroundColor(clear);
  rule("ingame-menu-button", ":disabled") = Style().color(MakeColor(255, 255, 255, 100));
  rule("ingame-menu-button", ":hover") = Style().backgroundColor(MakeColor(255, 255, 255, 30)).color(white);
  rule("ingame-menu-button", ":active") = Style().backgroundColor(0.9f * accent).color(white);
  rule("bulldozer") = Style().backgroundColor(clear);
  rule("bulldozer", ":disabled") = Style().color(MakeColor(255, 255, 255, 100));
  rule("bulldozer", ":hover") = Style().backgroundColor(MakeColor(241, 229, 50, 100)).color(white);
  rule("bulldozer", ":active") = Style().backgroundColor(MakeColor(241, 229, 50, 255))
      .color(MakeColor(58, 58, 58, 255));
  rule("construction-info") = Style().backgroundColor(MakeColor(235, 235, 255, 200))
      .backgroundImage("ui/construction_tooltip.tga", {0, 50, 50, 100}, {0, 1, 18, 19}).color(lightGrey)
      .padding(5, 5, 5, 5);
  rule("construction-tooltip") = Style().backgroundColor(MakeColor(235, 235, 255, 200))
      .backgroundImage("ui/construction_tooltip.tga", {0, 50, 50, 100}, {0, 1, 18, 19}).color(lightGrey)
      .padding(5, 8, 5, 10);
  rule(W::Table, "residential") = Style().secondaryColor(MakeColor(93, 170, 70, 40))
      .tertiaryColor(MakeColor(93, 170, 70, 20));
  rule(W::Table, "commercial") = Style().secondaryColor(MakeColor(70, 120, 200, 40))
      .tertiaryColor(MakeColor(70, 120, 200, 20));
  rule(W::Table, "industrial") = Style().secondaryColor(MakeColor(220, 180, 40, 40))
      .tertiaryColor(MakeColor(220, 180, 40, 20));
  rule(W::TextView, "loading-screen") = Style().color(white).fontSize(22);
  rule(W::TextView, "loading-screen-mission") = Style().color(white).fontSize(26);
  rule(W::TextView, "loading-screen-tip") = Style().color(lightGrey).fontSize(16);
  rule(W::TextView, "campaign-finished") = Style().color(white).fontSize(26);

  // Missions and tasks.
  rule("mission-panel") = Style().backgroundColor(MakeColor(0, 0, 0, 150)).padding(5, 5, 5, 5);
  rule("mission-panel-task") = Style().color(lightGrey).padding(2, 5, 2, 5);
  rule("mission-panel-task-button") = Style().backgroundColor(clear);
  rule("mission-panel-task-button", ":hover") = Style().backgroundColor(MakeColor(255, 255, 255, 20)).color(white);
  rule("mission-panel-task-button", ":active") = Style().backgroundColor(MakeColor(130, 155, 175, 200)).color(white);
  rule(W::List, "task-select") = Style().backgroundColor(clear).secondaryColor(MakeColor(255, 255, 255, 10))
      .tertiaryColor(MakeColor(0, 0, 0, 5)).borderColor(MakeColor(255, 255, 255, 20)).borderWidths(0, 0, 0, 1);
  rule(W::TextView, "task-select-button", "task-active") = Style().color(white);
  rule(W::TextView, "task-select-button", "task-active", ":active") = Style().backgroundColor(clear).color(white);
  rule(W::TextView, "task-select-button", "task-completed") = Style().color(MakeColor(120, 200, 100, 255));
  rule(W::TextView, "task-select-button", "task-completed", ":active") = Style().backgroundColor(clear).color(white);
  rule(W::TextView, "task-select-button") = Style().color(lightGrey).padding(3, 5, 3, 5);
  rule(W::TextView, "task-select-button", ":hover") = Style().color(accent);
  rule(W::TextView, "task-select-button", ":active") = Style().backgroundColor(clear).color(white);
  rule(W::TextView, "task-select-button", ":disabled") = Style().color(grey);
  rule(W::TextView, "game-menu", "achievement-title") = Style().color(white).fontSize(14);
  rule(W::TextView, "game-menu", "achievement-desc") = Style().color(mutedBlue);

  // Game menu options, fields and sliders; table headers.
  const Style gameMenuOptionButton = Style().backgroundColor(clear).borderColor(MakeColor(255, 255, 255, 30))
      .borderWidths(1, 1, 1, 1).color(lightGrey).padding(2, 6, 2, 6);
  rule(W::Button, "game-menu-option-button") = gameMenuOptionButton;
  rule(W::ToggleButton, "game-menu-option-button") = gameMenuOptionButton;
  const Style gameMenuOptionButtonHover = Style().backgroundColor(MakeColor(255, 255, 255, 20))
      .borderColor(MakeColor(255, 255, 255, 60)).color(white);
  rule(W::Button, "game-menu-option-button", ":hover") = gameMenuOptionButtonHover;
  rule(W::ToggleButton, "game-menu-option-button", ":hover") = gameMenuOptionButtonHover;
  const Style gameMenuOptionButtonActive = Style().backgroundColor(MakeColor(130, 155, 175, 200)).borderColor(accent)
      .borderWidths(1, 1, 1, 1).color(white);
  rule(W::Button, "game-menu-option-button", ":active") = gameMenuOptionButtonActive;
  rule(W::ToggleButton, "game-menu-option-button", ":active") = gameMenuOptionButtonActive;
  rule(W::CTextInputField, "game-menu") = Style().backgroundColor(MakeColor(34, 34, 34, 255)).color(lightGrey);
  rule(W::CTextInputField, "game-menu", ":disabled") = Style().color(grey);
  rule(W::CTextInputField, "editor-menu", ":active") = Style().borderColor(accent);
  rule(W::DoubleSpinBox, "game-menu") = Style().backgroundColor(MakeColor(34, 34, 34, 255)).color(lightGrey);
  rule(W::DoubleSpinBox, "game-menu", ":disabled") = Style().color(grey);
  rule(W::DoubleSpinBox, "editor-menu", ":active") = Style().borderColor(accent);
  rule(W::Slider, "slider") = Style().backgroundColor(clear);
  rule(W::Slider, "slider", ":disabled") = Style().color(grey);
  rule(W::Slider, "editor-menu", ":active") = Style().backgroundColor(editorMenuActive);
  rule("table-header") = Style().backgroundColor(MakeColor(0, 0, 0, 60)).secondaryColor(MakeColor(255, 255, 255, 10))
      .color(lightGrey).padding(2, 4, 2, 4);
  rule("table-header", ":hover") = Style().backgroundColor(MakeColor(255, 255, 255, 20)).color(white);
  rule("table-header", ":active") = Style().backgroundColor(accent).color(white);

  // The main menu.
  rule(W::TextView, "main-menu-button-big") = Style().color(white).fontSize(26);
  rule(W::TextView, "main-menu-button-big", ":hover") = Style().color(accent);
  rule(W::TextView, "main-menu-button-big", ":active") = Style().color(white);
  rule(W::TextView, "main-menu-button-big", ":disabled") = Style().color(grey);
  const Style mainMenuButtonBig = Style().backgroundColor(clear).font(regular).padding(10, 20, 10, 20);
  rule(W::Button, "main-menu-button-big") = mainMenuButtonBig;
  rule(W::ToggleButton, "main-menu-button-big") = mainMenuButtonBig;
  rule(W::TextView, "main-menu-option-button") = Style().color(lightGrey).fontSize(16);
  rule(W::TextView, "main-menu-option-button", ":hover") = Style().color(accent);
  rule(W::TextView, "main-menu-option-button", ":active") = Style().color(white);
  rule(W::TextView, "main-menu-option-button", ":disabled") = Style().color(grey);
  const Style mainMenuOptionButton = Style().backgroundColor(clear).borderColor(MakeColor(255, 255, 255, 0))
      .borderWidths(0, 0, 2, 0).padding(4, 10, 4, 10);
  rule(W::Button, "main-menu-option-button") = mainMenuOptionButton;
  rule(W::ToggleButton, "main-menu-option-button") = mainMenuOptionButton;
  const Style mainMenuOptionButtonHover = Style().backgroundColor(MakeColor(255, 255, 255, 15));
  rule(W::Button, "main-menu-option-button", ":hover") = mainMenuOptionButtonHover;
  rule(W::ToggleButton, "main-menu-option-button", ":hover") = mainMenuOptionButtonHover;
  const Style mainMenuOptionButtonActive = Style().backgroundColor(clear).borderColor(accent).borderWidths(0, 0, 2, 0);
  rule(W::Button, "main-menu-option-button", ":active") = mainMenuOptionButtonActive;
  rule(W::ToggleButton, "main-menu-option-button", ":active") = mainMenuOptionButtonActive;
  const Style mainMenuOptionButtonDisabled = Style().backgroundColor(clear);
  rule(W::Button, "main-menu-option-button", ":disabled") = mainMenuOptionButtonDisabled;
  rule(W::ToggleButton, "main-menu-option-button", ":disabled") = mainMenuOptionButtonDisabled;
  rule(W::CLabel, "main-menu-label") = Style().color(white);
  rule(W::CLabel, "main-menu-label", ":disabled") = Style().color(grey);
  rule("main-menu-guide") = Style().backgroundColor(MakeColor(0, 0, 0, 100)).color(lightGrey).padding(10, 10, 10, 10);
  rule(W::Button, "main-menu-guide") = Style().backgroundColor(clear).borderColor(MakeColor(255, 255, 255, 40))
      .borderWidths(1, 1, 1, 1);
  rule(W::Button, "main-menu-guide", ":hover") = Style().backgroundColor(MakeColor(255, 255, 255, 20))
      .borderColor(accent).borderWidths(1, 1, 1, 1).color(accent);
  rule(W::Button, "main-menu-guide", ":active") = Style().backgroundColor(accent).borderColor(accent)
      .borderWidths(1, 1, 1, 1).color(white);
  rule(W::TextView, "main-menu") = Style().color(lightGrey);
  rule(W::TextView, "main-menu", ":disabled") = Style().color(grey);
  rule(W::TextView, "main-menu", ":hover") = Style().color(accent);
  rule(W::TextView, "main-menu", ":active") = Style().color(white);
  rule(W::TextView, "main-menu-link") = Style().color(accent);
  rule(W::TextView, "main-menu-link", ":disabled") = Style().color(grey);
  rule(W::TextView, "main-menu-link", ":hover") = Style().color(white);
  rule(W::TextView, "main-menu-link", ":active") = Style().color(0.9f * accent);
  rule(W::CTextInputField, "main-menu") = Style().backgroundColor(MakeColor(34, 34, 34, 255))
      .borderColor(MakeColor(255, 255, 255, 20)).color(lightGrey);
  rule(W::CTextInputField, "main-menu", ":disabled") = Style().color(grey);
  rule(W::ScrollArea, "main-menu") = Style().backgroundColor(MakeColor(0, 0, 0, 25)).color(lightGrey);
  rule(W::List, "main-menu") = Style().backgroundColor(MakeColor(0, 0, 0, 25)).borderColor(MakeColor(0, 0, 0, 50))
      .borderWidths(1, 1, 1, 1).color(lightGrey).padding(1, 1, 1, 1);
  rule(W::Table, "main-menu") = Style().backgroundColor(MakeColor(0, 0, 0, 25)).borderColor(MakeColor(0, 0, 0, 50))
      .borderWidths(1, 1, 1, 1).color(lightGrey).padding(1, 1, 1, 1);
  rule(W::Table, ":hover") = Style().secondaryColor(MakeColor(255, 255, 255, 20))
      .tertiaryColor(MakeColor(255, 255, 255, 20));
  rule(W::Table, ":active") = Style().secondaryColor(MakeColor(206, 233, 255, 75))
      .tertiaryColor(MakeColor(206, 233, 255, 75));
  rule(W::TextView, "main-subtitle") = Style().color(lightGrey).fontSize(20);

  // Scroll bars, spin boxes and scenario buttons.
  rule(W::ScrollBar) = Style().backgroundColor(MakeColor(50, 50, 50, 255))
      .secondaryColor(MakeColor(100, 100, 100, 255));
  rule(W::ScrollBar, ":disabled") = Style().backgroundColor(MakeColor(50, 50, 50, 255))
      .secondaryColor(MakeColor(75, 75, 75, 255));
  rule(W::ScrollBar, ":hover") = Style().backgroundColor(MakeColor(50, 50, 50, 255))
      .secondaryColor(MakeColor(100, 100, 100, 255));
  rule(W::ScrollBar, ":active") = Style().backgroundColor(MakeColor(50, 50, 50, 255))
      .secondaryColor(MakeColor(100, 100, 100, 255));
  rule(W::ImageView, "scroll-bar-button") = Style().backgroundColor(MakeColor(50, 50, 50, 255));
  rule(W::ImageView, "scroll-bar-button", ":disabled") = Style().backgroundColor(MakeColor(50, 50, 50, 255));
  rule(W::ImageView, "scroll-bar-button", ":hover") = Style().backgroundColor(MakeColor(65, 65, 65, 255));
  rule(W::ImageView, "scroll-bar-button", ":active") = Style().backgroundColor(MakeColor(65, 65, 65, 255));
  rule(W::SpinBox, "spin-box") = Style().backgroundColor(MakeColor(132, 132, 132, 100)).color(lightGrey);
  rule(W::Button, "spin-box") = Style().borderColor(0.8f * lightGrey).color(lightGrey);
  rule(W::Button, "spin-box", ":disabled") = Style().borderColor(grey).color(grey);
  rule(W::Button, "spin-box", ":hover") = Style().borderColor(0.9f * white).color(white);
  rule(W::Button, "spin-box", ":active") = Style().backgroundColor(accent).borderColor(white).color(white);
  rule(W::TextView, "spin-box") = Style().color(lightGrey).padding(0, 5, 0, 6);
  rule(W::ImageView, "scenario-button") = Style().color(MakeColor(255, 255, 255, 200));
  rule(W::ImageView, "scenario-button", ":disabled") = Style().color(MakeColor(255, 255, 255, 80));
  rule(W::ImageView, "scenario-button", ":hover") = Style().backgroundColor(MakeColor(255, 255, 255, 30)).color(white);
  rule(W::ImageView, "scenario-button", ":active") = Style().backgroundColor(clear).color(white);

  // Main menu tabs, missions, achievements and credits.
  rule("main-menu", "tab-widget-indicator") = Style().borderColor(MakeColor(63, 77, 86, 0)).borderWidths(0, 0, 2, 0)
      .fontSize(16).padding(5, 5, 5, 5);
  rule("main-menu", "tab-widget-indicator", ":hover") = Style().color(MakeColor(200, 200, 200, 255));
  rule("main-menu", "tab-widget-indicator", ":active") = Style().backgroundColor(MakeColor(58, 58, 58, 0))
      .borderColor(MakeColor(63, 77, 86, 150)).borderWidths(0, 0, 2, 0).color(white);
  rule("main-menu", "tab-widget-content") = Style().backgroundColor(MakeColor(58, 58, 58, 0)).padding(15, 3, 3, 3);
  rule(W::List, "mission-select") = Style().backgroundColor(MakeColor(0, 0, 0, 60))
      .secondaryColor(MakeColor(255, 255, 255, 10)).borderColor(MakeColor(0, 0, 0, 80)).borderWidths(1, 1, 1, 1);
  rule(W::TextView, "mission-select-button") = Style().color(lightGrey).padding(3, 6, 3, 6);
  rule(W::TextView, "mission-select-button", ":hover") = Style().color(accent);
  rule(W::TextView, "mission-select-button", ":active") = Style().backgroundColor(clear).color(white);
  rule(W::TextView, "mission-select-button", ":disabled") = Style().color(grey);
  rule("mission-content-box") = Style().backgroundColor(MakeColor(0, 0, 0, 100)).padding(10, 10, 10, 10);
  rule("mission-title") = Style().color(white).fontSize(20);
  rule(W::TextView, "main-menu", "achievement-title") = Style().color(white).fontSize(16);
  rule(W::TextView, "main-menu", "achievement-desc") = Style().color(lightGrey);
  rule(W::CComponent, "main-menu", "achievement") = Style().backgroundColor(MakeColor(0, 0, 0, 50))
      .borderColor(MakeColor(255, 255, 255, 20)).borderWidths(0, 0, 1, 0).padding(5, 5, 5, 5);
  rule(W::TextView, "credits-header-1") = Style().color(white).font(bold).fontSize(22);
  rule(W::TextView, "credits-header-2") = Style().color(accent).font(bold).fontSize(16);
  rule(W::TextView, "credits-name") = Style().color(lightGrey).fontSize(14);
}
