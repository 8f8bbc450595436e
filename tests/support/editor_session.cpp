/*
 * Drives the editor from a queue of entries that a test fills before Run. Step, Frames and
 * WaitUntil all append the same kind of Entry, and OnFrame, called by RunApp, tries the entry at
 * m_next once per frame until it returns true or uses up its frames. EditorFrame is the
 * short-lived view an entry gets of that frame: it looks widgets up by text, pushes mouse input
 * and renders pictures. Moving m_next to the end of the script is how a failure stops the run,
 * since the next call then asks the core to quit.
 */
#include "editor_session.h"

#include "gl_test_support.h"
#include "widget_search.h"

#include "game/engine/glcontext.h"
#include "lib/renderer/uirenderer/uirenderer.h"
#include "lib/ui/core.h"
#include "lib/ui/ui_util.h"
#include "ui/editorui.h"
#include "ui/startup.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace test_support {

namespace {

// The process-wide set-up runs once per test program.
void PrepareProcessOnce() {
  static const bool prepared = (PrepareProcess(), true);
  (void)prepared;
}

// A text can match hidden widgets too, so the matches are tried in order until one is visible;
// null if none is.
UI::CComponent* FindVisible(UI::CComponent* root, const std::string& text) {
  for (UI::CComponent* comp : FindAllByText(root, text)) {
    if (UI::IsVisibleRecursively(comp)) return comp;
  }
  return nullptr;
}

}  // namespace

void EditorE2ETest::SetUp() {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X server (scripts/test runs one)";
}

UI::CCore& EditorFrame::Core() { return m_context.core; }

UI::EditorUI& EditorFrame::Ui() { return m_context.ui; }

int EditorFrame::Number() const { return m_context.frame; }

bool EditorFrame::Shows(const std::string& text) { return FindVisible(&m_context.ui, text) != nullptr; }

UI::CComponent* EditorFrame::Find(const std::string& text) {
  UI::CComponent* comp = FindVisible(&m_context.ui, text);
  EXPECT_NE(comp, nullptr) << "no visible widget reads \"" << text << "\"";
  return comp;
}

void EditorFrame::Click(const UI::CComponent* comp) {
  // Find has already recorded the failure when it gives null, so a missing widget needs no second
  // report.
  if (comp == nullptr) return;
  const Point centre = CentreOf(comp);
  m_input.MoveMouse(centre.x, centre.y);
  m_input.Click(centre.x, centre.y);
}

void EditorFrame::Click(const std::string& text) { Click(Find(text)); }

void EditorFrame::DoubleClick(const std::string& text) {
  const UI::CComponent* comp = Find(text);
  if (comp == nullptr) return;
  const Point centre = CentreOf(comp);
  m_input.MoveMouse(centre.x, centre.y);
  m_input.DoubleClick(centre.x, centre.y);
}

std::array<std::uint8_t, 4> EditorFrame::Pixel(int x, int y) {
  const CVec2i size = engine::GLContext::GetInstance().GetSize();
  PixelTarget target(size.x, size.y);
  m_context.core.Render(&m_context.renderer);
  // ReadPixel counts rows from the bottom, so y is flipped: in a window 600 high, y = 0 reads row
  // 599.
  return target.ReadPixel(x, size.y - 1 - y);
}

std::string EditorFrame::SavePicture(const std::string& name) {
  const CVec2i size = engine::GLContext::GetInstance().GetSize();
  PixelTarget target(size.x, size.y);
  m_context.core.Render(&m_context.renderer);
  const std::string pngFile = TempFilePath(name);
  target.SavePng(pngFile);
  return pngFile;
}

EditorSession::EditorSession() {
  CopyFromGame(m_game, {"res", "mods", "dlcs", "userdata"});
  // Declared after m_game, m_cwd is destroyed before the folder it refers to.
  m_cwd = std::make_unique<ScopedWorkingDir>(m_game.Path());
}

EditorSession::~EditorSession() = default;

void EditorSession::Step(StepFunction step) {
  // The wrapper reports done at once, so a step takes exactly one frame and its limit of 1 is
  // never reached.
  m_script.push_back(Entry{[step](EditorFrame& frame) {
                             step(frame);
                             return true;
                           },
                           "", 1});
}

void EditorSession::Frames(int count) {
  for (int i = 0; i < count; ++i) {
    m_script.push_back(Entry{[](EditorFrame&) { return true; }, "", 1});
  }
}

void EditorSession::WaitUntil(const std::string& what, std::function<bool(EditorFrame&)> condition, int maxFrames) {
  m_script.push_back(Entry{std::move(condition), what, maxFrames});
}

void EditorSession::OnFrame(FrameContext& context) {
  // Frame 1's hook runs once frame 0 is drawn.
  if (context.frame == 1 && m_cycles == 1) m_secondsToFirstFrame = Seconds();
  // Frame numbers restart with each window cycle, so this set-up is repeated after a restart,
  // while m_next carries on through the script.
  if (context.frame == 0) {
    ++m_cycles;
    // Pushed button events leave SDL's own button state alone.
    context.core.SetMouseButtonReader(&TestMouse::Buttons);
    KeepLoadedLibraries();
  }
  if (m_next >= m_script.size()) {
    // A step may already have asked to quit or restart; quitting only while RUNNING leaves its
    // exit code alone.
    if (context.core.GetExitCode() == UI::CCore::RUNNING) context.core.Quit(false);
    return;
  }
  Entry& entry = m_script[m_next];
  EditorFrame frame(context, m_input);
  bool done = false;
  try {
    done = entry.run(frame);
  } catch (const std::exception& e) {
    // Out of the frame loop it would leave the tool half torn down.
    ADD_FAILURE() << "a step raised: " << e.what();
    m_next = m_script.size();
    return;
  }
  if (done) {
    ++m_next;
    m_framesInEntry = 0;
  } else if (++m_framesInEntry >= entry.maxFrames) {
    ADD_FAILURE() << "not reached within " << entry.maxFrames << " frames: " << entry.what;
    m_next = m_script.size();
  }
}

double EditorSession::Seconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
}

void EditorSession::Run() {
  PrepareProcessOnce();
  // Has to be set before RunApp starts SDL's video; the 1 replaces a value already in the
  // environment.
  setenv("SDL_VIDEODRIVER", "x11", 1);
  // The button state is static, so it could carry over from an earlier session in the same
  // process.
  TestMouse::SetButtons(0);
  m_start = std::chrono::steady_clock::now();
  // Capturing starts after PrepareProcessOnce, so what that prints is not part of Out or Err.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  RunApp([this](FrameContext& context) { OnFrame(context); });
  m_out = testing::internal::GetCapturedStdout();
  m_err = testing::internal::GetCapturedStderr();
}

}  // namespace test_support
