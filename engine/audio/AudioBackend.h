#pragma once
// Where sound goes: a fixed set of channels, each playing one clip. The
// engine decides which source gets which channel and the final volume
// (mute, source volume and master volume multiplied); a backend only does
// what it is told.
#include "engine/audio/AudioClip.h"

namespace engine {

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual const char* name() const = 0;
  virtual int channelCount() const = 0;
  // Plays the clip on the channel from its beginning, replacing whatever
  // played there. `volume` is 0..1.
  virtual void Play(int channel, const AudioClipPtr& clip, bool loop, float volume) = 0;
  virtual void Stop(int channel) = 0;
  virtual void SetVolume(int channel, float volume) = 0;
  virtual void Pause(int channel) = 0;
  virtual void Resume(int channel) = 0;

  // What the channel is doing, as the backend sees it (tests, diagnostics).
  virtual bool IsPlaying(int channel) const = 0;
  virtual float Volume(int channel) const = 0;

  // Once a frame, on the game's thread, until it answers false (nothing
  // more to do there, ever).
  virtual bool Update() { return false; }
};

}  // namespace engine
