/*
 * Edits material tables in place and announces each changed table to the owner through signals.
 * List entry, panel and material share one index, set up by AddMaterial in the constructor, and
 * the callbacks capture that index. Parameter edits arrive through the MetadataTable of a panel,
 * while type changes come from the menu through Reset and Convert. The owner answers with
 * SetWriteError, and the error view's text is the only record of a refusal. CollectMaterials
 * supplies the tables to start from.
 */
#include "ui/materialseditor.h"

#include "lib/core/assert.h"
#include "lib/model/io/exporter.h"
#include "lib/model/io/serialization_util.h"
#include "lib/model/model.h"
#include "lib/model/modeldata.h"
#include "lib/model/modelinstance.h"
#include "lib/model/modelvisitor.h"
#include "lib/ui/boxlayout.h"
#include "lib/ui/button.h"
#include "lib/ui/buttonfactory.h"
#include "lib/ui/compositefactory.h"
#include "lib/ui/list.h"
#include "lib/ui/scrollarea.h"
#include "lib/ui/textview.h"
#include "lib/ui/ui_util.h"
#include "ui/editormenu.h"

#include <boost/format.hpp>

#include <iostream>
#include <set>

namespace UI {

namespace {

// A parameter lies directly in the "params" table that the MetadataTable edits, so its key is a
// path of one step.
MetadataTable::Key ParamKey(const lua::Value& name) { return MetadataTable::Key{{name}}; }

}  // namespace

MaterialsEditor::MaterialsEditor(const ModelData* modelData, const std::vector<Material>& materials,
                                 const lua::Table& schema, const std::map<std::string, lua::Value>& materialTemplates)
    : CComponent("MaterialsEditor", ""),
      m_modelData(modelData),
      m_materials(materials),
      m_metaMap(std::make_unique<metadata_util::MetaMap>(modelData, -1, schema)),
      m_materialTemplates(materialTemplates) {
  m_list = new List(true, 1, false);
  m_list->AddStyleClass("main-menu");
  auto* layout = new CBoxLayout(1);
  layout->AddItem(m_list);
  // The tables below edit the elements of m_materials in place: it never grows
  // again.
  for (std::size_t i = 0; i < m_materials.size(); ++i) AddMaterial(static_cast<int>(i));
  for (const Panel& panel : m_panels) layout->AddItem(panel.panel);
  // Connected before the first Select, because a selection signal sent earlier would not reach
  // ShowPanel.
  m_list->ConnectSelectionChanged([this](int index) { ShowPanel(index); });
  if (m_materials.empty()) {
    layout->AddItem(new TextView("No materials available!"));
  } else {
    m_list->Select(0, true);
  }
  SetLayout(layout);
}

MaterialsEditor::~MaterialsEditor() = default;

// Builds the list entry and the panel for material i. It must run once per material in ascending
// order, since push_back gives the panel its index.
void MaterialsEditor::AddMaterial(int i) {
  Material& material = m_materials[Index(i)];
  auto* item = new TextView(m_modelData->materials.GetName(material.first));
  item->AddStyleClass("main-menu-list-item");
  m_list->AddItem(item);

  const std::string& type = material.second.GetString("type");
  // Checked before GetTable is called, so a material without parameters stops here with a clear
  // message.
  VANDRELLE_ASSERT(material.second.Find("params") != nullptr && "params");
  // The parameter table keeps this pointer for its whole life. The "params" table must therefore
  // stay where it is: its entries may be changed, but the table itself must not be replaced or
  // removed.
  lua::Table* params = &material.second.GetTable("params");

  auto* table = new MetadataTable(m_metaMap.get(), params, {}, false);
  // The index is captured and the material looked up at the time of the change, so the
  // announcement carries the current table.
  table->ConnectChanged([this, i] { m_onMaterialChanged(m_materials[Index(i)]); });
  table->ConnectTextureRequest([this](const TextureRequest& request) { m_onTextureRequest(request); });
  table->ConnectColorRequest(
      [this](const CVec3f& color, const ColorAnswer& answer) { m_onColorRequest(color, answer); });

  auto* typeLabel = new TextView(type);
  typeLabel->GetInstanceStyle().color = CVec4f(1.0f, 1.0f, 1.0f, 1.0f);
  Button* menuButton = CreateSmallImageButton("ui/button/small/line_tasks.tga", "button-dark", false, 0, "");
  menuButton->ConnectClicked([this, i] { OpenTypeMenu(i); });

  auto* head = new CBoxLayout(0);
  head->AddItem(typeLabel);
  head->AddSpace();
  head->AddItem(menuButton);
  auto* errorView = new TextView("");
  errorView->GetInstanceStyle().color = CVec4f(1.0f, 0.35f, 0.3f, 1.0f);
  errorView->SetVisible(false, false);
  auto* panelLayout = new CBoxLayout(1);
  panelLayout->AddItem(head);
  panelLayout->AddItem(errorView);
  panelLayout->AddItem(CreateScrollArea(table, false, -1, 500, "", 0));
  // The values follow the order of Panel's fields. type refers into the material table, but
  // initialType is a copy, so Reset still knows the first type after Convert has overwritten the
  // entry.
  m_panels.push_back(Panel{WrapLayout(panelLayout), typeLabel, menuButton, table, errorView, type});
}

// Hides all panels before showing the chosen one, so at most one is visible. An index of -1 or one
// past the end leaves them all hidden; the sign is tested first because Index would turn -1 into a
// huge number.
void MaterialsEditor::ShowPanel(int index) {
  for (const Panel& panel : m_panels) panel.panel->SetVisible(false, true);
  if (index >= 0 && Index(index) < m_panels.size()) m_panels[Index(index)].panel->SetVisible(true, true);
}

void MaterialsEditor::SetWriteError(int materialId, const std::string& error) {
  for (std::size_t i = 0; i < m_materials.size(); ++i) {
    if (m_materials[i].first != materialId) continue;
    TextView* view = m_panels[i].errorView;
    // The comparison needs the old text, so it comes before SetText. The same reason twice in a
    // row is written once; after an accepted table has cleared the text, that reason is written
    // again.
    if (!error.empty() && error != view->GetText())
      std::cerr << "material " << m_modelData->materials.GetName(materialId) << " not written: " << error << std::endl;
    view->SetText(error);
    view->SetVisible(!error.empty(), true);
  }
}

std::string MaterialsEditor::GetWriteErrors() const {
  std::string errors;
  for (std::size_t i = 0; i < m_materials.size(); ++i) {
    const std::string& error = m_panels[i].errorView->GetText();
    // An empty text means the last table was taken. The line break goes in front of later entries
    // only, so the result has none at the end.
    if (error.empty()) continue;
    errors += (errors.empty() ? "" : "\n") + m_modelData->materials.GetName(m_materials[i].first) + ": " + error;
  }
  return errors;
}

// The name order comes from the map's sorted keys. A current type that has no template excludes
// nothing, so all template types are returned.
std::vector<std::string> MaterialsEditor::GetConversionTargets(const std::string& currentType) const {
  std::vector<std::string> targets;
  for (const auto& entry : m_materialTemplates)
    if (entry.first != currentType) targets.push_back(entry.first);
  return targets;
}

void MaterialsEditor::OpenTypeMenu(int i) {
  const Panel& panel = m_panels[Index(i)];
  EditorMenu menu(panel.menuButton, GetLifetimeToken(panel.menuButton));
  menu.AddEntry("Reset", [this, i] { Reset(i); });
  const std::vector<std::string> targets = GetConversionTargets(panel.typeLabel->GetText());
  if (!targets.empty()) menu.AddSeparator();
  for (const std::string& type : targets) {
    // The get throws if a template is not a table. The menu action captures copies of the type and
    // of this table, so it does not depend on the loop's variables.
    const lua::Table defaultMaterial = boost::get<lua::Table>(m_materialTemplates.at(type));
    menu.AddEntry((boost::format("Convert to \"%1%\"") % type).str(),
                  [this, i, type, defaultMaterial] { Convert(i, type, defaultMaterial); });
  }
  menu.Show();
}

void MaterialsEditor::Reset(int i) {
  const Panel& panel = m_panels[Index(i)];
  // The type is restored before ResetAll, so a change announced during the reset already carries
  // the initial type along with the parameters.
  m_materials[Index(i)].second.GetString("type") = panel.initialType;
  panel.typeLabel->SetText(panel.initialType);
  panel.table->ResetAll();
}

// Turning parameters {a=1, b=2} into a type whose template has {b=5, c=3} gives {b=2, c=3}: b
// keeps its value, c takes the default and a goes. The "params" table is changed entry by entry
// because the parameter table points at it.
void MaterialsEditor::Convert(int i, const std::string& type, const lua::Table& defaultMaterial) {
  const Panel& panel = m_panels[Index(i)];
  lua::Table& material = m_materials[Index(i)].second;
  material.GetString("type") = type;
  panel.typeLabel->SetText(type);

  VANDRELLE_ASSERT(defaultMaterial.GetString("type") == type && "newType == tPr.first");
  const lua::Table& newParams = defaultMaterial.GetTable("params");
  for (const auto& param : newParams.entries)
    if (!panel.table->Has(ParamKey(param.first))) panel.table->AddMetadata(ParamKey(param.first), param.second, false);
  // Names are gathered first and deleted afterwards, since deleting inside the loop would change
  // the entries being iterated.
  std::vector<lua::Value> removed;
  for (const auto& param : material.GetTable("params").entries)
    if (newParams.Find(param.first) == nullptr) removed.push_back(param.first);
  for (const lua::Value& name : removed) panel.table->Delete(ParamKey(name), false);
  // Announced last, when type and parameters agree again; an earlier call would show the owner a
  // half converted material.
  m_onMaterialChanged(m_materials[Index(i)]);
}

// Walks the model once per level and configuration, so 2 levels with 3 configurations take 6
// walks. The set merges materials met more than once and sorts the ids.
std::vector<MaterialsEditor::Material> CollectMaterials(const ModelData* modelData, const ModelInstance& instance) {
  std::set<int> ids;
  MaterialVisitor materialVisitor(modelData, [&ids](int id) { ids.insert(id); });
  ModelVisitor walk(modelData, &materialVisitor);
  const Model& model = *modelData->models.Get(instance.modelId);
  for (std::size_t lod = 0; lod < model.lods.size(); ++lod) {
    // The first level's configuration count serves for all levels, so the levels must agree on it.
    // A model without levels never gets here, so lods[0] exists.
    for (std::size_t config = 0; config < model.lods[0].matConfigs.size(); ++config) {
      // Only the copy gets another configuration; the caller's instance stays as it is.
      ModelInstance copy = instance;
      copy.matConfig = static_cast<int>(config);
      walk.Visit(-1, copy, static_cast<int>(lod), nullptr);
    }
  }
  std::vector<MaterialsEditor::Material> materials;
  for (int id : ids) {
    lua::Table table;
    serialization_util::WriteMaterial(*modelData->materials.Get(id), table);
    materials.emplace_back(id, std::move(table));
  }
  return materials;
}

boost::signals2::connection MaterialsEditor::ConnectMaterialChanged(std::function<void(const Material&)> slot) {
  return m_onMaterialChanged.connect(std::move(slot));
}

boost::signals2::connection MaterialsEditor::ConnectTextureRequest(std::function<void(const TextureRequest&)> slot) {
  return m_onTextureRequest.connect(std::move(slot));
}

boost::signals2::connection MaterialsEditor::ConnectColorRequest(std::function<void(const CVec3f&, ColorAnswer)> slot) {
  return m_onColorRequest.connect(std::move(slot));
}

}  // namespace UI
