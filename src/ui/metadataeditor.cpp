/*
 * Keeps an editable Lua copy of a model's metadata and turns it back into typed records after each
 * change. The table widget edits m_metadata in place and reports the change; the editor then
 * adjusts the load indicators, converts the whole copy and, if that works, replaces the contents
 * of the model's map and tells its listeners. A failed conversion leaves the copy ahead of the
 * model until a later change converts. Menu actions go through the table widget too, rather than
 * changing the copy directly.
 */
#include "ui/metadataeditor.h"

#include "data/metadata_util.h"
#include "lib/core/assert.h"
#include "lib/core/exception.h"
#include "lib/model/io/serialization_util.h"
#include "lib/model/metadatamap.h"
#include "lib/model/model.h"
#include "lib/model/modeldata.h"
#include "lib/ui/boxlayout.h"
#include "lib/ui/button.h"
#include "lib/ui/buttonfactory.h"
#include "lib/ui/compositefactory.h"
#include "lib/ui/scrollarea.h"
#include "lib/ui/textview.h"
#include "lib/ui/ui_util.h"
#include "ui/editormenu.h"

#include <boost/format.hpp>

#include <iostream>
#include <utility>
#include <vector>

namespace UI {
namespace {

typedef MetadataTable::Key Key;

// The string becomes a single path element; dots in it are not split.
Key TopKey(const std::string& key) { return Key{{lua::Value(key)}}; }

// Null when the key is missing or its value is not a table, so callers can treat both alike.
lua::Table* ChildTable(lua::Table& table, const lua::Value& key) {
  auto it = table.entries.find(key);
  return it != table.entries.end() ? boost::get<lua::Table>(&it->second) : nullptr;
}

// Calls visit(child, key + child's key) for each table-valued entry.
template <class Visit>
void ForEachTable(lua::Table& table, const Key& key, const Visit& visit) {
  // The visitor gets a reference into the table, so it must not add or remove entries of the table
  // being walked.
  for (auto& entry : table.entries) {
    if (auto* child = boost::get<lua::Table>(&entry.second)) {
      Key childKey = key;
      childKey.values.push_back(entry.first);
      visit(*child, childKey);
    }
  }
}

// Every load indicator of the transport vehicle record
// (compartments.*.*.*.loadIndicators.*), with its key path.
std::vector<std::pair<Key, lua::Table*>> FindLoadIndicators(lua::Table& metadata) {
  // The pointers lead into metadata itself, so that the caller can change an indicator in place.
  // They hold only as long as the tables around the indicators stay put.
  std::vector<std::pair<Key, lua::Table*>> found;
  lua::Table* vehicle = ChildTable(metadata, "transportVehicle");
  lua::Table* compartments = vehicle != nullptr ? ChildTable(*vehicle, "compartments") : nullptr;
  if (compartments == nullptr) return found;
  // Three nested levels lie between compartments and loadIndicators, so a full path has seven
  // elements, for example transportVehicle, compartments, 1, 1, 1, loadIndicators, 1. Entries that
  // are not tables are skipped on each level.
  ForEachTable(*compartments, Key{{lua::Value("transportVehicle"), lua::Value("compartments")}},
               [&](lua::Table& compartment, const Key& k1) {
                 ForEachTable(compartment, k1, [&](lua::Table& config, const Key& k2) {
                   ForEachTable(config, k2, [&](lua::Table& cargo, const Key& k3) {
                     lua::Table* indicators = ChildTable(cargo, "loadIndicators");
                     if (indicators == nullptr) return;
                     Key k4 = k3;
                     k4.values.push_back(lua::Value("loadIndicators"));
                     ForEachTable(*indicators, k4,
                                  [&](lua::Table& indicator, const Key& k5) { found.emplace_back(k5, &indicator); });
                   });
                 });
               });
  return found;
}

}  // namespace

// The initialisers depend on the order of the members: m_mm must be set before m_metadata, which
// is made from it.
MetadataEditor::MetadataEditor(const ModelData* modelData, int modelId, const lua::Table& schema,
                               const MetadataKey2Value& metadataKey2Value, const MetadataTemplates& metadataTemplates)
    : CComponent("MetadataEditor", ""),
      m_modelData(modelData),
      m_modelId(modelId),
      m_metadataKey2Value(metadataKey2Value),
      m_metadataTemplates(metadataTemplates),
      m_mm(modelData->models.Get(modelId)->metadata),
      m_metadata(serialization_util::WriteModelMetadata(*m_mm)),
      m_metaMap(std::make_unique<metadata_util::MetaMap>(modelData, modelId, schema)) {
  // The table widget gets plain pointers to the schema map and the edited copy, both owned by this
  // editor, so they must outlive it.
  m_metadataTable = new MetadataTable(m_metaMap.get(), &m_metadata, m_metadataKey2Value, true);
  m_metadataTable->ConnectChanged([this] { OnChanged(); });
  m_metadataTable->ConnectColorRequest(
      [this](const CVec3f& color, MetadataTable::ColorAnswer answer) { m_onColorRequest(color, std::move(answer)); });
  m_metadataTable->ConnectTextureRequest(
      [this](const MetadataTable::TextureRequest& request) { m_onTextureRequest(request); });
  // The first call finds no earlier state and changes nothing; it only records the indicators, so
  // that the first real change has something to be compared with.
  UpdateLoadIndicators();

  m_menuButton = CreateSmallImageButton("ui/button/small/line_tasks.tga", "button-dark", false, 0, "");
  m_menuButton->ConnectClicked([this] { ShowMenu(); });

  m_errorView = new TextView("");
  m_errorView->GetInstanceStyle().color = CVec4f(1.0f, 60.0f / 255.0f, 60.0f / 255.0f, 1.0f);
  m_errorView->SetVisible(false, false);

  auto* buttonRow = new CBoxLayout(0);
  buttonRow->AddSpace();
  buttonRow->AddItem(m_menuButton);
  auto* layout = new CBoxLayout(1);
  layout->AddItem(buttonRow);
  layout->AddItem(m_errorView);
  layout->AddItem(CreateScrollArea(m_metadataTable, false, -1, 500, "", 0));
  SetLayout(layout);
}

// Members are destroyed before the CComponent base, so a layout left to the base would outlive
// m_metadata and m_metaMap.
MetadataEditor::~MetadataEditor() {
  // The rows go first, while the table they edit and its schema are still there.
  delete ReleaseLayout();
}

// The indicators come first, so that a switched type is converted together with its new parameters
// and not with the old ones. Listeners hear nothing of a change that failed to convert.
void MetadataEditor::OnChanged() {
  UpdateLoadIndicators();
  WriteMetadata();
  if (!HasWriteError()) m_onChanged();
}

void MetadataEditor::WriteMetadata() {
  VANDRELLE_ASSERT(m_mm);
  std::unique_ptr<MetadataMap> fresh;
  try {
    // The copy is converted completely into a separate object before the model is touched, so an
    // exception can't leave the model half updated.
    fresh.reset(serialization_util::ReadModelMetadata(&m_metadata, ""));
  } catch (const Exception& e) {
    const std::string error = DescribeErrorAtKeyPath(e);
    // Each further change repeats the conversion and may fail the same way; only a message that
    // differs from the pending one is printed.
    if (error != m_writeError) std::cerr << "metadata not written: " << error << std::endl;
    m_writeError = error;
    m_errorView->SetText(error);
    m_errorView->SetVisible(true, true);
    return;
  }
  // Only the two maps are moved over. The MetadataMap object itself stays, so m_mm and other
  // pointers to it remain valid.
  m_mm->m_key2value = std::move(fresh->m_key2value);
  m_mm->m_key2rawValue = std::move(fresh->m_key2rawValue);
  if (HasWriteError()) {
    m_writeError.clear();
    m_errorView->SetVisible(false, true);
  }
}

// Compares each indicator with its snapshot under the same key path. If type went from A to B
// while params stayed P, P is dropped and the parameters of B are put in. An indicator without a
// snapshot, such as a newly added one, is only recorded.
void MetadataEditor::UpdateLoadIndicators() {
  std::map<Key, lua::Table> current;
  for (auto& indicator : FindLoadIndicators(m_metadata)) {
    lua::Table& table = *indicator.second;
    auto before = m_loadIndicators.find(indicator.first);
    const lua::Value* type = table.Find("type");
    if (before != m_loadIndicators.end() && type != nullptr && boost::get<std::string>(type) != nullptr) {
      const lua::Value* oldType = before->second.Find("type");
      const lua::Value* params = table.Find("params");
      const lua::Value* oldParams = before->second.Find("params");
      // Two missing params count as the same, so an indicator without any also gets those of its
      // new type. If params changed along with the type, the new ones are kept.
      const bool sameParams = params == nullptr ? oldParams == nullptr : oldParams != nullptr && *params == *oldParams;
      // Only the type changed: the user switched it, and the parameters of the
      // old type do not fit the new one.
      if (oldType != nullptr && *oldType != *type && sameParams) {
        table.entries.erase(lua::Value("params"));
        const lua::Value newParams = MakeLoadIndicatorParams(boost::get<std::string>(*type));
        // An empty result means no parameters, and the key then stays absent.
        if (newParams.which() != 0) table.Put("params", newParams);
        // The type's editor is running its handler: its rows are rebuilt after it.
        const Key key = indicator.first;
        QueueCall([this, key] {
          // The row may have gone by the time the queued call runs.
          if (m_metadataTable->Has(key)) m_metadataTable->Refresh(key);
        });
      }
    }
    // The snapshot is taken after the replacement, so the next call compares with the new type and
    // parameters and doesn't replace them again.
    current.emplace(indicator.first, table);
  }
  m_loadIndicators = std::move(current);
}

void MetadataEditor::ShowMenu() {
  EditorMenu menu(m_menuButton, GetLifetimeToken(m_menuButton));
  menu.AddEntry("Delete all", [this] { m_metadataTable->DeleteAll(); });
  menu.AddEntry("Reset", [this] { m_metadataTable->ResetAll(); });

  std::vector<std::string> addable;
  for (const auto& entry : m_metadataKey2Value) {
    // Dotted keys are left out, since TopKey would make a single top-level name of them.
    if (entry.first.find('.') == std::string::npos && m_metadata.Find(entry.first) == nullptr)
      addable.push_back(entry.first);
  }
  if (!addable.empty()) menu.AddSeparator();
  for (const std::string& key : addable) {
    const metadata_util::MetaMap::Value* schema = m_metaMap->Find(TopKey(key));
    // Without a schema entry the label falls back to the name derived from the key.
    const std::string label = schema != nullptr ? schema->name : TopKey(key).GetName();
    // The entry holds a copy of the key and looks the value up when it is chosen, so it keeps no
    // iterator or reference from building the menu.
    menu.AddEntry((boost::format("Add property \"%1%\"") % label).str(), [this, key] {
      auto it = m_metadataKey2Value.find(key);
      VANDRELLE_ASSERT(it != m_metadataKey2Value.end());
      m_metadataTable->AddMetadata(TopKey(key), it->second.first, true);
    });
  }

  std::vector<std::string> applicable;
  for (const auto& entry : m_metadataTemplates) {
    for (const auto& record : entry.second) {
      if (m_metadata.Find(record.first) == nullptr) {
        applicable.push_back(entry.first);
        // One missing record is enough; stopping here lists the template once.
        break;
      }
    }
  }
  if (!applicable.empty()) menu.AddSeparator();
  for (const std::string& name : applicable) {
    menu.AddEntry((boost::format("Apply template \"%1%\"") % name).str(), [this, name] { ApplyTemplate(name); });
  }
  menu.Show();
}

void MetadataEditor::ApplyTemplate(const std::string& name) {
  auto it = m_metadataTemplates.find(name);
  VANDRELLE_ASSERT(it != m_metadataTemplates.end());
  for (const auto& record : it->second) {
    // Checked against the current copy just before each addition, so records that already exist
    // keep their values.
    if (m_metadata.Find(record.first) == nullptr)
      m_metadataTable->AddMetadata(TopKey(record.first), record.second.first, true);
  }
}

// Dropping the returned connection leaves the slot connected; a caller that may go away before the
// editor has to keep it and disconnect.
boost::signals2::connection MetadataEditor::ConnectChanged(std::function<void()> slot) {
  return m_onChanged.connect(std::move(slot));
}

boost::signals2::connection MetadataEditor::ConnectColorRequest(
    std::function<void(const CVec3f&, MetadataTable::ColorAnswer)> slot) {
  return m_onColorRequest.connect(std::move(slot));
}

boost::signals2::connection MetadataEditor::ConnectTextureRequest(
    std::function<void(const MetadataTable::TextureRequest&)> slot) {
  return m_onTextureRequest.connect(std::move(slot));
}

}  // namespace UI
