/*
 * Drives the main window's materials and metadata editors over the open sample bus, and the
 * texture and colour windows they share. An editor is opened through its toggle in the model bar;
 * an edit in its table is written to the document, and the tests read it back from there, from the
 * scene or from the texture reference counts. Failures are followed to the error view, standard
 * error and the recorded dialogs. Frames are run between steps, since a click aims at a rectangle
 * that must already be laid out.
 */
#include "ui/editorui.h"

#include "../data/document_fixture.h"
#include "editor_window_fixture.h"

#include "data/editor.h"
#include "lib/model/io/converter_engine.h"
#include "lib/model/io/serialization_util.h"
#include "lib/model/material.h"
#include "lib/model/modeldata.h"
#include "lib/renderer/texturemanager.h"
#include "lib/ui/button.h"
#include "lib/ui/colorpicker.h"
#include "lib/ui/core.h"
#include "lib/ui/list.h"
#include "lib/ui/scrollarea.h"
#include "lib/ui/slider.h"
#include "lib/ui/spinbox.h"
#include "lib/ui/table.h"
#include "lib/ui/textview.h"
#include "lib/ui/togglebutton.h"
#include "lib/ui/ui_util.h"
#include "lib/ui/window.h"
#include "renderer/scene.h"
#include "ui/materialseditor.h"
#include "ui/metadataeditor.h"
#include "ui/opendialog.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using test_support::FindByText;
using Key = UI::MetadataTable::Key;

// Relative to res/models/material/, the form in which the document looks materials up; the test of
// a failed save puts that folder in front to reach the file.
const char* const kBody = "vehicle/bus/city_bus_body.mtl";

// The main window with the bus open.
class EditorsTest : public test_support::EditorWindowTest {
 protected:
  // The base fixture has registered the records already; registration happens once per process, so
  // this call repeats nothing.
  EditorsTest() {
    document_test::EnsureMetadataRegistered();
    m_ui->OpenModelFile(kBus);
    NextFrame();
  }

  // Goes through the toggle, so that the main window's own handling opens the editor. The frame
  // gives the widgets their places before a test clicks on them.
  UI::MaterialsEditor* OpenMaterials() {
    m_ui->GetModelBarItems().materials->SetChecked(true, true);
    NextFrame();
    return m_ui->GetMaterialsEditor();
  }
  int MaterialId(const std::string& name) const { return editor->GetModelData().materials.GetId(name); }
  // The material as the document holds it, written as a table.
  lua::Table Stored(const std::string& name) const {
    lua::Table table;
    // Uses the document's own serialization, so that the result can be compared directly with the
    // tables the editor holds in GetMaterials().
    serialization_util::WriteMaterial(*editor->GetModelData().materials.Get(MaterialId(name)), table);
    return table;
  }
  // Returned by value: a description taken before an edit still names the old texture afterwards,
  // which the reference count checks rely on.
  engine::TextureDesc AlbedoOf(const std::string& name) const {
    return editor->GetModelData().materials.Get(MaterialId(name))->GetProperty<prop::Map>("map_albedo").td;
  }
  // A left drag of the component by (dx, dy), a frame for each step.
  void DragBy(const UI::CComponent* comp, int dx, int dy) {
    // Read once, before the press: the component may move along with the drag, and the end point
    // must count from where the drag began.
    const test_support::Point p = test_support::CentreOf(comp);
    MoveMouse(p.x, p.y);
    PressButton(p.x, p.y);
    NextFrame();
    MoveMouse(p.x + dx, p.y + dy);
    NextFrame();
    ReleaseButton(p.x + dx, p.y + dy);
    NextFrame();
  }
  // Selects the list's item of that text, as a click does.
  static bool SelectByText(UI::List* list, const std::string& text) {
    for (int i = 0; i < list->NumItems(); ++i) {
      // The cast is unchecked, so this is only for lists whose items are all text views, such as
      // those of the open dialog.
      if (static_cast<UI::TextView*>(list->GetItem(i))->GetText() != text) continue;
      list->Select(i, true);
      // Leaves the loop at once, as selecting a folder can change the very list being walked.
      return true;
    }
    return false;
  }
  // The index of the material in the editor's list.
  static int IndexOf(const UI::MaterialsEditor* materials, int id) {
    for (std::size_t i = 0; i < materials->GetMaterials().size(); ++i)
      if (materials->GetMaterials()[i].first == id) return static_cast<int>(i);
    return -1;
  }
};

