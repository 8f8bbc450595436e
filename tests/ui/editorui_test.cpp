/*
 * Drives the editor's main window through whole use cases and checks what the user and the
 * document would see afterwards. Input comes either as simulated keys and clicks or as direct
 * calls to the window, and frames must pass before queued work and layout show their effect. The
 * tests then compare the window's model bar and scene with the document's open model id, where -1
 * means that nothing is open, and with the reference counts in the texture manager. Several tests
 * first rewrite files in the fixture's copy of the game to provoke failures, so the files must be
 * written before the open, reload or save that reads them.
 */
#include "ui/editorui.h"
#include "ui/startup.h"

#include "editor_window_fixture.h"
#include "../lib/lua/fast_script_clock.h"

#include "data/editor.h"
#include "lib/model/io/converter_engine.h"
#include "lib/model/io/importer.h"
#include "lib/model/modeldata.h"
#include "lib/renderer/model/texturerefvisitor.h"
#include "lib/renderer/texturemanager.h"
#include "lib/ui/button.h"
#include "lib/ui/core.h"
#include "lib/ui/label.h"
#include "lib/ui/spinbox.h"
#include "lib/ui/togglebutton.h"
#include "lib/ui/ui_util.h"
#include "lib/ui/window.h"
#include "lib/util/message_box.h"
#include "ui/animationclock.h"
#include "ui/crew.h"
#include "ui/viewport.h"
#include "renderer/scene.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

using test_support::FindByText;

// Model names are relative to "res/models/model/" and serve both for opening and for comparing
// with the names that the document's model store returns.
const char* const kBus = "vehicle/bus/city_bus.mdl";
const char* const kTruck = "vehicle/truck/delivery_truck.mdl";

// The main window as the core's root over a document of a whole copy of the
// sample game.
class EditorUITest : public test_support::EditorWindowTest {
 protected:
  // The textures the model uses, each once per use.
  std::vector<engine::TextureDesc> ModelTextures(int modelId) {
    // Two visits that cancel out: the first, with true, takes a reference for each use and records
    // its descriptor; the second, with false, gives the references back. Without the second visit
    // the tests that expect a count of 0 after a close would fail because of this helper's own
    // references.
    std::vector<engine::TextureDesc> list;
    render_util::CreateTextureRefVisitor(&editor->GetModelData(), &Textures(), true, &list).VisitModel(modelId);
    render_util::CreateTextureRefVisitor(&editor->GetModelData(), &Textures(), false, nullptr).VisitModel(modelId);
    return list;
  }

  bool Shows(const std::string& text) { return UI::IsVisibleRecursively(FindByText(m_ui, text)); }

  // Frames pass until a visible widget reads text; it is clicked (twice: a
  // double click), and two frames run the click and the work it queues.
  void ClickWhenShown(const std::string& text, bool twice) {
    // The function has to return void because ASSERT_NE returns from it on failure. That ends the
    // helper alone: the calling test carries on with its next statement.
    UI::CComponent* target = nullptr;
    // At most ten searches, with a frame after each one that finds nothing, since lists and
    // dialogs may need a few frames to appear. The loop ends in the frame that yields a target, so
    // no extra frame passes between finding the widget and measuring its centre.
    for (int frame = 0; frame < 10 && target == nullptr; ++frame) {
      // Several widgets can hold the same text, some of them hidden. There is no break, so among
      // the visible ones the last found is clicked.
      for (UI::CComponent* comp : test_support::FindAllByText(m_ui, text)) {
        if (UI::IsVisibleRecursively(comp)) target = comp;
      }
      if (target == nullptr) NextFrame();
    }
    ASSERT_NE(target, nullptr) << text;
    const test_support::Point centre = test_support::CentreOf(target);
    MoveMouse(centre.x, centre.y);
    Click(centre.x, centre.y);
    if (twice) Click(centre.x, centre.y);
    NextFrame();
    NextFrame();
  }
};

// The second list names texts that belong to widgets which exist but are hidden at the start,
// together with editors and hints that need an open model or a choice. The model bar is a case
// between the two: visible, yet disabled until a model opens.
TEST_F(EditorUITest, StartsWithItsTextsShownOrHiddenAndTheModelBarDisabled) {
  for (const char* text : {"Open", "Close", "Screenshot", "Options", "Material:", "Animation:", "Play", "Loop"}) {
    EXPECT_TRUE(Shows(text)) << text;
  }
  for (const char* text : {"Import", "Save", "GUI icons", "Website", "Vehicle", "Model", "Metadata", "Materials",
                           "Color:", "Metadata editor", "Materials editor", "Select texture...", "Color picker",
                           "No metadata available!", "No materials available!"}) {
    EXPECT_FALSE(Shows(text)) << text;
  }
  EXPECT_FALSE(UI::IsVisibleRecursively(m_ui->GetModalOverlay()));
  EXPECT_FALSE(m_ui->GetModelBar()->IsEnabled());
  EXPECT_TRUE(UI::IsVisibleRecursively(m_ui->GetModelBar()));
  const UI::EditorUI::ModelBarItems bar = m_ui->GetModelBarItems();
  // With no model there is nothing to choose from, so both ranges are the single value 0; opening
  // the bus later raises the material maximum to 1.
  for (const UI::SpinBox* spin : {bar.material, bar.animation}) {
    EXPECT_EQ(spin->GetMinimum(), 0);
    EXPECT_EQ(spin->GetMaximum(), 0);
  }
  EXPECT_FALSE(UI::IsVisibleRecursively(bar.color));
  // The window itself holds the focus from the start, so a key such as R can be typed without
  // clicking anything first.
  EXPECT_EQ(Core().GetFocus(), m_ui);
}

