/*
 * Checks the edits that change the shape of a metadata table: deleting, adding, renaming,
 * resetting and clearing. The constructor of EditsTest prepares schema, data and templates, and
 * MakeOpen builds the widget from them, so it has to run before a test uses m_widget. Edits come
 * in through buttons or direct calls, and the tests compare the Lua data, the rows and the
 * notifications counted in m_changed. Delete and AddMetadata take a flag that decides whether they
 * notify.
 */
#include "lib/ui/button.h"
#include "lib/ui/tablelayout.h"
#include "lib/ui/textinputfield.h"
#include "lib/ui/togglebutton.h"
#include "metadatatable_test_support.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace test_support {
namespace {

// Elements above the removed index move down by one: deleting 2 from a, b, c, d puts c at 2 and d
// at 3. The last element leaves without any move, and an index past the end, such as 5 in a table
// of two, changes nothing.
TEST(DeleteArrayElementTest, KeepsTheArrayDense) {
  struct Case {
    lua::Table before;
    int index;
    lua::Table after;
  };
  const std::vector<Case> cases = {
      {Array({"a", "b", "c", "d"}), 2, Array({"a", "c", "d"})},
      {Array({"a", "b", "c"}), 3, Array({"a", "b"})},
      {Array({"a", "b", "c"}), 1, Array({"b", "c"})},
      {Array({"a"}), 1, lua::Table()},
      {Array({"a", "b"}), 5, Array({"a", "b"})},
  };
  for (const Case& c : cases) {
    lua::Table t = c.before;
    UI::DeleteArrayElement(&t, c.index);
    EXPECT_EQ(t, c.after) << c.index;
  }
}

// A record with an array of four, a map of seats and a list without a template.
class EditsTest : public MetadataTableTest {
 protected:
  // A "*" stands for any child key, so "rec.seats.*.crew" covers both seats1 and seats2.
  // "rec.plain" has no entry or template for its elements and "top" is an array at the top level;
  // both are cases that must not offer an add button.
  EditsTest() {
    SetSchema({{"rec", Entry("Record", "TABLE")},
               {"rec.list", Entry("List", "ARRAY")},
               {"rec.list.*", Entry("Item", "STRING")},
               {"rec.seats", Entry("Seats", "MAP")},
               {"rec.seats.*", Entry("Seat", "TABLE")},
               {"rec.seats.*.crew", Entry("Crew", "BOOLEAN")},
               {"rec.plain", Entry("Plain", "ARRAY")},
               {"top", Entry("Top", "ARRAY")}});
    m_data.Put("rec", Map({{"list", Array({"a", "b", "c", "d"})},
                           {"seats", Map({{"seats1", Map({{"crew", true}})}, {"seats2", Map({{"crew", false}})}})},
                           {"plain", Array({1})}}));
    m_data.Put("top", Array({1, 2}));
    // The seat template's example element has a name of its own: only its value counts.
    m_templates["rec"] = {lua::Value(),
                          Map({{"list", Array({"new"})}, {"seats", Map({{"example", Map({{"crew", false}})}})}})};
  }
  // The last argument of SetExpanded opens the whole subtree, so rows as deep as rec.list.2 are
  // visible and can be clicked.
  void MakeOpen() {
    Make(true, m_templates);
    m_widget->SetExpanded(K({"rec"}), true, true);
    NextFrame();
  }
  lua::Table& Rec() { return m_data.GetTable("rec"); }
  // Searches column 2, which holds the row's buttons, and gives null when none has that tooltip.
  // Tests use the null to show that a control is not offered.
  UI::CComponent* Button(const Key& key, const std::string& tooltip) { return WithTooltip(Cell(key, 2), tooltip); }

