/*
 * Builds the input widgets that edit single values of a metadata table: numbers, sliders, texts,
 * options, textures, colours, matrices and booleans. Apart from the text input, which passes its
 * text to a handler, they keep the address of the caller's value, write to it on a user change and
 * then call changed. The value must therefore outlive the widget and stay at its address. Texture
 * and colour answers can come late, so these inputs check a lifetime token before they touch
 * anything. Initial values are set before handlers are connected, so that building an input does
 * not count as an edit.
 */
#include "ui/metadata_editors.h"

#include "lib/ui/boxlayout.h"
#include "lib/ui/button.h"
#include "lib/ui/buttonfactory.h"
#include "lib/ui/combobox.h"
#include "lib/ui/compositefactory.h"
#include "lib/ui/scrollarea.h"
#include "lib/ui/doublespinbox.h"
#include "lib/ui/slider.h"
#include "lib/ui/tablelayout.h"
#include "lib/ui/textinputfield.h"
#include "lib/ui/textview.h"
#include "lib/ui/togglebutton.h"
#include "lib/ui/ui_util.h"

#include <boost/format.hpp>
#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace UI {

namespace {

// The format's default precision is six significant digits, so 0.1234567 shows as 0.123457. The
// text is for display; the stored value keeps its full precision.
std::string FormatNumber(double value) { return (boost::format("%1%") % value).str(); }

CBoxLayout* Row(ILayoutItem* item) {
  auto* layout = new CBoxLayout(0);
  layout->AddItem(item);
  return layout;
}

// The colour at 1, 2, 3 of the table (0 for a missing or non-number entry).
CVec3f ReadColor(const lua::Table& table) {
  float c[3] = {0.0f, 0.0f, 0.0f};
  for (int i = 0; i < 3; ++i) {
    const lua::Value* v = table.Find(i + 1);
    // The type is tested first because this form of boost::get throws when the value holds another
    // type. Keys count from 1 as in Lua, hence i + 1.
    if (v != nullptr && v->which() == 2) c[i] = static_cast<float>(boost::get<double>(*v));
  }
  return CVec3f(c[0], c[1], c[2]);
}

// Sets the tooltip and the background but does not refresh the widget. For a sample already on
// screen the caller has to call UpdateStyle afterwards, as CreateColorInput does.
void ShowColor(CComponent* sample, const CVec3f& color) {
  sample->SetTooltipText((boost::format("%1%/%2%/%3%") % ColorComponentToString(color.x) %
                          ColorComponentToString(color.y) % ColorComponentToString(color.z))
                             .str());
  sample->GetInstanceStyle().backgroundColor = ToColor4(color);
}

// The slider input's value label: the number, light red outside [min, max].
struct SliderLabel {
  TextView* label;
  double min;
  double max;
  // The limits themselves count as inside: with a range of 0 to 1, the value 1 is white and 1.5 is
  // red.
  void Show(double v) const {
    label->SetText(FormatNumber(v));
    label->GetInstanceStyle().color =
        (v < min || v > max) ? CVec4f(1.0f, 60.0f / 255.0f, 60.0f / 255.0f, 1.0f) : CVec4f(1.0f, 1.0f, 1.0f, 1.0f);
    label->UpdateStyle();
  }
};

// Slider positions 0 .. n over [min, max], computed in single precision.
struct SliderScale {
  double min;
  double max;
  int n;
  // Rounds down to a position: for 0 to 1 with n = 4, 0.3 gives 1.2 and so position 1, which
  // Number turns back into 0.25. Values outside the range land on the nearest end. min and max
  // must differ, or the division has no usable result.
  int Position(double v) const {
    float p = static_cast<float>((v - min) / (max - min)) * static_cast<float>(n);
    p = std::min(std::max(p, 0.0f), static_cast<float>(n));
    return static_cast<int>(p);
  }
  double Number(int p) const {
    float v = static_cast<float>(p) / static_cast<float>(n) * static_cast<float>(max - min) + static_cast<float>(min);
    // Single precision arithmetic can land slightly beyond a limit, so the result is clamped once
    // more. n must not be 0, as it is the divisor above.
    v = std::min(std::max(v, static_cast<float>(min)), static_cast<float>(max));
    return v;
  }
};

}  // namespace

// isInteger affects the step alone; the number is stored as the spin box delivers it.
CBoxLayout* CreateNumberInput(double& value, bool isInteger, ChangedFn changed, double min, double max, double step) {
  auto* spinBox = new DoubleSpinBox("game-menu", "");
  spinBox->SetMinimumSize(CVec2i(50, 17));
  spinBox->AddStyleClass("game-menu");
  spinBox->AddStyleClass("editor-menu");
  double spinStep;
  if (isInteger) {
    // An integer step is rounded to the nearest whole number and is at least 1: 2.5 gives 3, 0.4
    // gives 1. Other steps are at least 0.05, so a caller with no step of its own can pass -1.
    const int rounded = static_cast<int>(std::floor(step + 0.5));
    spinStep = rounded < 2 ? 1 : rounded;
  } else {
    spinStep = step > 0.05 ? step : 0.05;
  }
  spinBox->SetStep(spinStep);
  spinBox->SetMinimum(min);
  spinBox->SetMaximum(max);
  spinBox->SetValue(value);
  double* address = &value;
  spinBox->ConnectValueChanged([address, changed](double v) {
    *address = v;
    changed();
  });
  return Row(spinBox);
}

