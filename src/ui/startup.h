#pragma once
// The editor's start-up and its outer loops: the process set-up that main does,
// the GL context for the whole run, and the window cycles, each of which opens
// the window, runs the editor's frame loop until a quit and tears it all down
// again. A cycle that ends with a restart request (UI::CCore::Quit(true)) is
// followed by another; the tool itself never asks for one.
//
// Every path is relative to the working directory, which is the game's folder.
// The tool writes compressed textures to "vandrelle/texture_cache/" and
// screenshots to "vandrelle/screenshots/".

#include "lib/model/io/importer.h"

#include <functional>
#include <map>
#include <string>

class UIRenderer;

namespace UI {
class CCore;
class EditorUI;
}  // namespace UI

// What a frame hook sees of the running editor.
struct FrameContext {
  UI::CCore& core;
  UI::EditorUI& ui;
  UIRenderer& renderer;
  // Counted from 0 within the window cycle.
  int frame;
};
// Called once per frame of the frame loop, after the frame's events and before
// it is stepped and drawn. Only tests install one.
using FrameHook = std::function<void(FrameContext&)>;

// main's body: PrepareProcess, then RunApp inside RunGuarded; 0 after a normal end.
int RunMain();
// The path locale (UTF-8 even when the environment names no locale), the
// texture cache and screenshot folders, the metadata record kinds and the
// number formatting locale "en_US.utf8".
void PrepareProcess();
// The system's default locale as the path locale of the file-system library;
// one that is not UTF-8 (none set, "C", "POSIX") is replaced by "C.UTF-8".
void InstallPathLocale();
// Runs body; an exception that escapes it writes "\nUnhandled exception!\n\n"
// and its diagnostic to the error stream and aborts the process.
void RunGuarded(const std::function<void()>& body);

// The GL context for the whole run and the window cycles while they ask for a restart.
void RunApp(const FrameHook& hook = FrameHook());
// One window cycle; true when it ended with a restart request.
bool RunWindowCycle(const FrameHook& hook = FrameHook());
// The editor of one window cycle: document, textures, UI core, main window and
// UI renderer around the frame loop; the frame loop's result (true: restart).
bool Run3(const FrameHook& hook = FrameHook());
// The arrow (id 0) and text (id 1) cursors of the look and feel.
void SetUpMouseCursors();

// The folder of each kind of model file, "res/models/<kind>/".
std::map<ModelType, std::string> MakeModelFolders();
