/*
 * Drives buttons with synthetic mouse input and checks their clicks, their look and the events
 * they let through, then inspects what the factory functions build. Input is queued first and
 * takes effect when events are processed or a frame runs, so assertions follow one of these. A
 * handler on the root logs what reaches it, which makes an empty log the proof that a button
 * consumed an event. Buttons that are never placed in the tree are deleted by the test that made
 * them.
 */
#include "lib/ui/button.h"

#include "lib/audio/effect_player.h"
#include "lib/renderer/texturemanager.h"
#include "lib/ui/buttonfactory.h"
#include "lib/ui/floatinglayout.h"
#include "lib/ui/imageview.h"
#include "lib/ui/textview.h"
#include "lib/ui/togglebutton.h"
#include "lib/ui/ui_util.h"
#include "placed_test_support.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using UI::Button;
using UI::CComponent;
using UI::CRect;
using UI::LayeredImageView;
using UI::ToggleButton;

// Adds a click counter, a filtered view of the root's log and a way to tell whether a UI sound was
// started.
class ButtonTest : public test_support::PlacedTest {
 protected:
  // The root is an ancestor of each placed button, so an event shows up in its log when the button
  // has not consumed it.
  ButtonTest() { LogMouseEvents(m_root, "root"); }
  // The button at (20, 20, 100, 30), counting its clicks; a frame lays it out.
  Button* PlaceCounted(Button* button) {
    // The slot captures the fixture, so the button must not be clicked after the fixture is gone.
    // The frame at the end gives the button its rectangle; mouse positions would not hit it before
    // that.
    Place(button, CRect(20, 20, 100, 30));
    button->ConnectClicked([this] { ++m_clicks; });
    NextFrame();
    return button;
  }
  // The root's log without its hover events.
  std::vector<std::string> RootButtonEvents() {
    std::vector<std::string> kept;
    // Taking the log also empties it, so each call reports the events since the previous one.
    // Hover events are dropped because their number depends on how the mouse got there, not on the
    // click under test.
    for (const std::string& line : TakeLog()) {
      if (line.find(":enter") == std::string::npos && line.find(":leave") == std::string::npos &&
          line.find(":move") == std::string::npos) {
        kept.push_back(line);
      }
    }
    return kept;
  }
  // Stops every UI sound and takes its buffer away: a source with a buffer has
  // played since.
  void ForgetSounds() {
    for (const auto& source : Core().GetEffectPlayer().Sources()) {
      // Stop comes first because OpenAL refuses to change the buffer of a source that is playing.
      source->Stop();
      source->ClearBuffer();
    }
  }
  bool SoundPlayed() {
    const audio::SourcePool& sources = Core().GetEffectPlayer().Sources();
    // A buffer of 0 means that none is attached. This also catches a sound that has already
    // finished, which a check for playing sources would miss.
    return std::any_of(sources.begin(), sources.end(), [](const auto& s) { return s->GetInt(AL_BUFFER) != 0; });
  }
  // Goes through the same description the UI uses for its textures, so an equal id means the same
  // image.
  unsigned TextureId(const std::string& file) { return Textures().Get(UI::MakeUiTextureDesc(file)).id; }

  int m_clicks = 0;
};

TEST_F(ButtonTest, ALeftClickFiresOnceAndIsConsumedWhileOtherButtonsTravelOn) {
  Button* button = PlaceCounted(new Button(new UI::TextView("OK")));
  MoveMouse(50, 30);
  PressButton(50, 30);
  // The press is processed by itself, before the release, so that the state between the two can be
  // seen.
  Core().ProcessEvents();
  EXPECT_TRUE(button->IsPressed());
  EXPECT_TRUE(button->GetComponentFlag(UI::ACTIVE));
  ReleaseButton(50, 30);
  Core().ProcessEvents();
  EXPECT_EQ(m_clicks, 1);
  EXPECT_FALSE(button->IsPressed());
  EXPECT_FALSE(button->GetComponentFlag(UI::ACTIVE));
  EXPECT_EQ(RootButtonEvents(), std::vector<std::string>{});
  // Right and middle presses, releases and clicks reach the ancestors untouched.
  NextFrame();
  // ClickAt counts buttons from 1 while the logged events count from 0: 3 appears as b2 and 2 as
  // b1.
  ClickAt(50, 30, 3);
  ClickAt(50, 30, 2);
  Core().ProcessEvents();
  EXPECT_EQ(m_clicks, 1);
  EXPECT_FALSE(button->GetComponentFlag(UI::ACTIVE));
  EXPECT_EQ(RootButtonEvents(),
            (std::vector<std::string>{"root:press@50,30 b2", "root:release@50,30 b2", "root:click@50,30 b2",
                                      "root:press@50,30 b1", "root:release@50,30 b1", "root:click@50,30 b1"}));
  // A quick second left click is a double click: consumed as well.
  NextFrame();
  ClickAt(50, 30);
  ClickAt(50, 30);
  Core().ProcessEvents();
  // One click from before plus two now: the second click of a double click runs the slots as well,
  // so quick clicking loses none.
  EXPECT_EQ(m_clicks, 3);
  EXPECT_EQ(RootButtonEvents(), std::vector<std::string>{});
}