TEST_F(EditorUITest, RReloadsTheShadersWithAnyModifiersAndOnlyWhenPressed) {
  for (int modifiers : {0, int(KMOD_LSHIFT), int(KMOD_LCTRL)}) {
    // The capture spans the press, the release and a frame after each. Comparing the whole output,
    // not searching in it, makes a second reload on release fail the test, as would any other line
    // printed meanwhile.
    testing::internal::CaptureStdout();
    KeyDown(SDLK_r, modifiers);
    NextFrame();
    KeyUp(SDLK_r, modifiers);
    NextFrame();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "reloading shaders...\n") << modifiers;
  }
}

TEST_F(EditorUITest, AFailedShaderReloadIsReportedAndTheWindowGoesOn) {
  // This frame comes before the shader file is broken so that the program is linked from the good
  // source. The reload then has something to compile again, and the error arises there and not at
  // first use.
  NextFrame();
  // The viewport's room is drawn with "noTexture"; the reload compiles every
  // shader of the linked programs again.
  for (const char* file : {"res/shaders/gen/noTexture.vs"}) {
    test_support::WriteFile(GameCopy() / file, "#version 150 core\nthis does not compile\n");
  }
  testing::internal::CaptureStderr();
  TypeKey(SDLK_r);
  NextFrame();
  const std::string errors = testing::internal::GetCapturedStderr();
  // Once, followed by the diagnostic (the compiler's log comes before it).
  const std::string failure = "\nShader reload failed!\n\n";
  const std::size_t at = errors.find(failure);
  // Stops here if the message is absent, because the two searches below start from its position;
  // the second of them thereby also checks that the exception's name follows the message.
  ASSERT_NE(at, std::string::npos) << errors;
  EXPECT_EQ(errors.find(failure, at + 1), std::string::npos) << errors;
  EXPECT_NE(errors.find("GL::CompileException", at), std::string::npos) << errors;
  NextFrame();
  // Another frame after the failure, then the exit code: the core must still be running, not
  // merely have survived the reload itself.
  EXPECT_EQ(Core().GetExitCode(), UI::CCore::RUNNING);
}

TEST_F(EditorUITest, OpeningFillsTheModelBarAndClosingEmptiesItAgain) {
  m_ui->OpenModelFile(kBus);
  NextFrame();
  // Ids of open models start at 0, so the check is for at least 0, not for a true value.
  const int bus = editor->GetModelId();
  ASSERT_GE(bus, 0);
  const UI::EditorUI::ModelBarItems bar = m_ui->GetModelBarItems();
  EXPECT_TRUE(m_ui->GetModelBar()->IsEnabled());
  // The bus has two material configurations, 0 and 1. The test that sets the spin box to 1 depends
  // on this.
  EXPECT_EQ(bar.material->GetMaximum(), 1);
  EXPECT_EQ(bar.color->GetMinimum(), -1);
  ASSERT_FALSE(m_ui->GetModelAnimationNames().empty());
  EXPECT_EQ(bar.animationName->GetText(), m_ui->GetModelAnimationNames().front());
  EXPECT_TRUE(bar.play->IsEnabled());
  EXPECT_EQ(m_ui->GetScene().mainInstance.modelId, bus);
  // The reference object stands beside it, with the bus's driver.
  ASSERT_FALSE(m_ui->GetScene().extraInstances.empty());
  EXPECT_EQ(editor->GetModelData().models.GetName(m_ui->GetScene().extraInstances.front().modelId), "_ref_obj.mdl");

  m_ui->Close();
  NextFrame();
  EXPECT_EQ(editor->GetModelId(), -1);
  EXPECT_FALSE(m_ui->GetModelBar()->IsEnabled());
  EXPECT_EQ(m_ui->GetScene().mainInstance.modelId, -1);
  EXPECT_TRUE(m_ui->GetScene().extraInstances.empty());
  EXPECT_TRUE(m_ui->GetModelAnimationNames().empty());
}

