/*
 * Builds a column of controls whose callbacks write into the editor's options and, where needed,
 * pass the change on to the renderer, the main instance or the editor. The helpers create a
 * control, give it its starting state and connect it, in that order. Callbacks hold references
 * into the options and the main instance, so both have to outlive the window.
 */
#include "ui/optionswindow.h"

#include "ui/editorui.h"
#include "renderer/renderer.h"
#include "renderer/scene.h"
#include "data/editor.h"
#include "lib/ui/boxlayout.h"
#include "lib/ui/buttonfactory.h"
#include "lib/ui/colorchooser.h"
#include "lib/ui/label.h"
#include "lib/ui/spinbox.h"
#include "lib/ui/textinputfield.h"
#include "lib/ui/textview.h"
#include "lib/ui/togglebutton.h"
#include "lib/ui/window.h"
#include "lib/gl/gl.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>

namespace UI {

namespace {

// Instance attribute slots of the open model's look.
const int kColorSlot = 0;
const int kAgeSlot = 1;
const int kLogoSlot = 2;

// A toggle that shows the option and, from now on, stores every change in it
// before effect (when set) applies it.
ToggleButton* AddOptionToggle(CBoxLayout* box, const std::string& label, bool& option,
                              std::function<void(bool)> effect) {
  ToggleButton* toggle = CreateTextToggleButton(label, "button-dark", false, false, "");
  // Set before the handler is connected, so showing the initial state does not run effect.
  toggle->SetChecked(option, true);
  // Captures the option itself and not its value, so the bool must outlive the toggle.
  toggle->ConnectToggled([&option, effect](bool on) {
    option = on;
    if (effect) effect(on);
  });
  box->AddItem(toggle);
  return toggle;
}

// A spin box over [minimum, maximum] showing value, after its label in row.
void AddSpinBox(CBoxLayout* row, const std::string& label, int minimum, int maximum, int value,
                std::function<void(int)> onChanged) {
  row->AddItem(new CLabel(label, 0));
  auto* spinBox = new SpinBox(minimum, maximum, value, "", "");
  spinBox->ConnectValueChanged(std::move(onChanged));
  row->AddItem(spinBox);
}

CBoxLayout* AddRow(CBoxLayout* box) {
  auto* row = new CBoxLayout(0);
  box->AddItem(row);
  return row;
}

}  // namespace

CTextInputField* CreateDigitField(const std::string& hint, std::function<void(const std::string&)> onChanged) {
  auto* field = new CTextInputField(hint);
  field->SetMaxLength(3);
  // Accepts a text of exactly one digit, so anything longer offered to the filter at once is
  // refused. With the length limit the field can still reach 999.
  field->SetInputFilter([](const std::string& text) { return text.size() == 1 && text[0] >= '0' && text[0] <= '9'; });
  field->ConnectTextChanged(std::move(onChanged));
  return field;
}

std::vector<CVec3f> GetDefaultPalette() {
  // clang-format off
  static const int kRows[50][3] = {
      {0, 0, 0},       {62, 41, 35},    {94, 47, 0},     {84, 0, 0},      {84, 0, 84},
      {0, 0, 84},      {0, 84, 84},     {0, 84, 0},      {0, 51, 18},     {84, 84, 0},
      {51, 51, 51},    {89, 65, 55},    {153, 76, 0},    {153, 0, 0},     {153, 0, 153},
      {0, 0, 153},     {0, 153, 153},   {0, 153, 0},     {0, 89, 31},     {153, 153, 0},
      {102, 102, 102}, {124, 99, 85},   {255, 127, 0},   {255, 0, 0},     {255, 0, 255},
      {0, 0, 255},     {0, 255, 255},   {0, 255, 0},     {0, 150, 53},    {255, 255, 0},
      {153, 153, 153}, {164, 141, 121}, {255, 178, 102}, {255, 102, 102}, {255, 102, 255},
      {102, 102, 255}, {127, 255, 255}, {115, 255, 115}, {82, 177, 105},  {255, 255, 115},
      {204, 204, 204}, {212, 197, 174}, {255, 208, 161}, {255, 171, 171}, {255, 171, 255},
      {171, 171, 255}, {184, 255, 255}, {171, 255, 171}, {143, 199, 148}, {255, 255, 171},
  };
  // clang-format on
  std::vector<CVec3f> palette;
  for (const auto& c : kRows) {
    // Divides as float: {255, 127, 0} becomes about (1, 0.498, 0), where integer division would
    // leave just 0 and 1.
    palette.emplace_back(static_cast<float>(c[0]) / 255.0f, static_cast<float>(c[1]) / 255.0f,
                         static_cast<float>(c[2]) / 255.0f);
  }
  return palette;
}

// Maps the range 0 to 1 onto 0.2 to 0.8, so black becomes a dark grey of 0.2 and white a light
// grey of 0.8.
CVec3f LightenInstanceColor(const CVec3f& colour) {
  return CVec3f(colour.x * 0.6f + 0.2f, colour.y * 0.6f + 0.2f, colour.z * 0.6f + 0.2f);
}

void SetBackgroundChannel(const std::string& text, int channel, CVec3f& colour) {
  // Stays 0 when the text is empty, because from_chars leaves the value alone if it finds no
  // number.
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  // The field allows more than 255: "300" gives about 1.18 and is clamped to 1, while "128" gives
  // about 0.502.
  colour[channel] = std::clamp(static_cast<float>(value) / 255.0f, 0.0f, 1.0f);
  glClearColor(colour.x, colour.y, colour.z, 1.0f);
}

Window* CreateOptionsWindow(EditorUI* editor, Renderer* renderer) {
  EditorOptions& options = editor->GetOptions();
  ModelInstance& mainInstance = editor->GetScene().mainInstance;
  auto* box = new CBoxLayout(1);
  // A toggle whose change goes to the renderer.
  const auto addRendererToggle = [box, renderer](const std::string& label, bool& option, void (Renderer::*set)(bool)) {
    AddOptionToggle(box, label, option, [renderer, set](bool on) { (renderer->*set)(on); });
  };

  ToggleButton* autoUpdate = AddOptionToggle(box, "enable auto update", options.enableAutoUpdate, [editor](bool on) {
    // The option has already been stored by now. Without an open model, or with an imported one,
    // the choice is kept but no updater is installed or released.
    if (editor->GetEditor()->GetModelId() < 0 || editor->IsImported()) return;
    if (on) {
      editor->InstallAutoUpdater();
    } else {
      editor->ReleaseAutoUpdater();
    }
  });
  // A separate statement, because the callback needs the finished toggle pointer. The toggle
  // follows the import state from step to step.
  autoUpdate->AddStepCallback(
      [autoUpdate, editor](std::int64_t, std::int64_t) { autoUpdate->SetEnabled(!editor->IsImported()); });
  addRendererToggle("render environment", options.renderEnvironment, &Renderer::SetRenderEnvironment);

  CBoxLayout* background = AddRow(box);
  background->AddItem(new TextView("background color"));
  const char* const channels[] = {"r", "g", "b"};
  for (int channel = 0; channel < 3; ++channel) {
    // channel is copied, so each field keeps its own index after the loop moves on. The fields
    // start empty behind their hints; clearing one later sets its channel to 0.
    CTextInputField* field = CreateDigitField(channels[channel], [&options, channel](const std::string& text) {
      SetBackgroundChannel(text, channel, options.backgroundColor);
    });
    field->AddStyleClass("main-menu");
    background->AddItem(field);
  }

  addRendererToggle("render axes", options.renderAxes, &Renderer::SetRenderAxes);
  addRendererToggle("render debug info", options.renderDebugInfo, &Renderer::SetDebugState);
  addRendererToggle("enable ssao", options.enableSsao, &Renderer::SetSsaoState);
  addRendererToggle("enable shadows", options.enableShadows, &Renderer::SetShadowsEnabled);
  addRendererToggle("enable hdr", options.enableHdr, &Renderer::SetHdrEnabled);

  auto* modelFile = new CTextInputField("model file");
  modelFile->SetText(options.refObjectFile, false);
  modelFile->AddStyleClass("main-menu");
  // Runs on every text change, so a half-typed path is tried too. The text is stored first, since
  // neither editor call is passed it.
  modelFile->ConnectTextChanged([editor, &options](const std::string& text) {
    options.refObjectFile = text;
    editor->RemoveRefObject();
    editor->AddRefObject();
  });
  box->AddItem(modelFile);

  // The box counts in tenths: 1 to 100 stands for 0.1 to 10, and the starting 10 for 1.0.
  AddSpinBox(AddRow(box), "speed scale:", 1, 100, 10, [&options](int value) { options.speedScale = value * 0.1f; });
  addRendererToggle("wireframe only", options.wireframeOnly, &Renderer::SetWireframe);
  AddOptionToggle(box, "center x", options.centerX, nullptr)->SetVisible(false, true);

  CBoxLayout* colorRow = AddRow(box);
  colorRow->AddItem(new CLabel("color (!):", 0));
  auto* color = new ColorChooserButton(GetDefaultPalette(), options.color, nullptr, 0, true);
  color->ConnectColorChanged([&options, &mainInstance](const CVec3f& chosen) {
    options.color = LightenInstanceColor(chosen);
    mainInstance.SetInstAttr(kColorSlot, options.color);
  });
  colorRow->AddItem(color);

  CBoxLayout* look = AddRow(box);
  // Quarter steps: 3 is stored as 0.75 and the top value 4 as 1.
  AddSpinBox(look, "age:", 0, 4, 0, [&options, &mainInstance](int value) {
    options.age = value * 0.25f;
    mainInstance.SetInstAttr(kAgeSlot, options.age);
  });
  AddSpinBox(look, "logo:", 0, 9, 0, [&options, &mainInstance](int value) {
    options.logo = static_cast<float>(value);
    mainInstance.SetInstAttr(kLogoSlot, options.logo);
  });

  AddSpinBox(AddRow(box), "passengers:", 0, 4, 0, [editor, &options, &mainInstance](int value) {
    options.passengers = value * 0.25f;
    // Runs for 0 as well. Crew and passengers are then added only with an open model and a share
    // above 0; a value of 2 asks for 0.5.
    editor->RemoveRefObject();
    if (mainInstance.modelId >= 0 && options.passengers > 0) editor->AddCrewAndPassengers(options.passengers);
  });

  auto* window = new Window("Options", box, false);
  // Closing hides the window and keeps its widgets, so their state and connections are still there
  // when it is shown again.
  window->HideOnClose();
  return window;
}

}  // namespace UI