TEST_F(EditorsTest, TheMaterialsWindowListsEveryMaterialOfEveryLevelAndConfigurationOnce) {
  UI::MaterialsEditor* materials = OpenMaterials();
  ASSERT_NE(materials, nullptr);
  EXPECT_TRUE(UI::IsVisibleRecursively(materials));
  std::vector<int> ids;
  for (const auto& material : materials->GetMaterials()) ids.push_back(material.first);
  // Ascending order puts equal ids side by side, so the search for neighbours finds any duplicate:
  // 3, 5, 5 would stop at the first 5.
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
  // The second livery (configuration 1) and the far level's material are listed too.
  for (const char* name : {kBody, "vehicle/bus/city_bus_body_worn.mtl", "vehicle/bus/city_bus_far.mtl",
                           "vehicle/bus/city_bus_glass.mtl"}) {
    const int index = IndexOf(materials, MaterialId(name));
    // Must end the test on -1, which the cast below would turn into a huge index.
    ASSERT_GE(index, 0) << name;
    EXPECT_EQ(materials->GetMaterials()[static_cast<std::size_t>(index)].second, Stored(name)) << name;
  }
  // Off and on again: the same editor.
  m_ui->GetModelBarItems().materials->SetChecked(false, true);
  NextFrame();
  EXPECT_FALSE(m_ui->GetMaterialsWindow()->IsVisible());
  EXPECT_EQ(OpenMaterials(), materials);
}

TEST_F(EditorsTest, AChosenTextureIsWrittenBackAndMovesTheTextureReferences) {
  UI::MaterialsEditor* materials = OpenMaterials();
  const int index = IndexOf(materials, MaterialId(kBody));
  materials->GetList()->Select(index, true);
  UI::MetadataTable* table = materials->GetParameterTable(index);
  // The file name is a row beneath map_albedo, so the parent is expanded and a frame run before
  // the row's cell is looked up and clicked. Column 1 holds the value with its button.
  table->SetExpanded(Key{{lua::Value("map_albedo")}}, true, false);
  NextFrame();
  const Key fileName{{lua::Value("map_albedo"), lua::Value("fileName")}};
  UI::CComponent* cell = table->GetTable()->GetItem(table->GetRowIndex(fileName), 1);
  ClickOn(test_support::FindFirst<UI::Button>(cell));

  EXPECT_TRUE(UI::IsVisibleRecursively(FindByText(m_ui, "Select texture...")));
  EXPECT_TRUE(m_ui->GetModalOverlay()->IsVisible());
  UI::OpenDialog* dialog = m_ui->GetTextureDialog();
  ASSERT_EQ(dialog->GetFileLists().size(), 1u);
  // Goes down one folder at a time; the frame lets the dialog show the entries of the folder just
  // chosen before the next is searched.
  for (const char* folder : {"vehicle", "bus"}) {
    ASSERT_TRUE(SelectByText(dialog->GetEntryList(), folder)) << folder;
    NextFrame();
  }
  // Both are taken before the choice, since afterwards the document names only the new texture.
  const engine::TextureDesc oldDesc = AlbedoOf(kBody);
  const int oldRefs = Textures().GetRefCount(oldDesc);
  // Labelled with the whole path; chosen by the name below the texture folder.
  ASSERT_TRUE(SelectByText(dialog->GetFileLists()[0], "res/textures/vehicle/bus/city_bus_far_albedo.tga"));
  ClickOn(dialog->GetOpenButton());

  EXPECT_FALSE(m_ui->GetTextureWindow()->IsVisible());
  EXPECT_FALSE(m_ui->GetModalOverlay()->IsVisible());
  const engine::TextureDesc newDesc = AlbedoOf(kBody);
  EXPECT_EQ(newDesc.fileName, "vehicle/bus/city_bus_far_albedo.tga");
  EXPECT_EQ(Stored(kBody), materials->GetMaterials()[static_cast<std::size_t>(index)].second);
  // Only the direction is checked, so the test does not depend on how many uses of the old texture
  // the bus counts.
  EXPECT_LT(Textures().GetRefCount(oldDesc), oldRefs);
  EXPECT_GT(Textures().GetRefCount(newDesc), 0);
}

