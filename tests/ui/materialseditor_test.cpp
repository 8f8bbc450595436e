/*
 * Drives a MaterialsEditor with simulated clicks and checks what it shows, what it holds and what
 * it announces. The fixture prepares templates, a schema and materials as Lua tables; MakeEditor
 * then builds the widget from them, so a test that wants other data has to replace it first. The
 * effect of an edit is read in two places: GetMaterials gives the current tables, and the change
 * signal fills m_announced. The popup menu belongs to the UI core and not to the editor, so the
 * menu helpers search the core's popup, and a menu must be open before an entry is chosen.
 */
#include "ui/materialseditor.h"
#include "ui/metadatatemplates.h"
#include "lib/model/io/serialization_util.h"
#include "lib/model/mat_lib.h"
#include "lib/model/material.h"
#include "lib/model/modeldata.h"
#include "lib/ui/button.h"
#include "lib/ui/core.h"
#include "lib/ui/list.h"
#include "lib/ui/togglebutton.h"
#include "metadatatable_test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace test_support {
namespace {

using Material = UI::MaterialsEditor::Material;

// Templates and the model's materials share this form, so a converted material can be compared as
// a whole with a table built here.
lua::Table MaterialTable(const std::string& type, int order, lua::Table params) {
  return Map({{"type", type}, {"order", order}, {"params", params}});
}
// The file name lies one level down, so its row in the parameter table has a key of two parts:
// "map_albedo", "fileName".
lua::Table Texture(const std::string& fileName) { return Map({{"fileName", fileName}}); }
lua::Table TwoSided(bool on) { return Map({{"twoSided", on}}); }

// Three templates: A and B share "map_albedo" and "two_sided"; only A has
// "tint", only B has "glow". The model's materials are of types A, B and Z (no
// template).
class MaterialsEditorTest : public MetadataTableTest {
 protected:
  MaterialsEditorTest() {
    // The templates have order -1, which no material of the model has, so an order taken over from
    // a template would show up in the comparisons.
    m_templates["A"] = MaterialTable("A", -1,
                                     Map({{"map_albedo", Texture("unknown_texture.tga")},
                                          {"two_sided", TwoSided(false)},
                                          {"tint", Map({{"color", Array({0, 0, 0})}})}}));
    // The default strength 1 differs from the 3 in the model's own B material, so the two can be
    // told apart.
    m_templates["B"] = MaterialTable("B", -1,
                                     Map({{"map_albedo", Texture("unknown_texture.tga")},
                                          {"two_sided", TwoSided(false)},
                                          {"glow", Map({{"strength", 1}})}}));
    m_templates["C"] = MaterialTable("C", -1, Map({{"two_sided", TwoSided(false)}}));
    // Dotted keys name nested parameters. "glow" has no entry, yet the conversion test expects the
    // parameter table to have its strength.
    m_schemaTable = Map({{"map_albedo", Entry("Albedo map", "TABLE")},
                         {"map_albedo.fileName", Entry("File", "TEXTURE")},
                         {"two_sided", Entry("Two-sidedness", "TABLE")},
                         {"two_sided.twoSided", Entry("Two-sided", "BOOLEAN")},
                         {"tint", Entry("Tint", "TABLE")},
                         {"tint.color", Entry("Colour", "COLOR")}});
    // Each pair is a material's index in the model and its table. The indices 4, 7 and 9 differ
    // from the list positions 0, 1 and 2, so mixing them up shows: position 1 is material 7.
    m_materials = {
        {4, MaterialTable("A", 0,
                          Map({{"map_albedo", Texture("body.tga")},
                               {"two_sided", TwoSided(true)},
                               {"tint", Map({{"color", Array({0.2, 0.4, 0.6})}})}}))},
        {7, MaterialTable("B", 2, Map({{"map_albedo", Texture("glass.tga")}, {"glow", Map({{"strength", 3}})}}))},
        {9, MaterialTable("Z", 0, Map({{"two_sided", TwoSided(true)}}))},
    };
    // Ten names, so that the indices 4, 7 and 9 exist and carry the names the list has to show.
    // The material pointers are null: the editor has to get by with names and tables.
    for (const char* name :
         {"m0", "m1", "m2", "m3", "vehicle/body.mtl", "m5", "m6", "vehicle/glass.mtl", "m8", "vehicle/odd.mtl"})
      m_modelData.materials.Add(name, nullptr);
  }

