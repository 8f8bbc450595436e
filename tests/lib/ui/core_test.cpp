/*
 * Exercises the UI core's main loop and the services around it: timers, posted calls, stepping,
 * frame rate, the id and tag registries, scale, sound and fade. Most loop tests queue work that
 * writes to a log, give RunFrames a list of frame times in microseconds, and compare the log with
 * what should have run and when. The last time in such a list is the frame that quits: its timers
 * still run, but it gets no step, so step counts end one frame earlier.
 */
#include "lib/ui/core.h"

#include "lib/audio/buffer.h"
#include "lib/audio/effect_player.h"
#include "lib/audio/source.h"
#include "lib/renderer/tex_util.h"
#include "lib/renderer/texturemanager.h"
#include "lib/ui/component.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using UI::CComponent;
using UI::CCore;

class CoreTest : public test_support::UiTest {
 protected:
  CoreTest() { m_root = SetRoot(new CComponent("root", "")); }

  // A timer that logs the frame time at which it runs under its name.
  std::function<bool()> Logging(const std::string& name, bool keep = true) {
    // The name is captured by value because the timer outlives this call. The returned flag
    // decides the timer's fate: true keeps it for its next due time, false has it erased.
    return [this, name, keep] {
      m_log.push_back(name + "@" + std::to_string(Core().GetTime()));
      return keep;
    };
  }

  CComponent* m_root;
  std::vector<std::string> m_log;
};

TEST_F(CoreTest, DueTimersRunInTheOrderTheyWereAdded) {
  Core().AddTimer(m_root, Logging("a"), 100000);
  Core().AddTimer(nullptr, Logging("b"), 100000);
  // Both timers are due at 100000 and next at 200000, so the frame at 150000 logs nothing. An
  // owner of null does not change the order.
  RunFrames({0, 50000, 100000, 150000});
  EXPECT_EQ(m_log, (std::vector<std::string>{"a@100000", "b@100000"}));
}

TEST_F(CoreTest, ALateRepeatingTimerRunsOnceAFrameUntilItHasCaughtUp) {
  Core().AddTimer(m_root, Logging("t"), 100000);
  // Due times advance by the interval, not from the late frame. The run at 350000 serves the due
  // time 100000, those at 360000 and 370000 serve 200000 and 300000, and the next is 400000, so
  // 380000 stays silent.
  RunFrames({0, 350000, 360000, 370000, 380000, 400000});
  EXPECT_EQ(m_log, (std::vector<std::string>{"t@350000", "t@360000", "t@370000", "t@400000"}));
}

TEST_F(CoreTest, AFinishedTimerIsErasedWithoutSkippingTheNext) {
  Core().AddTimer(m_root, Logging("once", false), 10);
  Core().AddTimer(m_root, Logging("next"), 10);
  // This callback returns nothing, so the last argument decides about repeating: with false it
  // runs at 10 and not at 20 or 30.
  Core().AddTimer(
      m_root, [this] { m_log.push_back("wrapped"); }, 10, false);
  RunFrames({0, 10, 20, 30});
  EXPECT_EQ(m_log, (std::vector<std::string>{"once@10", "next@10", "wrapped", "next@20", "next@30"}));
}

TEST_F(CoreTest, ATimerMayAddAndRemoveTimersWhileTheTimersRun) {
  auto owner = std::make_unique<CComponent>("owner", "");
  Core().AddTimer(
      nullptr,
      [&] {
        m_log.push_back("first");
        // Takes away a timer that is due in this same frame but comes later in the list, so
        // "removed" must not appear in the log.
        Core().RemoveTimers(owner.get());
        // A timer added during the pass still gets its turn in that pass, hence "added@0". With an
        // interval of 0 it is due again in the next frame, at 5.
        Core().AddTimer(nullptr, Logging("added"), 0);
        return false;
      },
      0);
  Core().AddTimer(owner.get(), Logging("removed"), 0);
  RunFrames({0, 5});
  EXPECT_EQ(m_log, (std::vector<std::string>{"first", "added@0", "added@5"}));
}

