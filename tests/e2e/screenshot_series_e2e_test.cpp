// The screenshot series as a modder runs it: open the bus from the open dialog
// and click "Screenshot"; the same after editing the options and turning the
// bus; without the stage mod; "GUI icons" and "Website" over the whole model
// folder; a picture that cannot be written.

#include "editor_session.h"
#include "options_window_controls.h"
#include "widget_search.h"

#include "data/editor.h"
#include "game/globalsettings.h"
#include "lib/gl/gl.h"
#include "lib/model/modeldata.h"
#include "lib/renderer/model/texturerefvisitor.h"
#include "lib/ui/button.h"
#include "lib/ui/label.h"
#include "lib/ui/spinbox.h"
#include "lib/ui/textinputfield.h"
#include "lib/ui/togglebutton.h"
#include "lib/util/io/ltga.h"
#include "lib/util/io/png_util.h"
#include "renderer/scene.h"
#include "ui/editorui.h"
#include "ui/viewport.h"

#include <SDL.h>
#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using test_support::EditorFrame;
using test_support::OptionsField;
using test_support::Passengers;
using Strings = std::vector<std::string>;

const char* const kShots = "vandrelle/screenshots/";

class ScreenshotSeriesE2ETest : public test_support::EditorE2ETest {};

// The lines of text that begin with prefix.
Strings Lines(const std::string& text, const std::string& prefix) {
  Strings lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  }
  return lines;
}

// Steps that open a model of the game folder from the open dialog: through the
// folders, then a double click on the model's name.
void OpenFromDialog(test_support::EditorSession& session, const Strings& folders, const std::string& model) {
  session.Step([](EditorFrame& f) { f.Click("Open"); });
  for (const std::string& folder : folders) {
    session.WaitUntil("the open dialog lists \"" + folder + "\"", [folder](EditorFrame& f) { return f.Shows(folder); });
    session.Step([folder](EditorFrame& f) { f.Click(folder); });
  }
  session.WaitUntil("the open dialog lists \"" + model + "\"", [model](EditorFrame& f) { return f.Shows(model); });
  session.Step([model](EditorFrame& f) { f.DoubleClick(model); });
  session.WaitUntil("the model is open", [](EditorFrame& f) { return f.Ui().GetEditor()->GetModelId() >= 0; });
  session.Step([](EditorFrame& f) { f.Click("Open"); });
}

// A click on the menu button of that text, shown first when the menu hides it.
void ClickMenu(test_support::EditorSession& session, const std::string& text) {
  session.Step([text](EditorFrame& f) {
    for (UI::CComponent* comp : test_support::FindAllByText(&f.Ui(), text)) {
      while (comp && !dynamic_cast<UI::Button*>(comp)) comp = comp->GetParent();
      if (comp) comp->SetVisible(true, true);
    }
  });
  session.Frames(1);
  session.Step([text](EditorFrame& f) { f.Click(text); });
  session.Frames(2);
}

// The name of each extra instance's model.
Strings ExtraModels(EditorFrame& f) {
  Strings names;
  for (const ModelInstance& instance : f.Ui().GetScene().extraInstances) {
    names.push_back(f.Ui().GetEditor()->GetModelData().models.GetName(instance.modelId));
  }
  return names;
}

// The textures the open model uses, once per use.
std::size_t TextureUses(EditorFrame& f) {
  std::vector<engine::TextureDesc> list;
  const ModelData* data = &f.Ui().GetEditor()->GetModelData();
  TextureManager* textures = f.Ui().GetModelTextureManager();
  const int model = f.Ui().GetEditor()->GetModelId();
  render_util::CreateTextureRefVisitor(data, textures, true, &list).VisitModel(model);
  render_util::CreateTextureRefVisitor(data, textures, false, nullptr).VisitModel(model);
  return list.size();
}

// The colour of the z axis line.
bool IsAxisBlue(int red, int green, int blue) { return blue > red + 80 && blue > green + 80; }

// Pixels of the viewport in the colour of the z axis, in the window drawn now
// into a PNG file of that name.
int AxisBluePixels(EditorFrame& f, const std::string& name) {
  const std::string pngFile = f.SavePicture(name);
  int width = 0;
  int height = 0;
  const std::vector<unsigned char> rgba =
      png_util::Decode(png_util::LoadFile(pngFile), png_util::ColorType::RGBA, 8, &width, &height);
  const UI::CRect& view = f.Ui().GetViewport()->GetRect();
  int count = 0;
  for (int y = std::max(view.y, 0); y < std::min(view.y + view.height, height); ++y) {
    for (int x = std::max(view.x, 0); x < std::min(view.x + view.width, width); ++x) {
      const unsigned char* p = &rgba[4 * (static_cast<std::size_t>(y) * width + x)];
      count += IsAxisBlue(p[0], p[1], p[2]);
    }
  }
  return count;
}

