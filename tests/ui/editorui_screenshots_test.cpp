#include "ui/editorui.h"

#include "ui_test_support.h"
#include "widget_search.h"

#include "ui/viewport.h"
#include "renderer/scene.h"
#include "data/editor.h"
#include "game/engine/glcontext.h"
#include "game/globalsettings.h"
#include "game/register_metadata.h"
#include "lib/model/io/importer.h"
#include "lib/model/modeldata.h"
#include "lib/renderer/model/texturerefvisitor.h"
#include "lib/renderer/texturemanager.h"
#include "lib/ui/button.h"
#include "lib/util/io/ltga.h"
#include "lib/gl/gl.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using Strings = std::vector<std::string>;

const char* const kBus = "vehicle/bus/city_bus.mdl";
const char* const kTruck = "vehicle/truck/delivery_truck.mdl";
const char* const kStageMod = "mods/zentravo_vandrelle_vehicle_stage_1";
const char* const kShots = "vandrelle/screenshots/";

std::map<ModelType, std::string> ModelFolders() {
  return {{ModelType::MODEL, "res/models/model/"},
          {ModelType::GROUP, "res/models/group/"},
          {ModelType::MESH, "res/models/mesh/"},
          {ModelType::ANIMATION, "res/models/animation/"},
          {ModelType::MATERIAL, "res/models/material/"}};
}

Strings Lines(const std::string& text, const std::string& prefix) {
  Strings lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  }
  return lines;
}

// The colour of the z axis line.
bool IsAxisBlue(int red, int green, int blue) { return blue > red + 80 && blue > green + 80; }

// Destroyed after the UI fixture, so that the document outlives the main window.
struct DocumentHolder {
  std::unique_ptr<Editor> editor;
};

// The main window over a document of a copy of the sample game, screenshots
// going where start-up sends them; every dialog is recorded and answered.
class EditorScreenshotsTest : public DocumentHolder, public test_support::UiTest {
 protected:
  EditorScreenshotsTest() : m_savedFolder(engine::screenshotFolder) {
    // The series reads the typed availability record, as start-up registers it.
    static const bool registered = (RegisterMetadata(), true);
    (void)registered;
    test_support::CopyFromGame(GameCopy(), {"res/models", "res/scripts", "mods", "dlcs", "userdata"});
    engine::screenshotFolder = kShots;
  }
  ~EditorScreenshotsTest() override { engine::screenshotFolder = m_savedFolder; }

  // The window, once the test has arranged the game folder.
  void Start() {
    editor = std::make_unique<Editor>(ModelFolders(), Editor::ImportPlugins());
    m_ui = new UI::EditorUI(editor.get(), "userdata/import/");
    SetRoot(m_ui);
    Frame(0);
    NextFrame();
  }

  void NextFrame() { Frame(m_time += 16667); }

  // Clicks the menu button of that text, shown first when it is hidden; returns
  // what the series wrote on standard output.
  std::string ClickMenu(const std::string& text) {
    UI::CComponent* label = test_support::FindByText(m_ui, text);
    UI::CComponent* button = label;
    while (button && !dynamic_cast<UI::Button*>(button)) button = button->GetParent();
    if (!button) return "";
    button->SetVisible(true, true);
    NextFrame();
    const test_support::Point at = test_support::CentreOf(button);
    MoveMouse(at.x, at.y);
    NextFrame();
    testing::internal::CaptureStdout();
    Click(at.x, at.y);
    NextFrame();
    NextFrame();
    return testing::internal::GetCapturedStdout();
  }

  // The textures the model uses, each once per use.
  std::vector<engine::TextureDesc> ModelTextures(int modelId) {
    std::vector<engine::TextureDesc> list;
    render_util::CreateTextureRefVisitor(&editor->GetModelData(), &Textures(), true, &list).VisitModel(modelId);
    render_util::CreateTextureRefVisitor(&editor->GetModelData(), &Textures(), false, nullptr).VisitModel(modelId);
    return list;
  }

  // Pixels of the last frame's viewport in the colour of the z axis.
  int AxisBluePixels() {
    const UI::CRect& view = m_ui->GetViewport()->GetRect();
    int count = 0;
    for (int y = view.y; y < view.y + view.height; y += 2) {
      for (int x = view.x; x < view.x + view.width; x += 2) {
        const test_support::Rgba p = Pixel(x, y);
        count += IsAxisBlue(p[0], p[1], p[2]);
      }
    }
    return count;
  }