TEST_F(EditorUITest, TextureReferencesBalanceAfterCloseAndANewOpen) {
  m_ui->OpenModelFile(kBus);
  const std::vector<engine::TextureDesc> busTextures = ModelTextures(editor->GetModelId());
  // Entry 0 of the extra instances is the reference object, whose textures must be released as
  // well as the bus's. at() throws if the list is empty, so a missing object fails the test
  // instead of reading past the end.
  const std::vector<engine::TextureDesc> staffTextures = ModelTextures(m_ui->GetScene().extraInstances.at(0).modelId);
  ASSERT_FALSE(busTextures.empty());
  ASSERT_FALSE(staffTextures.empty());
  // At least 1, not exactly 1: a texture used by several materials or by several models in the
  // scene holds more than one reference.
  for (const engine::TextureDesc& desc : busTextures) EXPECT_GE(Textures().GetRefCount(desc), 1) << desc.fileName;
  NextFrame();
  m_ui->Close();
  // The truck opens right after the close, with no frame between, so references that wait for a
  // later frame to be dropped would have to survive this order too.
  m_ui->OpenModelFile(kTruck);
  const std::vector<engine::TextureDesc> truckTextures = ModelTextures(editor->GetModelId());
  NextFrame();
  m_ui->Close();
  for (const auto* list : {&busTextures, &staffTextures, &truckTextures}) {
    for (const engine::TextureDesc& desc : *list) EXPECT_EQ(Textures().GetRefCount(desc), 0) << desc.fileName;
  }
  // This one reference belongs to the window, not to a model, and so outlasts every close. The
  // destruction test at the end expects it to fall to 0 once the window is deleted.
  EXPECT_EQ(Textures().GetRefCount(MakeCustomTextureDesc("player-logo-array")), 1);
}

TEST_F(EditorUITest, ChoosingAMaterialConfigurationResetsTheMainInstance) {
  m_ui->OpenModelFile(kBus);
  // Each field is given a value that a fresh instance does not have, including one matrix element
  // that is 0 in the identity. A field that the reset forgot would therefore show up below.
  ModelInstance& main = m_ui->GetScene().mainInstance;
  main.event = "door";
  main.time = 5000;
  main.loop = true;
  main.transf[12] = 3.0f;
  // The value goes through the spin box, as a user's choice would, so that the window's own
  // reaction to the change is what resets the instance.
  m_ui->GetModelBarItems().material->SetValue(1);
  const ModelInstance& fresh = m_ui->GetScene().mainInstance;
  EXPECT_EQ(fresh.modelId, editor->GetModelId());
  EXPECT_EQ(fresh.matConfig, 1);
  EXPECT_EQ(fresh.transf, CMat4f::Identity());
  EXPECT_TRUE(fresh.attr.empty());
  EXPECT_TRUE(fresh.attrPos.empty());
  EXPECT_TRUE(fresh.event.empty());
  EXPECT_FALSE(fresh.loop);
  EXPECT_EQ(fresh.time, 0);
  EXPECT_EQ(fresh.startTime, -1);
}

TEST_F(EditorUITest, PlayAndLoopReachEveryInstance) {
  m_ui->OpenModelFile(kBus);
  Scene& scene = m_ui->GetScene();
  ASSERT_FALSE(scene.extraInstances.empty());
  // A marker time: finding 0 after the click proves that Play restarted both instances, whereas an
  // untouched 0 would prove nothing.
  for (ModelInstance* instance : {&scene.mainInstance, &scene.extraInstances.front()}) instance->time = 777;
  const UI::EditorUI::ModelBarItems bar = m_ui->GetModelBarItems();
  bar.play->Click();
  bar.loop->SetChecked(true, true);
  // The bar selects the first animation when a model opens, so this is the event that Play must
  // hand to the bus and to the instance beside it.
  const std::string& first = m_ui->GetModelAnimationNames().front();
  for (const ModelInstance* instance : {&scene.mainInstance, &scene.extraInstances.front()}) {
    EXPECT_EQ(instance->event, first);
    EXPECT_EQ(instance->time, 0);
    EXPECT_TRUE(instance->loop);
  }
  bar.loop->SetChecked(false, true);
  EXPECT_FALSE(scene.mainInstance.loop);
  EXPECT_FALSE(scene.extraInstances.front().loop);
}