TEST_F(CoreTest, PostedCallsRunInOrderAndACallPostedByACallRunsNextFrame) {
  Core().QueueCall(nullptr, [&] {
    m_log.push_back("a@" + std::to_string(Core().GetTime()));
    // Posted while the batch of time 0 is running, so it waits for the frame at 7 instead of
    // following "b". A call that could join its own batch might keep a frame from ending.
    Core().QueueCall(m_root, [&] { m_log.push_back("c@" + std::to_string(Core().GetTime())); });
  });
  Core().QueueCall(m_root, [&] { m_log.push_back("b@" + std::to_string(Core().GetTime())); });
  RunFrames({0, 7, 9});
  EXPECT_EQ(m_log, (std::vector<std::string>{"a@0", "b@0", "c@7"}));
}

TEST_F(CoreTest, ADestroyedComponentsCallsAndTimersDieWithIt) {
  auto* doomed = new CComponent("doomed", "");
  Core().QueueCall(doomed, [&] { m_log.push_back("queued"); });
  Core().AddTimer(doomed, Logging("timer"), 0);
  delete doomed;
  // Destroyed while its batch runs: the later call of the batch does not run.
  auto* victim = new CComponent("victim", "");
  // The victim is deleted by the first call of the batch in which its own call is already waiting.
  // Ownership therefore has to be checked as each call comes up, and the unowned call behind it
  // must still run.
  Core().QueueCall(nullptr, [&] { delete victim; });
  Core().QueueCall(victim, [&] { m_log.push_back("after its owner went"); });
  Core().QueueCall(nullptr, [&] { m_log.push_back("unowned"); });
  RunFrames({0, 1});
  EXPECT_EQ(m_log, (std::vector<std::string>{"unowned"}));
}

TEST_F(CoreTest, AnEmptyPostedCallRaisesBadFunctionCall) {
  Core().QueueCall(nullptr, std::function<void()>());
  // The events are processed directly rather than through RunFrames, which shows that the
  // exception reaches the caller of ProcessEvents.
  EXPECT_THROW(Core().ProcessEvents(), std::bad_function_call);
}

TEST_F(CoreTest, AQuitFromThePostedCallsSkipsThatFramesStepAndDraw) {
  std::vector<std::int64_t> steps;
  m_root->AddStepCallback([&](std::int64_t time, std::int64_t dt) {
    steps.push_back(time);
    steps.push_back(dt);
  });
  EXPECT_FALSE(RunFrames({0, 10, 25}));
  // The values are pairs of time and elapsed time: (0, 0) for the first frame and (10, 10) for the
  // second. The frame at 25 adds no pair because the quit comes before its step.
  EXPECT_EQ(steps, (std::vector<std::int64_t>{0, 0, 10, 10}));
  EXPECT_EQ(Core().GetExitCode(), CCore::QUIT);
  Core().QueueCall(nullptr, [&] { Core().Quit(true); });
  // Run returns the flag that was passed to Quit, which is why this run gives true and the one
  // above false.
  EXPECT_TRUE(Core().Run(&Renderer()));
  // After a run, a frame can be shown from outside the loop, events first.
  bool ran = false;
  Core().QueueCall(nullptr, [&] { ran = true; });
  // With false the posted call stays queued and is not lost: the following call with true runs it.
  Core().UpdateHACK(false);
  EXPECT_FALSE(ran);
  Core().UpdateHACK(true);
  EXPECT_TRUE(ran);
}

TEST_F(CoreTest, TheStepLetsTheTextureManagerUnloadTexturesIdleForThreeSeconds) {
  // Clears out textures left unused earlier, so that the memory figure taken next can serve as the
  // baseline to return to.
  Textures().PurgeUnused();
  const std::int64_t before = tex_util::GetTextureMemory();
  const engine::TextureDesc desc = UI::MakeStyleTextureDesc("ui/test/checker.tga");
  Textures().AddRef(desc);
  Textures().RemoveRef(desc);
  RunFrames({0, 1000000, 2000000, 2999999, 3000000});
  EXPECT_GT(tex_util::GetTextureMemory(), before);  // 2,999,999 microseconds stepped
  // The first run stepped up to 2999999, as its last frame has no step. This run steps 0 and then
  // 1 microsecond, which completes the three seconds, and the memory falls back to the baseline.
  RunFrames({0, 1, 2});
  EXPECT_EQ(tex_util::GetTextureMemory(), before);
}