  // The models of the extra instances by name.
  Strings ExtraModels() const {
    Strings names;
    for (const ModelInstance& instance : m_ui->GetScene().extraInstances) {
      names.push_back(editor->GetModelData().models.GetName(instance.modelId));
    }
    return names;
  }

  test_support::DialogRecorder m_dialogs;
  UI::EditorUI* m_ui = nullptr;
  std::int64_t m_time = 0;

 private:
  std::string m_savedFolder;
};

struct Picture {
  std::string file;
  int width;   // 0: any up to the perspective shot's width
  int height;  // 0: any up to its height
};

TEST_F(EditorScreenshotsTest, ScreenshotWritesTheFourteenPicturesOfTheOpenBusAndOpensItAgain) {
  Start();
  m_ui->OpenModelFile(kBus);
  NextFrame();
  const Strings extrasBefore = ExtraModels();
  const std::size_t texturesBefore = ModelTextures(editor->GetModelId()).size();

  const std::string out = ClickMenu("Screenshot");

  const std::string icons = "gui_icons/res/textures/ui/models_small/vehicle/bus/city_bus";
  const std::string small = "gui_icons/res/textures/ui/models_20/vehicle/bus/city_bus";
  const std::string side = "website/side/vehicle/bus/city_bus";
  const std::string large = "website/largeOrtho/vehicle/bus/city_bus";
  // Side views: 5 units high at 8 pixels per unit, 4 for the small one, 7 at 12
  // on the website; the bus is 12 units long with 0.3 to spare at each end of
  // its stage... widths follow the same rounding.
  const std::vector<Picture> pictures = {
      {icons, 0, 40}, {small, 0, 20}, {side, 0, 84}, {large + "_side", 0, 0}, {large + "_top", 0, 0},
      {large + "_front", 0, 0}, {"website/3d/vehicle/bus/city_bus", 0, 0},
      {"website/3d_special/vehicle/bus/city_bus", 0, 0}};
  Strings written;
  for (const Picture& picture : pictures) {
    SCOPED_TRACE(picture.file);
    const bool ortho = picture.file.find("/3d") == std::string::npos;
    Strings files = {picture.file};
    if (ortho) files.push_back(picture.file + "_cblend");
    for (const std::string& file : files) {
      const std::string path = std::string(kShots) + file + ".tga";
      written.push_back("wrote " + path);
      LTGA image;
      ASSERT_TRUE(image.LoadFromFile(path)) << path;
      if (picture.height > 0) {
        EXPECT_EQ(image.GetHeight(), picture.height);
      }
      EXPECT_LE(image.GetWidth(), 3200);
      EXPECT_LE(image.GetHeight(), 1800);
      EXPECT_EQ(image.GetWidth() % 4 == 0 || !ortho, true);
      if (file.size() > 7 && file.compare(file.size() - 7, 7, "_cblend") == 0) {
        EXPECT_EQ(image.GetImageType(), LImageType::itGreyscale);
        EXPECT_EQ(image.GetBpp(), 8);
        continue;
      }
      ASSERT_EQ(image.GetImageType(), LImageType::itRGBA);
      int seen = 0;
      const unsigned char* pixels = image.GetPixels();
      for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i) seen += pixels[4 * i + 3] != 0;
      EXPECT_GT(seen, 0) << "something is in the picture";
      if (ortho) {
        int blue = 0;
        for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i) {
          blue += IsAxisBlue(pixels[4 * i], pixels[4 * i + 1], pixels[4 * i + 2]);
        }
        EXPECT_EQ(blue, 0) << "no axes";
      }
    }
  }
  Strings wrote = Lines(out, "wrote ");
  std::sort(wrote.begin(), wrote.end());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(wrote, written);
  EXPECT_TRUE(m_dialogs.Shown().empty());
  // llvmpipe has fewer samples than the series asks for.
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  if (maxSamples < 8) {
    EXPECT_NE(out.find("Screenshot: 8 samples asked, " + std::to_string(maxSamples) + " used"), std::string::npos)
        << out;
  }

  // The bus is open again as after opening it, and drawn.
  ASSERT_GE(editor->GetModelId(), 0);
  EXPECT_EQ(editor->GetModelData().models.GetName(editor->GetModelId()), kBus);
  EXPECT_EQ(m_ui->GetScene().mainInstance.modelId, editor->GetModelId());
  EXPECT_EQ(ExtraModels(), extrasBefore);
  EXPECT_EQ(ModelTextures(editor->GetModelId()).size(), texturesBefore);
  EXPECT_TRUE(GetAppConfig().useTextureCompression);
  DrawFrame();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // The axes are drawn again as the options say; the series' pictures had none.
  EXPECT_GT(AxisBluePixels(), 0);
}

