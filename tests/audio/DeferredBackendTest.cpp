// Opening the sound device on a worker thread: what was asked for while it
// opened reaches the device, what is over by then does not, and a device
// that never opens leaves silence.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/audio/DeferredAudioBackend.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/Synth.h"

using namespace engine;

namespace {

// Holds the worker until released, as a slow device would.
struct Gate {
  std::mutex m;
  std::condition_variable cv;
  bool open = false;
  void Release() {
    std::lock_guard lock(m);
    open = true;
    cv.notify_all();
  }
  void Wait() {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return open; });
  }
};

AudioClipPtr Clip(const char* name, float seconds) {
  return Synth().Add(0, seconds, Tone{Waveform::Sine, 440, 0, 0.5f, {0, 0, 1, 0}}).Build(name);
}

TEST(DeferredBackend, HandsOverWhatIsStillPlayingOnceTheDeviceOpens) {
  Gate gate;
  NullAudioBackend* device = nullptr;
  DeferredAudioBackend b(4, [&]() -> std::unique_ptr<AudioBackend> {
    gate.Wait();
    auto d = std::make_unique<NullAudioBackend>(4);
    device = d.get();
    return d;
  });
  const auto music = Clip("music", 2.f), blip = Clip("blip", 0.001f), hit = Clip("hit", 5.f);
  b.Play(0, music, true, 0.5f);
  b.Play(1, blip, false, 1.f);
  b.Play(2, hit, false, 1.f);
  b.Pause(2);
  b.Play(3, hit, false, 1.f);
  b.Stop(3);
  EXPECT_TRUE(b.opening());
  EXPECT_EQ(b.device(), nullptr);
  EXPECT_TRUE(b.IsPlaying(0));
  EXPECT_FALSE(b.IsPlaying(2));  // paused
  std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the blip is over
  EXPECT_TRUE(b.Update());  // still opening: to be asked again next frame
  gate.Release();
  // The frame's update hands over once the worker is done, then wants no more.
  while (b.Update()) std::this_thread::yield();
  EXPECT_FALSE(b.Update());
  ASSERT_EQ(b.device(), device);
  EXPECT_EQ(device->Clip(0), music);
  EXPECT_FLOAT_EQ(device->Volume(0), 0.5f);
  EXPECT_TRUE(device->IsPlaying(0));
  EXPECT_EQ(device->Clip(1), nullptr);  // over before the device opened
  EXPECT_EQ(device->Clip(2), hit);
  EXPECT_FALSE(device->IsPlaying(2));  // still paused
  EXPECT_EQ(device->Clip(3), nullptr);
  // From now on everything goes straight to the device.
  b.SetVolume(0, 0.25f);
  EXPECT_FLOAT_EQ(device->Volume(0), 0.25f);
  b.Play(1, blip, false, 1.f);
  EXPECT_EQ(device->Clip(1), blip);
}

TEST(DeferredBackend, NoDeviceMeansSilenceAndNoWait) {
  DeferredAudioBackend b(2, [] { return std::unique_ptr<AudioBackend>(); });
  b.Play(0, Clip("a", 1.f), true, 1.f);
  b.WaitUntilOpen();
  EXPECT_FALSE(b.opening());
  EXPECT_FALSE(b.Update());
  EXPECT_EQ(b.device(), nullptr);
  b.Play(1, Clip("b", 1.f), false, 1.f);
  EXPECT_FALSE(b.IsPlaying(1));
}

TEST(LazyClip, LengthAtOnceSamplesOnFirstUseTheSameOnEveryThread) {
  const auto clip = Synth().Noise(0, 0.5f, 0.5f).Melody(0.1f, 0.1f, {60, 64}, Tone{}).Build("c", 1.f);
  EXPECT_EQ(clip->sampleCount(), 44100);
  EXPECT_DOUBLE_EQ(clip->length(), 1.0);
  std::vector<float> fromWorker;
  std::thread t([&] { fromWorker = clip->samples(); });
  const std::vector<float>& here = clip->samples();
  t.join();
  EXPECT_EQ(here.size(), 44100u);
  EXPECT_EQ(here, fromWorker);
}

}  // namespace
