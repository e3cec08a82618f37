#pragma once
// Sound through SDL2_mixer. Mute and volume are applied as the channel
// volume, so a muted channel goes on mixing silently; SDL_mixer's own
// pause would freeze it.
#include <memory>

#include "engine/audio/AudioBackend.h"

namespace engine {

class MixerAudioBackend final : public AudioBackend {
 public:
  // Opens the sound device; null when there is none (SDL_AUDIODRIVER=dummy
  // gives a silent device that still mixes in real time).
  static std::unique_ptr<MixerAudioBackend> Open(int channels = 16, int frequency = 44100);
  ~MixerAudioBackend() override;

  const char* name() const override { return "sdl-mixer"; }
  int channelCount() const override;
  void Play(int channel, const AudioClipPtr& clip, bool loop, float volume) override;
  void Stop(int channel) override;
  void SetVolume(int channel, float volume) override;
  void Pause(int channel) override;
  void Resume(int channel) override;
  bool IsPlaying(int channel) const override;
  float Volume(int channel) const override;

  // Seconds of sound the mixer has taken from the channel since its last
  // Play, counted on the audio thread (loops included, muted or not).
  double MixedSeconds(int channel) const;
  int deviceFrequency() const;

 private:
  struct Impl;
  explicit MixerAudioBackend(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
