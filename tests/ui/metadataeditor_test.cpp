// The metadata editor over a hand-made model: its menu, the records and templates
// it adds, resetting, and what happens to values that no record reader takes.

#include "ui/metadataeditor.h"

#include "../data/document_fixture.h"
#include "lib/lua/loader.h"
#include "lib/model/io/serialization_util.h"
#include "lib/model/metadatamap.h"
#include "lib/model/model.h"
#include "lib/model/model_metadata.h"
#include "lib/model/modeldata.h"
#include "lib/ui/button.h"
#include "lib/ui/combobox.h"
#include "lib/ui/scrollarea.h"
#include "lib/ui/textinputfield.h"
#include "metadatatable_test_support.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace test_support {
namespace {

// A star stands for an array index, so this one entry covers the key compartments, 1, 1, 1,
// loadIndicators, 2 as well as its neighbours.
const char* const kIndicator = "transportVehicle.compartments.*.*.*.loadIndicators.*";

// The literal is wrapped in a data() function, the form of the game's resource files. boost::get
// throws if the result is not a table.
lua::Table LuaTable(const std::string& literal) {
  return boost::get<lua::Table>(lua::DeserializeString("function data() return " + literal + " end"));
}

class MetadataEditorTest : public MetadataTableTest {
 protected:
  MetadataEditorTest() { document_test::EnsureMetadataRegistered(); }
  // The editor goes first, since it holds the address of m_data. A test that deletes the editor
  // itself must set m_editor to null, which turns this delete into a no-op.
  ~MetadataEditorTest() override {
    delete m_editor;
    m_data.Clear();
  }

  // The literal only reaches the model: it is read into records there, and the editor gets its
  // metadata from model 0. Call this before any helper that uses m_editor or m_widget.
  void MakeEditor(const std::string& metadata) {
    const lua::Table table = LuaTable(metadata);
    m_data.models.Add("test.mdl",
                      new Model({}, serialization_util::ReadModelMetadata(&table, ""), new BoundingInfo, Collider()));
    // Only some records are named here. The menu labels the others by their plain key, such as
    // "cost".
    lua::Table schema = Map({{"description", Entry("Description", "TABLE")},
                             {"description.name", Entry("Name", "STRING")},
                             {"description.icon", Entry("Icon", "TEXTURE")},
                             {"colorConfig", Entry("Colours", "TABLE")},
                             {"colorConfig.configs", Entry("Configurations", "ARRAY")},
                             {"colorConfig.configs.*", Entry("Colours", "ARRAY")},
                             {"colorConfig.configs.*.*", Entry("Colour", "COLOR")},
                             {"airVehicle", Entry("Air vehicle", "TABLE")},
                             {"transportVehicle", Entry("Transport vehicle", "TABLE")},
                             {"transportVehicle.carrier", Entry("Carrier", "STRING")}});
    schema.Put(kIndicator, Entry("Load indicator", "TABLE"));
    // The order of the options gives the combo box its indices: NONE is 0, LEVEL 1 and DISCRETE 2.
    schema.Put(std::string(kIndicator) + ".type", Options(Entry("Type", "STRING"), {"NONE", "LEVEL", "DISCRETE"}));
    // Starting at y = 200 leaves room above the menu button for the popup that is centred on it.
    m_editor =
        Place(new UI::MetadataEditor(&m_data, 0, schema, UI::MakeMetadataKey2Value(), UI::MakeMetadataTemplates()),
              UI::CRect(0, 200, 600, 568));
    // Counts the write-backs that reached the model. A refused value does not add to it.
    m_editor->ConnectChanged([this] { ++m_changed; });
    m_widget = m_editor->GetMetadataTable();
    NextFrame();
  }

  // The records in the model, which is where a write-back ends. The editor's GetMetadata is the
  // table being edited; the two differ while a value is refused.
  const MetadataMap& ModelMetadata() const { return *m_data.models.Get(0)->metadata; }
  // Turns the records back into a table, so that the model's state can be compared as a whole
  // before and after.
  lua::Table WrittenModelMetadata() const { return serialization_util::WriteModelMetadata(ModelMetadata()); }

