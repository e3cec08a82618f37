// Sources on the headless service: play, restart, mute that keeps playing,
// pause, the end of a clip, and channels by priority.
#include <fstream>
#include <functional>
#include <vector>

#include "engine/core/ContentError.h"
#include "tests/audio/AudioFixture.h"

using namespace engine;
using audio_test::MakeSource;
using audio_test::ToneClip;

namespace {

// A world stepping 0.02 s a frame, with an audio service of four channels. The raw pointers refer
// to objects the world and its service own, so they are good only as long as tw.
struct Sources : ::testing::Test {
  testing_support::TestWorld tw{0.02};
  AudioService* audio = nullptr;
  NullAudioBackend* backend = nullptr;
  void SetUp() override {
    RegisterAudioComponents();
    audio = &tw->AddService(AudioService::Headless(4));
    // An unchecked cast: it relies on Headless building its service on a NullAudioBackend, whose
    // channels the tests read directly.
    backend = static_cast<NullAudioBackend*>(&audio->backend());
  }
};

TEST_F(Sources, PlayStartsFromTheBeginningEveryTime) {
  AudioSource& s = MakeSource(tw.world(), "Goal", ToneClip("goal", 2));
  s.Play();
  tw.StepSeconds(1.0);
  EXPECT_NEAR(s.time(), 1.0, 1e-9);
  const int ch = s.channel();
  s.Play();
  // The position is back at 0 at once, before any step.
  EXPECT_EQ(s.time(), 0);
  EXPECT_EQ(s.channel(), ch) << "a restart keeps its channel";
  tw.StepSeconds(0.5);
  EXPECT_NEAR(s.time(), 0.5, 1e-9);
  EXPECT_TRUE(s.isPlaying());
}

TEST_F(Sources, AMutedSourceGoesOnPlayingSilently) {
  AudioSource& music = MakeSource(tw.world(), "Music", ToneClip("loop", 3), true, 0);
  music.SetVolume(0.8f);
  audio->SetMasterVolume(0.5f);
  music.Play();
  tw.StepSeconds(1.0);
  music.SetMute(true);
  EXPECT_EQ(backend->Volume(music.channel()), 0.f);
  tw.StepSeconds(3.0);  // past the loop point while muted
  EXPECT_TRUE(music.isPlaying());
  EXPECT_TRUE(backend->IsPlaying(music.channel()));
  // One second before the mute and three during it make 4 s, which in a 3 s loop is 1 s into the
  // second pass.
  EXPECT_NEAR(music.time(), 1.0, 1e-6);
  music.SetMute(false);
  // The source's 0.8 times the master's 0.5; muting set the channel to 0 without losing either.
  EXPECT_FLOAT_EQ(backend->Volume(music.channel()), 0.4f);
  tw.StepSeconds(0.5);
  EXPECT_NEAR(music.time(), 1.5, 1e-6) << "unmuted where it would have been";

  // An effect started while muted plays without sound, and ends on time.
  AudioSource& hit = MakeSource(tw.world(), "Hit", ToneClip("hit", 0.3f));
  hit.SetMute(true);
  hit.Play();
  // A muted source still takes a channel, which is what lets it keep its time.
  ASSERT_GE(hit.channel(), 0);
  EXPECT_EQ(backend->Volume(hit.channel()), 0.f);
  EXPECT_TRUE(hit.isPlaying());
  tw.StepSeconds(0.4);
  EXPECT_FALSE(hit.isPlaying());
}

TEST_F(Sources, PositionsFollowTheRealClockNotTheTimeScale) {
  AudioSource& s = MakeSource(tw.world(), "Music", ToneClip("loop", 10), true);
  s.Play();
  tw->time().SetTimeScale(0.05);
  // Only 0.1 s of game time passes here, yet the clip must advance by the full 2 s.
  tw.StepSeconds(2.0);
  EXPECT_NEAR(s.time(), 2.0, 1e-6);
}

TEST_F(Sources, PauseFreezesTheClipAndStopOrHidingEndsIt) {
  AudioSource& s = MakeSource(tw.world(), "Music", ToneClip("loop", 10), true);
  s.Play();
  tw.StepSeconds(1.0);
  s.Pause();
  EXPECT_FALSE(backend->IsPlaying(s.channel()));
  tw.StepSeconds(2.0);
  EXPECT_NEAR(s.time(), 1.0, 1e-6);
  EXPECT_FALSE(s.isPlaying());
  s.UnPause();
  tw.StepSeconds(0.5);
  EXPECT_NEAR(s.time(), 1.5, 1e-6);
  // Noted before hiding, because the source gives its channel up and could not name it afterwards.
  const int ch = s.channel();
  s.gameObject().SetActive(false);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(s.time(), 0);
  EXPECT_EQ(audio->SourceOn(ch), nullptr);
  EXPECT_FALSE(backend->IsPlaying(ch));
}

TEST_F(Sources, AClipThatEndsFreesItsChannel) {
  AudioSource& s = MakeSource(tw.world(), "Bounce", ToneClip("bounce", 0.1f));
  s.Play();
  const int ch = s.channel();
  ASSERT_GE(ch, 0);
  // 0.08 s is still inside the 0.1 s clip; the next 0.04 s goes past its end.
  tw.StepSeconds(0.08);
  EXPECT_EQ(audio->SourceOn(ch), &s);
  tw.StepSeconds(0.04);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(audio->SourceOn(ch), nullptr);
  EXPECT_FALSE(backend->IsPlaying(ch));
}

// The end of each frame keeps the channels of what still sounds or waits
// paused, and frees the rest.
TEST_F(Sources, TheEndOfTheFrameKeepsOnlyChannelsStillInUse) {
  enum class Kind { Ends, Loops, PausedPastItsEnd, PausedThenResumed };
  const struct {
    Kind kind;
    bool keeps;
  } cases[] = {
      {Kind::Ends, false}, {Kind::Loops, true}, {Kind::PausedPastItsEnd, true}, {Kind::PausedThenResumed, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    AudioSource& s = MakeSource(tw.world(), "S", ToneClip("short", 0.1f), c.kind == Kind::Loops);
    s.Play();
    const int ch = s.channel();
    ASSERT_GE(ch, 0);
    tw.StepSeconds(0.05);
    // Paused halfway, with 0.05 s left. The 0.2 s that follow would have ended the clip, so a
    // channel kept after them is kept because of the pause.
    if (c.kind == Kind::PausedPastItsEnd || c.kind == Kind::PausedThenResumed) s.Pause();
    tw.StepSeconds(0.2);
    if (c.kind == Kind::PausedThenResumed) {
      EXPECT_EQ(audio->SourceOn(ch), &s);
      s.UnPause();
      // Twice the 0.05 s that remained, so the resumed clip ends and its channel is freed.
      tw.StepSeconds(0.1);
    }
    // The service's record of the channel and the source's own must agree.
    EXPECT_EQ(audio->SourceOn(ch) == &s, c.keeps);
    EXPECT_EQ(s.channel() == ch, c.keeps);
    // The cases share one world of four channels, so those still holding one must give it back
    // before the next case.
    s.Stop();
  }
}

// Whatever changes while sounds play (a loop switched off, a pause past
// the end, a replay, sounds that end apart), each frame's end leaves a
// source its channel exactly while it still sounds or waits paused.
TEST_F(Sources, EachFrameEndsFreeExactlyTheChannelsOfSoundsThatEnded) {
  struct Case {
    const char* name;
    float first, second;  // clip lengths; 0: no second source
    bool firstLoops;
    // Called before each step with the frame's number; b is null when the case has no second
    // source.
    std::function<void(int frame, AudioSource& a, AudioSource* b)> act;
  };
  const Case cases[] = {
      {"a loop switched off", 0.1f, 0, true, [](int f, AudioSource& a, AudioSource*) {
         if (f == 10) a.SetLoop(false);
       }},
      {"a loop switched off and on again", 0.5f, 0, true, [](int f, AudioSource& a, AudioSource*) {
         // The loop is off only from 0.2 to 0.24 s, within the first pass of the 0.5 s clip, so
         // the sound must carry on past 0.5 s.
         if (f == 10) a.SetLoop(false);
         if (f == 12) a.SetLoop(true);
       }},
      {"paused past its end, then resumed", 0.1f, 0, false, [](int f, AudioSource& a, AudioSource*) {
         // Paused at 0.04 s and resumed at 0.4 s, it still has 0.06 s to play, about three more
         // frames.
         if (f == 2) a.Pause();
         if (f == 20) a.UnPause();
       }},
      {"played again before its end", 0.1f, 0, false, [](int f, AudioSource& a, AudioSource*) {
         // The replay at 0.06 s moves the end from 0.1 to 0.16 s; an end time left over from the
         // first Play would free the channel too early.
         if (f == 3) a.Play();
       }},
      {"two sounds that end apart", 0.3f, 0.1f, false, [](int f, AudioSource&, AudioSource* b) {
         if (f == 1) b->Play();
       }},
      {"a short sound under endless music", 0.2f, 0.1f, true, [](int f, AudioSource&, AudioSource* b) {
         // The short sound plays from 0.12 to 0.22 s and again from 0.3 s, so it needs a channel a
         // second time after its first was freed.
         if (f == 6 || f == 15) b->Play();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioSource& a = MakeSource(tw.world(), "A", ToneClip("a", c.first), c.firstLoops);
    AudioSource* b = c.second > 0 ? &MakeSource(tw.world(), "B", ToneClip("b", c.second)) : nullptr;
    a.Play();
    // The channel each source was last given: -1 means not started yet, -2 no such source. Both
    // are skipped by the checks.
    std::vector<int> held = {a.channel(), b ? -1 : -2};
    for (int f = 0; f < 40; ++f) {
      c.act(f, a, b);
      // Updated only while b has a channel. Once b has ended, the old number stays here so the
      // checks can see that this channel was really let go.
      if (b && b->channel() >= 0) held[1] = b->channel();
      tw.Step();
      AudioSource* sources[] = {&a, b};
      for (int i = 0; i < 2; ++i) {
        if (!sources[i] || held[i] < 0) continue;
        // Asked of the source after the step, so the expectation follows from its state and no end
        // frame has to be written into the cases.
        const bool holds = sources[i]->isPlaying() || sources[i]->isPaused();
        EXPECT_EQ(audio->SourceOn(held[i]) == sources[i], holds) << "frame " << f << " source " << i;
        EXPECT_EQ(sources[i]->channel() == held[i], holds) << "frame " << f << " source " << i;
      }
    }
    a.Stop();
    if (b) b->Stop();
  }
}

TEST_F(Sources, FullChannelsGoToTheMostImportantSound) {
  // Four channels. Priorities: 0 most important, 256 least.
  struct Case {
    const char* what;
    std::vector<int> playing;  // priorities started in this order
    int newcomer;
    int stolen;  // index into `playing` that loses its channel, -1 for none
  };
  const Case cases[] = {
      {"a free channel is used first", {128, 128, 128}, 128, -1},
      {"equal priority takes the oldest", {128, 128, 128, 128}, 128, 0},
      {"the least important goes", {0, 200, 128, 200}, 128, 1},
      {"a less important newcomer does not start", {0, 10, 20, 30}, 40, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A world of its own per case, since the outcome depends on which channels are already taken.
    testing_support::TestWorld w(0.02);
    AudioService& svc = w->AddService(AudioService::Headless(4));
    std::vector<AudioSource*> started;
    for (size_t i = 0; i < c.playing.size(); ++i) {
      started.push_back(&MakeSource(w.world(), "S" + std::to_string(i), ToneClip("c", 5), false, c.playing[i]));
      started.back()->Play();
      // A step between the starts gives them different ages, which the choice of the oldest needs.
      // The 5 s clips cannot end in these few frames.
      w.Step();
    }
    AudioSource& late = MakeSource(w.world(), "Late", ToneClip("c", 5), false, c.newcomer);
    late.Play();
    // The newcomer starts if it takes a channel from another or if one of the four is free: three
    // playing leaves room, while four more important ones do not.
    const bool shouldStart = c.stolen >= 0 || c.playing.size() < 4;
    EXPECT_EQ(late.isPlaying(), shouldStart);
    EXPECT_EQ(late.channel() >= 0, shouldStart);
    for (size_t i = 0; i < started.size(); ++i) {
      // With 0, 200, 128 and 200 playing, both 200s are least important and the older, index 1,
      // loses its channel. With -1 no index matches, so all must go on.
      const bool lost = static_cast<int>(i) == c.stolen;
      EXPECT_EQ(started[i]->isPlaying(), !lost) << "source " << i;
      if (!lost) EXPECT_EQ(svc.SourceOn(started[i]->channel()), started[i]);
    }
  }
}

TEST_F(Sources, SceneSourcesPlayOnAwakeAndUnknownClipsFailTheLoad) {
  testing_support::TempDir dir;
  std::ofstream(dir.path() / "a.json") << R"({"objects": [
    {"name": "Music", "components": [{"type": "AudioSource", "clip": "tune", "loop": true, "priority": 0,
                                       "volume": 0.6, "mute": true}]},
    {"name": "Goal", "components": [{"type": "AudioSource", "clip": "beep", "playOnAwake": false}]}]})";
  tw->LoadSceneFile(dir.path() / "a.json");
  AudioSource* music = tw->FindByName("Music")->GetComponent<AudioSource>();
  AudioSource* goal = tw->FindByName("Goal")->GetComponent<AudioSource>();
  // The scene gives Music no "playOnAwake", so this also shows that it is on by default. Being
  // muted does not keep it from starting.
  EXPECT_TRUE(music->isPlaying());
  EXPECT_TRUE(music->mute());
  EXPECT_EQ(backend->Volume(music->channel()), 0.f);
  EXPECT_NEAR(music->clip()->length(), 8.0, 1e-9);
  EXPECT_FALSE(goal->isPlaying());
  EXPECT_EQ(goal->clip()->name(), "beep");

  std::ofstream(dir.path() / "b.json") << R"({"objects": [
    {"name": "Music", "components": [{"type": "AudioSource", "clip": "no-such-tune"}]}]})";
  try {
    tw->LoadSceneFile(dir.path() / "b.json");
    ADD_FAILURE() << "loaded";
  } catch (const ContentError& e) {
    const std::string what = e.what();
    // The error must lead an author to the object, the field and the clip name that was not found.
    EXPECT_NE(what.find("/Music"), std::string::npos) << what;
    EXPECT_NE(what.find("AudioSource.clip"), std::string::npos) << what;
    EXPECT_NE(what.find("no-such-tune"), std::string::npos) << what;
  }
}

}  // namespace
