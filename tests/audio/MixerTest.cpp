// The SDL_mixer backend on a real (dummy or disk) device: a muted channel
// keeps mixing, so music unmuted later is where it would have been.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "engine/audio/MixerAudioBackend.h"
#include "tests/audio/AudioFixture.h"

using namespace engine;

namespace {

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Steps the world by real time as it passes, so the engine clock and the
// device agree.
void RunFor(testing_support::TestWorld& tw, double seconds) {
  const double step = tw.frameDt();
  for (double t = 0; t < seconds - 1e-9; t += step) {
    Sleep(step);
    tw.Step();
  }
}

TEST(Mixer, MutedMusicKeepsMixingAndKeepsItsPosition) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto backend = MixerAudioBackend::Open(8);
  ASSERT_NE(backend, nullptr) << "the dummy driver should always open";
  MixerAudioBackend* mixer = backend.get();
  testing_support::TestWorld tw(0.05);
  tw->AddService(std::make_unique<AudioService>(std::move(backend)));

  AudioSource& music = audio_test::MakeSource(tw.world(), "Music", audio_test::ToneClip("m", 5), true, 0);
  music.SetMute(true);
  music.Play();
  const int ch = music.channel();
  ASSERT_GE(ch, 0);
  EXPECT_EQ(mixer->Volume(ch), 0.f);
  RunFor(tw, 0.6);
  EXPECT_TRUE(mixer->IsPlaying(ch));
  // The device has taken sound from the muted channel all along.
  EXPECT_GT(mixer->MixedSeconds(ch), 0.3);
  EXPECT_NEAR(music.time(), 0.6, 1e-6);
  music.SetMute(false);
  EXPECT_EQ(mixer->Volume(ch), 1.f);
  EXPECT_TRUE(mixer->IsPlaying(ch));
  EXPECT_TRUE(music.isPlaying());
  // Play restarts the channel from the beginning.
  const double before = mixer->MixedSeconds(ch);
  music.Play();
  EXPECT_LT(mixer->MixedSeconds(ch), before);
}

TEST(Mixer, WhatIsMixedIsSilentOnlyWhileMuted) {
  testing_support::TempDir dir;
  const auto file = dir.path() / "mixed.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  int rate = 0;
  {
    auto backend = MixerAudioBackend::Open(8);
    ASSERT_NE(backend, nullptr);
    rate = backend->deviceFrequency();
    testing_support::TestWorld tw(0.05);
    tw->AddService(std::make_unique<AudioService>(std::move(backend)));
    AudioSource& tone = audio_test::MakeSource(
        tw.world(), "Tone", Synth().Add(0, 5, Tone{Waveform::Square, 440, 0, 0.5f, {0, 0, 1, 0}}).Build("sq"), true);
    tone.Play();
    RunFor(tw, 0.5);
    tone.SetMute(true);
    RunFor(tw, 0.5);
  }  // closes the device, flushing the file
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // 16-bit stereo samples; each half is judged away from the switch.
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  const auto bytes = static_cast<size_t>(in.tellg());
  ASSERT_GT(bytes, static_cast<size_t>(rate) * 4 * 3 / 4) << "the disk driver wrote under 0.75 s";
  in.seekg(0);
  std::vector<int16_t> s(bytes / 2);
  in.read(reinterpret_cast<char*>(s.data()), static_cast<std::streamsize>(s.size() * 2));
  auto loudness = [&](double from, double to) {
    const size_t a = static_cast<size_t>(from * rate) * 2;
    const size_t b = std::min(s.size(), static_cast<size_t>(to * rate) * 2);
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += std::abs(int(s[i]));
    return b > a ? sum / double(b - a) : -1.0;
  };
  EXPECT_GT(loudness(0.1, 0.35), 3000);
  EXPECT_LT(loudness(0.7, 0.9), 1);
}

}  // namespace