  // Keyed by the top-level name. Only the second value of the pair is filled here: it holds the
  // example elements that new ones are made from.
  std::map<std::string, std::pair<lua::Value, lua::Value>> m_templates;
};

TEST_F(EditsTest, TheDeleteButtonRemovesAnArrayElementAfterItsHandler) {
  MakeOpen();
  ClickOn(Button(K({"rec", "list", 2}), "Delete metadata element"));
  EXPECT_EQ(Rec().GetTable("list"), Array({"a", "c", "d"}));
  EXPECT_FALSE(m_widget->Has(K({"rec", "list", 4})));
  // c has moved down to key 2, so the row for that key must now edit c. Cells are looked up by key
  // again after an edit, since a key can then belong to another value.
  EXPECT_EQ(Find<UI::CTextInputField>(Cell(K({"rec", "list", 2}), 1))->GetText(), "c");
  EXPECT_TRUE(RowVisible(K({"rec", "list", 3})));  // the list stays open
  EXPECT_EQ(m_changed, 1);

  ClickOn(Button(K({"rec", "list", 3}), "Delete metadata element"));
  EXPECT_EQ(Rec().GetTable("list"), Array({"a", "c"}));
  EXPECT_EQ(m_changed, 2);

  m_widget->Delete(K({"rec", "list", 1}), false);
  EXPECT_EQ(Rec().GetTable("list"), Array({"c"}));
  EXPECT_EQ(m_changed, 2);

  // Keys from a file that are not integers: only the entry goes, nothing moves.
  lua::Table& top = m_data.GetTable("top");
  // These entries bypass the widget, so a Refresh has to follow. The keys are then 1, 1.5, 2 and
  // 2.5, and deleting 2 must leave the other three where they are.
  top.Put(1.5, 3);
  top.Put(2.5, 4);  // moved down by one, it would meet 1.5
  m_widget->Refresh(K({"top"}));
  m_widget->Delete(K({"top", 2}), false);
  EXPECT_EQ(top.entries.size(), 3u);
  EXPECT_EQ(top.GetNumber(1.5), 3.0);
  EXPECT_EQ(top.GetNumber(2.5), 4.0);
  NextFrame();

  // Removing this entry destroys the table that the reference top refers to, so the reference must
  // not be used from here on.
  ClickOn(Button(K({"top"}), "Delete metadata element"));
  EXPECT_EQ(m_data.Find("top"), nullptr);
  EXPECT_FALSE(m_widget->Has(K({"top"})));
  EXPECT_EQ(m_changed, 3);
}

TEST_F(EditsTest, AddingMakesTheNextElementFromTheTemplateCollapsed) {
  MakeOpen();
  ClickOn(Button(K({"rec", "list"}), "Add new metadata element"));
  // The list holds four elements, so the new one gets index 5 and the template's value.
  EXPECT_EQ(Rec().GetTable("list"), Array({"a", "b", "c", "d", "new"}));
  EXPECT_EQ(m_changed, 1);

  ClickOn(Button(K({"rec", "seats"}), "Add new metadata element"));
  // A new map element is named after its map with a number: two seats are there, so it becomes
  // seats3. It comes collapsed although MakeOpen opened the rows before it.
  EXPECT_EQ(Rec().GetTable("seats").GetTable("seats3"), Map({{"crew", false}}));
  EXPECT_TRUE(RowVisible(K({"rec", "seats", "seats3"})));
  EXPECT_FALSE(m_widget->GetInternal().Get(K({"rec", "seats", "seats3"})).expandButton->IsChecked());
  EXPECT_FALSE(RowVisible(K({"rec", "seats", "seats3", "crew"})));
  EXPECT_EQ(m_changed, 2);

  // seats2 and seats3 left: seats3 is taken, so the new one is seats4.
  m_widget->Delete(K({"rec", "seats", "seats1"}), true);
  m_widget->AddChild(K({"rec", "seats"}));
  EXPECT_EQ(Rec().GetTable("seats").entries.size(), 3u);
  EXPECT_NE(Rec().GetTable("seats").Find("seats4"), nullptr);
  EXPECT_EQ(m_changed, 4);
}

TEST_F(EditsTest, OnlyMapsAndArraysBelowTheTopWithATemplateElementOfferAdd) {
  MakeOpen();
  EXPECT_NE(Button(K({"rec", "list"}), "Add new metadata element"), nullptr);
  EXPECT_NE(Button(K({"rec", "seats"}), "Add new metadata element"), nullptr);
  EXPECT_EQ(Button(K({"rec", "plain"}), "Add new metadata element"), nullptr);  // no template element
  EXPECT_EQ(Button(K({"top"}), "Add new metadata element"), nullptr);           // top level
  EXPECT_EQ(Button(K({"rec"}), "Add new metadata element"), nullptr);           // a TABLE
  // AddChild must also refuse when called directly, without a button: the data stays equal to this
  // copy and nothing is notified.
  const lua::Table before = m_data;
  m_widget->AddChild(K({"rec", "plain"}));
  m_widget->AddChild(K({"top"}));
  EXPECT_EQ(m_data, before);
  EXPECT_EQ(m_changed, 0);
}

TEST_F(EditsTest, RenamingMovesTheValueAndTheRowAndRefusesATakenName) {
  MakeOpen();
  // A failed ASSERT_TRUE returns only from the lambda, not from the test. With an empty name the
  // loop types nothing and the selected text would stay, so Backspace has to clear it.
  auto rename = [this](const Key& key, const std::string& text) {
    ClickOn(WithTooltip(Cell(key, 0), "Rename"));
    auto* field = Find<UI::CTextInputField>(Cell(key, 0));
    ASSERT_TRUE(field->IsVisible());
    field->SelectAll();
    for (char c : text) TypeText(std::string(1, c));
    if (text.empty()) TypeKey(SDLK_BACKSPACE);
    TypeKey(SDLK_RETURN);
    NextFrame();
  };
  rename(K({"rec", "seats", "seats1"}), "seats1");  // unchanged
  rename(K({"rec", "seats", "seats1"}), "");        // empty
  EXPECT_EQ(m_changed, 0);
  EXPECT_TRUE(m_widget->Has(K({"rec", "seats", "seats1"})));

  rename(K({"rec", "seats", "seats1"}), "zz");
  EXPECT_EQ(Rec().GetTable("seats").Find("seats1"), nullptr);
  EXPECT_EQ(Rec().GetTable("seats").GetTable("zz"), Map({{"crew", true}}));
  // Rows follow key order, so the renamed row moves from before seats2 to behind it.
  EXPECT_GT(m_widget->GetRowIndex(K({"rec", "seats", "zz"})), m_widget->GetRowIndex(K({"rec", "seats", "seats2"})));
  EXPECT_EQ(m_changed, 1);

  // A taken name: the entry keeps its name and value, and the row shows it again.
  rename(K({"rec", "seats", "zz"}), "seats2");
  EXPECT_EQ(Rec().GetTable("seats").GetTable("zz"), Map({{"crew", true}}));
  EXPECT_EQ(Rec().GetTable("seats").GetTable("seats2"), Map({{"crew", false}}));
  EXPECT_EQ(Name(K({"rec", "seats", "zz"})), "zz");
  EXPECT_EQ(m_changed, 1);
}

TEST_F(EditsTest, ResetAllRestoresTheFirstTableAndDeleteAllEmptiesIt) {
  MakeOpen();
  const lua::Table initial = m_data;
  m_widget->Delete(K({"rec", "list", 1}), true);
  m_widget->AddChild(K({"rec", "seats"}));
  m_widget->Rename(K({"rec", "seats", "seats1"}), "x");
  // Counting starts anew after the three edits, so the check below shows that undoing them all
  // gives a single notification.
  m_changed = 0;
  m_widget->ResetAll();
  EXPECT_EQ(m_data, initial);
  EXPECT_TRUE(m_widget->Has(K({"rec", "seats", "seats1"})));
  EXPECT_FALSE(m_widget->Has(K({"rec", "seats", "x"})));
  EXPECT_EQ(m_changed, 1);

  m_widget->DeleteAll();
  EXPECT_TRUE(m_data.entries.empty());
  EXPECT_EQ(m_widget->GetTable()->GetTableLayout()->GetNumRows(), 0);
  EXPECT_EQ(m_changed, 2);
}

TEST_F(EditsTest, AddMetadataPutsANewKeyWithItsRows) {
  MakeOpen();
  m_widget->AddMetadata(K({"rec", "seats", "extra"}), Map({{"crew", true}}), false);
  EXPECT_EQ(Rec().GetTable("seats").GetTable("extra"), Map({{"crew", true}}));
  EXPECT_TRUE(m_widget->Has(K({"rec", "seats", "extra", "crew"})));
  EXPECT_EQ(m_changed, 0);
  m_widget->AddMetadata(K({"newtop"}), 5, true);
  EXPECT_TRUE(m_widget->Has(K({"newtop"})));
  // A new top-level row must leave the expansion of the other rows alone.
  EXPECT_TRUE(m_widget->GetInternal().Get(K({"rec"})).expandButton->IsChecked());
  EXPECT_EQ(m_changed, 1);
}

}  // namespace
}  // namespace test_support