struct Picture {
  std::string file;  // below the screenshot folder, without ".tga"
  int height;        // 0: any
};

// The orthographic pictures of "Screenshot" over the bus, each written with its
// mask: side views 5 units high at 8 pixels per unit, 20 pixels for the small
// view, 7 units at 12 on the website.
std::vector<Picture> BusOrthoPictures() {
  const std::string bus = "vehicle/bus/city_bus";
  const std::string large = "website/largeOrtho/" + bus;
  return {{"gui_icons/res/textures/ui/models_small/" + bus, 40},
          {"gui_icons/res/textures/ui/models_20/" + bus, 20},
          {"website/side/" + bus, 84},
          {large + "_side", 0},
          {large + "_top", 0},
          {large + "_front", 0}};
}

// The perspective shots, cut from 3200 x 1800.
const Strings kBusPerspectiveShots = {"website/3d/vehicle/bus/city_bus", "website/3d_special/vehicle/bus/city_bus"};

// The fourteen files: the orthographic pictures and their masks, then the
// perspective shots.
Strings BusSeriesFiles() {
  Strings files;
  for (const Picture& picture : BusOrthoPictures()) {
    files.push_back(picture.file);
    files.push_back(picture.file + "_cblend");
  }
  files.insert(files.end(), kBusPerspectiveShots.begin(), kBusPerspectiveShots.end());
  return files;
}

// The pixels of two TGA files that differ by more than tolerance levels in a
// channel; -1 when a file does not load or the two differ in size or format.
int DifferingPixels(const std::string& first, const std::string& second, int tolerance) {
  LTGA a;
  LTGA b;
  if (!a.LoadFromFile(first) || !b.LoadFromFile(second)) return -1;
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetBpp() != b.GetBpp()) return -1;
  const int channels = a.GetBpp() / 8;
  int differing = 0;
  for (int i = 0; i < a.GetWidth() * a.GetHeight(); ++i) {
    bool differs = false;
    for (int c = 0; c < channels; ++c) {
      differs = differs || std::abs(a.GetPixels()[i * channels + c] - b.GetPixels()[i * channels + c]) > tolerance;
    }
    differing += differs ? 1 : 0;
  }
  return differing;
}

std::array<float, 4> ClearColor() {
  std::array<float, 4> color{};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, color.data());
  return color;
}

