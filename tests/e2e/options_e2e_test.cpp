// The Options and Model windows in a session with the whole tool: a background
// colour typed into "r" behind the room turned off, SSAO switched off and on,
// the bus filled with passengers, its skeleton overlay and, with the hidden
// toggle shown, its tabs of levels.

#include "editor_session.h"
#include "options_window_controls.h"
#include "widget_search.h"

#include "data/editor.h"
#include "lib/model/modeldata.h"
#include "lib/ui/button.h"
#include "lib/ui/core.h"
#include "lib/ui/spinbox.h"
#include "lib/ui/textinputfield.h"
#include "lib/ui/togglebutton.h"
#include "lib/ui/ui_util.h"
#include "lib/ui/window.h"
#include "renderer/renderer.h"
#include "renderer/scene.h"
#include "ui/editorui.h"
#include "ui/viewport.h"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using test_support::EditorFrame;
using test_support::OptionsField;
using test_support::Passengers;
using Rgba = std::array<std::uint8_t, 4>;

const char* const kBus = "vehicle/bus/city_bus.mdl";
const Rgba kRed = {255, 0, 0, 255};
const Rgba kGreen = {0, 255, 0, 255};

class OptionsSessionTest : public test_support::EditorE2ETest {};

// The window pixel where the viewport shows the world point.
test_support::Point OnScreen(EditorFrame& f, const CVec3f& world) {
  const UI::Viewport& viewport = *f.Ui().GetViewport();
  const engine::View& camera = viewport.GetCamera();
  const CVec2f p = Project(world, camera.width, camera.height, camera.viewProj);
  const UI::CRect& rect = viewport.GetRect();
  return {rect.x + static_cast<int>(p.x), rect.y + camera.height - 1 - static_cast<int>(p.y)};
}

// The pixels of a square grid of (2 n + 1) x (2 n + 1), step pixels apart, around the point.
std::vector<Rgba> Around(EditorFrame& f, const test_support::Point& at, int n, int step) {
  std::vector<Rgba> pixels;
  for (int dy = -n; dy <= n; ++dy) {
    for (int dx = -n; dx <= n; ++dx) pixels.push_back(f.Pixel(at.x + dx * step, at.y + dy * step));
  }
  return pixels;
}

bool Contains(const std::vector<Rgba>& pixels, const Rgba& color) {
  for (const Rgba& p : pixels) {
    if (p == color) return true;
  }
  return false;
}