TEST_F(ButtonTest, AReleaseOutsideEndsThePressWithoutAClickAndOutAndBackKeepsIt) {
  Button* button = PlaceCounted(new Button(new UI::TextView("OK")));
  // The press starts on the button and the release lands far outside it. The button must still
  // receive that release, or it would stay pressed.
  DragFromTo(50, 30, 300, 300);
  Core().ProcessEvents();
  EXPECT_EQ(m_clicks, 0);
  EXPECT_FALSE(button->IsPressed());
  EXPECT_FALSE(button->GetComponentFlag(UI::ACTIVE));
  EXPECT_EQ(RootButtonEvents(), std::vector<std::string>{});  // the release was handled

  NextFrame();
  MoveMouse(50, 30);
  PressButton(50, 30);
  MoveMouse(300, 300);
  Frame(m_frameTime += 1000);
  // Pressed, but the active look shows only over the button.
  EXPECT_TRUE(button->IsPressed());
  // IsPressed follows the mouse button, whereas the active state also needs the pointer over the
  // widget. Both are needed for a release to count as a click, so the look tells the user what
  // letting go would do.
  EXPECT_NE(button->GetState(), UI::STATE_ACTIVE);
  MoveMouse(52, 31);
  Frame(m_frameTime += 1000);
  EXPECT_EQ(button->GetState(), UI::STATE_ACTIVE);
  ReleaseButton(52, 31);
  Core().ProcessEvents();
  EXPECT_EQ(m_clicks, 1);
}

TEST_F(ButtonTest, ClickFromCodeRunsTheClickedSlotsInOrder) {
  // A button may have no content, and Click needs neither a place in the tree nor a layout.
  Button* button = new Button(nullptr);
  std::vector<int> order;
  button->ConnectClicked([&] { order.push_back(1); });
  button->ConnectClicked([&] { order.push_back(2); });
  button->Click();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(button->GetContent(), nullptr);
  delete button;
}

TEST_F(ButtonTest, TheSmallFaceLayersTheIconEdgeAndBorderOfItsStyle) {
  struct Case {
    std::string icon;
    bool mainStyle;
    std::string layer0, layer1, layer2;
  };
  // An empty icon name is replaced by the plain style's own empty face, and the style decides the
  // edge and border files. The top layer's name does not follow one pattern across the two styles,
  // so the names are spelt out.
  const Case cases[] = {
      {"", false, "ui/l1_small_button_empty.tga", "ui/l1_small_button_edge.tga", "ui/l1_small_button.tga"},
      {"ui/test/checker.tga", true, "ui/test/checker.tga", "ui/main_small_button_edge.tga",
       "ui/main_small_button_border.tga"},
  };
  for (const Case& c : cases) {
    Button* button = UI::CreateSmallImageButton(c.icon, "button-dark", c.mainStyle, 0, "");
    auto* face = dynamic_cast<LayeredImageView*>(button->GetContent());
    // The assertion ends the test on a failed cast, before the face is dereferenced below.
    ASSERT_NE(face, nullptr) << c.icon;
    EXPECT_EQ(face->GetTexture(0, 0).id, TextureId(c.layer0)) << c.icon;
    EXPECT_EQ(face->GetTexture(1, 0).id, TextureId(c.layer1)) << c.icon;
    EXPECT_EQ(face->GetTexture(2, 0).id, TextureId(c.layer2)) << c.icon;
    const auto& classes = face->GetStyleClasses();
    EXPECT_NE(std::find(classes.begin(), classes.end(), "button-dark"), classes.end()) << c.icon;
    // -2 on both axes means that the factory sets no alignment of its own.
    EXPECT_EQ(button->GetOwnAlignment(), CVec2f(-2.0f, -2.0f)) << c.icon;
    delete button;
  }
}