TEST_F(CoreTest, TheFrameRateCountsTheFramesDrawnInEachFullSecond) {
  // The second from 0 to 1000000 holds four intervals of 250000, hence 4.
  RunFrames({0, 250000, 500000, 750000, 1000000, 1100000});
  EXPECT_FLOAT_EQ(Core().GetFps(), 4.0f);
}

TEST_F(CoreTest, ARealRunOnTheWindowQuitsThroughAPostedQuit) {
  Core().SetClockCounter(CClock::Monotonic());
  int frames = 0;
  // Declared before it is assigned so that the lambda can capture it by reference and post itself
  // again. It has to stay alive until Run returns. Each repost lands in the next frame, so the
  // third call quits in the third frame.
  std::function<void()> count;
  count = [&] {
    if (++frames == 3) {
      Core().Quit(false);
    } else {
      Core().QueueCall(m_root, count);
    }
  };
  Core().QueueCall(m_root, count);
  EXPECT_FALSE(Core().Run(&Renderer()));
  EXPECT_EQ(frames, 3);
}

TEST_F(CoreTest, TheRootHoldsTheApplicationsRootOverTheWholeWindow) {
  EXPECT_EQ(Core().GetUserRootComponent(), m_root);
  EXPECT_EQ(m_root->GetParent(), Core().GetRootComponent());
  // The rectangles are read after a frame has been drawn, since drawing lays the tree out.
  DrawFrame();
  EXPECT_EQ(Core().GetRootComponent()->GetRect(), UI::CRect(0, 0, 1024, 768));
  EXPECT_EQ(m_root->GetGeometry(), UI::CRect(0, 0, 1024, 768));
}

// Writes each registry notification as one line, so that a test can compare the kind and order of
// all of them at once.
class RecordingListener : public UI::ICoreListener {
 public:
  void OnIdAdded(const std::string& id, CComponent*) override { log.push_back("+id " + id); }
  void OnIdRemoved(const std::string& id, CComponent*) override { log.push_back("-id " + id); }
  void OnTagAdded(const std::string& tag, CComponent*) override { log.push_back("+tag " + tag); }
  void OnTagRemoved(const std::string& tag, CComponent*) override { log.push_back("-tag " + tag); }
  std::vector<std::string> log;
};

TEST_F(CoreTest, TheRegistriesFindComponentsByIdAndTagAndTellTheirListeners) {
  RecordingListener listener;
  // The listener is a local object, so it is unsubscribed again before the test ends. Tags may be
  // shared and are returned in the order they were added, while an id belongs to one component.
  Core().Subscribe(&listener);
  CComponent a("a", "");
  CComponent b("b", "");
  Core().AddId("x", &a);
  Core().AddTag("t", &a);
  Core().AddTag("t", &b);
  EXPECT_EQ(Core().GetById("x"), &a);
  EXPECT_EQ(Core().GetById("unknown"), nullptr);
  EXPECT_EQ(Core().GetByTag("t"), (std::vector<CComponent*>{&a, &b}));
  EXPECT_TRUE(Core().GetByTag("unknown").empty());
  Core().RemoveTag("t", &a);
  EXPECT_EQ(Core().GetByTag("t"), (std::vector<CComponent*>{&b}));
  Core().RemoveTag("t", &b);
  EXPECT_TRUE(Core().GetByTag("t").empty());
  Core().RemoveId("x", &a);
  Core().Unsubscribe(&listener);
  EXPECT_EQ(listener.log, (std::vector<std::string>{"+id x", "+tag t", "+tag t", "-tag t", "-tag t", "-id x"}));
}

using CoreDeathTest = CoreTest;