// A fresh main instance (a material chosen, the model opened again) loops while
// "Loop" is lit, as do the reference object and the crew: "greet" goes round.
TEST_F(EditorUITest, WhileLoopIsLitFreshInstancesLoop) {
  m_ui->OpenModelFile(kBus);
  NextFrame();
  const UI::EditorUI::ModelBarItems bar = m_ui->GetModelBarItems();
  ClickOn(bar.loop);
  ASSERT_TRUE(bar.loop->IsChecked());
  // The order of the cases matters. The first raises the material configuration from 0 to 1; the
  // second closes and opens the bus, which must bring it back to 0 while the lit toggle, being
  // part of the window, stays lit.
  const struct {
    const char* what;
    std::function<void()> renew;
    int matConfig;
  } cases[] = {
      {"after a material change", [&] { ClickOn(bar.material->GetIncrementButton()); }, 1},
      {"after a reopen",
       [&] {
         m_ui->Close();
         m_ui->OpenModelFile(kBus);
         NextFrame();
       },
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.renew();
    const Scene& scene = m_ui->GetScene();
    ASSERT_EQ(scene.mainInstance.matConfig, c.matConfig);
    EXPECT_TRUE(bar.loop->IsChecked());
    EXPECT_TRUE(scene.mainInstance.loop);
    ASSERT_FALSE(scene.extraInstances.empty());
    for (const ModelInstance& instance : scene.extraInstances) EXPECT_TRUE(instance.loop);

    // The selection may start at another animation, so the arrow is clicked until the name
    // matches. The limit of four clicks keeps a model without "greet" from looping forever; the
    // assertion after it then reports the name that was reached.
    for (int i = 0; i < 4 && bar.animationName->GetText() != "greet"; ++i) ClickOn(bar.animation->GetIncrementButton());
    ASSERT_EQ(bar.animationName->GetText(), "greet");
    ClickOn(bar.play);
    const std::int64_t duration =
        GetEventDuration(editor->GetModelData(), *editor->GetModelData().models.Get(editor->GetModelId()), "greet");
    ASSERT_GT(duration, 0);
    // Three steps of half the length move the clock past one whole pass. For a length of 2000 the
    // steps are 1000 each, 3000 together: an instance that does not loop would stand at its end,
    // while a looping one has wrapped to a time below 2000.
    for (int i = 0; i < 3; ++i) Frame(m_time += duration / 2);
    EXPECT_EQ(scene.mainInstance.event, "greet");
    EXPECT_LT(scene.mainInstance.time, duration) << "stopped at the end";
  }
}

// Ctrl + drag turns the bus: the people on its seats ride along, turned before
// or after it opened; the reference object keeps its place.
TEST_F(EditorUITest, CrewAndPassengersKeepTheirSeatsOnTheTurnedModel) {
  // A share of 1.0 fills the passenger seats, which makes the number of people predictable; the
  // same 1.0 is handed to GetCrewAndPassengers below so that both lists match.
  m_ui->GetOptions().passengers = 1.0f;
  const UI::CRect& view = m_ui->GetViewport()->GetRect();
  const test_support::Point from = test_support::CentreOf(m_ui->GetViewport());
  // The drag goes 40 pixels to the right of the centre and has to end inside the viewport, so a
  // window too narrow for it stops the test here.
  ASSERT_LT(from.x + 40, view.x + view.width);
  const auto turn = [&] {
    // The modifier is set in SDL's global keyboard state, not by a key event. It is put back to
    // KMOD_NONE after the drag because the state would otherwise leak into the clicks and drags
    // that follow.
    SDL_SetModState(KMOD_LCTRL);
    MoveMouse(from.x, from.y);
    PressButton(from.x, from.y);
    MoveMouse(from.x + 40, from.y);
    ReleaseButton(from.x + 40, from.y);
    NextFrame();
    SDL_SetModState(KMOD_NONE);
  };
  struct Case {
    const char* what;
    bool turnBeforeOpening;
  };
  for (const Case& c : {Case{"turned after opening", false}, Case{"opened turned", true}}) {
    SCOPED_TRACE(c.what);
    if (c.turnBeforeOpening) turn();
    m_ui->OpenModelFile(kBus);
    if (!c.turnBeforeOpening) turn();
    NextFrame();
    const Scene& scene = m_ui->GetScene();
    const CMat4f rotation = m_ui->GetViewport()->GetModelRotation();
    // Guards against a test that passes for nothing: if the drag had not turned the model, turned
    // and unturned places would be equal and the comparisons below would hold anyway.
    ASSERT_NE(rotation, CMat4f::Identity());
    EXPECT_EQ(scene.mainInstance.transf, rotation);
    // A copy, so that the scene stays as it is. With the identity in place of the rotation,
    // GetCrewAndPassengers gives the seats of the unturned bus, from which the expected places are
    // worked out independently of the window.
    ModelInstance unturned = scene.mainInstance;
    unturned.transf = CMat4f::Identity();
    const std::vector<ModelInstance> people = GetCrewAndPassengers(editor.get(), unturned, 1.0f);
    ASSERT_EQ(people.size(), 2u) << "the driver and a passenger";
    // One reference object plus the people. It comes first, hence the offset of 1 when person i is
    // looked up: the driver and the passenger are entries 1 and 2.
    ASSERT_EQ(scene.extraInstances.size(), 1 + people.size());
    EXPECT_EQ(editor->GetModelData().models.GetName(scene.extraInstances[0].modelId), "_ref_obj.mdl");
    EXPECT_EQ(scene.extraInstances[0].transf, CMat4f::Identity());
    for (std::size_t i = 0; i < people.size(); ++i) {
      const CMat4f expected = rotation * people[i].transf;
      // The sixteen elements are compared with a small tolerance, since the window may multiply in
      // another order and floating point results then differ in the last digits.
      for (int k = 0; k < 16; ++k) EXPECT_NEAR(scene.extraInstances[1 + i].transf.m[k], expected.m[k], 1e-5f) << i;
    }
    m_ui->Close();
  }
}

TEST_F(EditorUITest, RefusesAReferenceObjectOutsideTheModelFolder) {
  // The file lies in "res/models/", one level above the model folder. Its script raises an error
  // with a recognisable text, so the captured output tells whether it was run.
  test_support::WriteFile(GameCopy() / "res/models/outside.mdl",
                          "function data() error('this file must not run') end\n");
  // The names cover climbing out with "..", a path from the root with a slash, one with a
  // backslash, and a file that does not exist. The last one leads back to the real reference
  // object inside the folder, yet is expected to be refused as well, so it is the spelling that
  // counts and not just where the path ends.
  for (const char* name : {"../outside.mdl", "/res/models/outside.mdl", "\\outside.mdl", "missing.mdl",
                           "vehicle/bus/../../_ref_obj.mdl"}) {
    m_ui->GetOptions().refObjectFile = name;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    m_ui->OpenModelFile(kBus);
    const std::string output = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    // Only the bus's crew stands beside it.
    for (const ModelInstance& extra : m_ui->GetScene().extraInstances) {
      EXPECT_NE(editor->GetModelData().models.GetName(extra.modelId), name);
      EXPECT_NE(editor->GetModelData().models.GetName(extra.modelId), "_ref_obj.mdl");
    }
    EXPECT_EQ(output.find("must not run"), std::string::npos) << name << ": " << output;
    m_ui->Close();
  }
}

TEST_F(EditorUITest, OpeningASecondModelFromTheDialogClosesTheFirst) {
  ClickWhenShown("Open", false);
  ClickWhenShown("vehicle", false);
  ClickWhenShown("bus", false);
  ClickWhenShown("city_bus", true);
  const int bus = editor->GetModelId();
  ASSERT_GE(bus, 0);
  const std::vector<engine::TextureDesc> busTextures = ModelTextures(bus);
  // The dialog is still open in the bus folder after the first model, so the test goes up with
  // ".." and down into the truck folder without clicking "Open" again.
  ClickWhenShown("..", false);
  ClickWhenShown("truck", false);
  ClickWhenShown("delivery_truck", true);
  ASSERT_GE(editor->GetModelId(), 0);
  EXPECT_EQ(editor->GetModelData().models.GetName(editor->GetModelId()), kTruck);
  std::size_t dropped = 0;
  // Adds 1 for each list entry whose count is now 0. A texture the bus uses twice counts twice,
  // which does no harm as the check is merely for more than none.
  for (const engine::TextureDesc& desc : busTextures) dropped += Textures().GetRefCount(desc) == 0;
  // The reference staff's textures stay with the truck; the bus's own go.
  EXPECT_GT(dropped, 0u);
  for (const engine::TextureDesc& desc : ModelTextures(editor->GetModelId())) {
    EXPECT_GE(Textures().GetRefCount(desc), 1) << desc.fileName;
  }
}

TEST_F(EditorUITest, AnImportWithoutAPlugInOpensNothingButMarksTheWindowAsImported) {
  test_support::WriteFile(GameCopy() / "userdata/import/lorry.fbx", "not read");
  // The hidden toggle, shown for the test.
  UI::CComponent* import = FindByText(m_ui, "Import");
  while (dynamic_cast<UI::ToggleButton*>(import) == nullptr) import = import->GetParent();
  import->SetVisible(true, true);
  NextFrame();
  testing::internal::CaptureStdout();
  ClickWhenShown("Import", false);
  ClickWhenShown("lorry", true);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("error: fbx plugin not found!"), std::string::npos) << out;
  // The mark is set by the attempt, not by its success: the window counts as imported although the
  // document still has no model and the bar stays disabled.
  EXPECT_TRUE(m_ui->IsImported());
  EXPECT_EQ(editor->GetModelId(), -1);
  EXPECT_FALSE(m_ui->GetModelBar()->IsEnabled());
}