TEST_F(EditorsTest, ANewTextureRequestDropsTheUnansweredOne) {
  std::vector<std::string> log;
  // Each request brings two callbacks, one for a chosen file and one for none. The log tells them
  // apart: "first x.tga" would be a choice, a bare "first" a cancellation.
  m_ui->RequestTexture({[&](const std::string& f) { log.push_back("first " + f); }, [&] { log.push_back("first"); }});
  m_ui->RequestTexture({[&](const std::string& f) { log.push_back("second " + f); }, [&] { log.push_back("second"); }});
  NextFrame();
  m_ui->GetTextureWindow()->Close();
  // The whole log is compared: had the replaced request been cancelled instead of dropped, it
  // would read "first", "second".
  EXPECT_EQ(log, std::vector<std::string>{"second"});
  EXPECT_FALSE(m_ui->GetTextureWindow()->IsVisible());
  EXPECT_FALSE(m_ui->GetModalOverlay()->IsVisible());
}

TEST_F(EditorsTest, EveryPickedColourGoesToTheLatestRequestAtOnce) {
  std::vector<CVec3f> first;
  std::vector<CVec3f> second;
  m_ui->RequestColor(CVec3f(0.2f, 0.4f, 0.6f), [&](const CVec3f& c) { first.push_back(c); });
  NextFrame();
  EXPECT_TRUE(m_ui->GetColorWindow()->IsVisible());
  EXPECT_TRUE(first.empty()) << "showing the initial colour is no pick";
  UI::Slider2* field = m_ui->GetColorPicker()->GetField();
  const UI::CRect& r = field->GetRect();
  // Two separate points, so that the colour changes with each click. With x = 100 and a width of
  // 200 they lie at 150 and 250.
  for (int x : {r.x + r.width / 4, r.x + r.width * 3 / 4}) {
    MoveMouse(x, r.y + r.height / 2);
    Click(x, r.y + r.height / 2);
    NextFrame();
  }
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first.back(), m_ui->GetColorPicker()->GetColor());

  // The window stays open and only the receiver changes. One click then leaves first at 2 and
  // brings second to 1, which also shows that the new starting colour was not reported as a pick.
  m_ui->RequestColor(CVec3f(-1.0f, -1.0f, -1.0f), [&](const CVec3f& c) { second.push_back(c); });
  MoveMouse(r.x + r.width / 2, r.y + r.height / 4);
  Click(r.x + r.width / 2, r.y + r.height / 4);
  NextFrame();
  EXPECT_EQ(first.size(), 2u);
  EXPECT_EQ(second.size(), 1u);
  m_ui->GetColorWindow()->Close();
  EXPECT_FALSE(m_ui->GetColorWindow()->IsVisible());
}

TEST_F(EditorsTest, AMaterialTableThatCannotBeReadKeepsTheMaterialAndSaysWhy) {
  UI::MaterialsEditor* materials = OpenMaterials();
  const int index = IndexOf(materials, MaterialId(kBody));
  UI::MetadataTable* table = materials->GetParameterTable(index);
  const lua::Table before = Stored(kBody);
  const Key normalScale{{lua::Value("normal_scale")}};
  testing::internal::CaptureStderr();
  // Deleting and adding the same key puts a string where the reader expects a table. The write
  // fails as a whole, so the document keeps its earlier material.
  table->Delete(normalScale, false);
  table->AddMetadata(normalScale, lua::Value("flat"), true);
  table->NotifyChanged();  // the same table again: said once
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Stored(kBody), before);
  const std::string error = materials->GetErrorView(index)->GetText();
  EXPECT_EQ(error, "params.normal_scale: Wrong data type (table expected)");
  // Compares all of the captured output, so a second message from the repeated notification would
  // fail here.
  EXPECT_EQ(printed, std::string("material ") + kBody + " not written: " + error + "\n");

  {
    // Save writes nothing while the edit is pending, and says why.
    const std::string file = GameCopy() / (std::string("res/models/material/") + kBody);
    const std::string contents = test_support::ReadFile(file);
    test_support::DialogRecorder dialogs;
    testing::internal::CaptureStderr();
    m_ui->Save();
    // Ends the capture and drops the text; this block checks only the dialog, the file and the
    // open model.
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].title, "Could not save the model");
    EXPECT_NE(dialogs.Shown()[0].text.find(std::string(kBody) + ": " + error), std::string::npos);
    EXPECT_EQ(test_support::ReadFile(file), contents);
    EXPECT_GE(editor->GetModelId(), 0);
  }
  // Takes the edit back, which makes the table readable again and so clears this material's error
  // and the editor's collected ones.
  table->ResetAll();
  EXPECT_EQ(materials->GetErrorView(index)->GetText(), "");
  EXPECT_EQ(materials->GetWriteErrors(), "");
  EXPECT_EQ(Stored(kBody), before);
}

