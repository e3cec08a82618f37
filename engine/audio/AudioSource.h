#pragma once
// A sound played by an object. Play starts the clip from its beginning;
// a muted source goes on playing silently, so music unmuted later is at
// the point it would have reached. Play position follows the world's real
// clock (audio ignores the time scale), the same with or without a device.
// Priority: 0 is the most important, 256 the least; 128 by default.
#include <algorithm>

#include "engine/audio/AudioClipLibrary.h"
#include "engine/core/Component.h"

namespace engine {

class AudioService;

class AudioSource final : public Component {
 public:
  const AudioClipPtr& clip() const { return clip_; }
  void SetClip(AudioClipPtr clip);  // stops what was playing
  bool loop() const { return loop_; }
  void SetLoop(bool on) {
    loop_ = on;
    if (channel_ >= 0) HoldChanged();
  }
  bool mute() const { return mute_; }
  void SetMute(bool on);
  float volume() const { return volume_; }
  void SetVolume(float v);  // clamped to 0..1
  int priority() const { return priority_; }
  void SetPriority(int p);  // clamped to 0..256
  // Plays when the object becomes active (scene start included).
  bool playOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool on) { playOnAwake_ = on; }

  void Play();
  void Stop();
  void Pause();
  void UnPause();

  // Started, not stopped, not paused, and (unless looping) not past the end.
  bool isPlaying() const;
  bool isPaused() const { return playing_ && paused_; }
  // Seconds into the clip (within the loop); 0 when stopped.
  double time() const;
  int64_t timeSamples() const;
  // The backend channel, -1 when none (no service, no clip, or outranked).
  int channel() const { return channel_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Fields(FieldVisitor& v) override;

 private:
  friend class AudioService;
  double Elapsed() const;  // seconds since Play, pauses left out
  // Whether it still holds its channel at `now` on the world's real clock:
  // started and not over (isPlaying), or paused. For the service's pass
  // over every busy channel, which reads the clock once.
  bool HoldsChannelAt(double now) const {
    if (!clip_ || !playing_) return false;
    return paused_ || loop_ || std::max(0.0, now - startedAt_) < clip_->length();
  }
  AudioService* Service() const;
  void HoldChanged();  // the loop or clip of a sound holding a channel changed

  AudioClipPtr clip_;
  bool loop_ = false;
  bool mute_ = false;
  float volume_ = 1.f;
  int priority_ = 128;
  bool playOnAwake_ = true;

  bool playing_ = false;
  bool paused_ = false;
  double startedAt_ = 0;  // real clock at Play, moved on by pauses
  double pausedAt_ = 0;
  int channel_ = -1;
};

}  // namespace engine