  // The popup's entries in order, a separator as "---".
  std::vector<std::string> MenuEntries() {
    std::vector<std::string> entries;
    if (Core().GetPopup() == nullptr) return entries;
    // Buttons and separators are collected in one search, because two separate ones would lose
    // their order relative to each other. A button is told by its class, a separator by its name.
    for (UI::CComponent* c : FindAll<UI::CComponent>(Core().GetPopup(), [](UI::CComponent* c) {
           return dynamic_cast<UI::Button*>(c) != nullptr || c->GetName() == "HorizontalSeparator";
         })) {
      entries.push_back(dynamic_cast<UI::Button*>(c) ? Find<UI::TextView>(c)->GetText() : "---");
    }
    return entries;
  }
  std::vector<std::string> OpenMenu() {
    ClickOn(m_editor->GetMenuButton());
    return MenuEntries();
  }
  // Clicks the entry of the open menu, then lets the queued close run.
  void Choose(const std::string& entry) {
    auto buttons = FindAll<UI::Button>(Core().GetPopup(),
                                       [&](UI::Button* b) { return Find<UI::TextView>(b)->GetText() == entry; });
    // Exactly one entry has to match. A failed ASSERT leaves only this helper, so the calling test
    // goes on.
    ASSERT_EQ(buttons.size(), 1u) << entry;
    // The menu scrolls beyond 300 pixels.
    Find<UI::ScrollArea>(Core().GetPopup())->EnsureVisible(buttons.front(), 0);
    // A frame in between, so that the click goes to the button's place after scrolling.
    NextFrame();
    ClickOn(buttons.front());
    NextFrame();
  }

  ModelData m_data;
  UI::MetadataEditor* m_editor = nullptr;
};

TEST_F(MetadataEditorTest, TheMenuOffersMissingRecordsAndTemplatesWithSeparatorsOnlyBeforeGroups) {
  MakeEditor("{ description = { name = 'Bus' } }");
  // The entries are sorted by key and not by label: "Transport vehicle" follows
  // "transportNetworkProvider" because its key is transportVehicle. The model has a description
  // already, so none is offered.
  const std::vector<std::string> expected = {
      "Delete all", "Reset", "---",
      // Labelled by the schema where it names the key.
      "Add property \"Air vehicle\"", "Add property \"autoGroundTex\"", "Add property \"availability\"",
      "Add property \"car\"", "Add property \"Colours\"", "Add property \"cost\"", "Add property \"maintenance\"",
      "Add property \"particleSystem\"", "Add property \"person\"", "Add property \"railVehicle\"",
      "Add property \"roadVehicle\"", "Add property \"rock\"", "Add property \"signal\"",
      "Add property \"soundConfig\"", "Add property \"streetTerminal\"", "Add property \"transportNetworkProvider\"",
      "Add property \"Transport vehicle\"", "Add property \"tree\"", "Add property \"vehicleDepot\"",
      "Add property \"waterVehicle\"", "---", "Apply template \"Aircraft\"", "Apply template \"Rail vehicle\"",
      "Apply template \"Road vehicle\"", "Apply template \"Test\""};
  EXPECT_EQ(OpenMenu(), expected);

  // Right of the button, centred on it.
  const UI::CRect& button = m_editor->GetMenuButton()->GetRect();
  const UI::CRect& popup = Core().GetPopup()->GetRect();
  EXPECT_EQ(popup.x, button.x + button.width);
  // One pixel of tolerance, as halving the heights can round.
  EXPECT_NEAR(popup.y + popup.height / 2, button.y + button.height / 2, 1);
  Choose("Reset");
  EXPECT_EQ(Core().GetPopup(), nullptr);
}

TEST_F(MetadataEditorTest, WithEveryRecordPresentTheMenuHoldsOnlyDeleteAllAndReset) {
  std::string all = "{ ";
  // Every known key gets an empty record. Then no property is left to add and no template lacks
  // anything, and with both groups empty their separators go too. Lua allows the comma left before
  // the closing brace.
  for (const auto& entry : UI::MakeMetadataKey2Value()) all += entry.first + " = { }, ";
  MakeEditor(all + "}");
  EXPECT_EQ(OpenMenu(), (std::vector<std::string>{"Delete all", "Reset"}));
}

TEST_F(MetadataEditorTest, AddPropertyWritesTheDefaultRecordIntoTheModel) {
  MakeEditor("{ description = { name = 'Bus' } }");
  OpenMenu();
  Choose("Add property \"cost\"");
  EXPECT_EQ(m_changed, 1);
  // The new record has to arrive in three places: the rows of the table, the model's records and
  // the editor's own table, there with the default value, the first half of the pair stored for
  // the key.
  EXPECT_TRUE(m_widget->Has(K({"cost"})));
  EXPECT_TRUE(ModelMetadata().Has("cost"));
  EXPECT_EQ(m_editor->GetMetadata().Get("cost"), UI::MakeMetadataKey2Value().at("cost").first);
  // Present now: no longer offered.
  const std::vector<std::string> entries = OpenMenu();
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "Add property \"cost\""), 0);
}