  UI::MaterialsEditor* MakeEditor() {
    m_editor = Place(new UI::MaterialsEditor(&m_modelData, m_materials, m_schemaTable, m_templates),
                     UI::CRect(0, 0, 400, 700));
    m_editor->ConnectMaterialChanged([this](const Material& m) { m_announced.push_back(m); });
    NextFrame();
    return m_editor;
  }

  // The texts of the open popup's entries, in order.
  std::vector<std::string> MenuEntries() {
    std::vector<std::string> texts;
    // Without a popup the result is empty, so a comparison with the expected entries fails instead
    // of the search running on null.
    if (Core().GetPopup() == nullptr) return texts;
    for (UI::Button* b : FindAll<UI::Button>(Core().GetPopup())) texts.push_back(Find<UI::TextView>(b)->GetText());
    return texts;
  }
  // i is the position in the list. For a material other than the first, select it in the list
  // beforehand, because only the selected panel is visible.
  std::vector<std::string> OpenMenu(int i) {
    ClickOn(m_editor->GetMenuButton(i));
    return MenuEntries();
  }
  void ChooseEntry(const std::string& text) {
    // The loop ends with the click, because the click closes the popup that holds the remaining
    // buttons.
    for (UI::Button* b : FindAll<UI::Button>(Core().GetPopup()))
      if (Find<UI::TextView>(b)->GetText() == text) return ClickOn(b);
    // Reached only if no label matched. FAIL leaves this helper alone; the calling test goes on.
    FAIL() << "no entry " << text;
  }
  // The editor's present state of the material at list position i, as opposed to m_announced,
  // which keeps what was signalled.
  const lua::Table& Params(int i) const {
    return m_editor->GetMaterials()[static_cast<std::size_t>(i)].second.GetTable("params");
  }

