/*
 * Checks the rows that the metadata table makes from nested Lua data: their order, names, icons,
 * indentation, visibility and buttons. RowsTest fills schema and data in its constructor; a test
 * then calls Make and reaches cells by key and column, where 0 holds the name, 1 the value and 2
 * the buttons. Expansion is read from each row's toggle and changed by clicks or SetExpanded, and
 * it has to survive a rebuild. The last two tests bring their own data for tagged tables and for
 * keys that get no row.
 */
#include "lib/ui/button.h"
#include "lib/ui/imageview.h"
#include "lib/ui/tablelayout.h"
#include "lib/ui/textinputfield.h"
#include "lib/util/cast.h"
#include "lib/ui/togglebutton.h"
#include "metadatatable_test_support.h"

#include <gtest/gtest.h>

namespace test_support {
namespace {

using UI::Button;
using UI::ImageView;
using UI::ToggleButton;

// A record with an array of three (keys 10, 2, 1 put out of order), a map and a
// number, and a second record.
class RowsTest : public MetadataTableTest {
 protected:
  // Item 2 matches both "rec.list.*" and the exact "rec.list.2", while "other" and "rec.n" have no
  // entry at all. The keys 1, 2 and 10 leave a gap and would come as 1, 10, 2 if sorted as text.
  RowsTest() {
    SetSchema({{"rec", Entry("Record", "TABLE")},
               {"rec.list", Entry("List", "ARRAY")},
               {"rec.list.*", Entry("Item", "TABLE")},
               {"rec.list.*.x", Entry("X", "FLOAT")},
               {"rec.list.2", Entry("Second item", "TABLE")},
               {"rec.seats", Entry("Seats", "MAP")},
               {"rec.seats.*", Entry("Seat", "TABLE")}});
    lua::Table list;
    list.Put(10, Map({{"x", 10}}));
    list.Put(2, Map({{"x", 2}}));
    list.Put(1, Map({{"x", 1}}));
    m_data.Put("rec", Map({{"list", list}, {"seats", Map({{"seats1", lua::Table()}})}, {"n", 3}}));
    m_data.Put("other", Map({{"flag", true}}));
  }
  // Null for a row without a toggle. Edits can replace rows, so tests ask again by key and do not
  // keep the pointer.
  ToggleButton* Toggle(const Key& key) { return m_widget->GetInternal().Get(key).expandButton; }
};

TEST_F(RowsTest, RowsFollowKeyOrderEachFollowedByItsSubtree) {
  Make();
  const std::vector<Key> order = {K({"other"}),
                                  K({"other", "flag"}),
                                  K({"rec"}),
                                  K({"rec", "list"}),
                                  K({"rec", "list", 1}),
                                  K({"rec", "list", 1, "x"}),
                                  K({"rec", "list", 2}),
                                  K({"rec", "list", 2, "x"}),
                                  K({"rec", "list", 10}),
                                  K({"rec", "list", 10, "x"}),
                                  K({"rec", "n"}),
                                  K({"rec", "seats"}),
                                  K({"rec", "seats", "seats1"})};
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(m_widget->GetRowIndex(order[i]), int(i)) << i;
  // Collapsed rows exist and are counted: 13 rows here, although only the two top-level ones are
  // visible after Make.
  EXPECT_EQ(m_widget->GetTable()->GetTableLayout()->GetNumRows(), int(order.size()));
}

TEST_F(RowsTest, FirstBuildShowsCollapsedTopLevelRowsAndClicksOpenThem) {
  Make();
  EXPECT_TRUE(RowVisible(K({"rec"})));
  EXPECT_TRUE(RowVisible(K({"other"})));
  EXPECT_FALSE(RowVisible(K({"rec", "list"})));
  EXPECT_FALSE(Toggle(K({"rec"}))->IsChecked());
  EXPECT_EQ(downcast<ImageView*>(Toggle(K({"rec"}))->GetContent())->GetImage(), "ui/right15.tga");

  // The label flips the expansion; the children come collapsed.
  ClickOn(Find<Button>(Cell(K({"rec"}), 0)));
  EXPECT_TRUE(Toggle(K({"rec"}))->IsChecked());
  EXPECT_EQ(downcast<ImageView*>(Toggle(K({"rec"}))->GetContent())->GetImage(), "ui/down15.tga");
  EXPECT_TRUE(RowVisible(K({"rec", "list"})));
  EXPECT_TRUE(RowVisible(K({"rec", "n"})));
  EXPECT_FALSE(RowVisible(K({"rec", "list", 1})));

  // Show all opens every level below.
  ClickOn(WithTooltip(Cell(K({"rec"}), 2), "Show all metadata children (recursive)"));
  EXPECT_TRUE(RowVisible(K({"rec", "list", 10, "x"})));
  EXPECT_TRUE(RowVisible(K({"rec", "seats", "seats1"})));

  // Collapsing hides the whole subtree; opening again shows the children collapsed.
  ClickOn(Toggle(K({"rec"})));
  // Closing "rec" hides grandchildren as well as children, and it also forgets that "rec.list" was
  // open, as the toggle check after reopening shows.
  EXPECT_FALSE(RowVisible(K({"rec", "list"})));
  EXPECT_FALSE(RowVisible(K({"rec", "list", 1, "x"})));
  ClickOn(Toggle(K({"rec"})));
  EXPECT_TRUE(RowVisible(K({"rec", "list"})));
  EXPECT_FALSE(Toggle(K({"rec", "list"}))->IsChecked());
  EXPECT_FALSE(RowVisible(K({"rec", "list", 1})));
}

TEST_F(RowsTest, RebuildAndRefreshKeepTheExpansionOfSurvivingRowsAndNewRowsComeCollapsed) {
  // AddChild needs an example element. This one has a child "x", so the added row has something to
  // open and its collapsed state can be checked.
  std::map<std::string, std::pair<lua::Value, lua::Value>> templates;
  templates["rec"] = {lua::Value(), Map({{"list", Array({Map({{"x", 0}})})}})};
  Make(true, templates);
  m_widget->SetExpanded(K({"rec"}), true, false);
  m_widget->SetExpanded(K({"rec", "list"}), true, false);
  m_widget->SetExpanded(K({"rec", "list", 2}), true, false);

  // The list has three entries, so the new key is 4, the count plus one, and not 11, although 10
  // is the highest key. Adding must not close the rows opened above.
  m_widget->AddChild(K({"rec", "list"}));
  EXPECT_EQ(m_changed, 1);
  EXPECT_TRUE(Toggle(K({"rec", "list"}))->IsChecked());
  EXPECT_TRUE(Toggle(K({"rec", "list", 2}))->IsChecked());
  EXPECT_TRUE(RowVisible(K({"rec", "list", 2, "x"})));
  EXPECT_TRUE(RowVisible(K({"rec", "list", 4})));
  EXPECT_FALSE(Toggle(K({"rec", "list", 4}))->IsChecked());
  EXPECT_FALSE(RowVisible(K({"rec", "list", 4, "x"})));

  m_widget->Rebuild();
  EXPECT_TRUE(Toggle(K({"rec"}))->IsChecked());
  EXPECT_TRUE(Toggle(K({"rec", "list", 2}))->IsChecked());
  // Item 1 was not opened before, so a rebuild must not open it either: each row gets back its own
  // state.
  EXPECT_FALSE(Toggle(K({"rec", "list", 1}))->IsChecked());
  EXPECT_EQ(m_changed, 1);  // rebuilding notifies nothing
}

TEST_F(RowsTest, NamesAndIconsComeFromTheSchema) {
  Make();
  struct Case {
    Key key;
    std::string name;
    std::string icon;
  };
  // A wildcard entry gives no name to the element itself: list item 1 shows its index and not
  // "Item". Its child still gets the name "X" through "rec.list.*.x". Top-level rows share one
  // icon with or without an entry, and elements of the array have the same folder icon as the
  // array.
  const std::vector<Case> cases = {
      {K({"rec"}), "Record", "ui/metadata.tga"},
      {K({"other"}), "other", "ui/metadata.tga"},
      {K({"rec", "list"}), "List", "ui/folder.tga"},
      {K({"rec", "list", 1}), "1", "ui/folder.tga"},            // no exact entry: the index
      {K({"rec", "list", 2}), "Second item", "ui/folder.tga"},  // exact entry
      {K({"rec", "list", 1, "x"}), "X", "ui/mesh_icon.tga"},
      {K({"rec", "seats"}), "Seats", "ui/mesh_icon.tga"},
      {K({"rec", "n"}), "n", "ui/mesh_icon.tga"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Name(c.key), c.name) << c.key.ToString(false);
    // The arrow of a toggle is an ImageView too, so the row's own icon is the last one in the name
    // cell.
    EXPECT_EQ(FindAll<ImageView>(Cell(c.key, 0)).back()->GetImage(), c.icon) << c.key.ToString(false);
  }
}

TEST_F(RowsTest, CellsLineUpAndATableThatIsNotEditableHasNoStructuralControls) {
  Make(false);
  for (const auto& entry : m_widget->GetInternal().key2data) {
    const Key& key = entry.first;
    // One space per depth, then the toggle or one more space.
    UI::CComponent* names = Cell(key, 0);
    // Only the first depth + 1 children can be spacers. At depth 2 that means two spaces and a
    // toggle, or three spaces for a row without one, so names at the same depth start at the same
    // place.
    int spaces = 0;
    for (int i = 0; i < key.GetDepth() + 1; ++i)
      if (names->GetChild(i)->GetMinimumSize() == CVec2f(19, 19)) ++spaces;
    EXPECT_EQ(spaces, key.GetDepth() + (entry.second.expandButton ? 0 : 1)) << key.ToString(false);
    UI::CComponent* buttons = Cell(key, 2);
    // The button cell has four slots in each row. A button that is not offered is replaced by a
    // blank of 23 by 19, which keeps the remaining buttons lined up across rows.
    ASSERT_EQ(buttons->GetNumChildren(), 4);
    EXPECT_EQ(buttons->GetChild(1)->GetMinimumSize(), CVec2f(23, 19));  // no add
    EXPECT_EQ(buttons->GetChild(3)->GetMinimumSize(), CVec2f(23, 19));  // no delete
    EXPECT_EQ(WithTooltip(names, "Rename"), nullptr);
  }
}

TEST_F(RowsTest, EditableRowsOfferRenameInMapsAndDeleteInArraysMapsAndAtTheTop) {
  Make();
  // Map children have names of their own and can be renamed, while array elements are known by
  // index and cannot. A plain field of a TABLE, such as "n", can be reset but not deleted.
  EXPECT_NE(WithTooltip(Cell(K({"rec", "seats", "seats1"}), 0), "Rename"), nullptr);
  EXPECT_EQ(WithTooltip(Cell(K({"rec", "list", 1}), 0), "Rename"), nullptr);
  EXPECT_NE(WithTooltip(Cell(K({"rec"}), 2), "Delete metadata element"), nullptr);
  EXPECT_NE(WithTooltip(Cell(K({"rec", "list", 1}), 2), "Delete metadata element"), nullptr);
  EXPECT_EQ(WithTooltip(Cell(K({"rec", "n"}), 2), "Delete metadata element"), nullptr);
  EXPECT_NE(WithTooltip(Cell(K({"rec", "n"}), 2), "Reset metadata element"), nullptr);
  EXPECT_NE(WithTooltip(Cell(K({"rec"}), 0), "Show/hide metadata children"), nullptr);
}

TEST_F(MetadataTableTest, ATaggedTableShowsAndEditsItsVal) {
  SetSchema({{"rec", Entry("Record", "TABLE")}});
  m_data.Put("rec", Map({{"speed", Map({{"__metatag__", true}, {"val", 5}})}}));
  Make();
  // The row of the tagged table itself carries the editor for "val". "rec" is still collapsed
  // here, yet its cells can be reached by key.
  UI::CComponent* value = Cell(K({"rec", "speed"}), 1);
  auto* field = Find<UI::CTextInputField>(value);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->GetText(), "5");
  field->SetText("7", true);
  // The edit goes into "val" inside the tagged table and does not replace the table with a number.
  EXPECT_EQ(m_data.GetTable("rec").GetTable("speed").GetNumber("val"), 7.0);
  EXPECT_EQ(m_changed, 1);
}

TEST_F(MetadataTableTest, KeysThatCannotBeShownAreLeftOutAndUntouched) {
  m_data.Put(1, "top-level number");
  lua::Table inner;
  inner.Put(true, "boolean key");
  inner.Put("ok", 1);
  m_data.Put("rec", inner);
  // This copy includes the two entries that get no row, the top-level key 1 and the boolean key.
  // Only "rec" and "rec.ok" are shown, and ResetAll must still leave the hidden entries in the
  // data.
  const lua::Table before = m_data;
  Make();
  EXPECT_EQ(m_widget->GetTable()->GetTableLayout()->GetNumRows(), 2);
  EXPECT_TRUE(m_widget->Has(K({"rec", "ok"})));
  m_widget->ResetAll();
  EXPECT_EQ(m_data, before);
}

}  // namespace
}  // namespace test_support
