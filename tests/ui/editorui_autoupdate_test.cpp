// The main window's file watcher: installed and released with the open model and
// the option, its timer every 100,000 microseconds, and the reopening it posts.

#include "ui/editorui.h"

#include "editor_window_fixture.h"

#include "../data/document_fixture.h"
#include "../data/import_fixture.h"
#include "data/editor.h"
#include "lib/model/modeldata.h"
#include "lib/ui/button.h"
#include "lib/ui/list.h"
#include "renderer/scene.h"
#include "ui/filechangetracker.h"
#include "ui/opendialog.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using document_test::Capture;

const char* const kTruck = "vehicle/truck/delivery_truck.mdl";
constexpr std::int64_t kInterval = 100000;

class AutoUpdateTest : public test_support::EditorWindowTest {
 protected:
  explicit AutoUpdateTest(Editor::ImportPlugins plugins = {}) : EditorWindowTest(std::move(plugins)) {}

  // Opens the model at the current frame time and marks its main instance,
  // which a reopening replaces by a fresh one.
  void OpenAndMark(const char* model) {
    m_ui->OpenModelFile(model);
    Mark();
  }
  void Mark() { m_ui->GetScene().mainInstance.loop = true; }
  bool Reopened() const { return !m_ui->GetScene().mainInstance.loop; }

  // The game copy's file of the first watched texture.
  fs::path WatchedTexture() const {
    const std::vector<std::string>& names = m_ui->GetFileChangeTracker()->GetFileNames();
    const auto texture = std::find_if(names.begin(), names.end(),
                                      [](const std::string& name) { return name.rfind("res/textures/", 0) == 0; });
    EXPECT_NE(texture, names.end());
    return GameCopy() / *texture;
  }

  // Frames at the given offsets after the last one.
  void FramesAfter(const std::vector<std::int64_t>& offsets) {
    const std::int64_t start = m_time;
    for (std::int64_t offset : offsets) Frame(m_time = start + offset);
  }
};

TEST_F(AutoUpdateTest, OpeningWatchesTheModelsFilesAndClosingStopsIt) {
  m_ui->OpenModelFile(kBus);
  const FileChangeTracker* tracker = m_ui->GetFileChangeTracker();
  ASSERT_NE(tracker, nullptr);
  EXPECT_EQ(tracker->GetFileNames(), GetCurrentFileNames2(editor.get(), m_ui->GetScene().mainInstance));
  EXPECT_TRUE(std::count(tracker->GetFileNames().begin(), tracker->GetFileNames().end(),
                         "res/models/model/vehicle/bus/city_bus.mdl"));
  const fs::path texture = WatchedTexture();
  m_ui->Close();
  EXPECT_EQ(m_ui->GetFileChangeTracker(), nullptr);
  // No timer is left to look at the files.
  fs::last_write_time(texture, std::time(nullptr) + 2);
  FramesAfter({kInterval, 2 * kInterval, 3 * kInterval});
  EXPECT_EQ(editor->GetModelId(), -1);
}

TEST_F(AutoUpdateTest, ANewerTextureReopensTheModelFromACallPostedByTheTimer) {
  OpenAndMark(kBus);
  fs::last_write_time(WatchedTexture(), std::time(nullptr) + 2);
  FramesAfter({kInterval - 1});
  EXPECT_FALSE(Reopened());
  // The timer sees the change and posts the reopening for the next frame.
  FramesAfter({1});
  EXPECT_FALSE(Reopened());
  FramesAfter({1});
  ASSERT_TRUE(Reopened());
  EXPECT_GE(editor->GetModelId(), 0);
  EXPECT_EQ(editor->GetModelData().models.GetName(editor->GetModelId()), kBus);
  ASSERT_NE(m_ui->GetFileChangeTracker(), nullptr);
  // The new watcher starts from the new time and runs on.
  Mark();
  FramesAfter({kInterval, 2 * kInterval, 3 * kInterval});
  EXPECT_FALSE(Reopened());
  fs::last_write_time(WatchedTexture(), std::time(nullptr) + 4);
  FramesAfter({kInterval, kInterval + 1});
  EXPECT_TRUE(Reopened());
}

TEST_F(AutoUpdateTest, ADeletedTextureReportsAndReopensOnceWhileItIsAway) {
  OpenAndMark(kBus);
  const fs::path texture = WatchedTexture();
  fs::remove(texture);
  const std::string errors = Capture([&] { FramesAfter({kInterval, kInterval + 1}); }).err;
  EXPECT_TRUE(Reopened());
  // Once from the check that saw it go, once from the new watcher's first look.
  EXPECT_EQ(errors.rfind("filesystem error: ", 0), 0u) << errors;
  EXPECT_NE(errors.find(texture.filename().string()), std::string::npos) << errors;
  Mark();
  const std::string later = Capture([&] { FramesAfter({kInterval, 2 * kInterval, 3 * kInterval}); }).err;
  EXPECT_FALSE(Reopened());
  EXPECT_EQ(later.find("filesystem error: "), std::string::npos) << later;
}