TEST_F(MetadataEditorTest, ApplyingATemplateAddsOnlyItsMissingRecordsEachWithOneWriteBack) {
  MakeEditor("{ description = { name = 'Bus' } }");
  const lua::Value description = m_editor->GetMetadata().Get("description");
  int written = 0;
  // A second listener, called at each write-back, adds up how many records the model holds at that
  // moment. The sum shows that the records arrive one by one and not all with the first write.
  m_editor->ConnectChanged([&] { written += ModelMetadata().m_key2value.size(); });
  OpenMenu();
  Choose("Apply template \"Aircraft\"");
  // "Aircraft" has six records and the model has none of them, so there are six write-backs.
  EXPECT_EQ(m_changed, 6);
  // Each write-back had one record more: 2 + 3 + ... + 7.
  EXPECT_EQ(written, 27);
  const UI::MetadataKey2Value defaults = UI::MakeMetadataKey2Value();
  for (const char* key : {"airVehicle", "availability", "cost", "maintenance", "soundConfig", "transportVehicle"}) {
    EXPECT_EQ(m_editor->GetMetadata().Get(key), defaults.at(key).first) << key;
    EXPECT_TRUE(ModelMetadata().Has(key)) << key;
  }
  // A record that is already there is left as it was, name included.
  EXPECT_EQ(m_editor->GetMetadata().Get("description"), description);
  // The six new records and the description.
  EXPECT_EQ(m_editor->GetMetadata().entries.size(), 7u);
  // Nothing of "Aircraft" is missing any more; "Test" still lacks "person".
  const std::vector<std::string> entries = OpenMenu();
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "Apply template \"Aircraft\""), 0);
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "Apply template \"Test\""), 1);
}

TEST_F(MetadataEditorTest, DeleteAllThenResetRestoresTheMetadataOfCreation) {
  // color is none of the records the menu can add. Delete all has to empty both of the model's
  // maps, the records and the raw values, and Reset has to bring everything back.
  MakeEditor("{ description = { name = 'Bus' }, cost = { price = 5000 }, color = 'raw value' }");
  // Taken before the first edit, from the model and not from the literal, so it has the same
  // written form as the result compared below.
  const lua::Table initial = WrittenModelMetadata();
  OpenMenu();
  Choose("Delete all");
  EXPECT_EQ(m_changed, 1);
  EXPECT_TRUE(ModelMetadata().m_key2value.empty());
  EXPECT_TRUE(ModelMetadata().m_key2rawValue.empty());
  OpenMenu();
  Choose("Reset");
  EXPECT_EQ(m_changed, 2);
  EXPECT_EQ(WrittenModelMetadata(), initial);
  // The table being edited has to be restored along with the model; otherwise the next edit would
  // write the emptied table back.
  EXPECT_EQ(m_editor->GetMetadata(), initial);
}

TEST_F(MetadataEditorTest, AnEntryClickedAfterTheEditorIsGoneOnlyClosesThePopup) {
  MakeEditor("{ description = { name = 'Bus' } }");
  OpenMenu();
  delete m_editor;
  // Keeps the fixture's destructor from deleting the editor a second time.
  m_editor = nullptr;
  NextFrame();
  // The popup survives both the editor and a further frame, so its entries can still be clicked.
  ASSERT_NE(Core().GetPopup(), nullptr);
  Choose("Delete all");
  EXPECT_EQ(Core().GetPopup(), nullptr);
  // "Delete all" had no editor to act on, so the model keeps its record and no change is counted.
  EXPECT_TRUE(ModelMetadata().Has("description"));
  EXPECT_EQ(m_changed, 0);
}

