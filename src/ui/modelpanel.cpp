/*
 * Keeps a window in step with the open model by polling. A step callback on the name view calls
 * UpdateModelPanel, which uses the shown text as its only record of what was built last. When that
 * text no longer matches, it replaces the whole tables area and fills one table per level of
 * detail through AddModelPanelRow.
 */
#include "ui/modelpanel.h"

#include "ui/editorui.h"
#include "data/editor.h"
#include "data/metadata_util.h"
#include "lib/ui/boxlayout.h"
#include "lib/ui/contentview.h"
#include "lib/ui/imageview.h"
#include "lib/ui/table.h"
#include "lib/ui/tabwidget.h"
#include "lib/ui/textview.h"
#include "lib/ui/ui_util.h"
#include "lib/ui/window.h"
#include "lib/model/model.h"
#include "lib/model/modeldata.h"

namespace UI {

namespace {

// The tint of the indent lines.
const CVec4f kIndentColor(0.4980469f, 0.4980469f, 0.4980469f, 1.0f);

ImageView* MakeImage(const std::string& file) { return new ImageView(file, false, false, false); }

}  // namespace

Window* CreateModelPanel(EditorUI* editor) {
  auto* nameView = new TextView("");
  auto* tables = new ContentView(nullptr);
  auto* box = new CBoxLayout(1);
  box->AddItem(nameView);
  box->AddItem(tables);
  nameView->AddStepCallback(
      [editor, nameView, tables](std::int64_t, std::int64_t) { UpdateModelPanel(editor, nameView, tables); });
  return new Window("Model", box, false);
}

void UpdateModelPanel(EditorUI* editor, TextView* nameView, ContentView* tables) {
  const Editor& document = *editor->GetEditor();
  const int modelId = document.GetModelId();
  // Clearing the name also resets the comparison below, so the same model opened after a step
  // without one gets its tables built anew.
  if (modelId < 0) {
    nameView->SetText("");
    tables->SetContent(nullptr);
    return;
  }
  const ModelData& modelData = document.GetModelData();
  const std::string& name = modelData.models.GetName(modelId);
  // An empty shown text never counts as up to date.
  if (!nameView->GetText().empty() && nameView->GetText() == name) return;

  nameView->SetText(name);
  auto* box = new CBoxLayout(1);
  auto* tabs = new TabWidget(0, nullptr, 5);
  tabs->SetToggleCurrent(false);
  const Model& model = *modelData.models.Get(modelId);
  // The size is cast to int so that the counter can reach -1 and end the loop. With three levels
  // the tabs are added as 2, 1, 0, which makes tab 0 the one for "Lod 2".
  for (int lod = static_cast<int>(model.lods.size()) - 1; lod >= 0; --lod) {
    auto* table = new Table(2, false, true, false);
    table->SetMaximumSize(CVec2i(-1, 500));
    metadata_util::ForEachNode(&modelData, &model.lods[lod],
                               [table](const std::string& node, int index, int depth, bool isGroup) {
                                 AddModelPanelRow(table, node, index, depth, isGroup);
                               });
    tabs->AddTab("Lod " + std::to_string(lod), table, "", 0, "tab-widget-indicator", "tab-widget-content");
  }
  tabs->SetCurrentTab(0, true);
  box->AddItem(tabs);
  tables->SetContent(box);
}

void AddModelPanelRow(Table* table, const std::string& name, int index, int depth, bool isGroup) {
  auto* row = new CBoxLayout(0);
  for (int level = 0; level < depth; ++level) {
    // Depth 3 gives parent_vis, parent_vis, parent_vis2: the last image, next to the icon,
    // differs. Depth 0 adds none.
    ImageView* indent = MakeImage(level + 1 < depth ? "ui/parent_vis.tga" : "ui/parent_vis2.tga");
    indent->GetInstanceStyle().color = kIndentColor;
    row->AddItem(indent);
  }
  row->AddItem(MakeImage(isGroup ? "ui/folder.tga" : "ui/mesh_icon.tga"));
  row->AddItem(new TextView(!name.empty() ? name : index == 0 ? "[root]" : "[unnamed]"));
  table->AddRow({WrapLayout(row), new TextView(std::to_string(index))});
}

}  // namespace UI
