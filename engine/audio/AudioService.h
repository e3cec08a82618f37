#pragma once
// The audio of a world: hands channels to sources by priority and keeps
// mute and volume in the engine, applied to the backend as one multiplier.
// When every channel is busy, a new sound takes the channel of the least
// important one playing (highest priority number, the oldest among equals)
// if it is at least as important; otherwise it does not start.
//
// Installing it:
//   world.AddService(engine::AudioService::Headless());   // --headless, tests
//   world.AddService(engine::AudioService::WithMixer());  // SDL2_mixer, opened on a worker thread; silent if no device
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Object.h"
#include "engine/core/Service.h"

namespace engine {

class AudioSource;

class AudioService final : public Service {
 public:
  ServiceSlot slot() const override { return ServiceSlot::Audio; }
  explicit AudioService(std::unique_ptr<AudioBackend> backend);
  ~AudioService() override;

  static std::unique_ptr<AudioService> Headless(int channels = 16);
  static std::unique_ptr<AudioService> WithMixer(int channels = 16);

  AudioBackend& backend() { return *backend_; }
  float masterVolume() const { return masterVolume_; }
  void SetMasterVolume(float volume);

  // Used by AudioSource. Start returns the channel now playing the source,
  // or -1 when it got none.
  int Start(AudioSource& source);
  void Stop(AudioSource& source);
  void ApplyVolume(AudioSource& source);
  void Pause(AudioSource& source, bool paused);
  // The source playing on a channel, or null.
  AudioSource* SourceOn(int channel) const;
  // A source on a channel changed what decides how long it holds it (its
  // loop, its clip): the next end of frame looks at every channel again.
  void Recheck() { quietUntil_ = -kForever; }

  // Frees the channels of sources whose clip has ended on the world's clock.
  void EndOfFrame(World& world) override;

 private:
  struct Channel {
    Ref<AudioSource> source;
    int priority = 0;
    uint64_t serial = 0;
  };
  int ChooseChannel(const AudioSource& source);
  float FinalVolume(const AudioSource& source) const;

  std::unique_ptr<AudioBackend> backend_;
  void MarkBusy(size_t channel, bool busy);

  std::vector<Channel> channels_;
  // One bit a channel, set while it holds a sound (serial != 0): the end of
  // the frame visits those alone.
  std::vector<uint64_t> busy_;
  bool backendUpdates_ = true;  // until the backend says it needs no more
  // Until this time on the real clock every busy channel's source still
  // holds it (loops, pauses, clips not over): the end of the frame has
  // nothing to free. Anything that starts, resumes or changes a sound
  // brings it back to -inf, so the next end of frame looks again.
  static constexpr double kForever = std::numeric_limits<double>::infinity();
  double quietUntil_ = -kForever;
  float masterVolume_ = 1.f;
  uint64_t serial_ = 0;
};

}  // namespace engine