TEST_F(ScreenshotSeriesE2ETest, ScreenshotWritesTheFourteenPicturesOfTheBusAndShowsItAgain) {
  test_support::EditorSession session;
  OpenFromDialog(session, {"vehicle", "bus"}, "city_bus");
  // The worn livery, and the second animation ("drive") played in a loop.
  session.Step([](EditorFrame& f) { f.Click(f.Ui().GetModelBarItems().material->GetIncrementButton()); });
  session.Step([](EditorFrame& f) { f.Click(f.Ui().GetModelBarItems().animation->GetIncrementButton()); });
  session.Step([](EditorFrame& f) { f.Click(f.Ui().GetModelBarItems().play); });
  session.Step([](EditorFrame& f) { f.Click(f.Ui().GetModelBarItems().loop); });
  session.Frames(1);
  session.Step([](EditorFrame& f) {
    const ModelInstance& main = f.Ui().GetScene().mainInstance;
    EXPECT_EQ(main.matConfig, 1);
    EXPECT_EQ(main.event, "drive");
    EXPECT_TRUE(main.loop);
  });
  Strings extrasBefore;
  std::size_t texturesBefore = 0;
  GLint maxSamples = 0;
  session.Step([&](EditorFrame& f) {
    extrasBefore = ExtraModels(f);
    texturesBefore = TextureUses(f);
  });
  double clicked = 0.0;
  double done = 0.0;
  session.Step([&](EditorFrame&) { clicked = session.Seconds(); });
  ClickMenu(session, "Screenshot");
  session.Step([&](EditorFrame& f) {
    done = session.Seconds();
    ASSERT_GE(f.Ui().GetEditor()->GetModelId(), 0);
    EXPECT_EQ(f.Ui().GetEditor()->GetModelData().models.GetName(f.Ui().GetEditor()->GetModelId()),
              "vehicle/bus/city_bus.mdl");
    EXPECT_EQ(f.Ui().GetScene().mainInstance.modelId, f.Ui().GetEditor()->GetModelId());
    EXPECT_EQ(ExtraModels(f), extrasBefore);
    EXPECT_EQ(TextureUses(f), texturesBefore);
    EXPECT_TRUE(GetAppConfig().useTextureCompression);
    // The model bar's choice is the main instance's again, shown as it was.
    const ModelInstance& main = f.Ui().GetScene().mainInstance;
    const UI::EditorUI::ModelBarItems bar = f.Ui().GetModelBarItems();
    EXPECT_EQ(main.matConfig, 1);
    EXPECT_EQ(bar.material->GetValue(), 1);
    EXPECT_EQ(main.event, "drive");
    EXPECT_TRUE(main.loop);
    EXPECT_EQ(bar.animation->GetValue(), 1);
    EXPECT_EQ(bar.animationName->GetText(), "drive");
    EXPECT_TRUE(bar.loop->IsChecked());
    // Drawn again, with the axes the options ask for.
    EXPECT_GT(AxisBluePixels(f, "after_series.png"), 0);
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  });
  session.Run();
  // A figure for the log, not checked: this runs in whatever build the test has.
  std::cout << "series of \"Screenshot\" with the frames around it: " << done - clicked << " s\n";

  const std::vector<Picture> ortho = BusOrthoPictures();
  const Strings expected = BusSeriesFiles();
  Strings wrote = Lines(session.Out(), "wrote ");
  Strings written;
  for (const std::string& file : expected) written.push_back("wrote " + std::string(kShots) + file + ".tga");
  std::sort(wrote.begin(), wrote.end());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(wrote, written) << session.Out();

  for (const std::string& file : expected) {
    SCOPED_TRACE(file);
    LTGA image;
    ASSERT_TRUE(image.LoadFromFile(session.GamePath(kShots + file + ".tga")));
    EXPECT_LE(image.GetWidth(), 3200);
    EXPECT_LE(image.GetHeight(), 1800);
    const bool mask = file.size() > 7 && file.compare(file.size() - 7, 7, "_cblend") == 0;
    const auto picture = std::find_if(ortho.begin(), ortho.end(),
                                      [&](const Picture& p) { return file == p.file || file == p.file + "_cblend"; });
    if (picture != ortho.end()) {
      EXPECT_EQ(image.GetWidth() % 4, 0);
      if (picture->height > 0) {
        EXPECT_EQ(image.GetHeight(), picture->height);
      }
    }
    if (mask) {
      EXPECT_EQ(image.GetImageType(), LImageType::itGreyscale);
      EXPECT_EQ(image.GetBpp(), 8);
      continue;
    }
    ASSERT_EQ(image.GetImageType(), LImageType::itRGBA);
    const unsigned char* pixels = image.GetPixels();
    int seen = 0;
    int axis = 0;
    for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i) {
      seen += pixels[4 * i + 3] != 0;
      axis += IsAxisBlue(pixels[4 * i], pixels[4 * i + 1], pixels[4 * i + 2]);
    }
    EXPECT_GT(seen, 0) << "the picture shows something";
    if (picture != ortho.end()) {
      EXPECT_EQ(axis, 0) << "the series draws no axes";
    }
  }
  // The series asks 8 samples of a driver that has fewer (llvmpipe: 4).
  if (maxSamples < 8) {
    EXPECT_NE(session.Out().find("Screenshot: 8 samples asked, " + std::to_string(maxSamples) + " used"),
              std::string::npos)
        << session.Out();
  }
  EXPECT_TRUE(session.Dialogs().empty());
}