TEST_F(MetadataEditorTest, AValueNoReaderTakesLeavesTheModelAsItWasAndIsShownUntilAChangeWritesCleanly) {
  MakeEditor("{ transportVehicle = { carrier = 'RAIL' } }");
  m_widget->SetExpanded(K({"transportVehicle"}), true, false);
  NextFrame();
  UI::CTextInputField* field = Find<UI::CTextInputField>(Cell(K({"transportVehicle", "carrier"}), 1));
  ASSERT_NE(field, nullptr);
  ClickOn(field);
  // End puts the cursor behind "RAIL" wherever the click had set it, so that the letters are
  // appended.
  TypeKey(SDLK_END);
  testing::internal::CaptureStderr();
  TypeText("X");
  // Each letter gets its own frame and with it its own attempt to write, first "RAILX", then
  // "RAILXY".
  NextFrame();
  TypeText("Y");
  NextFrame();
  const std::string printed = testing::internal::GetCapturedStderr();

  // Only the latest message is kept, and it names the path of the value that was refused.
  EXPECT_EQ(m_editor->GetWriteError(), "metadata.transportVehicle.carrier: invalid carrier: RAILXY");
  EXPECT_TRUE(m_editor->HasWriteError());
  // Once per message: "RAILX", then "RAILXY".
  EXPECT_EQ(printed,
            "metadata not written: metadata.transportVehicle.carrier: invalid carrier: RAILX\n"
            "metadata not written: metadata.transportVehicle.carrier: invalid carrier: RAILXY\n");
  // The refused table never reaches the model, which keeps the last carrier that could be read.
  EXPECT_EQ(ModelMetadata().Get<model_metadata::TransportVehicle>("transportVehicle").carrier,
            model_metadata::Carrier::RAIL);
  EXPECT_EQ(m_changed, 0);
  auto shown = FindAll<UI::TextView>(m_editor, [&](UI::TextView* v) {
    return v->GetText() == m_editor->GetWriteError() && v->IsVisible();
  });
  EXPECT_EQ(shown.size(), 1u);

  // The same error again is not printed again.
  testing::internal::CaptureStderr();
  // Writes the unchanged table once more. It is refused for the same reason, and an unchanged
  // message is not printed.
  m_editor->WriteMetadata();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  // Two steps back from "RAILXY" to "RAIL". "RAILX" on the way could not be written either, so
  // just one change is counted.
  TypeKey(SDLK_BACKSPACE);
  TypeKey(SDLK_BACKSPACE);
  NextFrame();
  EXPECT_FALSE(m_editor->HasWriteError());
  // The view found earlier is hidden and not removed, so the pointer to it can still be used.
  EXPECT_FALSE(shown.front()->IsVisible());
  EXPECT_EQ(m_changed, 1);
  EXPECT_EQ(ModelMetadata().Get<model_metadata::TransportVehicle>("transportVehicle").carrier,
            model_metadata::Carrier::RAIL);
}

TEST_F(MetadataEditorTest, SwitchingALoadIndicatorsTypeGivesItTheParametersOfTheNewType) {
  MakeEditor(
      "{ transportVehicle = { compartments = { { { { type = 'PASSENGERS', loadIndicators = {"
      " { type = 'NONE' }, { type = 'LEVEL', params = { id = 4, maxHeight = 0.5 } } } } } } } } }");
  // Keys count from 1 as in Lua, while written() counts from 0: the indicator with the last key 1
  // is loadIndicators[0].
  const Key first = K({"transportVehicle", "compartments", 1, 1, 1, "loadIndicators", 1});
  const Key second = K({"transportVehicle", "compartments", 1, 1, 1, "loadIndicators", 2});
  m_widget->SetExpanded(K({"transportVehicle"}), true, true);
  NextFrame();
  // Finds the box anew at each use, by the indicator's key with "type" appended, instead of
  // keeping a pointer while the rows may change.
  auto typeBox = [&](const Key& indicator) {
    Key type = indicator;
    type.values.push_back(lua::Value("type"));
    return Find<UI::ComboBox>(Cell(type, 1));
  };
  // Walks down the editor's table key by key. Absent params give an empty value, which is what the
  // switch to NONE expects.
  auto params = [&](const Key& indicator) {
    const lua::Table* table = &m_editor->GetMetadata();
    for (const lua::Value& k : indicator.values) table = &table->GetTable(k);
    const lua::Value* found = table->Find("params");
    return found != nullptr ? *found : lua::Value();
  };
  typedef model_metadata::TransportVehicle::LoadIndicator LoadIndicator;
  auto written = [&](int index) {
    return ModelMetadata()
        .Get<model_metadata::TransportVehicle>("transportVehicle")
        .compartments[0][0][0]
        .loadIndicators[index];
  };

  typeBox(first)->SetSelected(1, true);  // LEVEL
  EXPECT_FALSE(m_editor->HasWriteError()) << m_editor->GetWriteError();
  // A NONE indicator has no params, so the switch has to supply LEVEL's defaults.
  EXPECT_EQ(params(first), UI::MakeLoadIndicatorParams("LEVEL"));
  EXPECT_EQ(written(0).type, LoadIndicator::Type::LEVEL);
  NextFrame();  // the indicator's rows show the parameters
  EXPECT_TRUE(
      m_widget->Has(K({"transportVehicle", "compartments", 1, 1, 1, "loadIndicators", 1, "params", "maxHeight"})));

  typeBox(second)->SetSelected(2, true);  // DISCRETE
  EXPECT_FALSE(m_editor->HasWriteError()) << m_editor->GetWriteError();
  EXPECT_EQ(written(1).type, LoadIndicator::Type::DISCRETE);
  // The old params are replaced and not merged: the id 4 and maxHeight 0.5 of LEVEL do not stay
  // beside those of DISCRETE.
  EXPECT_EQ(params(second), UI::MakeLoadIndicatorParams("DISCRETE"));
  NextFrame();
  typeBox(second)->SetSelected(0, true);  // NONE
  EXPECT_EQ(params(second), lua::Value());
  // Three switches, three changes: the new type and its params go to the model in one write-back,
  // so no state in which they disagree is written.
  EXPECT_EQ(m_changed, 3);
}

