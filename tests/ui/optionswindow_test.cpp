/*
 * Drives the Options window as a user would, with clicks and typed keys, and checks where each
 * change arrives: in the editor options, the GL clear colour, the renderer's SSAO helper, the
 * scene's instances or the file watcher. The fixture opens the window once per test, and its
 * helpers find controls by their text or position. Input is mostly followed by a frame before
 * results are read. Several tests open the bus model halfway, because some options act on an open
 * model.
 */
#include "ui/optionswindow.h"

#include "editor_window_fixture.h"

#include "renderer/renderer.h"
#include "renderer/scene.h"
#include "lib/gl/gl.h"
#include "lib/ui/button.h"
#include "lib/ui/colorchooser.h"
#include "ui/opendialog.h"
#include "lib/ui/core.h"
#include "lib/ui/list.h"
#include "lib/ui/spinbox.h"
#include "lib/ui/textinputfield.h"
#include "lib/ui/togglebutton.h"
#include "lib/ui/ui_util.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using test_support::AncestorOf;
using test_support::FindAll;
using test_support::FindAllByText;
using test_support::FindByText;

// The main window with its Options window shown through the "Options" toggle.
class OptionsWindowTest : public test_support::EditorWindowTest {
 protected:
  // A text "Options" without a toggle around it is passed over. The window is then found from a
  // label inside it, and at(0) throws if that label does not exist.
  OptionsWindowTest() {
    for (UI::CComponent* text : FindAllByText(m_ui, "Options")) {
      if (auto* toggle = AncestorOf<UI::ToggleButton>(text)) ClickOn(toggle);
    }
    m_window = AncestorOf<UI::Window>(FindAllByText(m_ui, "enable ssao").at(0));
  }

  EditorOptions& Options() { return m_ui->GetOptions(); }
  // The label is a child of its toggle, so the search goes from the text upwards.
  UI::ToggleButton* Toggle(const std::string& label) {
    return AncestorOf<UI::ToggleButton>(FindByText(m_window, label));
  }
  // The spin box in the row of the label.
  UI::SpinBox* SpinAfter(const std::string& label) {
    // A box matches when the centre of the label lies within its height and the box starts to the
    // right of the label. "age:" and "logo:" share a row: for "logo:" the age box is ruled out by
    // its x, while for "age:" the first match in tree order is taken.
    UI::CComponent* text = FindByText(m_window, label);
    const std::vector<UI::SpinBox*> spins = FindAll<UI::SpinBox>(m_window);
    for (UI::SpinBox* spin : spins) {
      if (spin->GetRect().y <= test_support::CentreOf(text).y &&
          test_support::CentreOf(text).y < spin->GetRect().y + spin->GetRect().height &&
          spin->GetRect().x > text->GetRect().x) {
        return spin;
      }
    }
    // The failure is recorded without ending the test, and the caller gets null.
    ADD_FAILURE() << "no spin box after " << label;
    return nullptr;
  }
  // The visible text fields: "r", "g", "b" and "model file".
  std::vector<UI::CTextInputField*> Fields() {
    // The order is that of FindAll, and the tests index into it: 0 to 2 are the colour channels, 3
    // is the model file.
    std::vector<UI::CTextInputField*> visible;
    for (UI::CTextInputField* field : FindAll<UI::CTextInputField>(m_window)) {
      if (UI::IsVisibleRecursively(field)) visible.push_back(field);
    }
    return visible;
  }
  // Goes through the real button, so the step and the limits of the box apply.
  void Increment(UI::SpinBox* spin, int times) {
    for (int i = 0; i < times; ++i) ClickOn(spin->GetIncrementButton());
  }
  // Focuses the field with a click and moves its cursor to the end.
  void EditAtEnd(UI::CTextInputField* field) {
    // The click may put the cursor anywhere in the text, so the End key has to follow it.
    ClickOn(field);
    TypeKey(SDLK_END);
    NextFrame();
  }
  // The strings typed one at a time at the end of the field.
  void Type(UI::CTextInputField* field, const std::vector<std::string>& strings) {
    EditAtEnd(field);
    for (const std::string& text : strings) {
      // Each string is sent by one call, so "12" reaches the field as two characters at once,
      // while "1", "2" would be two separate inputs.
      TypeText(text);
      NextFrame();
    }
  }
  // Asks GL itself, which shows that the option has really reached the drawing state.
  std::array<float, 4> ClearColor() const {
    std::array<float, 4> value{};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, value.data());
    return value;
  }

  UI::Window* m_window = nullptr;
};

