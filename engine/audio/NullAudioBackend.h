#pragma once
// No sound at all (headless runs, machines without a device): keeps each
// channel's state so the engine's bookkeeping works the same.
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class NullAudioBackend final : public AudioBackend {
 public:
  explicit NullAudioBackend(int channels = 16);

  const char* name() const override { return "null"; }
  int channelCount() const override { return static_cast<int>(channels_.size()); }
  void Play(int channel, const AudioClipPtr& clip, bool loop, float volume) override;
  void Stop(int channel) override;
  void SetVolume(int channel, float volume) override;
  void Pause(int channel) override;
  void Resume(int channel) override;
  bool IsPlaying(int channel) const override;
  float Volume(int channel) const override;
  // The clip last started on the channel (null when stopped).
  AudioClipPtr Clip(int channel) const;

  struct Channel {
    AudioClipPtr clip;
    bool loop = false;
    bool paused = false;
    float volume = 1.f;
  };
  // A channel's whole state; null for a channel out of range.
  const Channel* State(int channel) const { return At(channel); }

 private:
  Channel* At(int channel);
  const Channel* At(int channel) const;
  std::vector<Channel> channels_;
};

}  // namespace engine
