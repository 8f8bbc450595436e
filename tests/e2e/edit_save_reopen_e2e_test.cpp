// A modder's round of edits with the whole tool: the bus opened from the open
// dialog, the hidden "Metadata", "Materials" and "Save" controls made visible,
// metadata and materials edited through their editors with real clicks and
// typing, saved, and opened again from the files written.

#include "editor_session.h"
#include "widget_search.h"

#include "data/editor.h"
#include "lib/lua/loader.h"
#include "lib/model/io/serialization_util.h"
#include "lib/model/model.h"
#include "lib/model/modeldata.h"
#include "lib/ui/button.h"
#include "lib/ui/core.h"
#include "lib/ui/list.h"
#include "lib/ui/scrollarea.h"
#include "lib/ui/table.h"
#include "lib/ui/textinputfield.h"
#include "lib/ui/textview.h"
#include "lib/ui/togglebutton.h"
#include "lib/ui/window.h"
#include "renderer/scene.h"
#include "ui/editorui.h"
#include "ui/materialseditor.h"
#include "ui/metadataeditor.h"
#include "ui/opendialog.h"

#include <SDL_keycode.h>
#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <stdexcept>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using test_support::EditorFrame;
using test_support::EditorSession;
using Key = UI::MetadataTable::Key;

// These paths carry no root folder: the test adds res/models/model/ for the model,
// res/models/material/ for the materials and res/textures/ for the texture when it looks for the
// files or for the chooser's label.
const char* const kBus = "vehicle/bus/city_bus.mdl";
const char* const kBody = "vehicle/bus/city_bus_body.mtl";
const char* const kGlass = "vehicle/bus/city_bus_glass.mtl";
const char* const kWheel = "vehicle/bus/city_bus_wheel.mtl";
const char* const kChosen = "vehicle/bus/city_bus_far_albedo.tga";

class EditSaveReopenTest : public test_support::EditorE2ETest {};

// One value per nesting level, so K({"maintenance", "lifespan"}) names the lifespan row inside the
// maintenance group.
Key K(std::initializer_list<lua::Value> values) { return Key{std::vector<lua::Value>(values)}; }

// The value at the key path (a tagged value's payload), nil where there is none;
// never raises, since a step runs inside the tool's frame loop.
lua::Value At(const lua::Table& table, std::initializer_list<const char*> path) {
  // The walk keeps two views of the same spot: value is the entry reached, current is that entry
  // as a table, or null when it is something else. A path that goes on through a plain number
  // therefore finds current null at the next key and ends as nil.
  const lua::Value* value = nullptr;
  const lua::Table* current = &table;
  for (const char* key : path) {
    value = current != nullptr ? current->Find(key) : nullptr;
    if (value == nullptr) return lua::Value();
    current = boost::get<lua::Table>(value);
    // A tagged value is a table that wraps its payload, so it is replaced by the payload before
    // the next key is looked up. For {__metatag__ = ..., val = 25} the result is 25, and callers
    // leave "val" out of their paths.
    if (current != nullptr && current->Find("__metatag__") != nullptr) {
      value = current->Find("val");
      if (value == nullptr) return lua::Value();
      current = boost::get<lua::Table>(value);
    }
  }
  // An empty path leaves value null and gives nil too, not the table itself.
  return value != nullptr ? *value : lua::Value();
}

// The metadata edits of the test.
void ExpectEdited(const lua::Table& metadata) {
  // Run twice, on the metadata editor's live table before saving and on the table read from the
  // saved file. For the applied template only the presence of its two records is checked, not
  // their contents.
  EXPECT_EQ(At(metadata, {"maintenance", "lifespan"}), lua::Value(25));
  EXPECT_EQ(At(metadata, {"description", "name"}), lua::Value("City bus II"));
  EXPECT_EQ(At(metadata, {"transportVehicle", "reversible"}), lua::Value(true));
  EXPECT_NE(metadata.Find("airVehicle"), nullptr);
  EXPECT_NE(metadata.Find("soundConfig"), nullptr);
}

