#pragma once
// The main window's floating windows under test: the main window as the UI
// core's root over a document of a copy of the sample game, driven by real SDL
// events a frame at a time.

#include "../data/document_fixture.h"
#include "ui_test_support.h"
#include "widget_search.h"

#include "data/editor.h"
#include "ui/editorui.h"
#include "ui/startup.h"
#include "lib/ui/component.h"
#include "lib/ui/window.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// Constructed before the UI fixture and destroyed after it, so that the document
// outlives the main window that the core deletes.
struct EditorDocument {
  std::unique_ptr<Editor> editor;
};

class EditorWindowTest : public EditorDocument, public UiTest {
 protected:
  static constexpr const char* kBus = "vehicle/bus/city_bus.mdl";

  // plugins: the document's import plug-ins (none by default, as in the tool).
  explicit EditorWindowTest(Editor::ImportPlugins plugins = {}) {
    // As at start-up: the metadata records are known before any model is read
    // (registered once per process, shared with the document tests' fixtures).
    document_test::EnsureMetadataRegistered();
    CopyFromGame(GameCopy(), {"res/models", "res/scripts", "mods", "dlcs", "userdata"});
    editor = std::make_unique<Editor>(MakeModelFolders(), std::move(plugins));
    m_ui = new UI::EditorUI(editor.get(), "userdata/import/");
    SetRoot(m_ui);
    NextFrame();
  }

  void NextFrame() { Frame(m_time += 16667); }

  // The mouse moved onto the middle of the component and a left click there, in
  // a frame far enough from the last click not to make a double click.
  void ClickOn(const UI::CComponent* comp) {
    const Point p = CentreOf(comp);
    MoveMouse(p.x, p.y);
    Click(p.x, p.y);
    Frame(m_time += 200000);
  }

  // The floating window whose title is title, shown.
  UI::Window* ShowWindow(const std::string& title) {
    for (UI::CComponent* text : FindAllByText(m_ui, title)) {
      if (UI::Window* window = AncestorOf<UI::Window>(text)) {
        window->SetVisible(true, true);
        NextFrame();
        return window;
      }
    }
    ADD_FAILURE() << "no window \"" << title << "\"";
    return nullptr;
  }

  UI::EditorUI* m_ui = nullptr;
  std::int64_t m_time = 0;
};

}  // namespace test_support
