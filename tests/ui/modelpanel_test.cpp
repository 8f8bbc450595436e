/*
 * Checks the window that shows the open model's nodes: a tab for each level of detail, holding a
 * table with one row per node. The window tests open and close models through m_ui, run NextFrame
 * so that the panel takes notice, and then read the widgets back. ReadRow turns a table row into
 * plain strings, so that it can be compared with a row built from the model itself. The last test
 * does without a model and fills a table directly.
 */
#include "ui/modelpanel.h"

#include "editor_window_fixture.h"

#include "data/metadata_util.h"
#include "lib/model/model.h"
#include "lib/ui/contentview.h"
#include "lib/ui/imageview.h"
#include "lib/ui/table.h"
#include "lib/ui/tabwidget.h"
#include "lib/ui/textview.h"
#include "lib/ui/ui_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test_support::FindAll;

const CVec4f kGrey(0.4980469f, 0.4980469f, 0.4980469f, 1.0f);

// What a row of the panel shows.
struct Row {
  std::vector<std::string> images;  // indent lines, then the icon
  std::string name;
  std::string index;
};

// Column 0 holds the pictures and the name together, so both are searched for below the cell.
// Column 1 is itself the text view, and the cast relies on that.
Row ReadRow(const UI::Table& table, int row) {
  Row read;
  for (UI::ImageView* image : FindAll<UI::ImageView>(table.GetItem(row, 0))) read.images.push_back(image->GetImage());
  read.name = FindAll<UI::TextView>(table.GetItem(row, 0)).at(0)->GetText();
  read.index = static_cast<UI::TextView*>(table.GetItem(row, 1))->GetText();
  return read;
}

class ModelPanelTest : public test_support::EditorWindowTest {
 protected:
  ModelPanelTest() { m_window = ShowWindow("Model"); }

  // The panel's tabs, or null while it shows none.
  UI::TabWidget* Tabs() {
    const std::vector<UI::TabWidget*> tabs = FindAll<UI::TabWidget>(m_window);
    return tabs.empty() ? nullptr : tabs.front();
  }
  std::vector<std::string> TabTitles() {
    std::vector<std::string> titles;
    UI::TabWidget* tabs = Tabs();
    // The null test in the condition gives an empty list when there are no tabs.
    for (int i = 0; tabs != nullptr && i < tabs->NumTabs(); ++i) {
      titles.push_back(FindAll<UI::TextView>(tabs->GetIndicator(i)).at(0)->GetText());
    }
    return titles;
  }
  // The model's name is the second text found in the window; a text put in front of it would shift
  // this index.
  std::string ShownName() { return FindAll<UI::TextView>(m_window).at(1)->GetText(); }

  UI::Window* m_window = nullptr;
};

