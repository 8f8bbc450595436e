#pragma once
// End-to-end runs of the whole tool: the real start-up (PrepareProcess, then
// RunApp with a frame hook) in a temporary copy of the built game folder, on the
// X server of scripts/test (SDL's x11 driver, Mesa llvmpipe), sound through
// OpenAL Soft's null backend.
//
// A test writes a script of steps, then runs it:
//
//   test_support::EditorSession session;
//   session.Step([](test_support::EditorFrame& f) { f.Click("Open"); });
//   session.WaitUntil("the open dialog lists vehicle", [](test_support::EditorFrame& f) {
//     return f.Shows("vehicle");
//   });
//   session.Run();
//   EXPECT_EQ(session.Err(), "");
//
// Each step runs in one frame of the editor's own frame loop, after that frame's
// events and before it is stepped and drawn (the hook of Run3). Input a step
// pushes (real SDL events through SdlInput) is handled by the next frame;
// handlers that queue their work (the open dialog's navigation) finish a frame
// later still, so a step that needs their result follows a WaitUntil or
// Frames. After the last step the editor quits as a closed window would (a step
// may also quit or restart through Core().Quit); a step that raises fails the
// test and ends the script. Run captures standard output and error for the
// whole run and answers every dialog of the message-box seam with no button
// (each is recorded). An e2e test program has the label e2e,
// runs serially with a timeout of 300 s and skips without DISPLAY.

#include "sdl_input.h"

#include "lib/util/message_box.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct FrameContext;
class UIRenderer;

namespace UI {
class CComponent;
class CCore;
class EditorUI;
}  // namespace UI

namespace test_support {

// The fixture of an e2e test: skipped without an X server.
class EditorE2ETest : public testing::Test {
 protected:
  void SetUp() override;
};

// What a step works with: the running editor in one frame.
class EditorFrame {
 public:
  EditorFrame(FrameContext& context, SdlInput& input) : m_context(context), m_input(input) {}

  UI::CCore& Core();
  UI::EditorUI& Ui();
  // The frame's number within its window cycle, from 0.
  int Number() const;
  SdlInput& Input() { return m_input; }

  // Whether a visible widget reads text.
  bool Shows(const std::string& text);
  // The first visible widget that reads text; the test fails (null) without one.
  UI::CComponent* Find(const std::string& text);
  // The mouse moved onto the widget's centre, then one click (two for a double click).
  void Click(const std::string& text);
  void DoubleClick(const std::string& text);
  void Click(const UI::CComponent* comp);

  // The whole window drawn now into a picture of its own; its pixel at (x, y)
  // from the top left. Drawing does not disturb the frame loop's own frame.
  std::array<std::uint8_t, 4> Pixel(int x, int y);
  // The same picture as a PNG to look at, under TempFilePath(name); the path it
  // was written to.
  std::string SavePicture(const std::string& name);

 private:
  FrameContext& m_context;
  SdlInput& m_input;
};

class EditorSession {
 public:
  using StepFunction = std::function<void(EditorFrame&)>;

  // Copies the built game folder and makes it the working directory.
  EditorSession();
  ~EditorSession();
  EditorSession(const EditorSession&) = delete;
  EditorSession& operator=(const EditorSession&) = delete;

  void Step(StepFunction step);
  // count frames pass without a step.
  void Frames(int count);
  // Frames pass until condition holds (checked once a frame); the test fails
  // after maxFrames, naming what.
  void WaitUntil(const std::string& what, std::function<bool(EditorFrame&)> condition, int maxFrames = 300);

  // Runs the tool with the script; returns when RunApp does.
  void Run();
  // The number of window cycles the run had.
  int Cycles() const { return m_cycles; }
  // Wall-clock seconds from Run's start until the first frame is drawn.
  double SecondsToFirstFrame() const { return m_secondsToFirstFrame; }
  // Wall-clock seconds since Run started.
  double Seconds() const;
  const std::string& Out() const { return m_out; }
  const std::string& Err() const { return m_err; }
  const std::vector<message_box::Request>& Dialogs() const { return m_dialogs.Shown(); }
  // The game copy's path of a name relative to the game folder.
  std::string GamePath(const std::string& relative) const { return m_game / relative; }

 private:
  struct Entry {
    std::function<bool(EditorFrame&)> run;  // true: done, go on to the next entry
    std::string what;
    int maxFrames;
  };

  void OnFrame(FrameContext& context);

  TempDir m_game;
  std::unique_ptr<ScopedWorkingDir> m_cwd;
  DialogRecorder m_dialogs;
  SdlInput m_input;
  std::vector<Entry> m_script;
  std::size_t m_next = 0;
  int m_framesInEntry = 0;
  int m_cycles = 0;
  std::chrono::steady_clock::time_point m_start;
  double m_secondsToFirstFrame = -1.0;
  std::string m_out;
  std::string m_err;
};

}  // namespace test_support