  // Given to the editor by address, so it must live as long as the editor uses it.
  ModelData m_modelData;
  lua::Table m_schemaTable;
  std::map<std::string, lua::Value> m_templates;
  // Stays as it was at creation and so serves as the reference for what Reset restores and what a
  // conversion keeps.
  std::vector<Material> m_materials;
  UI::MaterialsEditor* m_editor = nullptr;
  std::vector<Material> m_announced;
};

TEST_F(MaterialsEditorTest, ListsTheMaterialsByNameAndShowsOnlyTheSelectedPanel) {
  MakeEditor();
  UI::List* list = m_editor->GetList();
  ASSERT_EQ(list->NumItems(), 3);
  // The cast is unchecked and relies on the list's items being text views.
  EXPECT_EQ(static_cast<UI::TextView*>(list->GetItem(0))->GetText(), "vehicle/body.mtl");
  EXPECT_EQ(static_cast<UI::TextView*>(list->GetItem(2))->GetText(), "vehicle/odd.mtl");
  EXPECT_EQ(list->GetSelected(), 0);
  // The panels of all three materials exist from the start; selecting only switches which one is
  // visible.
  EXPECT_TRUE(m_editor->GetPanel(0)->IsVisible());
  EXPECT_FALSE(m_editor->GetPanel(1)->IsVisible());
  EXPECT_FALSE(m_editor->GetPanel(2)->IsVisible());
  EXPECT_EQ(m_editor->GetTypeLabel(1)->GetText(), "B");
  EXPECT_EQ(m_editor->GetTypeLabel(1)->GetInstanceStyle().color.Get(), CVec4f(1.0f, 1.0f, 1.0f, 1.0f));

  ClickOn(list->GetItem(1));
  EXPECT_FALSE(m_editor->GetPanel(0)->IsVisible());
  EXPECT_TRUE(m_editor->GetPanel(1)->IsVisible());
  // Selecting a material is no edit, so nothing may be announced.
  EXPECT_TRUE(m_announced.empty());
}

TEST_F(MaterialsEditorTest, TheMenuOffersResetAndEveryOtherTemplate) {
  MakeEditor();
  // The material's own type A is left out, so three templates give two conversions after "Reset".
  EXPECT_EQ(OpenMenu(0), (std::vector<std::string>{"Reset", "Convert to \"B\"", "Convert to \"C\""}));
  // A popup right of the button, centred on it.
  const UI::CRect& button = m_editor->GetMenuButton(0)->GetRect();
  const UI::CRect& popup = Core().GetPopup()->GetRect();
  EXPECT_EQ(popup.x, button.x + button.width);
  // A loose bound: the popup has to reach above and below the button's middle, its exact centre is
  // not compared.
  EXPECT_LT(popup.y, button.y + button.height / 2);
  EXPECT_GT(popup.y + popup.height, button.y + button.height / 2);
  // A type without a template is offered every template.
  ClickOn(m_editor->GetList()->GetItem(2));
  EXPECT_EQ(OpenMenu(2),
            (std::vector<std::string>{"Reset", "Convert to \"A\"", "Convert to \"B\"", "Convert to \"C\""}));
  // Reset goes by the material and not by a template, so it also works for type Z, which has none.
  ChooseEntry("Reset");
  EXPECT_EQ(Core().GetPopup(), nullptr);
  EXPECT_EQ(m_editor->GetTypeLabel(2)->GetText(), "Z");
}

TEST_F(MaterialsEditorTest, ConvertingKeepsSharedParametersAddsDefaultsAndRemovesTheRest) {
  MakeEditor();
  OpenMenu(0);
  ChooseEntry("Convert to \"B\"");
  EXPECT_EQ(Core().GetPopup(), nullptr);
  EXPECT_EQ(m_editor->GetTypeLabel(0)->GetText(), "B");
  // A has map_albedo, two_sided and tint; B has glow in place of tint. So body.tga and twoSided =
  // true stay, tint goes, and glow comes with the template's strength 1.
  const lua::Table expected =
      Map({{"map_albedo", Texture("body.tga")}, {"two_sided", TwoSided(true)}, {"glow", Map({{"strength", 1}})}});
  EXPECT_EQ(Params(0), expected);
  ASSERT_EQ(m_announced.size(), 1u);
  // The announcement names the material by its index in the model, 4, and not by its list
  // position, 0.
  EXPECT_EQ(m_announced[0].first, 4);
  EXPECT_EQ(m_announced[0].second, MaterialTable("B", 0, expected));  // the order is kept
  EXPECT_TRUE(m_editor->GetParameterTable(0)->Has(K({"glow", "strength"})));
  EXPECT_FALSE(m_editor->GetParameterTable(0)->Has(K({"tint"})));
  // The menu now offers the previous type, not the new one.
  EXPECT_EQ(OpenMenu(0), (std::vector<std::string>{"Reset", "Convert to \"A\"", "Convert to \"C\""}));

  // Back to A: the tint lost on the way returns with its default value.
  ChooseEntry("Convert to \"A\"");
  // A conversion starts from the present table, not from the initial one: the colour 0.2, 0.4, 0.6
  // is gone, so the template's black takes its place.
  EXPECT_EQ(Params(0), Map({{"map_albedo", Texture("body.tga")},
                            {"two_sided", TwoSided(true)},
                            {"tint", Map({{"color", Array({0, 0, 0})}})}}));
  // Reset restores the type and every value.
  OpenMenu(0);
  ChooseEntry("Reset");
  EXPECT_EQ(m_editor->GetTypeLabel(0)->GetText(), "A");
  // Reset goes back to the table of creation and not just one step, so the colour 0.2, 0.4, 0.6 is
  // there again.
  EXPECT_EQ(m_editor->GetMaterials()[0], m_materials[0]);
  ASSERT_EQ(m_announced.size(), 3u);
  EXPECT_EQ(m_announced[2], m_materials[0]);
}

TEST_F(MaterialsEditorTest, EachEditAnnouncesTheWholeMaterialAndRequestsArePassedOn) {
  MakeEditor();
  UI::MetadataTable* table = m_editor->GetParameterTable(0);
  // The cells used below belong to nested rows, so their parents are opened first.
  table->SetExpanded(K({"two_sided"}), true, true);
  table->SetExpanded(K({"map_albedo"}), true, true);
  table->SetExpanded(K({"tint"}), true, true);
  NextFrame();
  // Column 1 holds the widget that edits the value. Clicking button 0 turns the initial true into
  // false.
  UI::ToggleButtonGroup* yesNo =
      Find<UI::ToggleButtonGroup>(table->GetTable()->GetItem(table->GetRowIndex(K({"two_sided", "twoSided"})), 1));
  ClickOn(yesNo->GetButton(0));
  ASSERT_EQ(m_announced.size(), 1u);
  EXPECT_EQ(m_announced[0].first, 4);
  EXPECT_EQ(m_announced[0].second.GetTable("params").GetTable("two_sided"), TwoSided(false));

  std::vector<UI::MaterialsEditor::TextureRequest> textures;
  m_editor->ConnectTextureRequest([&](const UI::MaterialsEditor::TextureRequest& r) { textures.push_back(r); });
  ClickOn(FindAll<UI::Button>(table->GetTable()->GetItem(table->GetRowIndex(K({"map_albedo", "fileName"})), 1)).back());
  ASSERT_EQ(textures.size(), 1u);
  // The request's first member is the function that takes the answer. It is called here after the
  // handler has returned, and still has to write and announce.
  textures[0].first("vehicle/new.tga");
  EXPECT_EQ(Params(0).GetTable("map_albedo").GetString("fileName"), "vehicle/new.tga");
  EXPECT_EQ(m_announced.size(), 2u);

  std::vector<CVec3f> colours;
  m_editor->ConnectColorRequest([&](const CVec3f& c, const UI::MaterialsEditor::ColorAnswer& answer) {
    colours.push_back(c);
    // This answer is given from inside the handler, unlike the texture's above; both ways have to
    // work.
    answer(CVec3f(1.0f, 0.0f, 0.0f));
  });
  UI::CComponent* cell = table->GetTable()->GetItem(table->GetRowIndex(K({"tint", "color"})), 1);
  ClickOn(FindAll<UI::CComponent>(cell, [](UI::CComponent* c) { return c->GetName() == "ColorComp"; })[0]);
  ASSERT_EQ(colours.size(), 1u);
  // The request passes the current colour along, converted from the table's three numbers to
  // floats.
  EXPECT_EQ(colours[0], CVec3f(0.2f, 0.4f, 0.6f));
  EXPECT_EQ(Params(0).GetTable("tint").GetTable("color"), Array({1.0, 0.0, 0.0}));
  EXPECT_EQ(m_announced.size(), 3u);
}

// The popup outlives the editor, so an entry can still be clicked when the widget it would act on
// is gone. Its handler has to notice that and leave the editor alone.
TEST_F(MaterialsEditorTest, AnEntryClickedAfterTheEditorIsGoneOnlyClosesThePopup) {
  MakeEditor();
  OpenMenu(0);
  UI::Button* entry = FindAll<UI::Button>(Core().GetPopup()).back();
  // Taken out of the layout before the delete, so that the layout keeps no pointer to a freed
  // widget.
  m_layout->RemoveItem(m_editor);
  delete m_editor;
  entry->Click();
  NextFrame();
  EXPECT_EQ(Core().GetPopup(), nullptr);
  EXPECT_TRUE(m_announced.empty());
}

TEST_F(MaterialsEditorTest, ARefusedTableIsExplainedOnItsPanelUntilATableIsTaken) {
  MakeEditor();
  EXPECT_EQ(m_editor->GetWriteErrors(), "");
  testing::internal::CaptureStderr();
  // Errors are set by the material's index in the model but shown by list position: 7 is position
  // 1, 4 is position 0.
  m_editor->SetWriteError(7, "params.glow: bad");
  m_editor->SetWriteError(7, "params.glow: bad");  // the same reason after the next edit
  EXPECT_TRUE(m_editor->GetErrorView(1)->IsVisible());
  EXPECT_EQ(m_editor->GetErrorView(1)->GetText(), "params.glow: bad");
  EXPECT_FALSE(m_editor->GetErrorView(0)->IsVisible());
  m_editor->SetWriteError(4, "params.tint: bad");
  // Three calls give two lines, because the repeated reason is not printed again. The lines follow
  // the order of the calls.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "material vehicle/glass.mtl not written: params.glow: bad\n"
            "material vehicle/body.mtl not written: params.tint: bad\n");
  // The summary goes by list position instead: body comes first although its error was set last. A
  // newline stands between the entries, none after the last.
  EXPECT_EQ(m_editor->GetWriteErrors(), "vehicle/body.mtl: params.tint: bad\nvehicle/glass.mtl: params.glow: bad");
  // An empty reason clears the error and hides its view.
  m_editor->SetWriteError(7, "");
  m_editor->SetWriteError(4, "");
  EXPECT_EQ(m_editor->GetWriteErrors(), "");
  EXPECT_FALSE(m_editor->GetErrorView(1)->IsVisible());
}

