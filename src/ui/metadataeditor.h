#pragma once
// UI::MetadataEditor: the open model's metadata as an editable tree (a
// UI::MetadataTable over the schema) below a menu button, every change written
// straight back into the model's metadata map.
//
// The menu (built anew on each click) holds "Delete all", "Reset" (back to the
// metadata as it was when the editor was made), one "Add property" per missing
// record and one "Apply template" per template with a missing record; a
// template adds only its missing records, each with its own write-back.
//
// A value that a record reader rejects (an enumeration text typed into a free
// field, a missing required key) is not written: the model keeps the metadata
// of the last clean write-back, the editor shows the message with its key path
// until a change writes cleanly, the message goes once to standard error, and
// HasWriteError tells the window's Save not to write the model.
//
// Switching a load indicator's type gives it the parameters of the new type.

#include "lib/core/mat.h"
#include "lib/lua/value.h"
#include "lib/ui/component.h"
#include "lib/ui/widgetsignal.h"
#include "ui/metadatatable.h"
#include "ui/metadatatemplates.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

struct MetadataMap;
struct ModelData;

namespace metadata_util {
class MetaMap;
}  // namespace metadata_util

namespace UI {

class Button;
class TextView;

class MetadataEditor : public CComponent {
 public:
  // schema: the "metadata" table of the game's metadata schema file. The model
  // must be in modelData's model repository under modelId.
  MetadataEditor(const ModelData* modelData, int modelId, const lua::Table& schema,
                 const MetadataKey2Value& metadataKey2Value, const MetadataTemplates& metadataTemplates);
  ~MetadataEditor() override;

  // Reads the edited table into typed records and makes them the model's
  // metadata; on a conversion error the model's metadata stays as it was and the
  // error is pending (shown, printed once) until a write succeeds.
  void WriteMetadata();
  bool HasWriteError() const { return !m_writeError.empty(); }
  // "<key path>: <message>", empty when the last write-back succeeded.
  const std::string& GetWriteError() const { return m_writeError; }

  // After each change that was written into the model.
  boost::signals2::connection ConnectChanged(std::function<void()> slot);
  boost::signals2::connection ConnectColorRequest(std::function<void(const CVec3f&, MetadataTable::ColorAnswer)> slot);
  // The texture-valued entries' "..." buttons (icons of the description).
  boost::signals2::connection ConnectTextureRequest(std::function<void(const MetadataTable::TextureRequest&)> slot);

  // For tests.
  MetadataTable* GetMetadataTable() const { return m_metadataTable; }
  Button* GetMenuButton() const { return m_menuButton; }
  const lua::Table& GetMetadata() const { return m_metadata; }

 private:
  void OnChanged();
  void ShowMenu();
  void ApplyTemplate(const std::string& name);
  // Gives every load indicator whose type alone changed since the last change
  // the parameters of its new type; remembers the indicators for the next one.
  void UpdateLoadIndicators();

  const ModelData* m_modelData;
  int m_modelId;
  MetadataKey2Value m_metadataKey2Value;
  MetadataTemplates m_metadataTemplates;
  MetadataMap* m_mm;
  lua::Table m_metadata;
  std::unique_ptr<metadata_util::MetaMap> m_metaMap;
  MetadataTable* m_metadataTable;
  Button* m_menuButton;
  TextView* m_errorView;
  std::string m_writeError;
  // Per load indicator's key path, its table at the last change.
  std::map<MetadataTable::Key, lua::Table> m_loadIndicators;
  WidgetSignal<void()> m_onChanged;
  WidgetSignal<void(const CVec3f&, MetadataTable::ColorAnswer)> m_onColorRequest;
  WidgetSignal<void(const MetadataTable::TextureRequest&)> m_onTextureRequest;
};

}  // namespace UI
