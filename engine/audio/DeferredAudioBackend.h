#pragma once
// A backend that opens on a worker thread, off the path to the first frame
// (opening a sound device can take a tenth of a second, and a clip's
// samples are made on first use). Until the device is open it keeps each
// channel's state as the null backend does; once open, what is still
// playing (a loop, a sound not yet over) starts on the device and the
// rest goes straight to it. A device that fails to open leaves silence.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/NullAudioBackend.h"

namespace engine {

class DeferredAudioBackend final : public AudioBackend {
 public:
  using Opener = std::function<std::unique_ptr<AudioBackend>()>;
  DeferredAudioBackend(int channels, Opener open);
  ~DeferredAudioBackend() override;

  const char* name() const override;
  int channelCount() const override { return pending_.channelCount(); }
  void Play(int channel, const AudioClipPtr& clip, bool loop, float volume) override;
  void Stop(int channel) override;
  void SetVolume(int channel, float volume) override;
  void Pause(int channel) override;
  void Resume(int channel) override;
  bool IsPlaying(int channel) const override;
  float Volume(int channel) const override;
  bool Update() override {
    TakeOver();
    return !done_;
  }

  // The open device, or null while it is opening or when it failed.
  AudioBackend* device() const { return device_.get(); }
  bool opening() const { return !done_; }
  // Blocks until the worker is done and hands over (tests, shutdown).
  void WaitUntilOpen();

 private:
  using Clock = std::chrono::steady_clock;
  void TakeOver();

  NullAudioBackend pending_;                // each channel's state until the device is open
  std::vector<Clock::time_point> started_;  // when each channel's clip was asked to play
  std::unique_ptr<AudioBackend> device_;    // ours once taken over
  std::unique_ptr<AudioBackend> opened_;    // written by the worker
  std::mutex mutex_;                        // guards warm_
  std::vector<AudioClipPtr> warm_;          // clips the worker makes the samples of
  std::atomic<bool> finished_{false};       // the worker is done
  bool done_ = false;                       // taken over (on the caller's thread)
  std::thread worker_;
};

}  // namespace engine