TEST_F(EditorUITest, TheTramDrawsWithItsPlayerLogoMaterials) {
  NextFrame();
  DrawFrame();
  const UI::CRect& view = m_ui->GetViewport()->GetRect();
  const int x = view.x + view.width / 2;
  const int y = view.y + view.height / 2;
  // The centre pixel of the empty room is kept for comparison, because the tram is expected to
  // cover that point once it is open.
  const test_support::Rgba room = Pixel(x, y);
  m_ui->OpenModelFile("!mods/vandrelle_tram_pack_1/!vehicle/tram/tram_1925.mdl");
  ASSERT_GE(editor->GetModelId(), 0);
  NextFrame();
  DrawFrame();
  const test_support::Rgba body = Pixel(x, y);
  EXPECT_NE(body, room) << "the tram is not drawn";
  // The brightest of the three colour channels must exceed 40, so {30, 45, 20} passes and {10, 12,
  // 9} fails. Alpha is left out, as an opaque black pixel would have a high alpha.
  EXPECT_GT(std::max({body[0], body[1], body[2]}), 40) << "the tram's body is black";
}

// A failed open never ends the tool. Showing a model that the document opened can
// still fail: here the third texture of the bus raises as it loads, as a load
// that ran out of memory once did. The open is reported and leaves nothing behind
// (no model, no watcher, no texture reference), and the next open works.
TEST_F(EditorUITest, AnOpenThatFailsAfterTheDocumentOpenedIsReportedAndLeavesNothing) {
  // A first, normal open serves just to learn which textures the bus uses. It is closed again so
  // that the next open has to load them through the replaced loader.
  m_ui->OpenModelFile(kBus);
  const std::vector<engine::TextureDesc> busTextures = ModelTextures(editor->GetModelId());
  m_ui->Close();
  ASSERT_GE(busTextures.size(), 3u);
  int loads = 0;
  Textures().SetLoader([&](const FileSystem* fs, const engine::TextureDesc& desc) {
    const bool ofTheBus = std::find(busTextures.begin(), busTextures.end(), desc) != busTextures.end();
    // Textures of other models do not advance the count, so the failure hits the bus and not the
    // reference object. It happens at exactly the third load: a fourth would go through to the
    // normal loader.
    if (ofTheBus && ++loads == 3) throw std::bad_alloc();
    return tex_util::Load(fs, desc);
  });
  test_support::DialogRecorder dialogs;
  testing::internal::CaptureStderr();
  ClickWhenShown("Open", false);
  ClickWhenShown("vehicle", false);
  ClickWhenShown("bus", false);
  ClickWhenShown("city_bus", true);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("Could not open the model: std::bad_alloc"), std::string::npos) << errors;
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].title, "Could not open the model");
  EXPECT_EQ(editor->GetModelId(), -1);
  EXPECT_EQ(m_ui->GetFileChangeTracker(), nullptr);
  EXPECT_FALSE(m_ui->GetModelBar()->IsEnabled());
  for (const engine::TextureDesc& desc : busTextures) EXPECT_EQ(Textures().GetRefCount(desc), 0) << desc.fileName;

  Textures().SetLoader(tex_util::Load);
  // The dialog is still open in the bus folder after the failure, so a double click on the same
  // entry is enough to try again with the normal loader.
  ClickWhenShown("city_bus", true);
  ASSERT_GE(editor->GetModelId(), 0);
  EXPECT_NE(m_ui->GetFileChangeTracker(), nullptr);
  for (const engine::TextureDesc& desc : busTextures) EXPECT_GE(Textures().GetRefCount(desc), 1) << desc.fileName;
}

