/*
 * Checks how EffectPlayer turns a file name into a playing OpenAL source: where the source is
 * placed, when it is used again and what happens without a context. The fixture puts a generated
 * click.wav into a temporary folder, builds a cache over that folder and a player over the cache.
 * The tests then call Play and read the resulting state back from OpenAL through the player's
 * source list.
 */
#include "lib/audio/effect_player.h"

#include "lib/audio/buffer.h"

#include "audio_test_support.h"

namespace {

using audio_test::AudioTest;
using audio_test::GetSourceFloat;
using audio_test::GetSourceVec;

class EffectPlayerTest : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    audio_test::CopyGenerated(m_dir, "res/audio/effects/click.wav");
    m_cache = std::make_unique<audio::BufferCache>(m_dir / "res/audio/effects/");
    // The player gets a plain pointer and does not own the cache, so the cache has to outlive it.
    m_player = std::make_unique<audio::EffectPlayer>(m_cache.get());
  }
  // Sources before buffers, buffers before the context.
  void TearDown() override {
    m_player.reset();
    m_cache.reset();
    AudioTest::TearDown();
  }

  // Declared first and so destroyed last: the folder outlasts the cache that reads from it.
  test_support::TempDir m_dir;
  std::unique_ptr<audio::BufferCache> m_cache;
  std::unique_ptr<audio::EffectPlayer> m_player;
};

TEST_F(EffectPlayerTest, PlaysAtTheListenerOrAtAPosition) {
  m_player->Play("click.wav");
  m_player->Play("click.wav", CVec3f(10, 0, 0), 5.0f);
  ASSERT_EQ(m_player->Sources().size(), 2u);
  const audio::Source& atListener = *m_player->Sources()[0];
  const audio::Source& positioned = *m_player->Sources()[1];

  // Equal ids show that the source plays the very buffer the cache holds under this name.
  EXPECT_EQ(static_cast<unsigned>(atListener.GetInt(AL_BUFFER)), m_cache->Get("click.wav")->GetId());
  EXPECT_EQ(GetSourceVec(atListener, AL_POSITION), CVec3f(0, 0, 0));
  EXPECT_FLOAT_EQ(GetSourceFloat(atListener, AL_REFERENCE_DISTANCE), 1.0f);
  EXPECT_EQ(GetSourceVec(positioned, AL_POSITION), CVec3f(10, 0, 0));
  EXPECT_FLOAT_EQ(GetSourceFloat(positioned, AL_REFERENCE_DISTANCE), 5.0f);
  for (const auto& source : m_player->Sources()) {
    EXPECT_FLOAT_EQ(GetSourceFloat(*source, AL_GAIN), 0.667f);
    EXPECT_FLOAT_EQ(GetSourceFloat(*source, AL_PITCH), 1.0f);
    EXPECT_EQ(source->GetInt(AL_LOOPING), AL_FALSE);
    // A source is initial until it is first played, so this holds even if the short sound has
    // already ended.
    EXPECT_FALSE(source->IsInitial());
  }
}

TEST_F(EffectPlayerTest, ReusesFinishedSources) {
  m_player->Play("click.wav");
  m_player->Play("click.wav");
  ASSERT_EQ(m_player->Sources().size(), 2u);
  audio::Source* first = m_player->Sources()[0].get();
  // Waiting for both makes the outcome certain: the next Play finds two finished sources and is
  // expected to restart the first, not add a third.
  ASSERT_TRUE(audio_test::WaitUntilStopped(*first));
  ASSERT_TRUE(audio_test::WaitUntilStopped(*m_player->Sources()[1]));

  m_player->Play("click.wav");
  EXPECT_EQ(m_player->Sources().size(), 2u);
  EXPECT_FALSE(first->IsStopped());

  m_player->ReleaseSources();
  EXPECT_TRUE(m_player->Sources().empty());
}

TEST_F(EffectPlayerTest, WithoutAContextLoadsNothingAndTakesNoSource) {
  audio::Context::ReleaseCurrent();
  testing::internal::CaptureStderr();
  m_player->Play("missing.wav");
  m_player->Play("missing.wav", CVec3f(1, 2, 3), 2.0f);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // a load would have warned
  EXPECT_TRUE(m_player->Sources().empty());
}

}  // namespace
