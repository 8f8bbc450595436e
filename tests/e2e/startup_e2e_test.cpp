// The tool's start-up and window cycles, run whole.

#include "editor_session.h"

#include "lib/ui/core.h"
#include "ui/editorui.h"

#include <gtest/gtest.h>

namespace {

using test_support::EditorFrame;

// Quits the tool with a restart request in one step, then checks in the next that a second window
// cycle has begun at frame 0 with its main window in the starting state.
class WindowCycleTest : public test_support::EditorE2ETest {};

TEST_F(WindowCycleTest, ARestartRunsASecondWindowCycleWithAFreshMainWindow) {
  test_support::EditorSession session;
  const UI::EditorUI* first = nullptr;
  bool secondIsNew = false;
  session.Step([&](EditorFrame& f) {
    first = &f.Ui();
    EXPECT_TRUE(f.Shows("Open"));
    f.Core().Quit(true);
  });
  session.Step([&](EditorFrame& f) {
    EXPECT_EQ(f.Number(), 0);
    // The model bar becomes enabled once a model is open, so a disabled one means the new window
    // has none.
    secondIsNew = f.Shows("Open") && !f.Ui().GetModelBar()->IsEnabled();
  });
  session.Run();
  EXPECT_EQ(session.Cycles(), 2);
  // Compared with null only, to prove the first step ran; the window it pointed to may be gone, so
  // don't dereference it here.
  EXPECT_NE(first, nullptr);
  EXPECT_TRUE(secondIsNew);
  EXPECT_EQ(session.Err(), "");
}

}  // namespace
