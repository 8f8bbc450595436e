// The main window's metadata and materials windows, and the texture and colour
// requests of their editors.

#include "ui/editorui.h"

#include "lib/ui/window.h"

namespace UI {

void EditorUI::OnMetadataToggled(bool on) { m_metadataWindow->SetVisible(on, true); }

void EditorUI::OnMaterialsToggled(bool on) { m_materialsWindow->SetVisible(on, true); }

void EditorUI::UpdateColorRange() {}

void EditorUI::WriteBackMaterial(int /*materialId*/, const lua::Table& /*table*/) {}

void EditorUI::RequestTexture(
    const std::pair<std::function<void(const std::string&)>, std::function<void()>>& /*callbacks*/) {}

void EditorUI::RequestColor(const CVec3f& /*initial*/, std::function<void(const CVec3f&)> /*callback*/) {}

}  // namespace UI