// Null while the window holds no MetadataEditor, which is what the test polls for after clicking
// "Metadata".
UI::MetadataEditor* Metadata(EditorFrame& f) {
  return dynamic_cast<UI::MetadataEditor*>(f.Ui().GetMetadataWindow()->GetContent());
}
// Dereferences the editor unchecked, so call it only once Metadata() has been seen to be non-null.
UI::MetadataTable* MetadataRows(EditorFrame& f) { return Metadata(f)->GetMetadataTable(); }

// The first component under root that reads text, clicked.
void ClickIn(EditorFrame& f, UI::CComponent* root, const std::string& text) {
  // Must stay a void function for ASSERT_FALSE. A failure returns from this helper only, and the
  // calling step carries on with its next statement.
  const std::vector<UI::CComponent*> found = test_support::FindAllByText(root, text);
  ASSERT_FALSE(found.empty()) << text;
  f.Click(found.front());
}
// The popup's entry scrolled into its view (as the wheel would), then clicked.
void ClickInPopup(EditorSession& session, const std::string& text) {
  // Scrolling and clicking are separate steps with a frame between them, and the click searches
  // the popup again instead of keeping a pointer from the first step. The text is copied into both
  // lambdas, so they don't depend on the parameter still existing when they run.
  session.Step([text](EditorFrame& f) {
    ASSERT_NE(f.Core().GetPopup(), nullptr) << text;
    const std::vector<UI::CComponent*> found = test_support::FindAllByText(f.Core().GetPopup(), text);
    ASSERT_FALSE(found.empty()) << text;
    test_support::FindFirst<UI::ScrollArea>(f.Core().GetPopup())->EnsureVisible(found.front(), 0);
  });
  session.Frames(1);
  session.Step([text](EditorFrame& f) { ClickIn(f, f.Core().GetPopup(), text); });
  session.Frames(2);
}

// The value cell of a row, scrolled into view.
UI::CComponent* Cell(UI::MetadataTable* table, const Key& key) {
  // The row has to exist, so callers expand its group with Toggle first. The search for a scroll
  // area starts at the table and climbs through its parents. The nearest one is scrolled and outer
  // ones are left alone; without one the cell is returned where it is.
  UI::CComponent* cell = table->GetTable()->GetItem(table->GetRowIndex(key), 1);
  for (UI::CComponent* c = table; c != nullptr; c = c->GetParent()) {
    if (auto* area = dynamic_cast<UI::ScrollArea*>(c)) {
      area->EnsureVisible(cell, 0);
      break;
    }
  }
  return cell;
}

// A click on the row's expand toggle.
void Toggle(EditorSession& session, std::function<UI::MetadataTable*(EditorFrame&)> table, const Key& key) {
  // The table comes as a function because it can only be reached through a frame, and may not
  // exist yet when Toggle is called. Toggling the same key a second time collapses the row again.
  session.Step([table, key](EditorFrame& f) {
    ASSERT_TRUE(table(f)->Has(key)) << key.ToString(false);
    f.Click(table(f)->GetInternal().Get(key).expandButton);
  });
  session.Frames(2);
}

// The window dragged by its title to the left edge of the screen, so that the
// menus that open right of its menu buttons are on screen.
void DragLeft(EditorSession& session, std::function<UI::Window*(EditorFrame&)> window, const std::string& title) {
  // Press, move and release are three steps, so the tool handles each in its own pass. The title
  // is located afresh every time because the window moves in between.
  session.Step([=](EditorFrame& f) {
    const test_support::Point p = test_support::CentreOf(test_support::FindByText(window(f), title));
    f.Input().MoveMouse(p.x, p.y);
    f.Input().PressButton(p.x, p.y);
  });
  session.Step([=](EditorFrame& f) {
    const test_support::Point p = test_support::CentreOf(test_support::FindByText(window(f), title));
    // Shifting the mouse by the window's own x brings its left edge to 0. With the window at x =
    // 300 and the title's centre at 420, the mouse goes to 120, which keeps the grab point 120
    // pixels from the edge.
    f.Input().MoveMouse(p.x - window(f)->GetRect().x, p.y);
  });
  // Once the window has followed, the title's centre is where the mouse already is (120 in the
  // example above), so the release adds no further movement.
  session.Step([=](EditorFrame& f) {
    const test_support::Point p = test_support::CentreOf(test_support::FindByText(window(f), title));
    f.Input().ReleaseButton(p.x, p.y);
  });
  session.Frames(2);
}