TEST_F(EditorsTest, AMissingOrBrokenSchemaKeepsThePlaceholderAndIsReported) {
  const struct {
    const char* file;
    UI::ToggleButton* toggle;
    UI::Window* window;
    const char* placeholder;
  } windows[] = {
      {"res/config/meta_metadata.lua", m_ui->GetModelBarItems().metadata, m_ui->GetMetadataWindow(),
       "No metadata available!"},
      {"res/config/meta_material.lua", m_ui->GetModelBarItems().materials, m_ui->GetMaterialsWindow(),
       "No materials available!"},
  };
  for (const auto& w : windows) {
    // Three ways to fail: the empty text stands for a removed file, the second lacks the table's
    // closing brace and does not parse, and the third parses but holds numbers where tables
    // belong.
    for (const char* text : {"", "function data() return { metadata = 3, params = 3 end",
                             "function data() return { metadata = 3, params = 3 } end"}) {
      if (*text == '\0') {
        boost::filesystem::remove(GameCopy() / w.file);
      } else {
        test_support::WriteFile(GameCopy() / w.file, text);
      }
      // A fresh recorder for each run, so that exactly one dialog is expected each time: a failure
      // already reported is reported again on the next opening.
      test_support::DialogRecorder dialogs;
      testing::internal::CaptureStderr();
      w.toggle->SetChecked(true, true);
      NextFrame();
      const std::string printed = testing::internal::GetCapturedStderr();
      EXPECT_TRUE(w.window->IsVisible()) << w.file << text;
      // The unchecked cast relies on the content still being the placeholder's text view and not
      // an editor.
      EXPECT_EQ(static_cast<UI::TextView*>(w.window->GetContent())->GetText(), w.placeholder) << w.file << text;
      ASSERT_EQ(dialogs.Shown().size(), 1u) << w.file << text;
      EXPECT_EQ(dialogs.Shown()[0].title, std::string("Could not read ") + w.file);
      EXPECT_NE(printed.find(std::string("Could not read ") + w.file + ": "), std::string::npos) << printed;
      // Switched off so that switching on in the next run is a change again and makes the window
      // read the schema anew.
      w.toggle->SetChecked(false, true);
    }
  }
}