TEST_F(MetadataEditorTest, AnIndicatorMovedByADeletionKeepsItsParameters) {
  MakeEditor(
      "{ transportVehicle = { compartments = { { { { type = 'PASSENGERS', loadIndicators = {"
      " { type = 'NONE' }, { type = 'LEVEL', params = { id = 4, maxHeight = 0.5 } } } } } } } } }");
  // The deletion moves the LEVEL indicator from key 2 to key 1, where a NONE one was. Its type now
  // differs from what that key had before, but this must not count as a switch of type, or
  // defaults would replace id 4 and maxHeight 0.5.
  m_widget->Delete(K({"transportVehicle", "compartments", 1, 1, 1, "loadIndicators", 1}), true);
  EXPECT_FALSE(m_editor->HasWriteError()) << m_editor->GetWriteError();
  const auto& indicator =
      ModelMetadata().Get<model_metadata::TransportVehicle>("transportVehicle").compartments[0][0][0].loadIndicators;
  // Only the moved indicator is left, now at index 0.
  ASSERT_EQ(indicator.size(), 1u);
  EXPECT_EQ(indicator[0].levelParams.id, 4);
  EXPECT_EQ(indicator[0].levelParams.maxHeight, 0.5f);
}

TEST_F(MetadataEditorTest, ColourAndTextureRequestsArePassedOnAndTheirAnswersWritten) {
  MakeEditor("{ description = { name = 'Bus', icon = 'old.tga' }, colorConfig = { configs = { { { 1, 0, 0 } } } } }");
  std::vector<UI::MetadataTable::ColorAnswer> colours;
  std::vector<UI::MetadataTable::TextureRequest> textures;
  // The answer function is kept and called after the handler has returned, as a dialog that stays
  // open for a while would do.
  m_editor->ConnectColorRequest(
      [&](const CVec3f&, UI::MetadataTable::ColorAnswer answer) { colours.push_back(answer); });
  m_editor->ConnectTextureRequest([&](const UI::MetadataTable::TextureRequest& r) { textures.push_back(r); });
  m_widget->SetExpanded(K({"description"}), true, false);
  // The last argument opens the levels below as well: the colour lies three levels under
  // colorConfig, the icon just one under description.
  m_widget->SetExpanded(K({"colorConfig"}), true, true);
  NextFrame();

  ClickOn(FindAll<UI::Button>(Cell(K({"description", "icon"}), 1)).back());
  ASSERT_EQ(textures.size(), 1u);
  textures[0].first("new.tga");
  EXPECT_EQ(ModelMetadata().Get<model_metadata::Description>("description").icon, "new.tga");

  // The key ends in 1, 1, the first colour of the first configuration, which the model holds as
  // configs[0][0].
  ClickOn(FindAll<UI::CComponent>(Cell(K({"colorConfig", "configs", 1, 1}), 1),
                                  [](UI::CComponent* c) { return c->GetName() == "ColorComp"; })[0]);
  ASSERT_EQ(colours.size(), 1u);
  colours[0](CVec3f(0.0f, 0.5f, 1.0f));
  // 0, 0.5 and 1 are exact as float and as double, so the way through the table loses nothing and
  // an exact comparison holds.
  EXPECT_EQ(ModelMetadata().Get<model_metadata::ColorConfig>("colorConfig").configs[0][0], CVec3f(0.0f, 0.5f, 1.0f));
  // One change for each answer; making the requests alone writes nothing.
  EXPECT_EQ(m_changed, 2);
}

}  // namespace
}  // namespace test_support
