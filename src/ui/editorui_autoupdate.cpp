// The main window's file watcher of the open model: a tracker of the model's
// files, looked at by a repeating timer of the UI core. A change reopens the
// model from a call posted to the core, so the watcher is never replaced from
// inside its own timer.

#include "ui/editorui.h"

#include "data/editor.h"
#include "lib/core/assert.h"
#include "lib/model/modeldata.h"
#include "lib/ui/core.h"
#include "renderer/scene.h"
#include "ui/filechangetracker.h"

#include <cstdint>
#include <memory>
#include <string>

namespace UI {

namespace {

constexpr std::int64_t kAutoUpdateInterval = 100000;  // microseconds

}  // namespace

void EditorUI::InstallAutoUpdater() {
  VANDRELLE_ASSERT(m_fileChangeTracker == nullptr);
  m_fileChangeTracker = std::make_unique<FileChangeTracker>(&m_editor->GetFileSystem(),
                                                            GetCurrentFileNames2(m_editor, m_scene->mainInstance));
  GetCore()->AddTimer(
      this, [this] { CheckModelFiles(); }, kAutoUpdateInterval, true);
}

void EditorUI::ReleaseAutoUpdater() {
  VANDRELLE_ASSERT(m_fileChangeTracker != nullptr);
  GetCore()->RemoveTimers(this);
  m_fileChangeTracker.reset();
}

void EditorUI::CheckModelFiles() {
  VANDRELLE_ASSERT(m_fileChangeTracker != nullptr);
  if (!m_fileChangeTracker->CheckForChanges()) return;
  const int modelId = m_editor->GetModelId();
  if (modelId < 0) return;
  const std::string name = m_editor->GetModelData().models.GetName(modelId);
  QueueCall([this, name] { ReloadModel(name); });
}

void EditorUI::ReloadModel(const std::string& name) {
  // Between the change and this call the user may have closed the model or
  // opened another one: only the model that changed is reopened.
  const int modelId = m_editor->GetModelId();
  if (modelId < 0 || m_editor->GetModelData().models.GetName(modelId) != name) return;
  Close();
  OpenGuarded([this, &name] { OpenModelFile(name); });
}

}  // namespace UI