TEST_F(ModelPanelTest, ShowsEveryLevelsNodeTreeFromTheLastLevelDown) {
  m_ui->OpenModelFile(kBus);
  NextFrame();
  EXPECT_EQ(ShownName(), kBus);
  // Tab t shows level 2 - t of this model, so content 0 below belongs to lods[2] and content 2 to
  // lods[0].
  EXPECT_EQ(TabTitles(), (std::vector<std::string>{"Lod 2", "Lod 1", "Lod 0"}));
  UI::TabWidget* tabs = Tabs();
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->GetCurrentTab(), 0);
  EXPECT_TRUE(UI::IsVisibleRecursively(tabs->GetContent(0)));
  EXPECT_FALSE(UI::IsVisibleRecursively(tabs->GetContent(1)));

  // The near level (the last): one row per node, depth first, numbered in order.
  const Model& bus = *editor->GetModelData().models.Get(editor->GetModelId());
  std::vector<Row> expected;
  metadata_util::ForEachNode(&editor->GetModelData(), &bus.lods[2],
                             [&expected](const std::string& name, int index, int depth, bool isGroup) {
                               Row row;
                               // Depth 0 has the icon alone, depth 1 has parent_vis2 and the icon,
                               // and depth 3 has two parent_vis, then parent_vis2 and the icon.
                               for (int level = 1; level < depth; ++level) row.images.push_back("ui/parent_vis.tga");
                               if (depth > 0) row.images.push_back("ui/parent_vis2.tga");
                               row.images.push_back(isGroup ? "ui/folder.tga" : "ui/mesh_icon.tga");
                               row.name = name;
                               row.index = std::to_string(index);
                               expected.push_back(row);
                             });
  // The node walk gives the stored name, while the panel writes its own label for the root.
  expected[0].name = "[root]";
  auto* table = dynamic_cast<UI::Table*>(tabs->GetContent(0));
  ASSERT_NE(table, nullptr);
  // Equal sizes are required because the loop indexes expected by the table's rows.
  ASSERT_EQ(table->GetNumEntries(), static_cast<int>(expected.size()));
  bool deep = false;
  for (int i = 0; i < table->GetNumEntries(); ++i) {
    const Row row = ReadRow(*table, i);
    EXPECT_EQ(row.images, expected[i].images) << i;
    EXPECT_EQ(row.name, expected[i].name) << i;
    EXPECT_EQ(row.index, expected[i].index) << i;
    // More than two pictures means a depth of at least 2. Without such a row the parent_vis lines
    // would go untested.
    deep = deep || row.images.size() > 2;
  }
  EXPECT_TRUE(deep) << "the wheels' and the driver's nodes lie two levels down";
  EXPECT_EQ(ReadRow(*table, 1).images, (std::vector<std::string>{"ui/parent_vis2.tga", "ui/mesh_icon.tga"}));
  // The indent lines are tinted grey, the icons not.
  const std::vector<UI::ImageView*> images = FindAll<UI::ImageView>(table->GetItem(1, 0));
  EXPECT_EQ(images[0]->GetInstanceStyle().color.Get(), kGrey);
  EXPECT_FALSE(images[1]->GetInstanceStyle().color.IsSet());

  auto* farTable = dynamic_cast<UI::Table*>(tabs->GetContent(2));
  ASSERT_NE(farTable, nullptr);
  EXPECT_EQ(farTable->GetNumEntries(), 2) << "the far level: its root and one mesh";
  DrawFrame();
  SaveFrame("vandrelle_model_panel_bus.png");
}

TEST_F(ModelPanelTest, RebuildsOnlyWhenTheOpenModelsNameDiffers) {
  m_ui->OpenModelFile(kBus);
  NextFrame();
  UI::TabWidget* first = Tabs();
  ASSERT_NE(first, nullptr);
  NextFrame();
  EXPECT_EQ(Tabs(), first);
  // Reopened under the same name between two frames, as an automatic reload does.
  m_ui->Close();
  m_ui->OpenModelFile(kBus);
  NextFrame();
  // No frame ran while the model was closed, so the panel meets the same name again and keeps its
  // tabs. With a frame after Close, as below, it empties.
  EXPECT_EQ(Tabs(), first);

  m_ui->Close();
  NextFrame();
  EXPECT_EQ(ShownName(), "");
  EXPECT_EQ(Tabs(), nullptr);
  // A model of one level shows one tab.
  m_ui->OpenModelFile("_ref_obj.mdl");
  NextFrame();
  EXPECT_EQ(TabTitles(), (std::vector<std::string>{"Lod 0"}));
  EXPECT_EQ(ShownName(), "_ref_obj.mdl");
}

TEST_F(ModelPanelTest, UnnamedNodesShowRootOrUnnamed) {
  UI::Table table(2, false, true, false);
  // After the name come the index, the depth and the group flag. The second row has depth 2, hence
  // one parent_vis and one parent_vis2 before its folder icon.
  UI::AddModelPanelRow(&table, "", 0, 0, true);
  UI::AddModelPanelRow(&table, "", 3, 2, true);
  UI::AddModelPanelRow(&table, "wheel.msh", 4, 3, false);
  EXPECT_EQ(ReadRow(table, 0).name, "[root]");
  EXPECT_EQ(ReadRow(table, 1).name, "[unnamed]");
  EXPECT_EQ(ReadRow(table, 1).images,
            (std::vector<std::string>{"ui/parent_vis.tga", "ui/parent_vis2.tga", "ui/folder.tga"}));
  EXPECT_EQ(ReadRow(table, 2).name, "wheel.msh");
  EXPECT_EQ(ReadRow(table, 2).index, "4");
}

}  // namespace