TEST_F(EditorScreenshotsTest, WithoutTheStageModScreenshotWarnsOncePerRun) {
  fs::remove_all(GameCopy() / kStageMod);
  Start();
  ASSERT_FALSE(editor->HasStageMod());
  m_ui->OpenModelFile(kTruck);
  for (int click = 0; click < 2; ++click) {
    const std::string out = ClickMenu("Screenshot");
    // Bus and truck rows: twice in each of the two series.
    EXPECT_EQ(Lines(out, "SKIP "), Strings(4, "SKIP delivery_truck.mdl: missing metadata")) << out;
    EXPECT_TRUE(Lines(out, "wrote ").empty());
  }
  ASSERT_EQ(m_dialogs.Shown().size(), 1u);
  EXPECT_EQ(m_dialogs.Shown()[0].kind, 1);
  EXPECT_EQ(m_dialogs.Shown()[0].title, "Vehicle stage missing");
  EXPECT_EQ(m_dialogs.Shown()[0].text,
            "For best results, please install the vehicle stage mod ('" + editor->GetStageModName() + "').");
  // The truck is open again.
  EXPECT_EQ(editor->GetModelData().models.GetName(editor->GetModelId()), kTruck);
}

TEST_F(EditorScreenshotsTest, AllModelSeriesSkipWhatFailsToOpenOrHasNoAvailabilityAndCloseTheLast) {
  fs::remove_all(GameCopy() / "res/models/model/vehicle/bus");
  test_support::WriteFile(GameCopy() / "res/models/model/vehicle/bus/broken.mdl", "function data( return end\n");
  Start();
  Scene& scene = m_ui->GetScene();
  scene.fogColor = CVec3f(0.25f, 0.5f, 0.75f);
  const CVec3f lightDir = CVec3f(0, 0.6f, 0.8f);
  scene.lightDir = lightDir;
  for (const char* menu : {"GUI icons", "Website"}) {
    SCOPED_TRACE(menu);
    const std::string out = ClickMenu(menu);
    EXPECT_EQ(Lines(out, "SKIP "), (Strings{"SKIP broken.mdl: failed to open", "SKIP delivery_truck.mdl: missing metadata",
                                            "SKIP broken.mdl: failed to open", "SKIP delivery_truck.mdl: missing metadata"}))
        << out;
    EXPECT_EQ(editor->GetModelId(), -1) << "none was open before";
    EXPECT_EQ(scene.mainInstance.modelId, -1);
    EXPECT_TRUE(scene.extraInstances.empty());
    EXPECT_EQ(scene.fogColor, CVec3f(0.25f, 0.5f, 0.75f));
    EXPECT_EQ(scene.lightDir, lightDir);
  }
  EXPECT_TRUE(m_dialogs.Shown().empty());
}

TEST_F(EditorScreenshotsTest, AShotThatCannotBeWrittenIsReportedAndTheSeriesGoesOn) {
  Start();
  // A file where the small icons' folder should be.
  test_support::WriteFile(GameCopy() / (std::string(kShots) + "gui_icons/base_20"), "");
  testing::internal::CaptureStderr();
  const std::string out = ClickMenu("GUI icons");
  const std::string errors = testing::internal::GetCapturedStderr();
  const std::string icon = std::string(kShots) + "gui_icons/base/vehicle/bus/city_bus";
  EXPECT_EQ(Lines(out, "wrote "), (Strings{"wrote " + icon + ".tga", "wrote " + icon + "_cblend.tga"})) << out;
  EXPECT_NE(errors.find("screenshot failed: gui_icons/base_20/vehicle/bus/city_bus"), std::string::npos) << errors;
  EXPECT_EQ(Lines(out, "SKIP "), Strings(2, "SKIP delivery_truck.mdl: missing metadata"));
}

}  // namespace
