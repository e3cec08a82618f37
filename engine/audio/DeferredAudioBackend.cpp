#include "engine/audio/DeferredAudioBackend.h"

namespace engine {

DeferredAudioBackend::DeferredAudioBackend(int channels, Opener open)
    : channels_(static_cast<size_t>(channels > 0 ? channels : 1)) {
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
    Channel& c = channels_[static_cast<size_t>(i)];
    if (!c.clip) continue;
    const double elapsed = std::chrono::duration<double>(now - c.started).count();
    // A sound that would be over by now stays unheard; the rest start late.
    if (!c.loop && elapsed >= c.clip->length()) continue;
    device_->Play(i, c.clip, c.loop, c.volume);
    if (c.paused) device_->Pause(i);
  }
  channels_.clear();
  channels_.resize(static_cast<size_t>(n));
}

DeferredAudioBackend::Channel* DeferredAudioBackend::At(int channel) {
  return channel >= 0 && channel < channelCount() ? &channels_[static_cast<size_t>(channel)] : nullptr;
}
const DeferredAudioBackend::Channel* DeferredAudioBackend::At(int channel) const {
  return channel >= 0 && channel < channelCount() ? &channels_[static_cast<size_t>(channel)] : nullptr;
}

void DeferredAudioBackend::Play(int channel, const AudioClipPtr& clip, bool loop, float volume) {
  TakeOver();
  if (device_) return device_->Play(channel, clip, loop, volume);
  if (done_) return;  // no device: silence
  Channel* c = At(channel);
  if (!c) return;
  *c = Channel{clip, loop, false, volume, Clock::now()};
  if (clip) {
    std::lock_guard lock(mutex_);
    warm_.push_back(clip);
  }
}

void DeferredAudioBackend::Stop(int channel) {
  TakeOver();
  if (device_) return device_->Stop(channel);
  if (Channel* c = At(channel)) *c = Channel{};
}

void DeferredAudioBackend::SetVolume(int channel, float volume) {
  TakeOver();
  if (device_) return device_->SetVolume(channel, volume);
  if (Channel* c = At(channel)) c->volume = volume;
}

void DeferredAudioBackend::Pause(int channel) {
  TakeOver();
  if (device_) return device_->Pause(channel);
  if (Channel* c = At(channel)) c->paused = true;
}

void DeferredAudioBackend::Resume(int channel) {
  TakeOver();
  if (device_) return device_->Resume(channel);
  if (Channel* c = At(channel)) c->paused = false;
}

bool DeferredAudioBackend::IsPlaying(int channel) const {
  if (device_) return device_->IsPlaying(channel);
  const Channel* c = At(channel);
  return c && c->clip && !c->paused;
}

float DeferredAudioBackend::Volume(int channel) const {
  if (device_) return device_->Volume(channel);
  const Channel* c = At(channel);
  return c ? c->volume : 0.f;
}

}  // namespace engine