TEST_F(ButtonTest, ContentButtonsCentreTheClassedContentOnTheFaceAndAlignLeft) {
  Button* button = UI::CreateTextButton("Open", "button-dark", false, true, "");
  EXPECT_EQ(button->GetOwnAlignment(), CVec2f(-1.0f, 0.5f));  // expands horizontally
  EXPECT_TRUE(button->GetStyleClasses().empty());
  auto* layout = dynamic_cast<UI::CFloatingLayout*>(button->GetContent());
  ASSERT_NE(layout, nullptr);
  // The order matters: the face is item 0 and the text item 1, and both share the same area.
  ASSERT_EQ(layout->NumItems(), 2);
  auto* face = dynamic_cast<LayeredImageView*>(layout->GetItem(0));
  auto* text = dynamic_cast<UI::TextView*>(layout->GetItem(1));
  ASSERT_NE(face, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetText(), "Open");
  EXPECT_EQ(text->GetStyleClasses(), std::vector<std::string>{"button-dark"});
  Place(button, CRect(10, 10, 200, 40));
  NextFrame();
  EXPECT_EQ(face->GetRect(), CRect(10, 10, 200, 40));  // the face fills
  const CRect t = text->GetRect();
  // The text is centred, within the rounding of a half.
  EXPECT_LE(std::abs(2 * (t.x - 10) + t.width - 200), 1);
  EXPECT_LE(std::abs(2 * (t.y - 10) + t.height - 40), 1);

  // Not expanding: left and centred vertically; a small content button fills its
  // face with the content, which keeps its classes.
  Button* fixed = UI::CreateTextButton("Open", "", false, false, "");
  EXPECT_EQ(fixed->GetOwnAlignment(), CVec2f(0.0f, 0.5f));
  delete fixed;
  auto* content = new CComponent("content", "");
  Button* small = UI::CreateSmallContentButton(content, "button-dark", false, false, true, "");
  Place(small, CRect(10, 100, 120, 30));
  NextFrame();
  // The small variant gives its content the whole rectangle instead of centring it, and the class
  // passed to the factory must not end up on the caller's component.
  EXPECT_EQ(content->GetRect(), CRect(10, 100, 120, 30));
  EXPECT_TRUE(content->GetStyleClasses().empty());
}

TEST_F(ButtonTest, TheSimpleAndTheImageButtonsCarryTheirClasses) {
  Button* simple = UI::CreateSimpleButton("Add");
  EXPECT_EQ(simple->GetStyleClasses(), std::vector<std::string>{"simple-button"});
  // The class is on the button and on its text alike, since the two are styled separately.
  EXPECT_EQ(dynamic_cast<CComponent*>(simple->GetContent())->GetStyleClasses(),
            std::vector<std::string>{"simple-button"});
  EXPECT_LT(simple->GetOwnAlignment().x, 0.0f);
  delete simple;

  ToggleButton* image = UI::CreateImageToggleButton("ui/test/checker.tga", "window-close", "");
  auto* view = dynamic_cast<UI::ImageView*>(image->GetContent());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetImage(), "ui/test/checker.tga");
  // The fixed class comes before the one passed in; the comparison checks the order too.
  EXPECT_EQ(view->GetStyleClasses(), (std::vector<std::string>{"color-image", "window-close"}));
  delete image;

  // One file per layer, an empty name an empty layer.
  Button* layered =
      UI::CreateLayeredImageButton("scroll-mask-image", "ui/test/checker_mask.tga", "", "ui/test/checker.tga", "");
  EXPECT_EQ(layered->GetStyleClasses(), std::vector<std::string>{"invisible"});
  auto* layers = dynamic_cast<LayeredImageView*>(layered->GetContent());
  ASSERT_NE(layers, nullptr);
  EXPECT_EQ(layers->GetStyleClasses(), std::vector<std::string>{"scroll-mask-image"});
  EXPECT_EQ(layers->GetTexture(0, 0).id, TextureId("ui/test/checker_mask.tga"));
  // The file after the empty name must stay on layer 2. Skipping the empty name would move it down
  // to layer 1.
  EXPECT_EQ(layers->GetTexture(2, 0).id, TextureId("ui/test/checker.tga"));
  delete layered;
}

TEST_F(ButtonTest, ASoundPlaysOnlyInTheMainStyleWithANameAndForAToggleOnlyWhenSwitchedOn) {
  struct Case {
    bool mainStyle;
    std::string sound;
    bool plays;
  };
  // The main style and a sound name are both required: taking either one away keeps the button
  // silent.
  const Case cases[] = {{false, "click", false}, {true, "", false}, {true, "click", true}};
  int y = 10;
  for (const Case& c : cases) {
    Place(UI::CreateTextButton("Go", "button-dark", c.mainStyle, false, c.sound), CRect(10, y, 60, 20));
    NextFrame();
    // Cleared after the layout frame and just before the click, so that a buffer found afterwards
    // can come from this click alone.
    ForgetSounds();
    ClickAt(20, y + 10);
    NextFrame();
    EXPECT_EQ(SoundPlayed(), c.plays) << c.mainStyle << " " << c.sound;
    y += 30;
  }
  ToggleButton* toggle =
      Place(UI::CreateTextToggleButton("On", "button-dark", true, false, "click"), CRect(10, 200, 60, 20));
  ToggleButton* small = Place(UI::CreateSmallImageToggleButton("", "", true, 0, "click"), CRect(100, 200, 30, 30));
  // This toggle starts switched on, so its click switches it off and must be silent. The small one
  // starts off and is clicked twice, first on with a sound, then off without.
  toggle->SetChecked(true, false);
  NextFrame();
  for (ToggleButton* button : {toggle, small, small}) {
    ForgetSounds();
    const bool switchingOn = !button->IsChecked();
    // Both toggles start at y 200 and are at least 20 high, so 210 lies inside either of them.
    ClickAt(button->GetRect().x + 5, 210);
    NextFrame();
    EXPECT_EQ(button->IsChecked(), switchingOn);
    EXPECT_EQ(SoundPlayed(), switchingOn);
  }
}

}  // namespace