// Selects the material's list entry and waits for its panel.
void SelectMaterial(EditorSession& session, const std::string& name) {
  // The search is limited to the editor's list, so the same name shown elsewhere in the tool can't
  // be clicked by mistake.
  session.Step([name](EditorFrame& f) { ClickIn(f, f.Ui().GetMaterialsEditor()->GetList(), name); });
  session.Frames(2);
}
// Translates a name to a material id and then to the position of that id in the editor's list. The
// two numbers differ: with ids 4, 7 and 9 listed, the material with id 7 has index 1. Gives -1
// when the id is not in the list.
int IndexOf(const UI::MaterialsEditor* materials, EditorFrame& f, const std::string& name) {
  const int id = f.Ui().GetEditor()->GetModelData().materials.FindId(name);
  for (std::size_t i = 0; i < materials->GetMaterials().size(); ++i)
    if (materials->GetMaterials()[i].first == id) return static_cast<int>(i);
  return -1;
}
// The material's index in the editor's list; raises when it is not listed.
int ParamsIndex(EditorFrame& f, const std::string& name) {
  const int index = IndexOf(f.Ui().GetMaterialsEditor(), f, name);
  if (index < 0) throw std::runtime_error("not listed: " + name);
  return index;
}
// GetParameterTable is given the list position, not the material id. The table is looked up on
// every call rather than kept across steps.
UI::MetadataTable* ParamsOf(EditorFrame& f, const std::string& name) {
  return f.Ui().GetMaterialsEditor()->GetParameterTable(ParamsIndex(f, name));
}

// Turns a material into a Lua table, so that two states can be compared with == and single fields
// read with At().
lua::Table Written(const Material& material) {
  lua::Table table;
  serialization_util::WriteMaterial(material, table);
  return table;
}
// Reads the model data, not the editor's widgets, so a check on it shows that an edit got through
// to the model. The reference points into the loaded model; steps that need the state later keep
// the table from Written() instead.
const Material& StoredMaterial(EditorFrame& f, const std::string& name) {
  const ModelData& data = f.Ui().GetEditor()->GetModelData();
  const int id = data.materials.FindId(name);
  if (id < 0) throw std::runtime_error("not loaded: " + name);
  return *data.materials.Get(id);
}

// What reopening must give back: the model's metadata and its materials as the
// editors show them.
struct Snapshot {
  // The tables are held by value, so a snapshot outlives the closing of the model it was taken
  // from. Comparisons use byName, which doesn't depend on the ids materials get at each loading.
  lua::Table metadata;
  std::vector<UI::MaterialsEditor::Material> materials;
  std::map<std::string, lua::Table> byName;
};
Snapshot Take(EditorFrame& f) {
  const Editor& editor = *f.Ui().GetEditor();
  const ModelData& data = editor.GetModelData();
  Snapshot s;
  // Needs an open model, since the model and its metadata are dereferenced unchecked. It goes to
  // the model itself, so no editor window has to be open, as after the reopening.
  s.metadata = serialization_util::WriteModelMetadata(*data.models.Get(editor.GetModelId())->metadata);
  s.materials = UI::CollectMaterials(&data, f.Ui().GetScene().mainInstance);
  for (const auto& m : s.materials) s.byName[data.materials.GetName(m.first)] = m.second;
  return s;
}

std::map<std::string, std::string> ReadBlobs(const EditorSession& session) {
  std::map<std::string, std::string> blobs;
  // The default-constructed iterator marks the end of the directory; subfolders are not entered.
  // With paths as keys and contents as values, comparing two of these maps shows added, missing
  // and altered blobs alike.
  for (fs::directory_iterator it(session.GamePath("res/models/mesh/vehicle/bus")), end; it != end; ++it) {
    if (it->path().extension() == ".blob") blobs[it->path().string()] = test_support::ReadFile(it->path().string());
  }
  return blobs;
}

