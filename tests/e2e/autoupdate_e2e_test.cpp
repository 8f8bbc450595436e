// The whole tool reopening the bus by itself when one of its textures changes on
// disk, at the frame loop's own clock.

#include "editor_session.h"

#include "data/editor.h"
#include "renderer/scene.h"
#include "ui/editorui.h"
#include "ui/filechangetracker.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using test_support::EditorFrame;

class AutoUpdateE2ETest : public test_support::EditorE2ETest {};

// The bus open, its main instance marked: a reopening replaces it by a fresh one.
void OpenBus(test_support::EditorSession& session) {
  session.Step([](EditorFrame& f) { f.Ui().OpenModelFile("vehicle/bus/city_bus.mdl"); });
  session.WaitUntil("the bus is watched", [](EditorFrame& f) { return f.Ui().GetFileChangeTracker() != nullptr; });
}

void Mark(EditorFrame& f) { f.Ui().GetScene().mainInstance.loop = true; }
bool Reopened(EditorFrame& f) { return !f.Ui().GetScene().mainInstance.loop; }

std::string FirstTexture(EditorFrame& f) {
  const std::vector<std::string>& names = f.Ui().GetFileChangeTracker()->GetFileNames();
  const auto texture = std::find_if(names.begin(), names.end(),
                                    [](const std::string& name) { return name.rfind("res/textures/", 0) == 0; });
  EXPECT_NE(texture, names.end());
  return texture == names.end() ? std::string() : *texture;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// At 10 timer passes a second, "a few passes" are well within 40 frames even
// at llvmpipe's frame times.
constexpr int kFewPasses = 40;

TEST_F(AutoUpdateE2ETest, ANewerTextureReopensTheBusWithANewWatcher) {
  test_support::EditorSession session;
  OpenBus(session);
  const FileChangeTracker* first = nullptr;
  session.Step([&](EditorFrame& f) {
    first = f.Ui().GetFileChangeTracker();
    Mark(f);
    fs::last_write_time(session.GamePath(FirstTexture(f)), std::time(nullptr) + 2);
  });
  session.WaitUntil("the bus is reopened", Reopened, kFewPasses);
  bool watched = false;
  session.Step([&](EditorFrame& f) {
    EXPECT_GE(f.Ui().GetEditor()->GetModelId(), 0);
    // A new watcher, which has already seen the new time.
    watched = f.Ui().GetFileChangeTracker() != nullptr && !f.Ui().GetFileChangeTracker()->CheckForChanges();
    Mark(f);
  });
  session.Frames(10);
  bool reopenedAgain = true;
  session.Step([&](EditorFrame& f) { reopenedAgain = Reopened(f); });
  session.Run();
  EXPECT_NE(first, nullptr);
  EXPECT_TRUE(watched);
  EXPECT_FALSE(reopenedAgain);
  EXPECT_EQ(session.Err(), "");
  EXPECT_TRUE(session.Dialogs().empty());
}

TEST_F(AutoUpdateE2ETest, ADeletedTextureReportsAndReopensTheBusOnceWhileItIsAway) {
  test_support::EditorSession session;
  OpenBus(session);
  session.Step([&](EditorFrame& f) {
    Mark(f);
    fs::remove(session.GamePath(FirstTexture(f)));
  });
  session.WaitUntil("the bus is reopened", Reopened, kFewPasses);
  session.Step(Mark);
  session.Frames(20);
  bool reopenedAgain = true;
  session.Step([&](EditorFrame& f) { reopenedAgain = Reopened(f); });
  session.Run();
  EXPECT_FALSE(reopenedAgain);
  // One line from the check that saw the file go, one from the new watcher's
  // first look; none from the later passes.
  EXPECT_EQ(Count(session.Err(), "filesystem error: "), 2u) << session.Err();
}

}  // namespace