TEST_F(OptionsWindowTest, ShowsItsControlsInOrderAndBuildingThemChangedNothing) {
  ASSERT_NE(m_window, nullptr);
  EXPECT_TRUE(UI::IsVisibleRecursively(m_window));
  // Rows top to bottom; texts within a row left to right.
  const std::vector<std::vector<std::string>> rows = {
      {"enable auto update"}, {"render environment"}, {"background color"}, {"render axes"},  {"render debug info"},
      {"enable ssao"},        {"enable shadows"},     {"enable hdr"},       {"speed scale:"}, {"wireframe only"},
      {"color (!):"},         {"age:", "logo:"},      {"passengers:"}};
  // Below any real position, so the first row passes.
  int lastY = -1;
  for (const auto& row : rows) {
    // Starts again for each row, since only texts of one row are ordered by x.
    int lastX = -1;
    for (const std::string& text : row) {
      UI::CComponent* comp = FindByText(m_window, text);
      ASSERT_NE(comp, nullptr);
      EXPECT_TRUE(UI::IsVisibleRecursively(comp)) << text;
      const test_support::Point at = test_support::CentreOf(comp);
      EXPECT_GT(at.y, lastY) << text;
      EXPECT_GT(at.x, lastX) << text;
      lastX = at.x;
    }
    // Moved on after the whole row, so that texts side by side are compared with the row above and
    // not with each other.
    lastY = test_support::CentreOf(FindByText(m_window, row.front())).y;
  }
  EXPECT_FALSE(UI::IsVisibleRecursively(FindByText(m_window, "center x")));
  // The fields: the three channels empty, then the reference object's file.
  const std::vector<UI::CTextInputField*> fields = Fields();
  // Stops the test here if a field is missing, as the lines below index up to 3.
  ASSERT_EQ(fields.size(), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(fields[i]->GetText(), "") << i;
  EXPECT_EQ(fields[3]->GetText(), "_ref_obj.mdl");
  // Separates the channel fields, which run from left to right, from the file field further down.
  EXPECT_GT(fields[1]->GetRect().x, fields[0]->GetRect().x);
  EXPECT_GT(fields[3]->GetRect().y, test_support::CentreOf(FindByText(m_window, "enable hdr")).y);

  // Each toggle shows its option; the renderer kept its state (turning SSAO on
  // again would have been an assertion).
  const EditorOptions defaults;
  for (const auto& toggle : std::vector<std::pair<const char*, bool>>{{"enable auto update", defaults.enableAutoUpdate},
                                                                      {"render debug info", defaults.renderDebugInfo},
                                                                      {"enable ssao", defaults.enableSsao},
                                                                      {"wireframe only", defaults.wireframeOnly}}) {
    EXPECT_EQ(Toggle(toggle.first)->IsChecked(), toggle.second) << toggle.first;
  }
  // SSAO is on from the start, so its helper must still exist after the window has been built.
  EXPECT_NE(m_ui->GetRenderer()->GetSsaoHelper(), nullptr);
  EXPECT_EQ(Options().speedScale, 1.0f);
  DrawFrame();
  // The picture is written for a person to look at; nothing here compares it.
  SaveFrame("vandrelle_options_window.png");
}

TEST_F(OptionsWindowTest, EachToggleStoresItsOptionBothWays) {
  // A pointer to member ties each label to its field, so one loop can read and check every option.
  const struct {
    const char* label;
    bool EditorOptions::*option;
  } toggles[] = {
      {"enable auto update", &EditorOptions::enableAutoUpdate},
      {"render environment", &EditorOptions::renderEnvironment},
      {"render axes", &EditorOptions::renderAxes},
      {"render debug info", &EditorOptions::renderDebugInfo},
      {"enable ssao", &EditorOptions::enableSsao},
      {"enable shadows", &EditorOptions::enableShadows},
      {"enable hdr", &EditorOptions::enableHdr},
      {"wireframe only", &EditorOptions::wireframeOnly},
  };
  for (const auto& toggle : toggles) {
    const bool start = Options().*toggle.option;
    // The first click gives the opposite of the starting value and the second restores it, so the
    // next toggle starts from unchanged options. A frame is drawn in both states to run the
    // renderer with each.
    for (bool expected : {!start, start}) {
      ClickOn(Toggle(toggle.label));
      EXPECT_EQ(Options().*toggle.option, expected) << toggle.label;
      DrawFrame();
    }
  }
}

TEST_F(OptionsWindowTest, EnableSsaoTwiceDeletesTheHelperAndMakesANewOne) {
  UI::ToggleButton* ssao = Toggle("enable ssao");
  ClickOn(ssao);
  // Turning the option off deletes the helper at once, with no frame in between.
  EXPECT_EQ(m_ui->GetRenderer()->GetSsaoHelper(), nullptr);
  ClickOn(ssao);
  ASSERT_NE(m_ui->GetRenderer()->GetSsaoHelper(), nullptr);
  DrawFrame();
}

TEST_F(OptionsWindowTest, BackgroundFieldsTakeOneDigitAtATimeUpToThreeAndSetTheClearColour) {
  const std::vector<UI::CTextInputField*> fields = Fields();
  ASSERT_EQ(fields.size(), 4u);
  UI::CTextInputField* red = fields[0];
  // The field passes through 3, 30 and 300. It keeps the text 300, while the colour is limited to
  // 255 / 255 = 1.
  Type(red, {"3", "0", "0"});
  EXPECT_EQ(red->GetText(), "300");
  EXPECT_EQ(Options().backgroundColor, CVec3f(1, 0, 0)) << "clamped";
  EXPECT_EQ(ClearColor(), (std::array<float, 4>{1, 0, 0, 1}));
  // A fourth digit, a letter and two digits at once are refused.
  Type(red, {"7", "a", "12"});
  EXPECT_EQ(red->GetText(), "300");
  SDL_SetClipboardText("5");
  // Two deletions leave the leading 3, which makes room for the pasted digit.
  TypeKey(SDLK_BACKSPACE);
  TypeKey(SDLK_BACKSPACE);
  NextFrame();
  EXPECT_EQ(red->GetText(), "3");
  EXPECT_FLOAT_EQ(Options().backgroundColor.x, 3.0f / 255.0f);
  TypeKey(SDLK_v, KMOD_LCTRL);
  NextFrame();
  EXPECT_EQ(red->GetText(), "35") << "one pasted digit";
  // 51 / 255 is 0.2 for blue. Green was never typed into and stays 0, which shows that the
  // channels are set independently.
  Type(fields[2], {"5", "1"});
  EXPECT_EQ(Options().backgroundColor, CVec3f(35.0f / 255.0f, 0, 51.0f / 255.0f));
  // Typing into blue took the focus away, so red has to be clicked again before its two digits can
  // be deleted.
  EditAtEnd(red);
  TypeKey(SDLK_BACKSPACE);
  TypeKey(SDLK_BACKSPACE);
  NextFrame();
  EXPECT_EQ(Options().backgroundColor.x, 0.0f) << "empty reads as 0";
  // Blue keeps its value while red falls to 0, and alpha stays 1.
  EXPECT_EQ(ClearColor(), (std::array<float, 4>{0, 0, 51.0f / 255.0f, 1}));
}

TEST_F(OptionsWindowTest, SpinBoxesScaleTheirValuesAndSetTheOpenModelsLook) {
  m_ui->OpenModelFile(kBus);
  NextFrame();
  // One step is a tenth: 1.0 becomes 1.1.
  Increment(SpinAfter("speed scale:"), 1);
  EXPECT_FLOAT_EQ(Options().speedScale, 1.1f);
  // The age box counts in quarters, so its limit of 4 gives 4 * 0.25 = 1.
  Increment(SpinAfter("age:"), 5);  // the fifth step stops at 4
  EXPECT_EQ(Options().age, 1.0f);
  // Setting the value in code reaches the option just as a click does. The logo is not scaled: 9
  // stays 9.
  SpinAfter("logo:")->SetValue(9);
  EXPECT_EQ(Options().logo, 9.0f);
  const ModelInstance& main = m_ui->GetScene().mainInstance;
  // attrPos gives the place of each look value in attr: entry 0 is for the colour, 1 for the age
  // and 2 for the logo. The size is checked first, because the lines below use unchecked indices.
  ASSERT_GT(main.attrPos.size(), 2u);
  EXPECT_EQ(main.attr[main.attrPos[1]], 1.0f);
  EXPECT_EQ(main.attr[main.attrPos[2]], 9.0f);
}

TEST_F(OptionsWindowTest, ThePalettesColoursAreLightenedAndTheResetGivesMinusPointFour) {
  auto* chooser = FindAll<UI::ColorChooserButton>(m_window).at(0);
  const std::vector<CVec3f> palette = UI::GetDefaultPalette();
  ASSERT_EQ(palette.size(), 50u);
  // The expected values fit 0.2 + 0.6 * channel: 0 gives 0.2, 0.8 gives 0.68 and 1 gives 0.8. By
  // the same rule -1 gives the -0.4 of the reset.
  const struct {
    int swatch;
    CVec3f expected;
  } picks[] = {{0, CVec3f(0.2f, 0.2f, 0.2f)}, {40, CVec3f(0.68f, 0.68f, 0.68f)}, {23, CVec3f(0.8f, 0.2f, 0.2f)}};
  for (const auto& pick : picks) {
    // The popup is opened and looked up anew for each pick, so no pointer from an earlier one is
    // reused.
    ClickOn(chooser->GetSample());
    UI::CComponent* popup = Core().GetPopup();
    ASSERT_NE(popup, nullptr);
    const std::vector<UI::Button*> swatches = FindAll<UI::Button>(popup);
    // One button for each palette colour, so that a swatch number is also a palette index.
    ASSERT_EQ(swatches.size(), palette.size());
    ClickOn(swatches[pick.swatch]);
    NextFrame();
    const CVec3f& color = Options().color;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(color[c], pick.expected[c], 1e-6f) << pick.swatch;
    const ModelInstance& main = m_ui->GetScene().mainInstance;
    // The colour also reaches the main instance, which takes its x channel as the attribute,
    // although this test opens no model.
    EXPECT_EQ(main.attr.at(main.attrPos.at(0)), color.x);
  }
  // The reset button follows the sample.
  const std::vector<UI::Button*> buttons = FindAll<UI::Button>(chooser);
  ASSERT_EQ(buttons.size(), 2u);
  ClickOn(buttons[1]);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(Options().color[c], -0.4f, 1e-6f);
}

TEST_F(OptionsWindowTest, PassengersAndTheModelFileEachReplaceTheOtherInstances) {
  UI::SpinBox* passengers = SpinAfter("passengers:");
  Scene& scene = m_ui->GetScene();
  // Without a model nothing comes back.
  scene.extraInstances.clear();
  Increment(passengers, 1);
  // The option is stored even without a model: one step is a quarter.
  EXPECT_EQ(Options().passengers, 0.25f);
  EXPECT_TRUE(scene.extraInstances.empty());

  m_ui->OpenModelFile(kBus);
  NextFrame();
  // Opening adds the reference object, then the people.
  ASSERT_GT(scene.extraInstances.size(), 1u);
  // Copied out of the list, because the next click replaces the instances.
  const int refObject = scene.extraInstances[0].modelId;
  EXPECT_EQ(editor->GetModelData().models.GetName(refObject), "_ref_obj.mdl");
  // Three more steps on top of the first make 4 * 0.25 = 1.
  Increment(passengers, 3);
  EXPECT_EQ(Options().passengers, 1.0f);
  EXPECT_FALSE(scene.extraInstances.empty());
  // People are present and none of the instances is the reference object, so the whole list was
  // replaced.
  for (const ModelInstance& instance : scene.extraInstances) EXPECT_NE(instance.modelId, refObject);

  // Every typed character counts: the reference object is gone while the name
  // is not a model, and comes back alone.
  UI::CTextInputField* modelFile = Fields().at(3);
  EditAtEnd(modelFile);
  // Leaves "_ref_obj.md", which names no model.
  TypeKey(SDLK_BACKSPACE);
  NextFrame();
  EXPECT_EQ(Options().refObjectFile, "_ref_obj.md");
  EXPECT_TRUE(scene.extraInstances.empty());
  TypeText("l");
  NextFrame();
  // Exactly one instance: the people do not come back with the reference object.
  ASSERT_EQ(scene.extraInstances.size(), 1u);
  EXPECT_EQ(editor->GetModelData().models.GetName(scene.extraInstances[0].modelId), "_ref_obj.mdl");
}

TEST_F(OptionsWindowTest, AutoUpdateInstallsAndReleasesTheWatcherOfAnOpenModel) {
  UI::ToggleButton* autoUpdate = Toggle("enable auto update");
  ClickOn(autoUpdate);  // off without a model: nothing to release
  ClickOn(autoUpdate);
  // The option is on again, but without an open model there is nothing to watch.
  EXPECT_EQ(m_ui->GetFileChangeTracker(), nullptr);
  m_ui->OpenModelFile(kBus);
  NextFrame();
  // Opening a model installs the watcher because the option is already on.
  ASSERT_NE(m_ui->GetFileChangeTracker(), nullptr);
  ClickOn(autoUpdate);
  EXPECT_EQ(m_ui->GetFileChangeTracker(), nullptr);
  ClickOn(autoUpdate);
  EXPECT_NE(m_ui->GetFileChangeTracker(), nullptr);
  m_ui->Close();
}

TEST_F(OptionsWindowTest, AutoUpdateIsEnabledExactlyWhileNoImportIsPending) {
  // An import, even one that opens nothing (there is no importer for the file),
  // holds the option until the next close.
  test_support::WriteFile(GameCopy() / "userdata/import/empty.fbx", "");
  UI::CComponent* import = AncestorOf<UI::ToggleButton>(FindByText(m_ui, "Import"));
  import->SetVisible(true, true);
  // The toggle has just been made visible, and a frame runs before it is clicked.
  NextFrame();
  ClickOn(import);
  UI::OpenDialog* dialog = nullptr;
  // The window holds more than one dialog, and the visible one is the one just opened.
  for (UI::OpenDialog* candidate : FindAll<UI::OpenDialog>(m_ui)) {
    if (UI::IsVisibleRecursively(candidate)) dialog = candidate;
  }
  ASSERT_NE(dialog, nullptr);
  NextFrame();
  // The import folder holds the one file written above, so item 0 must be it.
  ASSERT_EQ(dialog->GetFileLists().at(0)->NumItems(), 1);
  ClickOn(dialog->GetFileLists()[0]->GetItem(0));
  // Keeps what the import prints out of the test's own output; the text is not examined.
  testing::internal::CaptureStdout();
  ClickOn(dialog->GetOpenButton());
  testing::internal::GetCapturedStdout();
  // The import counts as pending although it opened nothing.
  ASSERT_TRUE(m_ui->IsImported());
  UI::ToggleButton* autoUpdate = Toggle("enable auto update");
  // The enabled state is read after a frame, here and below.
  NextFrame();
  EXPECT_FALSE(autoUpdate->IsEnabled());

  // Opening a model keeps it; closing that model ends it.
  m_ui->OpenModelFile(kBus);
  NextFrame();
  EXPECT_FALSE(autoUpdate->IsEnabled());
  // No watcher is installed for this model, since automatic updates stay held back by the import.
  EXPECT_EQ(m_ui->GetFileChangeTracker(), nullptr);
  m_ui->Close();
  NextFrame();
  EXPECT_TRUE(autoUpdate->IsEnabled());
}

}  // namespace