// First a fresh start without the reference object and passengers; then a
// background colour typed and erased again, four passengers, the reference
// object back, the bus opened anew with them and turned. The pictures show the
// bus on its stage with its own people all the same: orthographic pictures and
// masks to 3 levels, the perspective shots but for a few dozen pixels of the
// software rasteriser.
TEST_F(ScreenshotSeriesE2ETest, AfterTheOptionsAreEditedTheSeriesWritesWhatAFreshStartWrites) {
  const std::string bus = "vehicle/bus/city_bus.mdl";
  test_support::EditorSession session;
  const std::string fresh = session.GamePath("fresh_series");
  session.Step([](EditorFrame& f) { f.Click("Options"); });
  session.WaitUntil("the Options window", [](EditorFrame& f) { return f.Shows("enable ssao"); });
  session.Step([](EditorFrame& f) { f.Click(OptionsField(f, 3)); });
  session.Step([](EditorFrame& f) {
    f.Input().TypeKey(SDLK_END);
    for (std::size_t i = 0; i < f.Ui().GetOptions().refObjectFile.size(); ++i) f.Input().TypeKey(SDLK_BACKSPACE);
  });
  session.WaitUntil("no reference object", [](EditorFrame& f) { return f.Ui().GetOptions().refObjectFile.empty(); });
  session.Step([&](EditorFrame& f) { f.Ui().OpenModelFile(bus); });
  ClickMenu(session, "Screenshot");
  session.Step([&](EditorFrame&) { boost::filesystem::rename(session.GamePath("vandrelle/screenshots"), fresh); });

  session.Step([](EditorFrame& f) { f.Click(OptionsField(f, 0)); });
  session.Step([](EditorFrame& f) { f.Input().TypeText("1"); });
  session.Step([](EditorFrame& f) { f.Input().TypeKey(SDLK_BACKSPACE); });
  for (int value = 1; value <= 4; ++value) {
    session.Step([](EditorFrame& f) { f.Click(Passengers(f)->GetIncrementButton()); });
    session.WaitUntil("passengers: " + std::to_string(value),
                      [value](EditorFrame& f) { return Passengers(f)->GetValue() == value; });
  }
  session.Step([](EditorFrame& f) { f.Click(OptionsField(f, 3)); });
  session.Step([](EditorFrame& f) { f.Input().TypeText("_ref_obj.mdl"); });
  session.WaitUntil("the reference object",
                    [](EditorFrame& f) { return f.Ui().GetOptions().refObjectFile == "_ref_obj.mdl"; });
  session.Step([&](EditorFrame& f) {
    f.Ui().Close();
    f.Ui().OpenModelFile(bus);
    EXPECT_EQ(ExtraModels(f).size(), 3u) << "the reference object, a passenger and the driver";
    EXPECT_EQ(ExtraModels(f).at(0), "_ref_obj.mdl");
    EXPECT_EQ(ClearColor(), (std::array<float, 4>{0, 0, 0, 1}));
    // Ctrl + drag over the viewport, clear of the Options window.
    const UI::CRect& view = f.Ui().GetViewport()->GetRect();
    const int x = view.x + view.width - 150;
    const int y = view.y + view.height - 100;
    SDL_SetModState(KMOD_LCTRL);
    f.Input().MoveMouse(x, y);
    f.Input().PressButton(x, y);
    f.Input().MoveMouse(x + 60, y);
    f.Input().ReleaseButton(x + 60, y);
  });
  session.Step([](EditorFrame& f) {
    SDL_SetModState(KMOD_NONE);
    EXPECT_NE(f.Ui().GetViewport()->GetModelRotation(), CMat4f::Identity());
  });
  ClickMenu(session, "Screenshot");
  session.Step([](EditorFrame&) {
    EXPECT_EQ(ClearColor(), (std::array<float, 4>{0, 0, 0, 1})) << "the window's background is given back";
  });
  session.Run();
  for (const std::string& file : BusSeriesFiles()) {
    const bool perspective =
        std::find(kBusPerspectiveShots.begin(), kBusPerspectiveShots.end(), file) != kBusPerspectiveShots.end();
    const int differing = DifferingPixels(fresh + "/" + file + ".tga", session.GamePath(kShots + file + ".tga"), 3);
    EXPECT_GE(differing, 0) << file << ": not there, or of another size";
    EXPECT_LE(differing, perspective ? 48 : 0) << file;
  }
  EXPECT_TRUE(session.Dialogs().empty());
}

