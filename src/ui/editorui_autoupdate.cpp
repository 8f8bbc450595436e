// The main window's file watcher of the open model.

#include "ui/editorui.h"

#include "data/editor.h"
#include "lib/core/assert.h"
#include "renderer/scene.h"
#include "ui/filechangetracker.h"

namespace UI {

void EditorUI::InstallAutoUpdater() {
  VANDRELLE_ASSERT(m_fileChangeTracker == nullptr);
  m_fileChangeTracker =
      new FileChangeTracker(&m_editor->GetFileSystem(), GetCurrentFileNames2(m_editor, m_scene->mainInstance));
}

void EditorUI::ReleaseAutoUpdater() {
  VANDRELLE_ASSERT(m_fileChangeTracker != nullptr);
  delete m_fileChangeTracker;
  m_fileChangeTracker = nullptr;
}

}  // namespace UI