// The metadata editor over the game's schema: its colour requests go to the
// picker, and a changed colour configuration is shown at once.
TEST_F(EditorsTest, TheMetadataWindowEditsTheModelAndKeepsTheColourSelectorInStep) {
  const UI::EditorUI::ModelBarItems bar = m_ui->GetModelBarItems();
  // The selector counts from 0, the Lua table from 1: value 1 here is the configuration under
  // configs[2] below, so the edited colour is the one the bus is showing.
  bar.color->SetValue(1);
  bar.metadata->SetChecked(true, true);
  NextFrame();
  // Checked at run time, because the window holds a plain text view when the schema could not be
  // read.
  auto* metadata = dynamic_cast<UI::MetadataEditor*>(m_ui->GetMetadataWindow()->GetContent());
  ASSERT_NE(metadata, nullptr);
  EXPECT_EQ(metadata->GetMetadata().GetTable("cost").GetNumber("price"), 85000);
  bar.metadata->SetChecked(false, true);
  bar.metadata->SetChecked(true, true);
  EXPECT_EQ(m_ui->GetMetadataWindow()->GetContent(), metadata);

  // The second colour configuration's first colour, through the picker.
  UI::MetadataTable* table = metadata->GetMetadataTable();
  const Key colour{{lua::Value("colorConfig"), lua::Value("configs"), lua::Value(2), lua::Value(1)}};
  // The row lies three levels down, so configs[2], configs and colorConfig must all be expanded
  // before it can be found.
  table->SetExpanded(colour.GetParent(), true, false);
  table->SetExpanded(colour.GetParent().GetParent(), true, false);
  table->SetExpanded(Key{{lua::Value("colorConfig")}}, true, false);
  NextFrame();
  UI::CComponent* cell = table->GetTable()->GetItem(table->GetRowIndex(colour), 1);
  // The click needs the cell's place on screen, so the cell is scrolled into view and a frame run
  // first.
  test_support::FindFirst<UI::ScrollArea>(metadata)->EnsureVisible(cell, 0);
  NextFrame();
  for (UI::CComponent* c : test_support::FindAll<UI::CComponent>(cell))
    if (c->GetName() == "ColorComp") ClickOn(c);
  ASSERT_TRUE(m_ui->GetColorWindow()->IsVisible());
  ClickOn(m_ui->GetColorPicker()->GetField());
  const CVec3f picked = m_ui->GetColorPicker()->GetColor();
  const ModelInstance& bus = m_ui->GetScene().mainInstance;
  // attrPos[0] is where the colour's three floats start in attr: at 3 they would be elements 3, 4
  // and 5. The instance is held by reference, so the check after the deletion sees its new state.
  EXPECT_EQ(CVec3f(bus.attr[bus.attrPos[0]], bus.attr[bus.attrPos[0] + 1], bus.attr[bus.attrPos[0] + 2]), picked);

  // Without colour configurations the selector offers none.
  m_ui->GetColorWindow()->Close();
  // The window dragged by its title to the left edge, so that the menu opens on screen.
  DragBy(FindByText(m_ui->GetMetadataWindow(), "Metadata editor"), -400, 0);
  ClickOn(metadata->GetMenuButton());
  // The menu is the core's popup, so it is searched there and not below the main window.
  ClickOn(FindByText(Core().GetPopup(), "Delete all"));
  // Minimum, maximum and value all at -1 leave nothing to select, and the instance's attribute
  // position is -1 to match.
  EXPECT_EQ(bar.color->GetMinimum(), -1);
  EXPECT_EQ(bar.color->GetMaximum(), -1);
  EXPECT_EQ(bar.color->GetValue(), -1);
  EXPECT_EQ(bus.attrPos[0], -1);
}

// The second livery is used only under material configuration 1, while the bus
// is shown under 0: its new textures are held all the same, and closing the
// model gives back exactly the references it took.
TEST_F(EditorsTest, AMaterialOfAnotherConfigurationHoldsItsNewTexturesUntilTheModelCloses) {
  const char* const worn = "vehicle/bus/city_bus_body_worn.mtl";
  UI::MaterialsEditor* materials = OpenMaterials();
  const int index = IndexOf(materials, MaterialId(worn));
  materials->GetList()->Select(index, true);
  NextFrame();
  ClickOn(materials->GetMenuButton(index));
  // The conversion gives the material a map_emissive it has to hold a reference for, although the
  // configuration on show does not use the material.
  ClickOn(FindByText(Core().GetPopup(), "Convert to \"EMISSIVE\""));
  ASSERT_EQ(Stored(worn).GetString("type"), "EMISSIVE");
  const engine::TextureDesc emissive =
      editor->GetModelData().materials.Get(MaterialId(worn))->GetProperty<prop::Map>("map_emissive").td;
  EXPECT_EQ(emissive.fileName, "unknown_texture.tga");
  EXPECT_GT(Textures().GetRefCount(emissive), 0);
  // The material spin box shows the livery.
  m_ui->GetModelBarItems().material->SetValue(1);
  NextFrame();
  m_ui->Close();
  // Exactly zero: closing must give back what the conversion took and also whatever showing the
  // livery added.
  EXPECT_EQ(Textures().GetRefCount(emissive), 0);
}

}  // namespace