TEST_F(ScreenshotSeriesE2ETest, WithoutTheStageModTheWarningComesOnceAndTheFolderSeriesSkipWhatTheyCannotShoot) {
  test_support::EditorSession session;
  boost::filesystem::remove_all(session.GamePath("mods/zentravo_vandrelle_vehicle_stage_1"));
  boost::filesystem::remove_all(session.GamePath("res/models/model/vehicle/bus"));
  test_support::WriteFile(session.GamePath("res/models/model/vehicle/bus/broken.mdl"), "function data( return end\n");
  OpenFromDialog(session, {"vehicle", "truck"}, "delivery_truck");
  ClickMenu(session, "Screenshot");
  ClickMenu(session, "Screenshot");
  const CVec3f fog(0.25f, 0.5f, 0.75f);
  const CVec3f light(0, 0.6f, 0.8f);
  session.Step([&](EditorFrame& f) {
    EXPECT_FALSE(f.Ui().GetEditor()->HasStageMod());
    f.Ui().GetScene().fogColor = fog;
    f.Ui().GetScene().lightDir = light;
  });
  ClickMenu(session, "GUI icons");
  ClickMenu(session, "Website");
  session.Step([&](EditorFrame& f) {
    // The truck is open again, the scene's light and fog as they were.
    const Editor& editor = *f.Ui().GetEditor();
    ASSERT_GE(editor.GetModelId(), 0);
    EXPECT_EQ(editor.GetModelData().models.GetName(editor.GetModelId()), "vehicle/truck/delivery_truck.mdl");
    EXPECT_EQ(f.Ui().GetScene().fogColor, fog);
    EXPECT_EQ(f.Ui().GetScene().lightDir, light);
  });
  session.Run();

  ASSERT_EQ(session.Dialogs().size(), 1u) << "once per run";
  const message_box::Request& warning = session.Dialogs()[0];
  EXPECT_EQ(warning.kind, 1);
  EXPECT_EQ(warning.title, "Vehicle stage missing");
  EXPECT_EQ(warning.text,
            "For best results, please install the vehicle stage mod ('zentravo_vandrelle_vehicle_stage').");
  // "Screenshot" takes the truck's two rows in each of its two series; the
  // folder series take the bus folder's two rows as well.
  const std::string truck = "SKIP delivery_truck.mdl: missing metadata";
  const std::string broken = "SKIP broken.mdl: failed to open";
  Strings expected(8, truck);
  for (int series = 0; series < 2; ++series) {
    for (const std::string& line : {broken, truck, broken, truck}) expected.push_back(line);
  }
  EXPECT_EQ(Lines(session.Out(), "SKIP "), expected) << session.Out();
  EXPECT_TRUE(Lines(session.Out(), "wrote ").empty());
}

TEST_F(ScreenshotSeriesE2ETest, APictureThatCannotBeWrittenIsReportedAndTheSeriesGoesOn) {
  test_support::EditorSession session;
  // A file where the small icons' folder should be.
  test_support::WriteFile(session.GamePath(std::string(kShots) + "gui_icons/base_20"), "");
  ClickMenu(session, "GUI icons");
  session.Step([](EditorFrame& f) { EXPECT_EQ(f.Ui().GetEditor()->GetModelId(), -1) << "none was open"; });
  session.Run();
  const std::string icon = std::string(kShots) + "gui_icons/base/vehicle/bus/city_bus";
  EXPECT_EQ(Lines(session.Out(), "wrote "), (Strings{"wrote " + icon + ".tga", "wrote " + icon + "_cblend.tga"}))
      << session.Out();
  EXPECT_NE(session.Err().find("screenshot failed: gui_icons/base_20/vehicle/bus/city_bus\n"), std::string::npos)
      << session.Err();
  EXPECT_EQ(Lines(session.Out(), "SKIP "), Strings(2, "SKIP delivery_truck.mdl: missing metadata"));
}

// Links in the screenshot folder, as a mod archive can carry them, lead no picture
// outside it: a link at a picture's name is replaced by the picture, a folder
// linked out is refused with its shot, and the series goes on; the next open works.
TEST_F(ScreenshotSeriesE2ETest, LinksInTheScreenshotFolderLeadNoPictureOutsideIt) {
  namespace fs = boost::filesystem;
  test_support::TempDir outside;  // outside the game folder
  test_support::WriteFile(outside / "victim", "not a screenshot");
  fs::create_directories(outside / "folder");
  test_support::EditorSession session;
  const std::string side = session.GamePath(std::string(kShots) + "website/side/vehicle/bus/city_bus.tga");
  fs::create_directories(fs::path(side).parent_path());
  fs::create_symlink(outside / "victim", side);
  fs::create_symlink(outside / "folder", session.GamePath(std::string(kShots) + "website/3d"));
  OpenFromDialog(session, {"vehicle", "bus"}, "city_bus");
  ClickMenu(session, "Screenshot");
  OpenFromDialog(session, {}, "city_bus");
  session.Step([](EditorFrame& f) {
    EXPECT_EQ(f.Ui().GetEditor()->GetModelData().models.GetName(f.Ui().GetEditor()->GetModelId()),
              "vehicle/bus/city_bus.mdl");
  });
  session.Run();

  EXPECT_TRUE(test_support::ReadFile(outside / "victim") == "not a screenshot") << "the link's target is overwritten";
  EXPECT_TRUE(fs::is_empty(outside / "folder"));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(side)));
  EXPECT_NE(session.Err().find("screenshot failed: website/3d/vehicle/bus/city_bus\n"), std::string::npos)
      << session.Err();
  EXPECT_NE(
      session.Err().find("the folder " + std::string(kShots) + "website/3d" + " lies outside the screenshot folder"),
      std::string::npos)
      << session.Err();
  // The other thirteen pictures are written.
  EXPECT_EQ(Lines(session.Out(), "wrote ").size(), 13u) << session.Out();
}

}  // namespace
