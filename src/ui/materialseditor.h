#pragma once
// UI::MaterialsEditor: the materials of the open model, one list entry each (by
// the name of the material in the model store), and for the selected one alone
// a panel: the material's type in white, a menu button and its parameters as a
// metadata table driven by the material schema, whose structure is fixed.
//
// Each material is edited as its Lua material table ("type", "order", "params",
// as the material writer writes it) in place; every change announces the
// material's id with its whole current table, from which the owner rebuilds the
// material. The menu resets a material to the state it had when the editor was
// made, or converts it to the type of another template: the parameters both
// types have keep their values, new ones get the template's defaults, the
// others go, and one change is announced. The current type is the one the label
// shows.
//
// The owner may refuse an announced table (it cannot be read as a material):
// the panel then shows why until the owner takes a table of that material again,
// and each new reason goes once to standard error.
//
// Without materials the editor says "No materials available!" and selects
// nothing.

#include "lib/core/mat.h"
#include "lib/lua/value.h"
#include "lib/ui/component.h"
#include "lib/ui/widgetsignal.h"
#include "ui/metadatatable.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct ModelData;
struct ModelInstance;

namespace UI {

class Button;
class List;
class TextView;

class MaterialsEditor : public CComponent {
 public:
  // A material's id in the model store's material repository and its table.
  using Material = std::pair<int, lua::Table>;
  using TextureRequest = MetadataTable::TextureRequest;
  using ColorAnswer = MetadataTable::ColorAnswer;

  // Every table must hold "type" and "params"; materialTemplates: per type
  // name, the default material table of that type, whose "type" is the name.
  MaterialsEditor(const ModelData* modelData, const std::vector<Material>& materials, const lua::Table& schema,
                  const std::map<std::string, lua::Value>& materialTemplates);
  ~MaterialsEditor() override;

  boost::signals2::connection ConnectMaterialChanged(std::function<void(const Material&)> slot);
  boost::signals2::connection ConnectTextureRequest(std::function<void(const TextureRequest&)> slot);
  boost::signals2::connection ConnectColorRequest(std::function<void(const CVec3f&, ColorAnswer)> slot);

  // The owner's verdict on the material's last announced table: empty when it was
  // taken, else why not.
  void SetWriteError(int materialId, const std::string& error);
  // "<material name>: <reason>" per material whose last table was refused, one a
  // line; empty when every material was taken.
  std::string GetWriteErrors() const;

  // The template types a material of that type can be converted to, in name
  // order.
  std::vector<std::string> GetConversionTargets(const std::string& currentType) const;

  // The parts of material i's panel, for tests and the owner.
  const std::vector<Material>& GetMaterials() const { return m_materials; }
  List* GetList() const { return m_list; }
  CComponent* GetPanel(int i) const { return m_panels[Index(i)].panel; }
  TextView* GetTypeLabel(int i) const { return m_panels[Index(i)].typeLabel; }
  Button* GetMenuButton(int i) const { return m_panels[Index(i)].menuButton; }
  MetadataTable* GetParameterTable(int i) const { return m_panels[Index(i)].table; }
  TextView* GetErrorView(int i) const { return m_panels[Index(i)].errorView; }

 private:
  struct Panel {
    CComponent* panel;
    TextView* typeLabel;
    Button* menuButton;
    MetadataTable* table;
    TextView* errorView;  // hidden while the material is written cleanly
    std::string initialType;
  };

  static std::size_t Index(int i) { return static_cast<std::size_t>(i); }
  void AddMaterial(int i);
  void ShowPanel(int index);
  void OpenTypeMenu(int i);
  void Reset(int i);
  void Convert(int i, const std::string& type, const lua::Table& defaultMaterial);

  const ModelData* m_modelData;
  std::vector<Material> m_materials;
  std::unique_ptr<metadata_util::MetaMap> m_metaMap;
  std::map<std::string, lua::Value> m_materialTemplates;
  List* m_list;
  std::vector<Panel> m_panels;
  WidgetSignal<void(const Material&)> m_onMaterialChanged;
  WidgetSignal<void(const TextureRequest&)> m_onTextureRequest;
  WidgetSignal<void(const CVec3f&, ColorAnswer)> m_onColorRequest;
};

// What the editor lists for the instance: every material its model uses over all
// its levels under each material configuration, ids ascending, each as the
// material writer writes it. The model must have passed validation.
std::vector<MaterialsEditor::Material> CollectMaterials(const ModelData* modelData, const ModelInstance& instance);

}  // namespace UI