TEST_F(OptionsSessionTest, TheOptionsDriveTheViewportAndTheModelWindowShowsTheLevels) {
  test_support::EditorSession session;
  session.Step([](EditorFrame& f) { f.Click("Options"); });
  session.WaitUntil("the Options window", [](EditorFrame& f) { return f.Shows("enable ssao"); });

  // "300" in "r", one typed digit at a time, with the room off: a red background.
  session.Step([](EditorFrame& f) { f.Click("render environment"); });
  session.Step([](EditorFrame& f) { f.Click(OptionsField(f, 0)); });
  session.Step([](EditorFrame& f) {
    for (const char* digit : {"3", "0", "0"}) f.Input().TypeText(digit);
  });
  session.Frames(1);
  session.Step([](EditorFrame& f) {
    EXPECT_EQ(OptionsField(f, 0)->GetText(), "300");
    EXPECT_FALSE(f.Ui().GetOptions().renderEnvironment);
    const UI::CRect& view = f.Ui().GetViewport()->GetRect();
    EXPECT_EQ(f.Pixel(view.x + view.width - 20, view.y + view.height - 20), kRed) << "the viewport's corner";
    f.SavePicture("vandrelle_e2e_red_background.png");
    for (int i = 0; i < 3; ++i) f.Input().TypeKey(SDLK_BACKSPACE);
  });

  // SSAO off and on again: its helper goes and comes back.
  session.Step([](EditorFrame& f) {
    EXPECT_EQ(f.Ui().GetOptions().backgroundColor, CVec3f(0, 0, 0));
    f.Click("enable ssao");
  });
  session.Frames(1);
  session.Step([](EditorFrame& f) {
    EXPECT_EQ(f.Ui().GetRenderer()->GetSsaoHelper(), nullptr);
    f.Click("enable ssao");
  });
  session.Frames(1);
  session.Step([](EditorFrame& f) {
    EXPECT_NE(f.Ui().GetRenderer()->GetSsaoHelper(), nullptr);
    // A fixed exposure from here on, so that only the people change the picture,
    // and the models as edges, so that the people show through the bus.
    f.Click("enable hdr");
  });
  session.Step([](EditorFrame& f) { f.Click("wireframe only"); });

  // "passengers:" at 4 over the open bus: the persons sit in it and are drawn.
  session.Step([](EditorFrame& f) { f.Ui().OpenModelFile(kBus); });
  session.Frames(2);
  for (int value = 1; value <= 4; ++value) {
    session.Step([](EditorFrame& f) { f.Click(Passengers(f)->GetIncrementButton()); });
    session.WaitUntil("passengers: " + std::to_string(value),
                      [value](EditorFrame& f) { return Passengers(f)->GetValue() == value; });
  }
  std::vector<std::vector<Rgba>> withPeople;
  std::vector<test_support::Point> seats;
  session.Step([&](EditorFrame& f) {
    EXPECT_EQ(f.Ui().GetOptions().passengers, 1.0f);
    const Scene& scene = f.Ui().GetScene();
    ASSERT_FALSE(scene.extraInstances.empty());
    for (const ModelInstance& person : scene.extraInstances) {
      const std::string& name = f.Ui().GetEditor()->GetModelData().models.GetName(person.modelId);
      EXPECT_EQ(name.find('/'), std::string::npos) << name << " is not a person of the model folder's root";
      seats.push_back(OnScreen(f, CVec3f(person.transf[12], person.transf[13], person.transf[14] + 0.8f)));
      withPeople.push_back(Around(f, seats.back(), 2, 2));
    }
    f.SavePicture("vandrelle_e2e_passengers.png");
    f.Click(Passengers(f)->GetDecrementButton());
  });
  for (int value = 2; value >= 0; --value) {
    session.WaitUntil("passengers: " + std::to_string(value + 1),
                      [value](EditorFrame& f) { return Passengers(f)->GetValue() == value + 1; });
    session.Step([](EditorFrame& f) { f.Click(Passengers(f)->GetDecrementButton()); });
  }
  session.WaitUntil("passengers: 0", [](EditorFrame& f) { return Passengers(f)->GetValue() == 0; });
  session.Step([&](EditorFrame& f) {
    EXPECT_TRUE(f.Ui().GetScene().extraInstances.empty()) << "no reference object after a change of passengers";
    for (std::size_t i = 0; i < seats.size(); ++i) {
      EXPECT_NE(Around(f, seats[i], 2, 2), withPeople[i]) << "person " << i << " changed nothing where it sits";
    }
    f.Click("wireframe only");
  });

  // The skeleton overlay: green at the door (a mesh), red at the driver's arm (a group).
  session.Step([](EditorFrame& f) { f.Click("render debug info"); });
  session.Frames(1);
  session.Step([](EditorFrame& f) {
    const CMat4f& transf = f.Ui().GetScene().mainInstance.transf;
    const CVec4f door = transf * CVec4f(4.2f, -1.27f, 1.5f, 1.0f);
    const CVec4f arm = transf * CVec4f(5.0f, 0.35f, 1.6f, 1.0f);
    EXPECT_TRUE(Contains(Around(f, OnScreen(f, door.Xyz()), 2, 1), kGreen)) << "the door's point";
    EXPECT_TRUE(Contains(Around(f, OnScreen(f, arm.Xyz()), 2, 1), kRed)) << "the arm's point";
    f.SavePicture("vandrelle_e2e_debug_info.png");
  });

  // The hidden "Model" toggle shown: the bus's tabs from the last level down.
  session.Step([](EditorFrame& f) { f.Ui().GetModelBarItems().model->SetVisible(true, true); });
  session.Frames(1);
  session.Step([](EditorFrame& f) { f.Click(f.Ui().GetModelBarItems().model); });
  session.WaitUntil("the Model window", [](EditorFrame& f) { return f.Shows("Lod 0"); });
  session.Step([](EditorFrame& f) {
    const int lod2 = test_support::CentreOf(f.Find("Lod 2")).x;
    const int lod1 = test_support::CentreOf(f.Find("Lod 1")).x;
    const int lod0 = test_support::CentreOf(f.Find("Lod 0")).x;
    EXPECT_LT(lod2, lod1);
    EXPECT_LT(lod1, lod0);
  });
  session.Run();
  EXPECT_TRUE(session.Dialogs().empty());
}

}  // namespace
