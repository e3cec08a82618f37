/*
 * Plays through a device opened by a worker thread, while the caller's thread keeps each channel
 * in pending_ and its start time in started_. The worker sets finished_ last; the next changing
 * call, Update or WaitUntilOpen runs TakeOver, which replays the pending channels on the device.
 * The const queries never take over, so they answer from pending_ until then.
 */
#include "engine/audio/DeferredAudioBackend.h"

#include <algorithm>

namespace engine {

// started_ is sized from pending_, not from `channels`, because the null backend raises a count
// below 1 to 1.
DeferredAudioBackend::DeferredAudioBackend(int channels, Opener open)
    : pending_(channels), started_(static_cast<size_t>(pending_.channelCount())) {
  worker_ = std::thread([this, open = std::move(open)] {
    std::unique_ptr<AudioBackend> device = open ? open() : nullptr;
    // The samples of what was asked to play meanwhile, before handing over,
    // so the caller's thread never waits on them.
    for (;;) {
      AudioClipPtr clip;
      {
        std::lock_guard lock(mutex_);
        if (warm_.empty() || !device) {
          opened_ = std::move(device);
          // Pairs with the acquire load in TakeOver, so opened_ is visible there once this reads
          // true.
          finished_.store(true, std::memory_order_release);
          return;
        }
        clip = std::move(warm_.back());
        warm_.pop_back();
      }
      clip->samples();
    }
  });
}

DeferredAudioBackend::~DeferredAudioBackend() {
  // The worker uses this object's members, so it must end before they go.
  if (worker_.joinable()) worker_.join();
}

const char* DeferredAudioBackend::name() const { return device_ ? device_->name() : "opening"; }

void DeferredAudioBackend::WaitUntilOpen() {
  if (worker_.joinable()) worker_.join();
  TakeOver();
}

void DeferredAudioBackend::TakeOver() {
  if (done_ || !finished_.load(std::memory_order_acquire)) return;
  if (worker_.joinable()) worker_.join();
  done_ = true;
  device_ = std::move(opened_);
  if (!device_) return;
  const auto now = Clock::now();
  const int n = std::min(channelCount(), device_->channelCount());
  for (int i = 0; i < n; ++i) {
    const NullAudioBackend::Channel& c = *pending_.State(i);
    if (!c.clip) continue;
    const double elapsed = std::chrono::duration<double>(now - started_[static_cast<size_t>(i)]).count();
    // A sound that would be over by now stays unheard; the rest start late.
    if (!c.loop && elapsed >= c.clip->length()) continue;
    device_->Play(i, c.clip, c.loop, c.volume);
    if (c.paused) device_->Pause(i);
  }
  // channelCount() reads pending_, so from here it reports only channels both sides have: 16 asked
  // for and 8 on the device gives 8.
  pending_ = NullAudioBackend(n);
  started_.clear();
}

void DeferredAudioBackend::Play(int channel, const AudioClipPtr& clip, bool loop, float volume) {
  TakeOver();
  if (device_) return device_->Play(channel, clip, loop, volume);
  // State() is null for a channel out of range, which also keeps the index into started_ valid.
  if (done_ || !pending_.State(channel)) return;  // no device: silence
  pending_.Play(channel, clip, loop, volume);
  started_[static_cast<size_t>(channel)] = Clock::now();
  if (clip) {
    // The worker makes samples outside this lock, so the push waits only for a pop.
    std::lock_guard lock(mutex_);
    warm_.push_back(clip);
  }
}

// Until the device is open, the pending state answers as a silent device would.
void DeferredAudioBackend::Stop(int channel) {
  TakeOver();
  device_ ? device_->Stop(channel) : pending_.Stop(channel);
}

void DeferredAudioBackend::SetVolume(int channel, float volume) {
  TakeOver();
  device_ ? device_->SetVolume(channel, volume) : pending_.SetVolume(channel, volume);
}

void DeferredAudioBackend::Pause(int channel) {
  TakeOver();
  device_ ? device_->Pause(channel) : pending_.Pause(channel);
}

void DeferredAudioBackend::Resume(int channel) {
  TakeOver();
  device_ ? device_->Resume(channel) : pending_.Resume(channel);
}

bool DeferredAudioBackend::IsPlaying(int channel) const {
  return device_ ? device_->IsPlaying(channel) : pending_.IsPlaying(channel);
}

float DeferredAudioBackend::Volume(int channel) const {
  return device_ ? device_->Volume(channel) : pending_.Volume(channel);
}

}  // namespace engine