// The reference object and the 17 person models of the crew and passengers,
// each made busy for nine seconds of script time: an open has ten seconds for
// the model and everything it loads after it, so the open of the bus from the
// dialog ends in the first person model with the report of a failed open naming
// it, and the person models after it never run. The screenshot series' open of
// the bus ends so too and skips it, and so does its reopen of the bus that was
// open before it. Nothing stays open, and a model without people opens next.
TEST_F(EditorUITest, AnOpenAndWhatItLoadsAfterTheModelShareOneTimeLimit) {
  const char* const busy[] = {"_ref_obj.mdl",    "cman0016.mdl",     "cman0017.mdl",          "cman0021.mdl",
                              "cman0022.mdl",    "cwom0018.mdl",     "cwom0019.mdl",          "cwom0023.mdl",
                              "cwom0024.mdl",    "kvman0001.mdl",    "kvman0001_02.mdl",      "kvwom0001.mdl",
                              "kvwom0002.mdl",   "urban_driver.mdl", "urban_driver_1850.mdl", "wman0001.mdl",
                              "wman0001_02.mdl", "wman0002.mdl"};
  // The bus opens while its scripts are still quick. It is then the model that the screenshot
  // series finds open and tries to reopen at its end.
  m_ui->OpenModelFile(kBus);
  ASSERT_GE(editor->GetModelId(), 0);
  for (const char* name : busy) {
    const std::string path = GameCopy() / (std::string("res/models/model/") + name);
    // The original text is read in full before WriteFile overwrites the file, and follows the loop
    // so that the model stays valid. The printed line shows later which scripts were started.
    test_support::WriteFile(path, "print('running " + std::string(name) + "') for i = 1, 9000000 do end\n" +
                                      test_support::ReadFile(path));
  }
  // A look every 10,000 instructions, 10 ms each: the loops above take 9 seconds.
  const lua_test::FastScriptClock clock(std::chrono::milliseconds(10));
  const auto nothingOpen = [&] {
    return editor->GetModelId() < 0 && m_ui->GetFileChangeTracker() == nullptr &&
           m_ui->GetScene().extraInstances.empty();
  };
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  m_ui->MakeVehicleScreenshots("res/models/model/", true, false, false, false, false, 8, "shots/", "", "", "", false,
                               1.0f, -1, -1, 0, -1, -1, "", kBus);
  // Taken now, because the open from the dialog below would change the state, but checked later,
  // once the captured output is available.
  const bool nothingOpenAfterTheSeries = nothingOpen();
  // Created after the series, so that the single message box expected below can be counted for the
  // dialog's open alone.
  test_support::DialogRecorder dialogs;
  ClickWhenShown("Open", false);
  ClickWhenShown("vehicle", false);
  ClickWhenShown("bus", false);
  ClickWhenShown("city_bus", true);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("SKIP city_bus.mdl: failed to open"), std::string::npos) << out;
  EXPECT_NE(err.find("could not open vehicle/bus/city_bus.mdl again"), std::string::npos) << err;
  EXPECT_TRUE(nothingOpenAfterTheSeries);
  ASSERT_EQ(dialogs.Shown().size(), 1u) << out << err;
  EXPECT_EQ(dialogs.Shown()[0].title, "Could not open the model");
  EXPECT_EQ(dialogs.Shown()[0].text,
            "cman0016.mdl: script took too long (the data files of this open ran for more than 10 s together)");
  EXPECT_NE(out.find("running cman0016.mdl"), std::string::npos) << out;
  EXPECT_EQ(out.find("running cman0017.mdl"), std::string::npos) << out;
  EXPECT_TRUE(nothingOpen());

  // The slow scripts and the fast clock are still in place. The reference object's nine seconds
  // alone fit into ten, and a tree brings no people to exceed them.
  m_ui->OpenModelFile("tree/broadleaf_tree.mdl");
  EXPECT_GE(editor->GetModelId(), 0);
}

