/*
 * Keeps a clip, loop flag, pause flag and volume per channel and makes no sound. At does the range
 * check for the other methods: out of range, changes are ignored and queries give false, 0 or
 * null.
 */
#include "engine/audio/NullAudioBackend.h"

#include <algorithm>

namespace engine {

// At least one channel exists, even for a count of zero or less.
NullAudioBackend::NullAudioBackend(int channels) : channels_(static_cast<size_t>(std::max(1, channels))) {}

NullAudioBackend::Channel* NullAudioBackend::At(int channel) {
  return channel >= 0 && channel < channelCount() ? &channels_[static_cast<size_t>(channel)] : nullptr;
}
const NullAudioBackend::Channel* NullAudioBackend::At(int channel) const {
  return channel >= 0 && channel < channelCount() ? &channels_[static_cast<size_t>(channel)] : nullptr;
}

void NullAudioBackend::Play(int channel, const AudioClipPtr& clip, bool loop, float volume) {
  // Replaces the whole state, so a paused channel is running again after Play.
  if (Channel* c = At(channel)) *c = Channel{clip, loop, false, volume};
}
void NullAudioBackend::Stop(int channel) {
  // Also puts the volume back to 1.
  if (Channel* c = At(channel)) *c = Channel{};
}
void NullAudioBackend::SetVolume(int channel, float volume) {
  if (Channel* c = At(channel)) c->volume = volume;
}
void NullAudioBackend::Pause(int channel) {
  if (Channel* c = At(channel)) c->paused = true;
}
void NullAudioBackend::Resume(int channel) {
  if (Channel* c = At(channel)) c->paused = false;
}
bool NullAudioBackend::IsPlaying(int channel) const {
  const Channel* c = At(channel);
  // No time is tracked, so a clip that does not loop counts as playing until Stop.
  return c && c->clip && !c->paused;
}
float NullAudioBackend::Volume(int channel) const {
  const Channel* c = At(channel);
  return c ? c->volume : 0.f;
}
AudioClipPtr NullAudioBackend::Clip(int channel) const {
  const Channel* c = At(channel);
  return c ? c->clip : nullptr;
}

}  // namespace engine