int SliderSteps(double min, double max, double step) {
  return static_cast<int>(std::ceil(static_cast<float>((max - min) / step)));
}

// Combines a slider with a value label that turns into a text field when clicked. Either the label
// button or the field is visible. The slider's handler is the one place that writes the value, and
// typed numbers go through the slider too.
CBoxLayout* CreateSliderInput(double min, double max, double step, double& value, ChangedFn changed,
                              std::function<bool(const std::string&)> filter) {
  auto* label = new TextView("");
  label->SetMinimumSize(CVec2i(51, 5));
  label->GetInstanceStyle().padding = MakeInt4(0, 0, 0, 3);
  auto* labelButton = new Button(label);

  auto* field = new CTextInputField("");
  field->SetInputFilter(std::move(filter));
  field->AddStyleClass("game-menu");
  field->AddStyleClass("editor-menu");
  field->SetMinimumSize(CVec2i(50, 15));
  field->SetMaximumSize(CVec2i(50, -1));
  field->SetVisible(false, false);

  const SliderScale scale{min, max, SliderSteps(min, max, step)};
  const SliderLabel shown{label, min, max};
  // Shows the value as stored, not as the slider would round it. An out-of-range value thus
  // appears in red until the user changes it.
  shown.Show(value);

  auto* slider = new Slider(true, true);
  slider->SetSingleStep(1);
  slider->SetMinimum(0);
  slider->SetMaximum(scale.n);
  // The default is set to the starting position and then applied by ResetValue. The handler is
  // connected further down, so the rounded position does not overwrite the stored value here.
  slider->SetDefaultValue(scale.Position(value));
  slider->ResetValue();
  slider->SetExpanding(0, 2);
  slider->SetMinimumSize(CVec2i(75, 5));
  slider->AddStyleClass("slider");
  slider->AddStyleClass("editor-menu");

  double* address = &value;
  slider->ConnectValueChanged([address, scale, shown, changed](int p) {
    *address = scale.Number(p);
    shown.Show(*address);
    changed();
  });
  labelButton->ConnectClicked([field, label, labelButton] {
    field->SetText(label->GetText(), true);
    field->SelectAll();
    labelButton->SetVisible(false, true);
    field->SetVisible(true, true);
    field->RequestFocus();
  });
  // Closes the field. A typed number moves the slider to the matching position, so 0.3 on a 0 to 1
  // scale of 4 steps ends as 0.25. Text that is not a number leaves the slider alone. In both
  // cases the label is rewritten from the slider's position.
  auto commit = [field, slider, labelButton, scale, shown] {
    try {
      const float typed = boost::lexical_cast<float>(field->GetText());
      slider->SetValue(scale.Position(typed), true);
    } catch (const boost::bad_lexical_cast&) {
    }
    shown.Show(scale.Number(slider->GetValue()));
    field->SetVisible(false, true);
    labelButton->SetVisible(true, true);
  };
  field->ConnectEnter(commit);
  // Leaving the field without Enter commits as well. commit hides the field, so the visibility
  // test keeps it from running again at the next step.
  field->AddStepCallback([field, commit](std::int64_t, std::int64_t) {
    if (field->IsVisible() && !field->HasFocus()) commit();
  });

  auto* layout = new CBoxLayout(0);
  layout->AddItem(slider);
  layout->AddItem(field);
  layout->AddItem(labelButton);
  return layout;
}

CComponent* CreateTextInput(const std::string& text, std::function<void(const std::string&)> handler, int width,
                            std::function<bool(const std::string&)> filter) {
  auto* field = new CTextInputField("");
  field->AddStyleClass("game-menu");
  field->AddStyleClass("editor-menu");
  field->SetMinimumSize(CVec2i(width - 4, 0));
  // Set before the filter and the handler are attached, so the initial text is neither filtered
  // nor reported as a change.
  field->SetText(text, true);
  field->SetInputFilter(std::move(filter));
  field->ConnectTextChanged(std::move(handler));
  return CreateScrollAreaNoBars(field, false, width, -1, "");
}

// The value must be one of the options, else the assertion fails. The handler holds its own copy
// of the options, because the reference passed in may be gone when the user selects something.
ComboBox* CreateOptionInput(const std::vector<std::string>& options, std::string& value, ChangedFn changed) {
  auto it = std::find(options.begin(), options.end(), value);
  VANDRELLE_ASSERT(it != options.end());
  auto* combo = new ComboBox("button-dark", false, "");
  combo->AddItems(options);
  combo->SetSelected(static_cast<int>(it - options.begin()), false);
  std::string* address = &value;
  combo->ConnectSelectionChanged([options, address, changed](int index) {
    // An index outside the options, such as -1, stands for no option and leaves the value
    // untouched.
    if (index < 0 || index >= static_cast<int>(options.size())) return;
    *address = options[static_cast<std::size_t>(index)];
    changed();
  });
  return combo;
}

