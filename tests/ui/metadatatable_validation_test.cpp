/*
 * Checks the typing filter and the mesh validators as plain function objects, then through the
 * rows of a live metadata table, and last that a reset brings back old values. The validators
 * write to the error and info texts of an ErrorComp, and the table tests read the verdicts off the
 * row's icon and tooltip. The schema and m_data are filled before Make, nested rows are expanded
 * before their cells are looked up, and a frame runs between a click and the check of what it
 * changed. m_changed adds up the widget's change signals over a whole test.
 */
#include "lib/ui/button.h"
#include "lib/ui/imageview.h"
#include "lib/ui/textinputfield.h"
#include "metadatatable_test_support.h"
#include "ui/metadata_validation.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace test_support {
namespace {

using UI::ErrorComp;

// The filter judges the typed text alone, not the field's content. It takes a single digit, a
// minus unless that is forbidden, and a point only where decimals are allowed. An empty text, two
// characters at once and a two-byte UTF-8 letter are refused.
TEST(NumberFilterTest, TakesOneCharacterOfANumber) {
  struct Case {
    bool allowDecimalPoint;
    bool forbidMinus;
    std::string typed;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {false, false, "7", true}, {false, false, "-", true},  {false, false, ".", false},
      {true, false, ".", true},  {true, false, "-", true},   {false, true, "-", false},
      {false, true, "0", true},  {false, true, ".", false},  {true, false, "12", false},
      {true, false, "", false},  {false, false, "e", false}, {false, false, "\xc3\xa9", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ((UI::NumberFilter{c.allowDecimalPoint, c.forbidMinus}(c.typed)), c.accepted)
        << c.allowDecimalPoint << c.forbidMinus << " '" << c.typed << "'";
}

class ValidationTest : public MetadataTableTest {};

// Level 0 has mesh indices 0 to 2 and level 1 only 0 and 1, so index 2 is invalid at level 1. A
// level of -1 and a level past the last give different errors. The range is checked just for mesh
// ids: a plain integer of 99 passes, and 2.5 passes where neither flag is set.
TEST_F(ValidationTest, MeshIndicesAndNamesAreCheckedAgainstTheirLevel) {
  const UI::LodsAndMeshes lods = {{"", "body", "wheel"}, {"", "far"}};
  auto* marker = Place(new ErrorComp(true), UI::CRect(0, 0, 20, 20));
  struct IdCase {
    bool isInteger, isMeshId;
    int lod;
    double value;
    std::string error, info;
  };
  for (const IdCase& c : std::vector<IdCase>{
           {false, true, 0, 1, "", "body"},
           {false, true, 1, 1, "", "far"},
           {false, true, 0, 2.5, "Numer is not integral!", ""},
           {true, false, 0, 2.5, "Numer is not integral!", ""},
           {true, false, 0, 99, "", ""},
           {false, false, 0, 2.5, "", ""},
           {false, true, -1, 1, "Lods missing!", ""},
           {false, true, 2, 1, "Number of lods missmatch", ""},
           {false, true, 1, 2, "Invalid mesh index", ""},
           {false, true, 0, -1, "Invalid mesh index", ""},
       }) {
    // One marker serves all the cases, so both texts are emptied to keep an earlier verdict out of
    // this one.
    marker->m_error.clear();
    marker->m_info.clear();
    UI::MeshIdValidator{c.isInteger, c.isMeshId, c.lod, lods, marker}(c.value);
    EXPECT_EQ(marker->m_error, c.error) << c.value << " at " << c.lod;
    EXPECT_EQ(marker->m_info, c.info) << c.value << " at " << c.lod;
  }
  struct NameCase {
    int lod;
    std::string name, error;
  };
  for (const NameCase& c : std::vector<NameCase>{{0, "wheel", ""},
                                                 {1, "wheel", "Mesh not found!"},
                                                 {-1, "wheel", "Lods missing!"},
                                                 {2, "wheel", "Number of lods missmatch!"}}) {
    marker->m_error.clear();
    UI::MeshValidator{c.lod, lods, marker}(c.name);
    EXPECT_EQ(marker->m_error, c.error) << c.name << " at " << c.lod;
  }
}

// The lod index is the second number from the end: lods.2.meshes.1 is in lod 1.
TEST_F(ValidationTest, MarkersShowTheVerdictOfTheRow) {
  SetSchema({{"lods", Entry("Lods", "ARRAY")},
             {"lods.*", Entry("Lod", "TABLE")},
             {"lods.*.ids", Entry("Ids", "ARRAY")},
             {"lods.*.ids.*", Entry("Id", "MESHID")},
             {"lods.*.names", Entry("Names", "ARRAY")},
             {"lods.*.names.*", Entry("Name", "MESH")},
             {"free", Entry("Free", "TABLE")}});
  // Must follow SetSchema, which replaces m_schema with a new map. Data keys count from 1 and
  // levels from 0: lods.2.ids.1 holds 2, which is "near" in level 1, while "body" under
  // lods.2.names is an error because only level 0 has it.
  m_schema->lodsAndMeshes = {{"", "body"}, {"", "far", "near"}};
  m_data.Put("lods",
             Array({Map({{"ids", Array({1})}}), Map({{"ids", Array({2, 2.5})}, {"names", Array({"near", "body"})}})}));
  m_data.Put("free", Map({{"n", 1}, {"s", "x"}}));
  Make();
  m_widget->SetExpanded(K({"lods"}), true, true);
  m_widget->SetExpanded(K({"free"}), true, true);
  NextFrame();
  // Both lookups search the cell on each call, so a check after typing reads the row as it then
  // is.
  auto icon = [this](const Key& key) { return Find<ErrorComp>(Cell(key, 1))->m_icon; };
  auto space = [this](const Key& key) { return Find<ErrorComp>(Cell(key, 1))->m_space; };

  EXPECT_EQ(icon(K({"lods", 1, "ids", 1}))->GetImage(), "ui/valid.tga");
  EXPECT_EQ(icon(K({"lods", 1, "ids", 1}))->GetTooltipText(), "body");
  EXPECT_EQ(icon(K({"lods", 2, "ids", 1}))->GetTooltipText(), "near");
  EXPECT_EQ(icon(K({"lods", 2, "ids", 2}))->GetImage(), "ui/invalid.tga");
  EXPECT_EQ(icon(K({"lods", 2, "ids", 2}))->GetTooltipText(), "Numer is not integral!");
  EXPECT_TRUE(icon(K({"lods", 2, "names", 1}))->IsVisible());
  EXPECT_EQ(icon(K({"lods", 2, "names", 2}))->GetTooltipText(), "Mesh not found!");
  // Plain numbers and strings show the icon only while there is an error.
  EXPECT_FALSE(icon(K({"free", "n"}))->IsVisible());
  // The space is the icon's counterpart: it shows while the icon is hidden and hides while the
  // icon shows.
  EXPECT_TRUE(space(K({"free", "n"}))->IsVisible());
  EXPECT_FALSE(space(K({"lods", 1, "ids", 1}))->IsVisible());

  // Typing: a mesh id field takes digits only; a plain number field takes "-".
  auto* idField = Find<UI::CTextInputField>(Cell(K({"lods", 2, "ids", 1}), 1));
  ClickOn(idField);
  TypeKey(SDLK_END);
  for (const char* c : {"-", ".", "1"}) TypeText(c);
  NextFrame();
  // The minus and the point are dropped, so only "1" joins the "2" and a single change is counted.
  // Index 21 is beyond the three names of level 1.
  EXPECT_EQ(idField->GetText(), "21");
  EXPECT_EQ(icon(K({"lods", 2, "ids", 1}))->GetTooltipText(), "Invalid mesh index");
  EXPECT_EQ(m_changed, 1);
  auto* plainField = Find<UI::CTextInputField>(Cell(K({"free", "n"}), 1));
  ClickOn(plainField);
  TypeKey(SDLK_HOME);
  for (const char* c : {".", "-"}) TypeText(c);
  NextFrame();
  EXPECT_EQ(plainField->GetText(), "-1");
  // The edit lands in the test's own table, which the widget was given by pointer.
  EXPECT_EQ(boost::get<double>(m_data.GetTable("free").Get("n")), -1.0);
}

TEST_F(ValidationTest, ResetRestoresTheFirstBuildValueOneFrameLater) {
  SetSchema({{"rec", Entry("Record", "TABLE")}, {"rec.c", Entry("C", "COLOR")}});
  m_data.Put("rec", Map({{"s", "first"}, {"c", Array({1, 0, 0})}}));
  m_data.Put("top", "t");
  Make();
  m_widget->SetExpanded(K({"rec"}), true, false);
  NextFrame();
  auto* field = Find<UI::CTextInputField>(Cell(K({"rec", "s"}), 1));
  field->SetText("second", true);
  m_widget->Refresh(K({"rec"}));
  // The field is looked up again, since the refresh may have replaced the one found above. The
  // refresh also falls between two edits on purpose: the reset below must give "first", not
  // "second".
  Find<UI::CTextInputField>(Cell(K({"rec", "s"}), 1))->SetText("third", true);
  EXPECT_EQ(m_changed, 2);
  NextFrame();

  ClickOn(WithTooltip(Cell(K({"rec", "s"}), 2), "Reset metadata element"));
  // ClickOn ends with a frame, so the delayed reset is done by now.
  EXPECT_EQ(m_data.GetTable("rec").GetString("s"), "first");
  EXPECT_EQ(Find<UI::CTextInputField>(Cell(K({"rec", "s"}), 1))->GetText(), "first");
  EXPECT_EQ(m_changed, 3);

  // A colour: the whole table, its row rebuilt.
  m_data.GetTable("rec").GetTable("c") = Array({0, 1, 0});
  // The line above writes past the widget, so m_changed stays at 3 and the row has to be refreshed
  // by hand.
  m_widget->Refresh(K({"rec", "c"}));
  NextFrame();
  ClickOn(WithTooltip(Cell(K({"rec", "c"}), 2), "Reset metadata element"));
  EXPECT_EQ(m_data.GetTable("rec").GetTable("c"), Array({1, 0, 0}));
  EXPECT_EQ(m_changed, 4);

  // A top-level string has no parent row: everything is rebuilt.
  Find<UI::CTextInputField>(Cell(K({"top"}), 1))->SetText("u", true);
  ClickOn(WithTooltip(Cell(K({"top"}), 2), "Reset metadata element"));
  EXPECT_EQ(m_data.GetString("top"), "t");
  EXPECT_EQ(Find<UI::CTextInputField>(Cell(K({"top"}), 1))->GetText(), "t");
  // One more for the typed "u" and one for the reset.
  EXPECT_EQ(m_changed, 6);

  // After ResetAll the reset values are taken from the restored data.
  m_widget->AddMetadata(K({"rec", "later"}), "l", false);
  // A key added later gets a reset value at once, but it is not part of the data that ResetAll
  // restores, so its entry goes.
  EXPECT_EQ(m_widget->GetResetValues().count(K({"rec", "later"})), 1u);
  m_widget->ResetAll();
  EXPECT_EQ(m_widget->GetResetValues().count(K({"rec", "later"})), 0u);
  EXPECT_EQ(m_widget->GetResetValues().at(K({"rec", "s"})), lua::Value("first"));
}

}  // namespace
}  // namespace test_support