TEST_F(AutoUpdateTest, AReleasedWatcherLooksAtNothingAndANewOneStartsFromTheTimesItReads) {
  OpenAndMark(kBus);
  const fs::path texture = WatchedTexture();
  m_ui->ReleaseAutoUpdater();
  EXPECT_EQ(m_ui->GetFileChangeTracker(), nullptr);
  fs::last_write_time(texture, std::time(nullptr) + 2);
  FramesAfter({kInterval, kInterval + 1, 2 * kInterval});
  EXPECT_FALSE(Reopened());
  m_ui->InstallAutoUpdater();
  FramesAfter({kInterval, kInterval + 1, 2 * kInterval});
  EXPECT_FALSE(Reopened());
  fs::last_write_time(texture, std::time(nullptr) + 4);
  FramesAfter({kInterval, kInterval + 1});
  EXPECT_TRUE(Reopened());
}

TEST_F(AutoUpdateTest, SavingWritesTheFilesWithoutAReopening) {
  const fs::path model = GameCopy() / (std::string("res/models/model/") + kBus);
  fs::last_write_time(model, std::time(nullptr) - 100);
  OpenAndMark(kBus);
  m_ui->Save();
  ASSERT_GT(fs::last_write_time(model), std::time(nullptr) - 100);
  ASSERT_NE(m_ui->GetFileChangeTracker(), nullptr);
  FramesAfter({kInterval, kInterval + 1, 2 * kInterval, 2 * kInterval + 1});
  EXPECT_FALSE(Reopened());
  // The watcher installed after the save runs on.
  fs::last_write_time(model, std::time(nullptr) + 2);
  FramesAfter({kInterval, kInterval + 1});
  EXPECT_TRUE(Reopened());
}

// The reopening is posted: the user may close the model, or open another, before
// it runs. Only the model that changed is ever reopened.
TEST_F(AutoUpdateTest, AReopeningThatFindsAnotherModelOrNoneDoesNothing) {
  for (const char* next : {"", kTruck}) {
    OpenAndMark(kBus);
    fs::last_write_time(WatchedTexture(), std::time(nullptr) + 2);
    FramesAfter({kInterval});
    m_ui->Close();
    if (*next != '\0') OpenAndMark(next);
    FramesAfter({1, 2});
    if (*next == '\0') {
      EXPECT_EQ(editor->GetModelId(), -1);
      continue;
    }
    ASSERT_GE(editor->GetModelId(), 0);
    EXPECT_EQ(editor->GetModelData().models.GetName(editor->GetModelId()), next);
    EXPECT_FALSE(Reopened());
    m_ui->Close();
  }
}

// A document whose import plug-in adds a small model of its own.
class ImportedAutoUpdateTest : public AutoUpdateTest {
 protected:
  ImportedAutoUpdateTest()
      : AutoUpdateTest(document_test::Fbx([](const std::string&, ModelData& data) {
          document_test::AddTriangleModel(data);
          return std::string();
        })) {}

  // The main window's import dialog (its second open dialog) opening x.fbx.
  void Import() {
    test_support::WriteFile(GameCopy() / "userdata/import/x.fbx", "");
    const std::vector<UI::OpenDialog*> dialogs = test_support::FindAll<UI::OpenDialog>(m_ui);
    ASSERT_GE(dialogs.size(), 2u);
    UI::OpenDialog* dialog = dialogs[1];
    dialog->SetVisible(true, true);
    dialog->Refresh();
    NextFrame();
    ClickOn(dialog->GetFileLists().at(0)->GetItem(0));
    dialog->GetOpenButton()->Click();
  }
};

TEST_F(ImportedAutoUpdateTest, AnImportedModelIsWatchedOnlyOnceItIsSaved) {
  Import();
  ASSERT_GE(editor->GetModelId(), 0);
  ASSERT_TRUE(m_ui->IsImported());
  EXPECT_EQ(m_ui->GetFileChangeTracker(), nullptr);
  m_ui->Save();
  EXPECT_FALSE(m_ui->IsImported());
  ASSERT_NE(m_ui->GetFileChangeTracker(), nullptr);
  EXPECT_EQ(m_ui->GetFileChangeTracker()->GetFileNames(),
            (std::vector<std::string>{"res/models/material/t.mtl", "res/models/mesh/m.msh", "res/models/model/x.mdl"}));
  m_ui->Close();
  EXPECT_EQ(m_ui->GetFileChangeTracker(), nullptr);
}

}  // namespace