// A material may name a texture that the file system refuses: "!!x.tga" is a
// prefixed name without its mod folder. The texture is the fallback image, the
// load says so, and the model opens and draws.
TEST_F(EditorUITest, AModelWhoseMaterialNamesATextureTheFileSystemRefusesOpensAndDrawsWithTheFallback) {
  test_support::WriteFile(GameCopy() / "res/models/material/ref_obj/scale_staff_red.mtl",
                          "function data() return { type = 'PHYSICAL', params = { map_albedo = { fileName = '!!x.tga', "
                          "magFilter = 'LINEAR', minFilter = 'LINEAR_MIPMAP_LINEAR' } } } end\n");
  test_support::WriteFile(GameCopy() / "res/models/model/staff.mdl",
                          "function data() return { lods = { { children = { { type = 'MESH', id = "
                          "'ref_obj/scale_staff.msh' } }, matConfigs = { { 0 } } } } } end\n");
  NextFrame();
  DrawFrame();
  const UI::CRect& view = m_ui->GetViewport()->GetRect();
  std::vector<test_support::Rgba> room;
  // Below the lines of text that the viewport writes over its top.
  const auto grid = [&](const std::function<void(int, int)>& at) {
    // Every second pixel in both directions is sampled, one out of each block of four. Both passes
    // must visit the points in the same order, since the second one matches them with the stored
    // colours by a running index.
    for (int y = view.y + view.height / 4; y < view.y + view.height; y += 2) {
      for (int x = view.x; x < view.x + view.width; x += 2) at(x, y);
    }
  };
  grid([&](int x, int y) { room.push_back(Pixel(x, y)); });

  testing::internal::CaptureStdout();
  m_ui->OpenModelFile("staff.mdl");
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_GE(editor->GetModelId(), 0);
  EXPECT_NE(out.find("texture load error: !!x.tga: Malformed prefixed resource name: !!x.tga\n"), std::string::npos)
      << out;
  const std::vector<engine::TextureDesc> used = ModelTextures(editor->GetModelId());
  const auto refused = std::find_if(used.begin(), used.end(),
                                    [](const engine::TextureDesc& desc) { return desc.fileName == "!!x.tga"; });
  ASSERT_NE(refused, used.end());
  const Texture& fallback = Textures().Get(*refused);
  // The refused name still yields a real texture with an id, and its size of 4 by 4 identifies the
  // fallback image.
  EXPECT_NE(fallback.id, 0u);
  EXPECT_EQ(std::vector<int>({fallback.width, fallback.height}), std::vector<int>({4, 4}));

  NextFrame();
  DrawFrame();
  std::size_t i = 0;
  int changed = 0;
  grid([&](int x, int y) { changed += Pixel(x, y) != room[i++] ? 1 : 0; });
  // More than 50 changed samples stand for roughly 200 pixels, which keeps a few stray differences
  // from passing as a drawn model.
  EXPECT_GT(changed, 50) << "the staff is not drawn";
}

// Building models below "building/era_a/", one in a sub-folder and one broken.
void WriteBuildings(const test_support::TempDir& game) {
  const std::string folder = game / "res/models/model/building/era_a/";
  const auto building = [](const std::string& box) {
    return "function data() return { lods = { { children = { { type = \"MESH\", id = \"ref_obj/scale_staff.msh\" } }, "
           "matConfigs = { { 0 } } } }, boundingInfo = " +
           box + " } end\n";
  };
  // The footprint comes from the x and y of the two corners; z is ignored. Here x runs from -1 to
  // 3 and y from -2.5 to 4.25, which gives the four printed points (-1, -2.5), (3, -2.5), (3,
  // 4.25) and (-1, 4.25).
  test_support::WriteFile(folder + "house.mdl", building("{ bbMin = { -1, -2.5, 0 }, bbMax = { 3, 4.25, 5 } }"));
  test_support::WriteFile(folder + "sheds/shed.mdl", building("{ bbMin = { 0, 0, 0 }, bbMax = { 1.5, 2, 1 } }"));
  test_support::WriteFile(folder + "broken.mdl", "function data() error('broken on purpose') end\n");
}

TEST_F(EditorUITest, PrintsTheFootprintOfEveryBuildingAndSkipsOneThatDoesNotOpen) {
  WriteBuildings(GameCopy());
  m_ui->OpenModelFile(kBus);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  m_ui->PrintFootprints("res/models/model/");
  const std::string out = testing::internal::GetCapturedStdout();
  // The text is not needed, but the capture has to be ended: GoogleTest allows one capture of a
  // stream at a time, and a later one would abort.
  testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("house.mdl\n    { { -1.00, -2.50 }, { 3.00, -2.50 }, { 3.00, 4.25 }, { -1.00, 4.25 } },\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("sheds/shed.mdl\n    { { 0.00, 0.00 }, { 1.50, 0.00 }, { 1.50, 2.00 }, { 0.00, 2.00 } },\n"),
            std::string::npos)
      << out;
  // A printed footprint has its file name directly before a line break. Searching with the break
  // still lets the name appear within a message about the failure.
  EXPECT_EQ(out.find("broken.mdl\n"), std::string::npos) << out;
  // The last building that opened stays open.
  EXPECT_GE(editor->GetModelId(), 0);
}

