// The main window's metadata and materials windows, the write-back of edited
// materials, and the texture chooser and colour picker that both editors ask for.

#include "ui/editorui.h"

#include "data/editor.h"
#include "lib/core/exception.h"
#include "lib/lua/loader.h"
#include "lib/model/io/serialization_util.h"
#include "lib/model/material.h"
#include "lib/model/model_util.h"
#include "lib/model/modelinstance.h"
#include "lib/ui/colorpicker.h"
#include "lib/ui/spinbox.h"
#include "lib/ui/window.h"
#include "renderer/scene.h"
#include "ui/errorreport.h"
#include "ui/materialseditor.h"
#include "ui/metadataeditor.h"
#include "ui/metadatatemplates.h"
#include "ui/opendialog.h"

#include <boost/variant/get.hpp>

#include <algorithm>
#include <climits>
#include <iostream>
#include <memory>

namespace UI {

namespace {

// The table under key of a schema file of the game, read without mods in English;
// false with the error reported when the file is missing or does not give one.
bool ReadSchema(const Editor& editor, const std::string& fileName, const char* key, lua::Table& schema) {
  std::string error;
  try {
    const lua::Loader loader(&editor.GetModRep(), {}, "en");
    schema = loader.Deserialize(fileName, "", false).GetTable(key);
    return true;
  } catch (const Exception& e) {
    error = DescribeErrorAtKeyPath(e);
  } catch (const boost::bad_get&) {
    error = std::string("\"") + key + "\" is not a table";
  }
  ReportError("Could not read " + fileName, error);
  return false;
}

}  // namespace

void EditorUI::OnMetadataToggled(bool on) {
  const int modelId = m_editor->GetModelId();
  if (on && modelId >= 0 && dynamic_cast<MetadataEditor*>(m_metadataWindow->GetContent()) == nullptr) {
    lua::Table schema;
    if (ReadSchema(*m_editor, "res/config/meta_metadata.lua", "metadata", schema)) {
      auto* editor = new MetadataEditor(&m_editor->GetModelData(), modelId, schema, MakeMetadataKey2Value(),
                                        MakeMetadataTemplates());
      editor->ConnectChanged([this] { UpdateColorRange(); });
      editor->ConnectColorRequest(
          [this](const CVec3f& color, const MetadataTable::ColorAnswer& answer) { RequestColor(color, answer); });
      editor->ConnectTextureRequest([this](const MetadataTable::TextureRequest& request) { RequestTexture(request); });
      m_metadataWindow->SetContent(editor);
    }
  }
  m_metadataWindow->SetVisible(on, true);
}

void EditorUI::OnMaterialsToggled(bool on) {
  if (on && m_editor->GetModelId() >= 0 && GetMaterialsEditor() == nullptr) {
    lua::Table schema;
    if (ReadSchema(*m_editor, "res/config/meta_material.lua", "params", schema)) {
      const ModelData& data = m_editor->GetModelData();
      auto* editor =
          new MaterialsEditor(&data, CollectMaterials(&data, m_scene->mainInstance), schema, MakeMaterialTemplates());
      editor->ConnectMaterialChanged(
          [this](const MaterialsEditor::Material& material) { WriteBackMaterial(material.first, material.second); });
      editor->ConnectTextureRequest(
          [this](const MaterialsEditor::TextureRequest& request) { RequestTexture(request); });
      editor->ConnectColorRequest(
          [this](const CVec3f& color, const MaterialsEditor::ColorAnswer& answer) { RequestColor(color, answer); });
      m_materialsWindow->SetContent(editor);
    }
  }
  m_materialsWindow->SetVisible(on, true);
}

MaterialsEditor* EditorUI::GetMaterialsEditor() const {
  return dynamic_cast<MaterialsEditor*>(m_materialsWindow->GetContent());
}

void EditorUI::UpdateColorRange() {
  const std::int64_t n = model_util::GetNumColorConfigs(m_editor->GetModelData().models, m_scene->mainInstance.modelId);
  SpinBox* color = GetModelBarItems().color;
  color->SetRange(-1, static_cast<int>(std::min<std::int64_t>(n, INT_MAX) - 1));
  if (color->GetValue() >= 0) {
    model_util::ApplyColorConfig(m_editor->GetModelData().models, m_scene->mainInstance, color->GetValue());
  }
}

void EditorUI::WriteBackMaterial(int materialId, const lua::Table& table) {
  MaterialsEditor* editor = GetMaterialsEditor();
  std::unique_ptr<Material> material;
  try {
    material.reset(serialization_util::ReadMaterial(table, "", ""));
  } catch (const Exception& e) {
    // The model keeps the material of the last table that could be read.
    if (editor != nullptr) editor->SetWriteError(materialId, DescribeErrorAtKeyPath(e));
    return;
  }
  // Every instance holds one reference per use of a texture over all the material
  // configurations of its model, while the document's replacement counts the uses
  // under the main instance's configuration alone (none for a material of another
  // livery, whose new textures would then be drawn unreferenced). So the old
  // descriptors are given back and the new ones taken over the same walk that
  // took them.
  ForEachInstance([this](ModelInstance& instance) { VisitTextures(instance.modelId, false); });
  m_editor->ReplaceMaterial(m_scene->mainInstance, materialId, *material);
  ForEachInstance([this](ModelInstance& instance) { VisitTextures(instance.modelId, true); });
  if (editor != nullptr) editor->SetWriteError(materialId, "");
}

bool EditorUI::CheckEditorsBeforeSave() {
  std::string errors;
  // The metadata editor's table becomes the model's metadata first.
  if (auto* metadata = dynamic_cast<MetadataEditor*>(m_metadataWindow->GetContent())) {
    metadata->WriteMetadata();
    if (metadata->HasWriteError()) errors = "Metadata that could not be written:\n" + metadata->GetWriteError() + "\n";
  }
  const MaterialsEditor* materials = GetMaterialsEditor();
  const std::string materialErrors = materials != nullptr ? materials->GetWriteErrors() : std::string();
  if (!materialErrors.empty()) errors += "Materials that could not be written:\n" + materialErrors;
  if (errors.empty()) return true;
  ReportError("Could not save the model", errors);
  return false;
}

void EditorUI::RequestTexture(
    const std::pair<std::function<void(const std::string&)>, std::function<void()>>& callbacks) {
  m_textureChosenConnection.disconnect();
  m_textureClosedConnection.disconnect();
  m_colorWindow->SetVisible(false, true);
  m_modalOverlay->SetVisible(true, true);
  m_textureWindow->SetVisible(true, true);
  m_textureDialog->Refresh();
  const std::function<void(const std::string&)> onChosen = callbacks.first;
  const std::function<void()> onCancelled = callbacks.second;
  m_textureChosenConnection =
      m_textureDialog->ConnectOpen([this, onChosen](const std::string& fileName, const std::pair<std::string, int>&) {
        m_textureWindow->SetVisible(false, true);
        m_modalOverlay->SetVisible(false, true);
        onChosen(fileName);
      });
  m_textureClosedConnection = m_textureWindow->ConnectClose([this, onCancelled] {
    m_textureWindow->SetVisible(false, true);
    m_modalOverlay->SetVisible(false, true);
    onCancelled();
  });
}

void EditorUI::RequestColor(const CVec3f& initial, std::function<void(const CVec3f&)> callback) {
  m_colorChangedConnection.disconnect();
  m_colorWindow->SetVisible(true, true);
  // Before the callback is connected: showing the value is no pick, and the
  // picker's rounding of it must not come back as an edit.
  m_colorPicker->SetColor(initial);
  m_colorChangedConnection = m_colorPicker->ConnectColorChanged(std::move(callback));
  m_colorWindow->ConnectClose([this] { m_colorWindow->SetVisible(false, true); });
}

}  // namespace UI