TEST_F(CoreDeathTest, RegistryMisuseAndASecondCoreAreBrokenInvariants) {
  // Constructing this component with "x" registers that id, so adding it for b collides, and
  // removing it on behalf of b names the wrong owner.
  CComponent a("a", "x");
  CComponent b("b", "");
  // EXPECT_DEATH matches the stderr of its child process, so dup2 sends the child's stdout there
  // first. The parent's output and registries stay untouched.
  EXPECT_DEATH((dup2(2, 1), Core().AddId("x", &b)), "Assertion `pr.second' failed");
  EXPECT_DEATH((dup2(2, 1), Core().RemoveId("x", &b)), "Assertion `it->second == comp' failed");
  EXPECT_DEATH((dup2(2, 1), Core().AddId("", &b)), "Assertion `!id.empty\\(\\)' failed");
  EXPECT_DEATH((dup2(2, 1), Core().RemoveTag("t", &b)), "Assertion `it != m_tag2comps.end\\(\\)' failed");
  EXPECT_DEATH((dup2(2, 1), CCore(UI::FONT_REGION_LATIN, "res/audio/effects/")),
               "Assertion `s_pCurrent == NULL' failed");
}

TEST_F(CoreTest, TheUiScaleIsPickedFromTheWindowSizeInQuarters) {
  struct Case {
    int width;
    int height;
    float scale;
  };
  // The scale grows more slowly than the window: 3840 x 2160 doubles 1920 x 1080 in both
  // directions but gets 1.75, not 2. Quarters are exact in a float, so comparing for equality is
  // sound.
  for (const Case& c : {Case{1024, 768, 0.75f}, Case{1366, 768, 0.75f}, Case{1600, 900, 1.0f}, Case{1920, 1080, 1.0f},
                        Case{1920, 1200, 1.0f}, Case{2560, 1440, 1.25f}, Case{3840, 2160, 1.75f}}) {
    EXPECT_EQ(CCore::ComputeUiScale(c.width, c.height), c.scale) << c.width << "x" << c.height;
  }
}

TEST_F(CoreTest, SettingTheUiScaleLaysTheTreeOutAgain) {
  DrawFrame();
  EXPECT_TRUE(m_root->IsValid());
  // A scale of 0.1 is raised to the lower limit of 0.25, and the change marks the tree as needing
  // a new layout.
  Core().SetUiScale(0.1f);
  EXPECT_EQ(Core().GetUiScale(), 0.25f);
  EXPECT_FALSE(m_root->IsValid());
  // With true the second argument is passed over and the scale comes from the window size; with
  // false that argument becomes the scale.
  Core().SetAutoUiScale(true, 1.0f);
  EXPECT_EQ(Core().GetUiScale(), 0.75f);  // the window is 1024 x 768
  Core().SetAutoUiScale(false, 1.5f);
  EXPECT_EQ(Core().GetUiScale(), 1.5f);
}

TEST_F(CoreTest, PlaySoundPlaysOneFileOfANamedEffectAndNothingForAnUnknownName) {
  Core().PlaySound("no such effect");
  EXPECT_TRUE(Core().GetEffectPlayer().Sources().empty());
  Core().PlaySound("click");
  ASSERT_EQ(Core().GetEffectPlayer().Sources().size(), 1u);
  const audio::Source& source = *Core().GetEffectPlayer().Sources().front();
  const unsigned click = Core().GetBufferCache().Get("click.wav")->GetId();
  // In OpenAL buffer 0 means no buffer, so without this check a failed load would compare equal to
  // a source that has nothing attached.
  EXPECT_NE(click, 0u);
  EXPECT_EQ(static_cast<unsigned>(source.GetInt(AL_BUFFER)), click);
}

TEST_F(CoreTest, SmallSettingsAreStoredAsTheyAreOrClamped) {
  // The fade is held within 0 to 1: 2 becomes 1, -1 becomes 0, and 0.25 is kept.
  Core().SetFade(2.0f);
  EXPECT_EQ(Core().GetFade(), 1.0f);
  Core().SetFade(0.25f);
  EXPECT_EQ(Core().GetFade(), 0.25f);
  Core().SetFade(-1.0f);
  EXPECT_EQ(Core().GetFade(), 0.0f);
  EXPECT_EQ(Core().GetWheelFactor(), 1.0f);
  Core().ShowCursor(false);
  EXPECT_FALSE(Core().IsSystemCursor());
  Core().ShowCursor(true);
}

}  // namespace