// Steps pass their results on through wheelBefore, saved and reopened, captured by reference, so
// these locals must live until session.Run() has returned. The comparisons come after it.
TEST_F(EditSaveReopenTest, MetadataAndMaterialsEditedSavedAndReopened) {
  EditorSession session;
  // Taken before any step, as the reference for the blobs after saving.
  const std::map<std::string, std::string> blobs = ReadBlobs(session);
  lua::Table wheelBefore;
  Snapshot saved;
  Snapshot reopened;

  // The bus from the open dialog.
  session.Step([](EditorFrame& f) { f.Click("Open"); });
  session.WaitUntil("the open dialog lists \"vehicle\"", [](EditorFrame& f) { return f.Shows("vehicle"); });
  session.Step([](EditorFrame& f) { f.Click("vehicle"); });
  session.WaitUntil("the open dialog lists \"bus\"", [](EditorFrame& f) { return f.Shows("bus"); });
  session.Step([](EditorFrame& f) { f.Click("bus"); });
  session.WaitUntil("the open dialog lists \"city_bus\"", [](EditorFrame& f) { return f.Shows("city_bus"); });
  session.Step([](EditorFrame& f) { f.DoubleClick("city_bus"); });
  session.WaitUntil("the bus is open", [](EditorFrame& f) { return f.Ui().GetEditor()->GetModelId() >= 0; });
  session.Step([](EditorFrame& f) {
    f.Click("Open");
    // The controls the window hides.
    for (const char* text : {"Metadata", "Materials", "Save"}) {
      const std::vector<UI::CComponent*> found = test_support::FindAllByText(&f.Ui(), text);
      ASSERT_FALSE(found.empty()) << text;
      // The text may belong to a label inside the control. Showing only the label would leave its
      // hidden button hidden, so the loop climbs to the enclosing button or toggle button.
      UI::CComponent* button = found.front();
      while (button != nullptr && dynamic_cast<UI::Button*>(button) == nullptr &&
             dynamic_cast<UI::ToggleButton*>(button) == nullptr) {
        button = button->GetParent();
      }
      ASSERT_NE(button, nullptr) << text;
      button->SetVisible(true, true);
    }
  });
  session.Frames(2);

  // Metadata: a number through a slider's edit field, a text, a Yes/No, a template.
  session.Step([](EditorFrame& f) { f.Click("Metadata"); });
  session.WaitUntil("the metadata editor", [](EditorFrame& f) { return Metadata(f) != nullptr; });
  DragLeft(
      session, [](EditorFrame& f) { return f.Ui().GetMetadataWindow(); }, "Metadata editor");
  Toggle(session, MetadataRows, K({"maintenance"}));
  session.Step([](EditorFrame& f) {
    // The last button in the cell is the one that opens the edit field the next steps type into.
    const std::vector<UI::Button*> buttons =
        test_support::FindAll<UI::Button>(Cell(MetadataRows(f), K({"maintenance", "lifespan"})));
    ASSERT_FALSE(buttons.empty());
    f.Click(buttons.back());
  });
  session.Frames(2);
  // One character an event, as typed; the first replaces the selected text.
  session.Step([](EditorFrame& f) { f.Input().TypeText("2"); });
  session.Step([](EditorFrame& f) { f.Input().TypeText("5"); });
  session.Step([](EditorFrame& f) { f.Input().TypeKey(SDLK_RETURN); });
  session.Frames(2);
  // The same key again collapses the group before the next one is expanded.
  Toggle(session, MetadataRows, K({"maintenance"}));
  Toggle(session, MetadataRows, K({"description"}));
  session.Step([](EditorFrame& f) {
    f.Click(test_support::FindFirst<UI::CTextInputField>(Cell(MetadataRows(f), K({"description", "name"}))));
  });
  // End moves the cursor behind the existing text, so the typing appends to the name instead of
  // replacing it, giving "City bus II".
  session.Step([](EditorFrame& f) { f.Input().TypeKey(SDLK_END); });
  session.Step([](EditorFrame& f) { f.Input().TypeText(" II"); });
  session.Frames(2);
  Toggle(session, MetadataRows, K({"description"}));
  Toggle(session, MetadataRows, K({"transportVehicle"}));
  session.Step([](EditorFrame& f) {
    auto* yesNo =
        test_support::FindFirst<UI::ToggleButtonGroup>(Cell(MetadataRows(f), K({"transportVehicle", "reversible"})));
    ASSERT_NE(yesNo, nullptr);
    // Index 1 is the second button, the one that sets the value to true; ExpectEdited relies on
    // that.
    f.Click(yesNo->GetButton(1));
  });
  session.Frames(2);
  Toggle(session, MetadataRows, K({"transportVehicle"}));
  session.Step([](EditorFrame& f) { f.Click(Metadata(f)->GetMenuButton()); });
  session.Frames(2);
  ClickInPopup(session, "Apply template \"Aircraft\"");
  session.Frames(2);
  // Checking the live table before anything is saved tells an edit that was not taken from one
  // that was lost in writing.
  session.Step([](EditorFrame& f) {
    ExpectEdited(Metadata(f)->GetMetadata());
    EXPECT_FALSE(Metadata(f)->HasWriteError());
    f.Click("Metadata");  // hides the window
  });
  session.Frames(2);

  // Materials: the glass converted, a texture chosen for the body, the wheel reset.
  session.Step([](EditorFrame& f) { f.Click("Materials"); });
  session.WaitUntil("the materials editor", [](EditorFrame& f) { return f.Ui().GetMaterialsEditor() != nullptr; });
  DragLeft(
      session, [](EditorFrame& f) { return f.Ui().GetMaterialsWindow(); }, "Materials editor");
  SelectMaterial(session, kGlass);
  session.Step([](EditorFrame& f) { f.Click(f.Ui().GetMaterialsEditor()->GetMenuButton(ParamsIndex(f, kGlass))); });
  session.Frames(2);
  ClickInPopup(session, "Convert to \"EMISSIVE\"");
  session.Frames(2);
  session.Step(
      [](EditorFrame& f) { EXPECT_EQ(At(Written(StoredMaterial(f, kGlass)), {"type"}), lua::Value("EMISSIVE")); });

  SelectMaterial(session, kBody);
  Toggle(
      session, [](EditorFrame& f) { return ParamsOf(f, kBody); }, K({"map_albedo"}));
  session.Step([](EditorFrame& f) {
    const std::vector<UI::Button*> buttons =
        test_support::FindAll<UI::Button>(Cell(ParamsOf(f, kBody), K({"map_albedo", "fileName"})));
    ASSERT_FALSE(buttons.empty());
    f.Click(buttons.back());  // "..."
  });
  session.WaitUntil("the texture chooser", [](EditorFrame& f) { return f.Shows("Select texture..."); });
  session.Step([](EditorFrame& f) {
    EXPECT_TRUE(f.Ui().GetModalOverlay()->IsVisible());
    // Only the chooser's own list is searched, because the open dialog has entries named "vehicle"
    // and "bus" as well.
    ClickIn(f, f.Ui().GetTextureDialog()->GetEntryList(), "vehicle");
  });
  session.WaitUntil("the chooser lists \"bus\"", [](EditorFrame& f) {
    return !test_support::FindAllByText(f.Ui().GetTextureDialog()->GetEntryList(), "bus").empty();
  });
  session.Step([](EditorFrame& f) { ClickIn(f, f.Ui().GetTextureDialog()->GetEntryList(), "bus"); });
  // The chooser labels files with their folder, res/textures/vehicle/bus/city_bus_far_albedo.tga,
  // while the material stores the name without res/textures/. So the label is used for clicking
  // and kChosen for checking.
  const std::string label = std::string("res/textures/") + kChosen;
  session.WaitUntil("the chooser lists the far albedo map", [label](EditorFrame& f) {
    return !test_support::FindAllByText(f.Ui().GetTextureDialog()->GetFileLists()[0], label).empty();
  });
  session.Step([label](EditorFrame& f) { ClickIn(f, f.Ui().GetTextureDialog()->GetFileLists()[0], label); });
  session.Frames(1);
  session.Step([](EditorFrame& f) { f.Click(f.Ui().GetTextureDialog()->GetOpenButton()); });
  session.Frames(2);
  // Confirming the choice has to hide the modal overlay together with the window, as the steps
  // that follow click in the materials editor again.
  session.Step([](EditorFrame& f) {
    EXPECT_FALSE(f.Ui().GetTextureWindow()->IsVisible());
    EXPECT_FALSE(f.Ui().GetModalOverlay()->IsVisible());
    EXPECT_EQ(At(Written(StoredMaterial(f, kBody)), {"params", "map_albedo", "fileName"}), lua::Value(kChosen));
  });

  SelectMaterial(session, kWheel);
  // Recorded before the edit; the reset, and the wheel after reopening, are both measured against
  // it.
  session.Step([&](EditorFrame& f) { wheelBefore = Written(StoredMaterial(f, kWheel)); });
  Toggle(
      session, [](EditorFrame& f) { return ParamsOf(f, kWheel); }, K({"two_sided"}));
  session.Step([](EditorFrame& f) {
    auto* yesNo =
        test_support::FindFirst<UI::ToggleButtonGroup>(Cell(ParamsOf(f, kWheel), K({"two_sided", "twoSided"})));
    ASSERT_NE(yesNo, nullptr);
    f.Click(yesNo->GetButton(1));
  });
  session.Frames(2);
  session.Step([&](EditorFrame& f) {
    // Without this check the comparison after "Reset" would also pass if the edit had never had an
    // effect.
    EXPECT_NE(Written(StoredMaterial(f, kWheel)), wheelBefore) << "the edit reached the model";
    f.Click(f.Ui().GetMaterialsEditor()->GetMenuButton(ParamsIndex(f, kWheel)));
  });
  session.Frames(2);
  ClickInPopup(session, "Reset");
  session.Frames(2);
  session.Step([&](EditorFrame& f) {
    EXPECT_EQ(Written(StoredMaterial(f, kWheel)), wheelBefore);
    // The snapshot is taken after the last edit and before the click on "Save", so it holds the
    // state that the files should reproduce.
    saved = Take(f);
    f.Click("Save");
  });
  session.Frames(3);

  // Opened again from the files.
  session.Step([](EditorFrame& f) {
    // Closing first, so that the model id awaited next belongs to the bus read from the files and
    // not to the edited one in memory.
    f.Ui().Close();
    f.Ui().OpenModelFile(kBus);
  });
  session.WaitUntil("the bus is open again", [](EditorFrame& f) { return f.Ui().GetEditor()->GetModelId() >= 0; });
  session.Step([&](EditorFrame& f) { reopened = Take(f); });
  session.Run();

  EXPECT_TRUE(session.Dialogs().empty());
  EXPECT_EQ(session.Err(), "");
  // The files hold the edits.
  const lua::Loader loader;
  // Reads the Lua files directly instead of through the editor, so these checks see what was
  // written before the model reader adds anything to it.
  const lua::Table bus = loader.Deserialize("res/models/model/" + std::string(kBus), "", false);
  ExpectEdited(bus.GetTable("metadata"));
  EXPECT_EQ(loader.Deserialize(std::string("res/models/material/") + kGlass, "", false).GetString("type"), "EMISSIVE");
  const lua::Table body = loader.Deserialize(std::string("res/models/material/") + kBody, "", false);
  EXPECT_EQ(body.GetTable("params").GetTable("map_albedo").GetString("fileName"), kChosen);
  // The blobs as they were; the chosen texture lies in the texture folder, so
  // nothing is copied for it.
  EXPECT_EQ(ReadBlobs(session), blobs);
  EXPECT_FALSE(fs::exists(session.GamePath("res/textures/models")));
  // Reopening gives what was saved, except that the reader gives the added
  // aircraft record one config per level of the bus, as for every model read.
  lua::Table& configs = reopened.metadata.GetTable("airVehicle").GetTable("configs");
  // configs refers into reopened.metadata. Its size is checked first, then the saved list is
  // assigned over it, so the comparison below covers everything but this one known difference.
  // Swapping the two lines would lose the count of 3.
  EXPECT_EQ(configs.entries.size(), 3u);
  configs = saved.metadata.GetTable("airVehicle").GetTable("configs");
  EXPECT_EQ(reopened.metadata, saved.metadata);
  EXPECT_EQ(reopened.byName, saved.byName);
  // Guards at(), which throws for a missing key. The wheel must come back as it was before its
  // edit, which shows that the reset also held through saving.
  ASSERT_EQ(reopened.byName.count(kWheel), 1u);
  EXPECT_EQ(reopened.byName.at(kWheel), wheelBefore);
}

}  // namespace