// The name is shown as plain text and changes only when the request is answered. The second
// function handed over is empty, so calling it leaves the value as it was.
CBoxLayout* CreateTextureInput(std::string& value, ChangedFn changed,
                               std::function<void(const MetadataTable::TextureRequest&)> request) {
  auto* view = new TextView(value);
  view->GetInstanceStyle().color = CVec4f(1.0f, 1.0f, 1.0f, 1.0f);
  Button* button = CreateTextButton("...", "button-dark", false, false, "");
  std::string* address = &value;
  button->ConnectClicked([view, address, changed, request] {
    // The answer may come after the row has been rebuilt: the view's token says
    // whether the value and the view are still there.
    std::weak_ptr<int> token = GetLifetimeToken(view);
    request(MetadataTable::TextureRequest(
        [token, view, address, changed](const std::string& file) {
          if (token.expired()) return;
          *address = file;
          view->SetText(file);
          changed();
        },
        [] {}));
  });
  return CreateBoxLayout(0, view, button, false);
}

Button* CreateColorInput(lua::Table& table, ChangedFn changed,
                         std::function<void(const CVec3f&, MetadataTable::ColorAnswer)> request) {
  auto* sample = new CComponent("ColorComp", "");
  ShowColor(sample, ReadColor(table));
  sample->SetMinimumSize(CVec2i(45, 15));
  sample->AddStyleClass("color-sample");
  auto* button = new Button(sample);
  std::weak_ptr<int> token = GetLifetimeToken(sample);
  lua::Table* address = &table;
  // The colour is read from the table at each click, so a request starts from the latest answer
  // and not from the colour the widget was built with.
  button->ConnectClicked([sample, token, address, changed, request] {
    request(ReadColor(*address), [sample, token, address, changed](const CVec3f& color) {
      if (token.expired()) return;
      // Clearing first leaves exactly the keys 1, 2 and 3; any further entry the table had is
      // dropped.
      address->entries.clear();
      address->Put(1, static_cast<double>(color.x));
      address->Put(2, static_cast<double>(color.y));
      address->Put(3, static_cast<double>(color.z));
      ShowColor(sample, color);
      sample->UpdateStyle();
      changed();
    });
  });
  return button;
}

// Lays out the table's entries row by row in their stored order: with 3 columns, entries 0 to 2
// fill the first row and 3 to 5 the second. Each input points at a number inside the table, so
// entries must not be added or removed while the widget lives.
CComponent* CreateMatrixInput(int numCols, int numRows, lua::Table& table, ChangedFn changed) {
  VANDRELLE_ASSERT(numCols * numRows == static_cast<int>(table.entries.size()));
  auto* layout = new TableLayout(numCols);
  std::vector<ILayoutItem*> items;
  for (auto& entry : table.entries) {
    double* number = boost::get<double>(&entry.second);
    VANDRELLE_ASSERT(number != nullptr);
    // The range is unlimited, and the step of -1 makes CreateNumberInput fall back to 0.05.
    items.push_back(CreateNumberInput(*number, false, changed, -DBL_MAX, DBL_MAX, -1.0));
  }
  for (int row = 0; row < numRows; ++row)
    layout->AddRow(std::vector<ILayoutItem*>(items.begin() + row * numCols, items.begin() + (row + 1) * numCols));
  CComponent* wrap = WrapLayout(layout);
  wrap->GetInstanceStyle().spacing = std::array<int, 2>{5, 0};
  return wrap;
}

// current only selects the button checked at the start, while later clicks are compared with
// *value, so the two should agree on entry.
ToggleButtonGroup* CreateBoolInput(bool current, ChangedFn changed, bool* value) {
  ToggleButton* no = CreateTextToggleButton("No", "button-dark", false, false, "");
  ToggleButton* yes = CreateTextToggleButton("Yes", "button-dark", false, false, "");
  // The group checks a button again when its click would leave none checked: that
  // changes nothing.
  auto store = [value, changed](bool newValue) {
    if (*value == newValue) return;
    *value = newValue;
    changed();
  };
  // Switching from No to Yes toggles both buttons. Only the one going on stores its value, so
  // changed is called once per switch.
  no->ConnectToggled([store](bool on) {
    if (on) store(false);
  });
  yes->ConnectToggled([store](bool on) {
    if (on) store(true);
  });
  auto* group = new ToggleButtonGroup(0, 0, false);
  group->AddButton(no);
  group->AddButton(yes);
  group->SetKeepOneChecked(true);
  (current ? yes : no)->SetChecked(true, false);
  return group;
}

}  // namespace UI
