#pragma once
// What the UI benchmarks share: the window (offscreen, 1024 by 768, 4 samples),
// a copy of the built game folder as the working directory, a texture manager,
// the UI core with the game's style sheet and a UI renderer, made in that order
// and released in reverse (the working directory removed). The caller gives the
// root. Needs VANDRELLE_GAME_DIR and VANDRELLE_GENERATED_GAME_DIR.

#include "game/engine/glcontext.h"
#include "game/engine/programmanager.h"
#include "lib/renderer/texturemanager.h"
#include "lib/renderer/uirenderer/fontmanager.h"
#include "lib/renderer/uirenderer/uirenderer.h"
#include "lib/ui/component.h"
#include "lib/ui/core.h"
#include "lib/ui/gamestylesheet.h"
#include "lib/ui/imagemousecursor.h"
#include "lib/ui/lookandfeel.h"

#include <boost/filesystem.hpp>

#include <cstdlib>
#include <memory>

namespace bench_support {

namespace fs = boost::filesystem;

inline void CopyTree(const fs::path& from, const fs::path& to) {
  if (!fs::exists(from)) return;
  fs::create_directories(to);
  for (fs::recursive_directory_iterator it(from), end; it != end; ++it) {
    const fs::path target = to / fs::relative(it->path(), from);
    if (fs::is_directory(it->path())) {
      fs::create_directories(target);
    } else {
      fs::create_directories(target.parent_path());
      fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing);
    }
  }
}

class UiBenchApp {
 public:
  explicit UiBenchApp(const char* windowName)
      : m_folder(fs::temp_directory_path() / fs::unique_path("vandrelle-ui-bench-%%%%-%%%%")) {
    // Made first, so that they go after this object at exit.
    UI::CFontManager::GetInstance();
    UI::CLookAndFeel::GetInstance();
    engine::ProgramManager::GetInstance();
    for (const char* part : {"res/config", "res/audio", "res/fonts", "res/shaders", "res/textures"}) {
      CopyTree(fs::path(VANDRELLE_GAME_DIR) / part, m_folder / part);
      CopyTree(fs::path(VANDRELLE_GENERATED_GAME_DIR) / part, m_folder / part);
    }
    fs::current_path(m_folder);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::GLContextImpl& context = engine::GLContext::GetInstance();
    context.Init();
    context.SetVideoMode(windowName, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1024, 768, false, 4, false);
    engine::ProgramManager::GetInstance().Init("res/shaders/", "res/shaders/shaders.txt");
    UI::CLookAndFeel::GetInstance().RegisterMouseCursor(0, new UI::CImageMouseCursor("ui/cursors/default.tga", 2, 24));
    m_textures = std::make_unique<TextureManager>();
    m_core = std::make_unique<UI::CCore>(UI::FONT_REGION_LATIN, "res/audio/effects/");
    BuildGameStyleSheet(m_core->GetStyleSheetRep());
    m_core->SetTextureManager(m_textures.get());
    m_renderer = std::make_unique<UIRenderer>();
  }
  ~UiBenchApp() {
    m_core.reset();
    m_renderer.reset();
    m_textures.reset();
    UI::CLookAndFeel::GetInstance().ClearMouseCursors();
    UI::CFontManager::GetInstance().Clear();
    engine::ProgramManager::GetInstance().Clear();
    engine::GLContext::GetInstance().Release();
    boost::system::error_code ignored;
    fs::current_path(fs::temp_directory_path(), ignored);
    fs::remove_all(m_folder, ignored);
  }
  UiBenchApp(const UiBenchApp&) = delete;
  UiBenchApp& operator=(const UiBenchApp&) = delete;

  // root becomes the core's root (owned by it), with a delegate that quits.
  void SetRoot(UI::CComponent* root) {
    m_core->SetDelegate(new Delegate());
    m_core->SetRootComponent(root);
  }
  UI::CCore& Core() { return *m_core; }
  UIRenderer& Renderer() { return *m_renderer; }

 private:
  class Delegate : public UI::ICoreDelegate {
   public:
    void OnQuitRequested(UI::CCore* core) override { core->Quit(false); }
  };

  fs::path m_folder;
  std::unique_ptr<TextureManager> m_textures;
  std::unique_ptr<UI::CCore> m_core;
  std::unique_ptr<UIRenderer> m_renderer;
};

}  // namespace bench_support
