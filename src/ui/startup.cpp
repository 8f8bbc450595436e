/*
 * Takes the program from process start to its last window. RunMain sets up process-wide state,
 * then runs RunApp inside the exception guard; RunApp initialises the GL context once and repeats
 * window cycles until one asks for no restart. A cycle sets the video mode, shader programs and
 * cursors, lets Run3 build and run the editor, and clears these again, so a restart rebuilds
 * everything but the context object. An optional frame hook is handed down to Run3.
 */
#include "ui/startup.h"

#include "data/editor.h"
#include "game/engine/glcontext.h"
#include "game/engine/programmanager.h"
#include "game/globalsettings.h"
#include "game/register_metadata.h"
#include "lib/core/exception.h"
#include "lib/renderer/tex_load.h"
#include "lib/renderer/texturemanager.h"
#include "lib/renderer/uirenderer/fontmanager.h"
#include "lib/renderer/uirenderer/uirenderer.h"
#include "lib/ui/core.h"
#include "lib/ui/gamestylesheet.h"
#include "lib/ui/imagemousecursor.h"
#include "lib/ui/lookandfeel.h"
#include "lib/util/lang_util.h"
#include "ui/editorui.h"

#include <SDL_video.h>
#include <boost/filesystem/path.hpp>
#include <boost/locale/generator.hpp>
#include <boost/locale/info.hpp>

#include <cstdlib>
#include <iostream>
#include <memory>

namespace {

const char* const kImportFolder = "userdata/import/";

// Runs the hook once per frame: a call posted on the core runs after the next
// frame's events and posts itself again for the frame after.
void PostFrameHook(const FrameHook& hook, UI::CCore& core, UI::EditorUI& ui, UIRenderer& renderer, int frame) {
  // The hook and the three objects are captured by reference and must outlive the core's run. The
  // frame number is copied, so each call has its own, starting at 0.
  core.QueueCall(&ui, [&hook, &core, &ui, &renderer, frame] {
    FrameContext context{core, ui, renderer, frame};
    hook(context);
    PostFrameHook(hook, core, ui, renderer, frame + 1);
  });
}

}  // namespace

int RunMain() {
  PrepareProcess();
  RunGuarded([] { RunApp(); });
  return 0;
}

void InstallPathLocale() {
  boost::locale::generator generator;
  std::locale locale = generator("");
  // A system locale without UTF-8 is replaced. Only boost paths get the result; the global C++
  // locale stays as it is.
  if (!std::use_facet<boost::locale::info>(locale).utf8()) locale = generator("C.UTF-8");
  boost::filesystem::path::imbue(locale);
}

void PrepareProcess() {
  InstallPathLocale();
  tex_load::SetCachePath("vandrelle/texture_cache/");
  engine::screenshotFolder = "vandrelle/screenshots/";
  RegisterMetadata();
  boost::locale::generator generator;
  // Fixed to English whatever the system's locale, and separate from the path locale above.
  lang_util::SetLocale(generator("en_US.utf8"));
}

void RunGuarded(const std::function<void()>& body) {
  try {
    body();
  } catch (...) {
    // The text describes the exception being handled, so it has to be fetched inside the catch
    // block, before the abort.
    std::cerr << "\nUnhandled exception!\n\n" << CurrentExceptionDiagnosticText() << std::flush;
    std::abort();
  }
}

void RunApp(const FrameHook& hook) {
  engine::GLContextImpl& context = engine::GLContext::GetInstance();
  context.Init();
  // The body is empty because the condition does a whole cycle.
  while (RunWindowCycle(hook)) {
  }
  context.Release();
}

bool RunWindowCycle(const FrameHook& hook) {
  GetAppConfig().useTextureScaleDown = false;
  engine::GLContext::GetInstance().SetVideoMode("Vandrelle", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1024,
                                                768, false, 4, true);
  engine::ProgramManager::GetInstance().Init("res/shaders/", "res/shaders/shaders.txt");
  SetUpMouseCursors();
  const bool restart = Run3(hook);
  // Only after Run3 has destroyed the core and its components; the next cycle registers the
  // cursors and initialises the programs anew.
  UI::CLookAndFeel::GetInstance().ClearMouseCursors();
  UI::CFontManager::GetInstance().Clear();
  engine::ProgramManager::GetInstance().Clear();
  return restart;
}

bool Run3(const FrameHook& hook) {
  auto editor = std::make_unique<Editor>(MakeModelFolders(), Editor::ImportPlugins());
  auto textures = std::make_unique<TextureManager>();
  auto core = std::make_unique<UI::CCore>(UI::FONT_REGION_LATIN, "res/audio/effects/");
  core->SetTextureManager(textures.get());
  BuildGameStyleSheet(core->GetStyleSheetRep());

  class MyCoreDelegate : public UI::ICoreDelegate {
   public:
    void OnQuitRequested(UI::CCore* core) override { core->Quit(false); }
  };

  // The UI gets a plain pointer to the editor, which therefore has to outlive the core holding the
  // UI.
  auto* ui = new UI::EditorUI(editor.get(), kImportFolder);
  core->SetDelegate(new MyCoreDelegate());
  core->SetRootComponent(ui);
  auto renderer = std::make_unique<UIRenderer>();
  // Posted before Run starts, so that the first call is already waiting.
  if (hook) PostFrameHook(hook, *core, *ui, *renderer, 0);
  const bool restart = core->Run(renderer.get());
  // The order matters: the core goes before the textures and the editor, to which it and its root
  // component were given plain pointers.
  renderer.reset();
  core.reset();
  textures.reset();
  editor.reset();
  return restart;
}

// Called in each window cycle, since RunWindowCycle clears the cursors at its end.
void SetUpMouseCursors() {
  UI::CLookAndFeel& looks = UI::CLookAndFeel::GetInstance();
  looks.RegisterMouseCursor(0, new UI::CImageMouseCursor("ui/cursors/default.tga", 2, 24));
  looks.RegisterMouseCursor(1, new UI::CImageMouseCursor("ui/cursors/text.tga", 5, 15));
}

std::map<ModelType, std::string> MakeModelFolders() {
  return {{ModelType::MODEL, "res/models/model/"},
          {ModelType::GROUP, "res/models/group/"},
          {ModelType::MESH, "res/models/mesh/"},
          {ModelType::ANIMATION, "res/models/animation/"},
          {ModelType::MATERIAL, "res/models/material/"}};
}
