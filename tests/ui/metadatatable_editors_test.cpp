/*
 * Checks which editor a metadata value gets and what that editor writes back. MakeOne puts one
 * value under one schema entry, builds the widget and hands back the value cell. A test then finds
 * the editor in that cell, drives it with clicks, keys or setter calls, and compares the text
 * shown, the value in m_data and the notifications counted in m_changed. Texture and colour
 * editors ask their owner through a connected callback, so those tests play the owner and also
 * answer after the row was replaced. A second table in one test needs the old widget removed from
 * m_layout and deleted first.
 */
#include "lib/ui/boxlayout.h"
#include "lib/ui/button.h"
#include "lib/ui/combobox.h"
#include "lib/ui/doublespinbox.h"
#include "lib/ui/slider.h"
#include "lib/ui/textinputfield.h"
#include "lib/ui/togglebutton.h"
#include "lib/ui/ui_util.h"
#include "metadatatable_test_support.h"
#include "ui/metadata_editors.h"
#include "ui/metadata_validation.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>

namespace test_support {
namespace {

using UI::Button;
using UI::ComboBox;
using UI::CTextInputField;
using UI::DoubleSpinBox;
using UI::ErrorComp;
using UI::Slider;
using UI::ToggleButtonGroup;

// One record "r" holding one value "v" under one schema entry.
class EditorTest : public MetadataTableTest {
 protected:
  // which() is the index of the alternative the variant holds. A default lua::Value, passed for
  // "no entry", takes the else branch and leaves "r.v" out of the schema, so the editor is picked
  // from the value alone. "r" is expanded because a first build shows only collapsed top-level
  // rows. The returned cell belongs to its row and goes stale when "r" is refreshed.
  UI::CComponent* MakeOne(const lua::Value& value, const lua::Value& schemaEntry) {
    if (schemaEntry.which() == 4)
      SetSchema({{"r", Entry("R", "TABLE")}, {"r.v", schemaEntry}});
    else
      SetSchema({{"r", Entry("R", "TABLE")}});
    m_data.Put("r", Map({{"v", value}}));
    Make();
    m_widget->SetExpanded(K({"r"}), true, false);
    NextFrame();
    return Cell(K({"r", "v"}), 1);
  }
  // Looks the value up anew at each call, so it shows m_data as it is after an edit. It needs the
  // record "r" that MakeOne puts there.
  lua::Value& Stored() { return const_cast<lua::Value&>(m_data.GetTable("r").Get("v")); }
  // Null when the cell has no marker. A marker can also be present with an empty message, as in a
  // number field after a valid edit, so a check for "no error" has to accept both.
  ErrorComp* Marker(UI::CComponent* cell) { return Find<ErrorComp>(cell); }
};

// Which editor a value gets, and the marker of values that do not fit the schema.
TEST_F(EditorTest, TheSchemaTypeAndTheValuePickTheEditor) {
  enum Kind { SLIDER, SPIN, FIELD, OPTIONS, TEXTURE, BOOL, COLOR, TRANSF, VECTOR, CONTAINER };
  struct Case {
    const char* what;
    lua::Value value;
    lua::Value entry;  // nil: no schema entry
    Kind kind;
    std::string error;  // the marker's error, empty for none
    // Number of DoubleSpinBox widgets in the cell: one for a single number, one per component for
    // a vector.
    int spinBoxes;
  };
  // A slider needs two real bounds, min below max and a positive step that is not too small for
  // the range. DBL_MAX as maximum counts as no bound and gives a spin box without an error. A
  // range of 0 to 1e300 in steps of 1e-300 would need 1e600 steps, more than a double can hold,
  // and gives a spin box with an error. A value of the wrong type gets an editor that suits the
  // value, plus a marker: the number 4 under STRING gets a text field.
  const std::vector<Case> cases = {
      {"ranged float", 0.5, Range(Entry("V", "FLOAT"), 0, 1, 0.1), SLIDER, "", 0},
      {"unbounded integer", 3, Entry("V", "INTEGER"), SPIN, "", 1},
      {"half-bounded float", 3, Range(Entry("V", "FLOAT"), 0, DBL_MAX, 1), SPIN, "", 1},
      {"mesh id", 2, Entry("V", "MESHID"), FIELD, "Lods missing!", 0},
      {"number without entry", 2, lua::Value(), FIELD, "", 0},
      {"string with options", "b", Options(Entry("V", "STRING"), {"a", "b"}), OPTIONS, "", 0},
      {"texture", "t.dds", Entry("V", "TEXTURE"), TEXTURE, "", 0},
      {"free string", "x", Entry("V", "STRING"), FIELD, "", 0},
      {"mesh", "m.msh", Entry("V", "MESH"), FIELD, "Lods missing!", 0},
      {"bool", true, Entry("V", "BOOLEAN"), BOOL, "", 0},
      {"bool without entry", false, lua::Value(), BOOL, "", 0},
      {"colour", Array({1, 0.5, 0}), Entry("V", "COLOR"), COLOR, "", 0},
      {"transform", Array({1, 0, 0, 1}), Entry("V", "TRANSF"), TRANSF, "", 0},
      {"vector2", Array({1, 2}), Entry("V", "VECTOR2"), VECTOR, "", 2},
      {"vector3", Array({1, 2, 3}), Entry("V", "VECTOR3"), VECTOR, "", 3},
      {"table without entry", Array({1}), lua::Value(), CONTAINER, "", 0},
      // Values from files that do not fit their entry.
      {"number for a string", 4, Entry("V", "STRING"), FIELD, "The schema expects STRING", 0},
      {"string for a number", "4", Entry("V", "FLOAT"), FIELD, "The schema expects FLOAT", 0},
      {"string not an option", "c", Options(Entry("V", "STRING"), {"a", "b"}), FIELD,
       "The schema expects STRING of: a, b", 0},
      {"bool for a number", true, Entry("V", "INTEGER"), BOOL, "The schema expects INTEGER", 0},
      {"table for a bool", Array({1}), Entry("V", "BOOLEAN"), CONTAINER, "The schema expects BOOLEAN", 0},
      {"vector3 of two", Array({1, 2}), Entry("V", "VECTOR3"), CONTAINER, "The schema expects VECTOR3: 3 numbers", 0},
      {"vector2 with a string", Array({1, "y"}), Entry("V", "VECTOR2"), CONTAINER,
       "The schema expects VECTOR2: 2 numbers", 0},
      {"colour without numbers", Map({{"r", 1}}), Entry("V", "COLOR"), CONTAINER,
       "The schema expects COLOR: numbers at 1, 2 and 3", 0},
      {"slider with min at max", 1, Range(Entry("V", "FLOAT"), 1, 1, 0.1), SPIN,
       "The schema expects FLOAT with min below max and a positive step", 1},
      {"slider without step", 1, Range(Entry("V", "FLOAT"), 0, 1, -1), SPIN,
       "The schema expects FLOAT with min below max and a positive step", 1},
      {"slider of too many steps", 1, Range(Entry("V", "FLOAT"), 0, 1e300, 1e-300), SPIN,
       "The schema expects FLOAT with min below max and a positive step", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_data = lua::Table();
    UI::CComponent* cell = MakeOne(c.value, c.entry);
    EXPECT_EQ(Find<Slider>(cell) != nullptr, c.kind == SLIDER);
    EXPECT_EQ(static_cast<int>(FindAll<DoubleSpinBox>(cell).size()), c.spinBoxes);
    // Sliders, spin boxes and vectors can contain a text field of their own, so these kinds are
    // excluded before a found field counts as the plain FIELD editor.
    EXPECT_EQ(Find<CTextInputField>(cell) != nullptr && c.kind != SLIDER && c.kind != SPIN && c.kind != VECTOR,
              c.kind == FIELD);
    EXPECT_EQ(Find<ComboBox>(cell) != nullptr, c.kind == OPTIONS);
    EXPECT_EQ(Find<ToggleButtonGroup>(cell) != nullptr, c.kind == BOOL);
    EXPECT_EQ(FindAll<UI::CComponent>(cell, [](UI::CComponent* x) { return x->GetName() == "ColorComp"; }).size(),
              c.kind == COLOR ? 1u : 0u);
    auto* text = Find<UI::TextView>(cell);
    // Transforms and textures are told apart by the first text in the cell. The null check covers
    // cells without any text.
    EXPECT_EQ(text != nullptr && text->GetText() == "[transf]", c.kind == TRANSF);
    EXPECT_EQ(text != nullptr && text->GetText() == "t.dds", c.kind == TEXTURE);
    // Colours, vectors and containers have a nested table behind their key. A fitting TRANSF value
    // is a Lua table too, yet has none, and it is also the one kind without a reset button.
    EXPECT_EQ(m_widget->GetInternal().Get(K({"r", "v"})).table != nullptr,
              c.kind == COLOR || c.kind == VECTOR || c.kind == CONTAINER);
    EXPECT_EQ(WithTooltip(Cell(K({"r", "v"}), 2), "Reset metadata element") != nullptr, c.kind != TRANSF);
    ErrorComp* marker = Marker(cell);
    EXPECT_EQ(marker != nullptr ? marker->m_error : std::string(), c.error);
    // The widget leaves the layout before it is deleted, so the layout is not left with a pointer
    // to it when the next case builds its own.
    m_layout->RemoveItem(m_widget);
    delete m_widget;
  }
}

TEST_F(EditorTest, ASliderOfTenthsStoresSinglePrecisionStepsAndMarksValuesOutside) {
  // The slider counts whole steps, not values. 1 / 0.1 gives 10 steps; 1 / 0.3 is 3.33 and becomes
  // 4, since three steps would end at 0.9, short of the maximum.
  EXPECT_EQ(UI::SliderSteps(0, 1, 0.1), 10);
  EXPECT_EQ(UI::SliderSteps(0, 1, 0.3), 4);
  UI::CComponent* cell = MakeOne(0.5, Range(Entry("V", "FLOAT"), 0, 1, 0.1));
  Slider* slider = Find<Slider>(cell);
  EXPECT_EQ(slider->GetMaximum(), 10);
  EXPECT_EQ(slider->GetValue(), 5);
  slider->SetValue(3, true);
  // Step 3 is stored as the float nearest to 0.3, widened to double: about 0.30000001. A
  // comparison with the double 0.3 would fail, while the label still reads 0.3.
  EXPECT_EQ(boost::get<double>(Stored()), static_cast<double>(0.3f));
  EXPECT_EQ(FindAll<UI::TextView>(cell).back()->GetText(), "0.3");
  EXPECT_EQ(m_changed, 1);

  m_layout->RemoveItem(m_widget);
  delete m_widget;
  m_data = lua::Table();
  cell = MakeOne(1.5, Range(Entry("V", "FLOAT"), 0, 1, 0.1));
  // 1.5 lies above the range: the handle stops at the last step, 10, while the label keeps the
  // real number and turns red.
  EXPECT_EQ(Find<Slider>(cell)->GetValue(), 10);
  UI::TextView* label = FindAll<UI::TextView>(cell).back();
  EXPECT_EQ(label->GetText(), "1.5");
  EXPECT_EQ(label->GetInstanceStyle().color.Get(), CVec4f(1.0f, 60.0f / 255.0f, 60.0f / 255.0f, 1.0f));
}

TEST_F(EditorTest, TheSliderEditFieldCommitsTheStepAtOrBelowTheTypedNumber) {
  UI::CComponent* cell = MakeOne(0.5, Range(Entry("V", "FLOAT"), 0, 1, 0.1));
  Slider* slider = Find<Slider>(cell);
  CTextInputField* field = Find<CTextInputField>(cell);
  EXPECT_FALSE(field->IsVisible());
  // The last button in the cell opens the hidden field, filled with the present value.
  ClickOn(FindAll<Button>(cell).back());
  ASSERT_TRUE(field->IsVisible());
  EXPECT_EQ(field->GetText(), "0.5");
  for (const char* c : {"0", ".", "7", "7"}) TypeText(c);  // the first replaces the selection
  NextFrame();
  EXPECT_EQ(field->GetText(), "0.77");
  TypeKey(SDLK_RETURN);
  NextFrame();
  EXPECT_FALSE(field->IsVisible());
  // The typed number goes down to a step, not to the nearest one: 0.77 / 0.1 = 7.7 becomes step 7
  // and stores 0.7, where rounding would give 0.8.
  EXPECT_EQ(slider->GetValue(), 7);
  EXPECT_EQ(boost::get<double>(Stored()), static_cast<double>(0.7f));
  EXPECT_EQ(FindAll<UI::TextView>(cell).back()->GetText(), "0.7");
  // One notification for the whole commit: the four typed characters add none of their own.
  EXPECT_EQ(m_changed, 1);
}

TEST_F(EditorTest, SpinBoxStepsRoundIntegersAndFloorFloatsAtFiveHundredths) {
  struct Case {
    bool isInteger;
    double step;
    double expected;
  };
  // Integer steps are rounded and never fall below 1: 0.4 would round to 0 and becomes 1, 2.6
  // becomes 3. Float steps below 0.05, negative ones included, are raised to 0.05, and 0.5 stays
  // as it is.
  for (const Case& c : std::vector<Case>{{true, 0.4, 1},
                                         {true, 1.6, 2},
                                         {true, 2.6, 3},
                                         {false, -1, 0.05},
                                         {false, 0.01, 0.05},
                                         {false, 0.5, 0.5}}) {
    double value = 1;
    UI::CBoxLayout* layout = UI::CreateNumberInput(
        value, c.isInteger, [] {}, -DBL_MAX, DBL_MAX, c.step);
    UI::CComponent* wrap = Place(UI::WrapLayout(layout), UI::CRect(0, 0, 100, 20));
    EXPECT_EQ(Find<DoubleSpinBox>(wrap)->GetStep(), c.expected) << c.step;
    m_layout->RemoveItem(wrap);
    delete wrap;
  }
}

TEST_F(EditorTest, UnparsableNumberTextKeepsTheNumberAndSaysSo) {
  UI::CComponent* cell = MakeOne(5, lua::Value());
  CTextInputField* field = Find<CTextInputField>(cell);
  ClickOn(field);
  // End puts the caret behind the 5, so the minus gives "5-" and not the valid number "-5".
  TypeKey(SDLK_END);
  TypeText("-");  // "5-"
  NextFrame();
  EXPECT_EQ(field->GetText(), "5-");
  EXPECT_EQ(boost::get<double>(Stored()), 5.0);
  EXPECT_EQ(Marker(cell)->m_error, "Error converting text to number!");
  EXPECT_EQ(m_changed, 0);
  TypeKey(SDLK_BACKSPACE);
  TypeText("2");  // "5", then "52"
  NextFrame();
  EXPECT_EQ(boost::get<double>(Stored()), 52.0);
  EXPECT_EQ(Marker(cell)->m_error, "");
  // This field parses at each edit and does not wait for Return. "5" and "52" both count as
  // changes, although the stored number was still 5 when "5" came back.
  EXPECT_EQ(m_changed, 2);
  TypeText("12");  // a paste of two characters
  NextFrame();
  // Two characters in one text event are refused whole, so the field does not become "5212".
  EXPECT_EQ(field->GetText(), "52");
}

TEST_F(EditorTest, YesAndNoKeepOneChecked) {
  UI::CComponent* cell = MakeOne(false, Entry("V", "BOOLEAN"));
  ToggleButtonGroup* group = Find<ToggleButtonGroup>(cell);
  EXPECT_EQ(group->GetCheckedIndex(), 0);
  ClickOn(group->GetButton(1));
  EXPECT_EQ(boost::get<bool>(Stored()), true);
  EXPECT_EQ(m_changed, 1);
  // Index 0 stands for false and 1 for true. A click on the checked button must not uncheck it,
  // which would leave the group without an answer, and must not notify.
  ClickOn(group->GetButton(1));
  EXPECT_TRUE(group->GetButton(1)->IsChecked());
  EXPECT_EQ(boost::get<bool>(Stored()), true);
  EXPECT_EQ(m_changed, 1);
}

TEST_F(EditorTest, AnOptionBoxShowsAndStoresTheOption) {
  UI::CComponent* cell = MakeOne("b", Options(Entry("V", "STRING"), {"a", "b", "c"}));
  ComboBox* combo = Find<ComboBox>(cell);
  // Indices follow the order of the options in the schema, so "b" is 1. What gets stored is the
  // option's text, not its index.
  EXPECT_EQ(combo->GetSelected(), 1);
  combo->SetSelected(2, true);
  EXPECT_EQ(boost::get<std::string>(Stored()), "c");
  EXPECT_EQ(m_changed, 1);
}

TEST_F(EditorTest, TheTextureButtonAsksTheOwnerAndAStaleAnswerDoesNothing) {
  // Requests are kept here and answered by hand. In each, first takes the chosen file name and
  // second cancels.
  std::vector<UI::MetadataTable::TextureRequest> requests;
  UI::CComponent* cell = MakeOne("old.dds", Entry("V", "TEXTURE"));
  m_widget->ConnectTextureRequest([&](const UI::MetadataTable::TextureRequest& r) { requests.push_back(r); });
  ClickOn(FindAll<Button>(cell).back());
  ASSERT_EQ(requests.size(), 1u);
  requests[0].first("new.dds");
  EXPECT_EQ(boost::get<std::string>(Stored()), "new.dds");
  EXPECT_EQ(Find<UI::TextView>(cell)->GetText(), "new.dds");
  EXPECT_EQ(m_changed, 1);
  requests[0].second();  // cancel: nothing

  ClickOn(FindAll<Button>(cell).back());
  m_widget->Refresh(K({"r"}));  // the row and its text view are gone
  // The answer arrives for a row that is no longer there, so it must neither write the value nor
  // touch the old text view. The variable cell is stale by now too, which is why only the stored
  // value is read.
  requests[1].first("late.dds");
  EXPECT_EQ(boost::get<std::string>(Stored()), "new.dds");
  EXPECT_EQ(m_changed, 1);
}

TEST_F(EditorTest, AChosenColourIsWrittenAsThreeNumbersAndAStaleAnswerDoesNothing) {
  std::vector<std::pair<CVec3f, UI::MetadataTable::ColorAnswer>> requests;
  lua::Table colour = Array({0.2, 0.4, 0.6});
  // Choosing a colour writes a table of just three numbers, so the comparison after the answer
  // also shows that this additional key is gone.
  colour.Put("extra", 1);
  UI::CComponent* cell = MakeOne(colour, Entry("V", "COLOR"));
  m_widget->ConnectColorRequest(
      [&](const CVec3f& c, UI::MetadataTable::ColorAnswer answer) { requests.emplace_back(c, answer); });
  auto* sample = FindAll<UI::CComponent>(cell, [](UI::CComponent* x) { return x->GetName() == "ColorComp"; })[0];
  // Components are shown on a scale of 0 to 255: 0.2 * 255 = 51. Below, 0.5 gives 127.5 and shows
  // as 128.
  EXPECT_EQ(sample->GetTooltipText(), "51/102/153");
  ClickOn(sample);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].first, CVec3f(0.2f, 0.4f, 0.6f));
  requests[0].second(CVec3f(1.0f, 0.5f, 0.0f));
  EXPECT_EQ(boost::get<lua::Table>(Stored()), Array({1.0, 0.5, 0.0}));
  // The sample is updated in place, so the pointer found before the click still holds here. After
  // the Refresh below it must not be used.
  EXPECT_EQ(sample->GetTooltipText(), "255/128/0");
  EXPECT_EQ(sample->GetInstanceStyle().backgroundColor.Get(), CVec4f(1.0f, 0.5f, 0.0f, 1.0f));
  EXPECT_EQ(m_changed, 1);

  m_widget->Refresh(K({"r"}));
  // The first request's answer is called a second time, now that its row has been replaced.
  requests[0].second(CVec3f(0.0f, 0.0f, 1.0f));
  EXPECT_EQ(boost::get<lua::Table>(Stored()), Array({1.0, 0.5, 0.0}));
  EXPECT_EQ(m_changed, 1);
}

TEST_F(EditorTest, VectorSpinBoxesEditTheirNumber) {
  UI::CComponent* cell = MakeOne(Array({1, 2, 3}), Entry("V", "VECTOR3"));
  auto spinBoxes = FindAll<DoubleSpinBox>(cell);
  ASSERT_EQ(spinBoxes.size(), 3u);
  EXPECT_EQ(spinBoxes[2]->GetValue(), 3.0);
  // Lua arrays start at 1 and the C++ vector at 0, so spinBoxes[1] edits the number at key 2. The
  // other two numbers stay as they were.
  spinBoxes[1]->SetValue(7.5);
  EXPECT_EQ(boost::get<lua::Table>(Stored()), Array({1, 7.5, 3}));
  EXPECT_EQ(m_changed, 1);
}

}  // namespace
}  // namespace test_support