TEST_F(MaterialsEditorTest, AModelWithoutMaterialsSaysSo) {
  m_materials.clear();
  MakeEditor();
  EXPECT_EQ(m_editor->GetList()->NumItems(), 0);
  EXPECT_EQ(m_editor->GetList()->GetSelected(), -1);
  auto texts = FindAll<UI::TextView>(m_editor);
  // Exactly one text in the whole editor: no list entry and no left-over panel beside the message.
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->GetText(), "No materials available!");
}

// A material as the writer writes it, with its albedo map named.
lua::Table WrittenMaterial(MaterialType type, const std::string& albedo) {
  // The leading colons are needed, since Material alone names the editor's pair of index and table
  // here.
  const std::unique_ptr<::Material> material(mat_lib::CreateMaterial(type, 0));
  // td refers into the material, so the name set here is part of what is written below. A type
  // without such a map is written unchanged.
  material->ForEachMap([&](const std::string& name, engine::TextureDesc& td) {
    if (name == "map_albedo") td.fileName = albedo;
  });
  lua::Table table;
  serialization_util::WriteMaterial(*material, table);
  return table;
}

TEST_F(MaterialsEditorTest, TheGameTemplatesConvertAPaintIntoAnEmissiveMaterial) {
  m_templates = UI::MakeMaterialTemplates();
  m_materials = {{4, WrittenMaterial(MaterialType::PHYSICAL_NRML_MAP_CBLEND_DIRT, "vehicle/body.tga")},
                 {7, WrittenMaterial(MaterialType::BILLBOARD_MULTI, "")}};
  MakeEditor();
  const std::vector<std::string> all = m_editor->GetConversionTargets("BILLBOARD_MULTI");
  // All 30 templates are offered, since BILLBOARD_MULTI has none itself. The paint's menu also has
  // 30 entries, but made up differently: "Reset" and the 29 templates other than its own.
  EXPECT_EQ(all.size(), 30u);
  EXPECT_EQ(all.front(), "BILLBOARD");
  EXPECT_EQ(all.back(), "TRANSPARENT_OP");
  const std::vector<std::string> entries = OpenMenu(0);
  ASSERT_EQ(entries.size(), 30u);
  EXPECT_EQ(entries[1], "Convert to \"BILLBOARD\"");
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "Convert to \"PHYSICAL_NRML_MAP_CBLEND_DIRT\""), 0);

  ChooseEntry("Convert to \"EMISSIVE\"");
  const lua::Table& emissive = boost::get<lua::Table>(m_templates.at("EMISSIVE")).GetTable("params");
  const lua::Table& params = Params(0);
  // Equal sizes, together with each template key being found below, mean that no parameter of the
  // paint is left over.
  ASSERT_EQ(params.entries.size(), emissive.entries.size());
  for (const auto& entry : emissive.entries) {
    const lua::Value* now = params.Find(entry.first);
    ASSERT_NE(now, nullptr) << entry.first;
    // Shared parameters keep the paint's values, the new ones take the template's.
    const lua::Value* before = m_materials[0].second.GetTable("params").Find(entry.first);
    EXPECT_EQ(*now, before != nullptr ? *before : entry.second) << entry.first;
  }
  ASSERT_EQ(m_announced.size(), 1u);
  // What is announced reads as an emissive material.
  const std::unique_ptr<::Material> read(serialization_util::ReadMaterial(m_announced[0].second, "", ""));
  EXPECT_EQ(read->GetType(), MaterialType::EMISSIVE);
}

}  // namespace
}  // namespace test_support
