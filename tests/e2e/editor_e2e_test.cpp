// A modder's session with the whole tool: open the bus from the open dialog,
// look at it from all sides, switch its material configuration, play an
// animation, close it, reload a broken shader, open a model of the staging area
// and quit.

#include "editor_session.h"
#include "widget_search.h"

#include "data/editor.h"
#include "lib/ui/button.h"
#include "lib/ui/core.h"
#include "lib/ui/label.h"
#include "lib/ui/spinbox.h"
#include "renderer/renderer.h"
#include "renderer/scene.h"
#include "ui/editorui.h"
#include "ui/viewport.h"

#include <SDL_keyboard.h>
#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using test_support::EditorFrame;
using Rgba = std::array<std::uint8_t, 4>;

class EditorSessionTest : public test_support::EditorE2ETest {};

// Points of the viewport (window pixels) around its centre, where the model stands.
std::vector<Rgba> ViewportSamples(EditorFrame& f) {
  const UI::CRect& view = f.Ui().GetViewport()->GetRect();
  std::vector<Rgba> samples;
  for (int dy = -60; dy <= 60; dy += 20) {
    for (int dx = -120; dx <= 120; dx += 20) {
      samples.push_back(f.Pixel(view.x + view.width / 2 + dx, view.y + view.height / 2 + dy));
    }
  }
  return samples;
}

// The renderer's lines under the frame rate for the viewport's camera.
std::vector<std::string> DebugLines(EditorFrame& f) {
  return f.Ui().GetRenderer()->GetDebugText(f.Ui().GetViewport()->GetCamera());
}

