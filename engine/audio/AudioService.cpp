/*
 * Shares the backend's fixed set of channels among sources and takes them back when clips end.
 * Start records the source in a channel and the channel number in the source; later calls reach
 * the backend only when both still agree. Busy bits and quietUntil_ keep the end of the frame
 * cheap: the first limits the pass to channels in use, the second skips it while no sound can end.
 */
#include "engine/audio/AudioService.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/audio/DeferredAudioBackend.h"
#include "engine/audio/MixerAudioBackend.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/World.h"

namespace engine {

// The channel table and bit words are sized from backend_, which must therefore stay declared
// before them. The word count rounds up: 16 channels need one word, 65 need two.
AudioService::AudioService(std::unique_ptr<AudioBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<NullAudioBackend>()),
      channels_(static_cast<size_t>(backend_->channelCount())),
      busy_((channels_.size() + 63) / 64) {}

void AudioService::MarkBusy(size_t channel, bool busy) {
  const uint64_t bit = uint64_t(1) << (channel % 64);
  if (busy) busy_[channel / 64] |= bit;
  else busy_[channel / 64] &= ~bit;
}

AudioService::~AudioService() {
  for (size_t i = 0; i < channels_.size(); ++i) {
    // The source may outlive the service, so it must not keep a channel number that no longer
    // means anything.
    if (AudioSource* s = channels_[i].source.get()) s->channel_ = -1;
    backend_->Stop(static_cast<int>(i));
  }
}

std::unique_ptr<AudioService> AudioService::Headless(int channels) {
  return std::make_unique<AudioService>(std::make_unique<NullAudioBackend>(channels));
}

std::unique_ptr<AudioService> AudioService::WithMixer(int channels) {
  // The device opens on a worker thread: the first frame does not wait for it.
  return std::make_unique<AudioService>(std::make_unique<DeferredAudioBackend>(
      channels, [channels]() -> std::unique_ptr<AudioBackend> { return MixerAudioBackend::Open(channels); }));
}

void AudioService::SetMasterVolume(float volume) {
  masterVolume_ = std::clamp(volume, 0.f, 1.f);
  for (auto& c : channels_)
    if (AudioSource* s = c.source.get()) ApplyVolume(*s);
}

float AudioService::FinalVolume(const AudioSource& s) const { return s.mute_ ? 0.f : s.volume_ * masterVolume_; }

namespace {
// Started and not yet over; a paused source keeps its channel.
bool Occupies(const AudioSource* s) {
  if (!s || !s->clip()) return false;
  return s->isPlaying() || s->isPaused();
}
}  // namespace

// Takes the first channel whose sound is over, even if the end of the frame has not freed it yet.
// Otherwise it looks for a victim: with priorities 128, 200, 200 and serials 3, 7, 5, the third
// channel is chosen. A source of priority 200 takes it, one of 201 gets -1.
int AudioService::ChooseChannel(const AudioSource& source) {
  for (size_t i = 0; i < channels_.size(); ++i)
    if (!Occupies(channels_[i].source.get())) return static_cast<int>(i);
  int victim = -1;
  for (size_t i = 0; i < channels_.size(); ++i) {
    const Channel& c = channels_[i];
    if (victim < 0) {
      victim = static_cast<int>(i);
      continue;
    }
    const Channel& v = channels_[static_cast<size_t>(victim)];
    if (c.priority > v.priority || (c.priority == v.priority && c.serial < v.serial)) victim = static_cast<int>(i);
  }
  if (victim < 0 || source.priority_ > channels_[static_cast<size_t>(victim)].priority) return -1;
  return victim;
}

int AudioService::Start(AudioSource& source) {
  int ch = source.channel_;
  // A source that still owns its channel restarts there; the pointer comparison rejects a number
  // whose channel has passed to another source.
  if (ch < 0 || ch >= static_cast<int>(channels_.size()) || channels_[static_cast<size_t>(ch)].source.get() != &source)
    ch = ChooseChannel(source);
  if (ch < 0) {
    source.channel_ = -1;
    return -1;
  }
  Channel& c = channels_[static_cast<size_t>(ch)];
  if (AudioSource* old = c.source.get(); old && old != &source) {
    // Stolen: the quieter sound ends.
    old->channel_ = -1;
    old->playing_ = false;
    old->paused_ = false;
  }
  // The priority is copied here, so changing it on the source does not affect who can steal this
  // channel until the source starts again.
  c = Channel{Ref<AudioSource>(&source), source.priority_, ++serial_};
  MarkBusy(static_cast<size_t>(ch), true);
  Recheck();
  source.channel_ = ch;
  backend_->Play(ch, source.clip_, source.loop_, FinalVolume(source));
  return ch;
}

// No Recheck is needed: freeing a channel can at worst leave quietUntil_ too early, which costs
// one spare pass.
void AudioService::Stop(AudioSource& source) {
  const int ch = source.channel_;
  if (ch < 0 || ch >= static_cast<int>(channels_.size())) return;
  Channel& c = channels_[static_cast<size_t>(ch)];
  if (c.source.get() != &source) return;
  backend_->Stop(ch);
  c = Channel{};
  MarkBusy(static_cast<size_t>(ch), false);
  source.channel_ = -1;
}

void AudioService::ApplyVolume(AudioSource& source) {
  const int ch = source.channel_;
  if (ch >= 0 && ch < static_cast<int>(channels_.size()) && channels_[static_cast<size_t>(ch)].source.get() == &source)
    backend_->SetVolume(ch, FinalVolume(source));
}

void AudioService::Pause(AudioSource& source, bool paused) {
  const int ch = source.channel_;
  if (ch < 0 || ch >= static_cast<int>(channels_.size()) || channels_[static_cast<size_t>(ch)].source.get() != &source)
    return;
  if (paused) backend_->Pause(ch);
  else backend_->Resume(ch);
  // A paused sound is left out of quietUntil_, so its end has to be counted again once it resumes.
  Recheck();
}

AudioSource* AudioService::SourceOn(int channel) const {
  if (channel < 0 || channel >= static_cast<int>(channels_.size())) return nullptr;
  return channels_[static_cast<size_t>(channel)].source.get();
}

namespace {
// The time up to which s surely holds its channel (HoldsChannelAt is true
// before it): the end of its clip, a hair early against rounding.
double HeldUntil(double startedAt, const AudioClip& clip, double forever) {
  const double length = clip.length();
  // A clip without length must not delay the next pass, and -inf makes the minimum do that.
  if (!(length > 0)) return -forever;
  const double end = startedAt + length;
  // Started at 10 with length 2, this gives 12 minus 0.000000013, so rounding cannot make the pass
  // come late.
  return end - 1e-9 * (1 + std::abs(end));
}
}  // namespace

void AudioService::EndOfFrame(World& world) {
  const double now = world.time().realtimeSinceStartup;
  // Stands before the early return so that the backend gets its updates in quiet frames too.
  if (backendUpdates_) backendUpdates_ = backend_->Update();
  if (now < quietUntil_) return;
  quietUntil_ = kForever;  // a sound started during the pass brings it back to -inf
  double until = kForever;
  // Walks the set bits from the lowest up. The word is read again after each channel, and the mask
  // drops those already visited: after bit 3, (2 << 3) - 1 is 15, which clears bits 0 to 3.
  for (size_t w = 0; w < busy_.size(); ++w)
    for (uint64_t bits = busy_[w]; bits;) {
      const int bit = std::countr_zero(bits);
      const size_t i = w * 64 + static_cast<size_t>(bit);
      Channel& c = channels_[i];
      AudioSource* s = c.source.get();
      if (!s || !s->HoldsChannelAt(now)) {
        if (s) {
          s->channel_ = -1;
          s->playing_ = false;
        }
        backend_->Stop(static_cast<int>(i));
        c = Channel{};
        MarkBusy(i, false);
      } else if (!s->paused_ && !s->loop_) {
        // Looping and paused sounds give no end time; a change to either goes through Recheck.
        until = std::min(until, HeldUntil(s->startedAt_, *s->clip_, kForever));
      }
      // The channels after this one as they are now (stopping may have started one).
      bits = bit == 63 ? 0 : busy_[w] & ~((uint64_t(2) << bit) - 1);
    }
  // Taking the minimum preserves a -inf set by Recheck during the pass; assigning until alone
  // would lose it.
  quietUntil_ = std::min(quietUntil_, until);
}

}  // namespace engine
