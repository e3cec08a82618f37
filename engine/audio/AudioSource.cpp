/*
 * Tracks a sound's position from the world's real clock and asks the audio service for a channel
 * to make it heard. Play notes the start time, and position and end follow from it without asking
 * the backend. With no service the source therefore still counts as playing, whereas being refused
 * a channel by a service ends it at once.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioService.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

AudioService* AudioSource::Service() const { return world().GetService<AudioService>(); }

void AudioSource::HoldChanged() {
  if (AudioService* s = Service()) s->Recheck();
}

double AudioSource::Elapsed() const {
  const double now = paused_ ? pausedAt_ : world().time().realtimeSinceStartup;
  return std::max(0.0, now - startedAt_);
}

void AudioSource::SetClip(AudioClipPtr clip) {
  if (clip == clip_) return;
  // Stops while clip_ is still the old one, so the channel is released before the clip changes;
  // setting the same clip again leaves it playing.
  Stop();
  clip_ = std::move(clip);
}

void AudioSource::SetMute(bool on) {
  mute_ = on;
  if (AudioService* s = Service()) s->ApplyVolume(*this);
}

void AudioSource::SetVolume(float v) {
  // NaN is caught first because clamp would let it through: both its comparisons are false.
  volume_ = std::isnan(v) ? 0.f : std::clamp(v, 0.f, 1.f);
  if (AudioService* s = Service()) s->ApplyVolume(*this);
}

void AudioSource::SetPriority(int p) { priority_ = std::clamp(p, 0, 256); }

void AudioSource::Play() {
  if (!isActiveAndEnabled()) {
    Log::Warning("Cannot play a disabled audio source on " + gameObject().Path());
    return;
  }
  if (!clip_) return;
  playing_ = true;
  paused_ = false;
  startedAt_ = world().time().realtimeSinceStartup;
  if (AudioService* s = Service()) {
    // Outranked on every channel: the sound does not start.
    if (s->Start(*this) < 0) playing_ = false;
  }
}

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
  if (channel_ >= 0)
    if (AudioService* s = Service()) s->Stop(*this);
  channel_ = -1;
}

void AudioSource::Pause() {
  if (!playing_ || paused_) return;
  pausedAt_ = world().time().realtimeSinceStartup;
  paused_ = true;
  if (AudioService* s = Service()) s->Pause(*this, true);
}

void AudioSource::UnPause() {
  if (!paused_) return;
  // Moves the start on by the length of the pause. Started at 10, paused at 12 and resumed at 15,
  // it becomes 13, so at 16 Elapsed gives 3.
  startedAt_ += world().time().realtimeSinceStartup - pausedAt_;
  paused_ = false;
  if (AudioService* s = Service()) s->Pause(*this, false);
}

bool AudioSource::isPlaying() const {
  if (!playing_ || paused_ || !clip_) return false;
  return loop_ || Elapsed() < clip_->length();
}

double AudioSource::time() const {
  if (!playing_ || !clip_ || clip_->length() <= 0) return 0;
  const double e = Elapsed();
  // With a 2 s clip, 5 s elapsed is position 1; without looping, anything past the end reads as 0.
  if (loop_) return std::fmod(e, clip_->length());
  return e < clip_->length() ? e : 0;
}

int64_t AudioSource::timeSamples() const {
  return clip_ ? static_cast<int64_t>(time() * clip_->sampleRate()) : 0;
}

void AudioSource::OnEnable() {
  if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

void AudioSource::Fields(FieldVisitor& v) {
  v("clip", clip_);
  v("playOnAwake", playOnAwake_);
  v("loop", loop_);
  v("mute", mute_);
  v("volume", volume_);
  v("priority", priority_);
  // The visitor is given the members directly, bypassing the setters, so their ranges are enforced
  // again here.
  volume_ = std::clamp(volume_, 0.f, 1.f);
  priority_ = std::clamp(priority_, 0, 256);
  if (channel_ >= 0) HoldChanged();  // read anew while playing
}

}  // namespace engine