TEST_F(EditorSessionTest, OpenLookPlayCloseReloadAndOpenFromTheStagingArea) {
  test_support::EditorSession session;
  std::vector<Rgba> empty;
  std::vector<Rgba> withBus;
  session.Step([&](EditorFrame& f) {
    EXPECT_FALSE(f.Ui().GetModelBar()->IsEnabled());
    empty = ViewportSamples(f);
    f.Click("Open");
  });
  session.WaitUntil("the open dialog lists \"vehicle\"", [](EditorFrame& f) { return f.Shows("vehicle"); });
  session.Step([](EditorFrame& f) { f.Click("vehicle"); });
  session.WaitUntil("the open dialog lists \"bus\"", [](EditorFrame& f) { return f.Shows("bus"); });
  session.Step([](EditorFrame& f) { f.Click("bus"); });
  session.WaitUntil("the open dialog lists \"city_bus\"", [](EditorFrame& f) { return f.Shows("city_bus"); });
  double openClicked = 0.0;
  double busShown = 0.0;
  session.Step([&](EditorFrame& f) {
    openClicked = session.Seconds();
    f.DoubleClick("city_bus");
  });
  session.WaitUntil("the bus is open", [](EditorFrame& f) { return f.Ui().GetEditor()->GetModelId() >= 0; });
  // The frame after the one that opened it draws it.
  session.Step([&](EditorFrame&) { busShown = session.Seconds(); });
  session.Step([&](EditorFrame& f) {
    // The dialog stays until its toggle hides it.
    f.Click("Open");
  });
  session.Frames(2);
  session.Step([&](EditorFrame& f) {
    const UI::EditorUI::ModelBarItems bar = f.Ui().GetModelBarItems();
    EXPECT_TRUE(f.Ui().GetModelBar()->IsEnabled());
    EXPECT_EQ(bar.material->GetMinimum(), 0);
    EXPECT_EQ(bar.material->GetMaximum(), 1);
    EXPECT_FALSE(f.Shows("city_bus"));
    withBus = ViewportSamples(f);
    EXPECT_NE(withBus, empty) << "the bus is not drawn";
    // From the first pose the nearest level is the visible one; levels are
    // stored farthest first, so it is named 0.
    const std::vector<std::string> lines = DebugLines(f);
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "model lods: 0"), lines.end());
  });

  // Orbit with the left button, turn the model with Ctrl, zoom with the wheel.
  CVec3f eye;
  session.Step([&](EditorFrame& f) {
    eye = f.Ui().GetViewport()->GetCamera().eye;
    const test_support::Point centre = test_support::CentreOf(f.Ui().GetViewport());
    f.Input().MoveMouse(centre.x, centre.y);
    f.Input().PressButton(centre.x, centre.y);
    f.Input().MoveMouse(centre.x + 150, centre.y);
    f.Input().ReleaseButton(centre.x + 150, centre.y);
  });
  session.Frames(2);
  session.Step([&](EditorFrame& f) {
    EXPECT_NE(f.Ui().GetViewport()->GetCamera().eye, eye) << "orbiting moves the eye";
    eye = f.Ui().GetViewport()->GetCamera().eye;
    const test_support::Point centre = test_support::CentreOf(f.Ui().GetViewport());
    f.Input().MoveMouse(centre.x, centre.y);
    SDL_SetModState(KMOD_LCTRL);
    f.Input().PressButton(centre.x, centre.y);
    f.Input().MoveMouse(centre.x + 100, centre.y);
    f.Input().ReleaseButton(centre.x + 100, centre.y);
  });
  session.Frames(2);
  session.Step([&](EditorFrame& f) {
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(f.Ui().GetViewport()->GetCamera().eye, eye) << "turning the model leaves the camera";
    EXPECT_NE(f.Ui().GetViewport()->GetModelRotation(), CMat4f::Identity());
    EXPECT_EQ(f.Ui().GetScene().mainInstance.transf, f.Ui().GetViewport()->GetModelRotation());
    // The mouse is still over the viewport.
    f.Input().TurnWheel(0, 3);
  });
  session.WaitUntil("the wheel zooms in", [&](EditorFrame& f) {
    const CVec3f now = f.Ui().GetViewport()->GetCamera().eye - f.Ui().GetViewport()->GetCamera().target;
    const CVec3f before = eye - f.Ui().GetViewport()->GetCamera().target;
    return Dot(now, now) < 0.9f * Dot(before, before);
  });

  // The second material configuration, then an animation.
  session.Step([](EditorFrame& f) { f.Click(f.Ui().GetModelBarItems().material->GetIncrementButton()); });
  session.Frames(1);
  std::string animation;
  session.Step([&](EditorFrame& f) {
    EXPECT_EQ(f.Ui().GetScene().mainInstance.matConfig, 1);
    animation = f.Ui().GetModelBarItems().animationName->GetText();
    EXPECT_FALSE(animation.empty());
    f.Click("Play");
  });
  session.Frames(1);
  session.WaitUntil("the animation runs", [&](EditorFrame& f) {
    const ModelInstance& main = f.Ui().GetScene().mainInstance;
    EXPECT_EQ(main.event, animation);
    return main.time > 0;
  });

  // Close, then a shader that does not compile, reloaded with 'r', and mended.
  session.Step([](EditorFrame& f) { f.Click("Close"); });
  session.Frames(1);
  session.Step([&](EditorFrame& f) {
    EXPECT_EQ(f.Ui().GetEditor()->GetModelId(), -1);
    EXPECT_FALSE(f.Ui().GetModelBar()->IsEnabled());
    test_support::WriteFile(session.GamePath("res/shaders/gen/noTexture.vs.good"),
                            test_support::ReadFile(session.GamePath("res/shaders/gen/noTexture.vs")));
    test_support::WriteFile(session.GamePath("res/shaders/gen/noTexture.vs"), "#version 150 core\nbroken\n");
    f.Input().TypeKey(SDLK_r);
  });
  session.Frames(2);
  session.Step([&](EditorFrame& f) {
    test_support::WriteFile(session.GamePath("res/shaders/gen/noTexture.vs"),
                            test_support::ReadFile(session.GamePath("res/shaders/gen/noTexture.vs.good")));
    f.Input().TypeKey(SDLK_r, KMOD_LSHIFT);
  });
  session.Frames(2);

  // The staging area's model: up to the mod list, into the staging mod.
  session.Step([](EditorFrame& f) { f.Click("Open"); });
  for (int level = 0; level < 3; ++level) {
    session.WaitUntil("the open dialog offers \"..\"", [](EditorFrame& f) { return f.Shows(".."); });
    session.Step([](EditorFrame& f) { f.Click(".."); });
    session.Frames(2);
  }
  session.WaitUntil("the mod list", [](EditorFrame& f) { return f.Shows("(staging) work_in_progress_1"); });
  session.Step([](EditorFrame& f) { f.Click("(staging) work_in_progress_1"); });
  session.WaitUntil("the staging model", [](EditorFrame& f) { return f.Shows("park_bench"); });
  session.Step([](EditorFrame& f) { f.DoubleClick("park_bench"); });
  session.WaitUntil("the staging model is open", [](EditorFrame& f) { return f.Ui().GetEditor()->GetModelId() >= 0; });
  session.Run();
  // Figures for the log, not checked: this runs in whatever build the test has.
  std::cout << "time to the first frame: " << session.SecondsToFirstFrame() << " s; from the double click on "
            << "\"city_bus\" to its first frame: " << busShown - openClicked << " s\n";

  const std::string failure = "\nShader reload failed!\n\n";
  const std::size_t at = session.Err().find(failure);
  ASSERT_NE(at, std::string::npos) << session.Err();
  EXPECT_EQ(session.Err().find(failure, at + 1), std::string::npos) << session.Err();
  // Nothing after the failure's diagnostic, which ends with the shader's name.
  const std::string last = "] = res/shaders/gen/noTexture.vs\n";
  EXPECT_EQ(session.Err().substr(session.Err().rfind(last) + last.size()), "") << session.Err();
  std::size_t reloads = 0;
  for (std::size_t i = session.Out().find("reloading shaders...\n"); i != std::string::npos;
       i = session.Out().find("reloading shaders...\n", i + 1)) {
    ++reloads;
  }
  EXPECT_EQ(reloads, 2u);
  EXPECT_TRUE(session.Dialogs().empty());
}

}  // namespace