// A model whose material names a texture outside the texture folder that does
// not exist: copying the textures into the model's folder fails on Save.
void WriteModelWithAMissingOutsideTexture(const test_support::TempDir& game) {
  const std::string models = game / "res/models/";
  std::string mesh = test_support::ReadFile(models + "mesh/ref_obj/scale_staff.msh");
  for (const char* material : {"ref_obj/scale_staff_red.mtl", "ref_obj/scale_staff_white.mtl"}) {
    // Both material names in the copied mesh are redirected to the new material. If a name were
    // not in the mesh, find would return npos and replace would throw std::out_of_range, so a
    // changed sample mesh is noticed here.
    mesh.replace(mesh.find(material), std::string(material).size(), "savefail/outside.mtl");
  }
  test_support::WriteFile(models + "mesh/savefail/staff.msh", mesh);
  // The mesh's binary data lies in a second file with ".blob" added to the name, so it has to be
  // copied under the new name too. Working on copies leaves the original staff intact for the
  // reference object.
  test_support::WriteFile(models + "mesh/savefail/staff.msh.blob",
                          test_support::ReadFile(models + "mesh/ref_obj/scale_staff.msh.blob"));
  test_support::WriteFile(models + "material/savefail/outside.mtl",
                          "function data() return { type = \"PHYSICAL\", params = { map_albedo = { fileName = "
                          "\"/nowhere/missing.tga\" } } } end\n");
  test_support::WriteFile(models + "model/savefail.mdl",
                          "function data() return { lods = { { children = { { type = \"MESH\", id = "
                          "\"savefail/staff.msh\" } }, matConfigs = { { 0 } } } } } end\n");
}

TEST_F(EditorUITest, AFailedSaveIsReportedAndKeepsTheModelOpenAndWatched) {
  WriteModelWithAMissingOutsideTexture(GameCopy());
  test_support::DialogRecorder dialogs;
  testing::internal::CaptureStderr();
  m_ui->OpenModelFile("savefail.mdl");
  // The missing texture must not prevent the open; it is the save, which needs the file itself,
  // that is meant to fail.
  ASSERT_GE(editor->GetModelId(), 0);
  ASSERT_NE(m_ui->GetFileChangeTracker(), nullptr);
  const std::string before = test_support::ReadFile(GameCopy() / "res/models/model/savefail.mdl");
  m_ui->Save();
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("Could not save the model: "), std::string::npos) << errors;
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].kind, message_box::KIND_ERROR);
  EXPECT_EQ(dialogs.Shown()[0].title, "Could not save the model");
  EXPECT_GE(editor->GetModelId(), 0);
  EXPECT_NE(m_ui->GetFileChangeTracker(), nullptr);
  // The model file on disk must be unchanged, so a save that fails while copying textures must not
  // have begun to overwrite it.
  EXPECT_EQ(test_support::ReadFile(GameCopy() / "res/models/model/savefail.mdl"), before);
  NextFrame();
  m_ui->Close();
}

// A window that the test owns (not the core's root), to see what its
// destruction leaves in the texture manager.
class EditorUIDestructionTest : public test_support::EditorDocument, public test_support::UiTest {
 protected:
  EditorUIDestructionTest() {
    // The copy is made before the Editor is constructed, as the document works on the folders
    // filled here. The empty ImportPlugins gives it no importers.
    test_support::CopyFromGame(GameCopy(), {"res/models", "res/scripts", "mods", "dlcs", "userdata"});
    editor = std::make_unique<Editor>(MakeModelFolders(), Editor::ImportPlugins());
  }
};

TEST_F(EditorUIDestructionTest, DestroyingTheWindowWithAModelOpenDropsEveryReference) {
  auto* ui = new UI::EditorUI(editor.get(), "userdata/import/");
  ui->OpenModelFile(kBus);
  std::vector<engine::TextureDesc> busTextures;
  // The same pair of cancelling visits as in EditorUITest's helper, written out because this
  // fixture does not derive from that class.
  render_util::CreateTextureRefVisitor(&editor->GetModelData(), &Textures(), true, &busTextures)
      .VisitModel(editor->GetModelId());
  render_util::CreateTextureRefVisitor(&editor->GetModelData(), &Textures(), false, nullptr)
      .VisitModel(editor->GetModelId());
  ASSERT_FALSE(busTextures.empty());
  // No Close comes before this: the destructor has to close the model itself. The document
  // outlives the window, so its model id can still be read afterwards.
  delete ui;
  EXPECT_EQ(editor->GetModelId(), -1);
  for (const engine::TextureDesc& desc : busTextures) EXPECT_EQ(Textures().GetRefCount(desc), 0) << desc.fileName;
  EXPECT_EQ(Textures().GetRefCount(MakeCustomTextureDesc("player-logo-array")), 0);
}

}  // namespace
