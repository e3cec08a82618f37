/*
 * Plays clips on SDL_mixer channels, converting each to the device's format on its first Play and
 * caching the result by clip id. Open starts SDL audio and the mixer, then reads back the format
 * actually obtained, on which conversion and timing rest. Play attaches an effect that counts the
 * bytes mixed, from which MixedSeconds derives its time. Those counters are the state shared with
 * the audio thread, hence atomic.
 */
#include "engine/audio/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

struct MixerAudioBackend::Impl {
  // `chunk` points into `bytes`, so the two must live and die together.
  struct Converted {
    std::vector<Uint8> bytes;
    Mix_Chunk* chunk = nullptr;
  };
  int frequency = 0;
  Uint16 format = 0;
  int deviceChannels = 0;
  int channels = 0;
  std::vector<float> volumes;
  // The audio thread holds pointers to these elements, so the array must not be reallocated while
  // a channel plays.
  std::unique_ptr<std::atomic<int64_t>[]> mixedBytes;
  std::map<uint64_t, Converted> cache;  // by clip id

  // Halting comes first so that nothing still plays from the chunks being freed; `cache` and the
  // counters are destroyed only after this body.
  ~Impl() {
    Mix_HaltChannel(-1);
    for (auto& [id, c] : cache) Mix_FreeChunk(c.chunk);  // quick-loaded: the bytes stay ours
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  // For 44100 Hz, 2 channels and 16 bits: 44100 * 2 * 2 = 176400.
  int BytesPerSecond() const { return frequency * deviceChannels * (SDL_AUDIO_BITSIZE(format) / 8); }

  // Returns null when the clip cannot be converted. A failure is not cached, so the next Play
  // tries again; a success stays until the backend closes.
  Mix_Chunk* ChunkFor(const AudioClip& clip) {
    auto it = cache.find(clip.id());
    if (it != cache.end()) return it->second.chunk;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, 1, clip.sampleRate(), format, static_cast<Uint8>(deviceChannels),
                          frequency) < 0) {
      Log::Warning("Audio: cannot convert clip '" + clip.name() + "': " + SDL_GetError());
      return nullptr;
    }
    const int inBytes = static_cast<int>(clip.samples().size() * sizeof(float));
    Converted c;
    // SDL converts in place, so the buffer needs room for the largest intermediate size: 400 input
    // bytes with a len_mult of 4 take 1600. The minimum of 1 keeps the buffer non-empty for an
    // empty clip.
    c.bytes.resize(static_cast<size_t>(std::max(1, inBytes) * std::max(1, cvt.len_mult)));
    if (inBytes > 0) std::memcpy(c.bytes.data(), clip.samples().data(), static_cast<size_t>(inBytes));
    cvt.buf = c.bytes.data();
    cvt.len = inBytes;
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
      Log::Warning("Audio: cannot convert clip '" + clip.name() + "': " + SDL_GetError());
      return nullptr;
    }
    // len_cvt holds a result only after a conversion; otherwise the input bytes already are the
    // output.
    const Uint32 outBytes = static_cast<Uint32>(cvt.needed ? cvt.len_cvt : inBytes);
    c.chunk = Mix_QuickLoad_RAW(c.bytes.data(), outBytes);
    if (!c.chunk) return nullptr;
    // Moving the vector keeps its heap buffer, so the chunk's pointer into it stays valid.
    return cache.emplace(clip.id(), std::move(c)).first->second.chunk;
  }

  // Runs on the audio thread and leaves the sound untouched. Relaxed order is enough because the
  // count publishes no other data.
  static void CountEffect(int, void*, int len, void* udata) {
    static_cast<std::atomic<int64_t>*>(udata)->fetch_add(len, std::memory_order_relaxed);
  }
};

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::Open(int channels, int frequency) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("Audio: no sound device (") + SDL_GetError() + "); playing silently");
    return nullptr;
  }
  if (Mix_OpenAudio(frequency, AUDIO_S16SYS, 2, 1024) != 0) {
    Log::Warning(std::string("Audio: no sound device (") + Mix_GetError() + "); playing silently");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // Impl is made only after both opens succeed, since its destructor closes both.
  auto impl = std::make_unique<Impl>();
  Mix_QuerySpec(&impl->frequency, &impl->format, &impl->deviceChannels);
  impl->channels = Mix_AllocateChannels(std::max(1, channels));
  impl->volumes.assign(static_cast<size_t>(impl->channels), 1.f);
  impl->mixedBytes = std::make_unique<std::atomic<int64_t>[]>(static_cast<size_t>(impl->channels));
  for (int i = 0; i < impl->channels; ++i) impl->mixedBytes[i] = 0;
  Log::Info("Audio: " + std::string(SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?") + " at " +
            std::to_string(impl->frequency) + " Hz, " + std::to_string(impl->channels) + " channels");
  return std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend(std::move(impl)));
}

MixerAudioBackend::MixerAudioBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MixerAudioBackend::~MixerAudioBackend() = default;

int MixerAudioBackend::channelCount() const { return impl_->channels; }
int MixerAudioBackend::deviceFrequency() const { return impl_->frequency; }

namespace {
// Clamps before scaling: 0.5 gives 64 and 1.5 gives 128, the mixer's maximum.
int ToMixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME)); }
}  // namespace

void MixerAudioBackend::Play(int channel, const AudioClipPtr& clip, bool loop, float volume) {
  if (channel < 0 || channel >= impl_->channels || !clip) return;
  Mix_Chunk* chunk = impl_->ChunkFor(*clip);
  // Leaving before the halt lets whatever the channel was playing go on.
  if (!chunk) return;
  // Halting drops the channel's effects; the counter goes back on before the
  // new clip starts so no mixed byte is missed.
  Mix_HaltChannel(channel);
  impl_->mixedBytes[channel] = 0;
  Mix_RegisterEffect(channel, &Impl::CountEffect, nullptr, &impl_->mixedBytes[channel]);
  impl_->volumes[static_cast<size_t>(channel)] = volume;
  Mix_Volume(channel, ToMixVolume(volume));
  if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0)
    Log::Warning(std::string("Audio: cannot play '") + clip->name() + "': " + Mix_GetError());
}

void MixerAudioBackend::Stop(int channel) {
  // The range check matters beyond bad indices: SDL_mixer takes -1 to mean every channel.
  if (channel >= 0 && channel < impl_->channels) Mix_HaltChannel(channel);
}

void MixerAudioBackend::SetVolume(int channel, float volume) {
  if (channel < 0 || channel >= impl_->channels) return;
  impl_->volumes[static_cast<size_t>(channel)] = volume;
  Mix_Volume(channel, ToMixVolume(volume));
}

void MixerAudioBackend::Pause(int channel) {
  if (channel >= 0 && channel < impl_->channels) Mix_Pause(channel);
}

void MixerAudioBackend::Resume(int channel) {
  if (channel >= 0 && channel < impl_->channels) Mix_Resume(channel);
}

bool MixerAudioBackend::IsPlaying(int channel) const {
  if (channel < 0 || channel >= impl_->channels) return false;
  // Mix_Playing also counts a paused channel, so the pause is tested separately.
  return Mix_Playing(channel) && !Mix_Paused(channel);
}

float MixerAudioBackend::Volume(int channel) const {
  if (channel < 0 || channel >= impl_->channels) return 0.f;
  // Passing -1 reads the volume without setting it. The answer is in steps of 1/128: 0.3 is stored
  // as 38 and read back as 0.296875.
  return static_cast<float>(Mix_Volume(channel, -1)) / MIX_MAX_VOLUME;
}

double MixerAudioBackend::MixedSeconds(int channel) const {
  if (channel < 0 || channel >= impl_->channels) return 0;
  return static_cast<double>(impl_->mixedBytes[channel].load()) / impl_->BytesPerSecond();
}

}  // namespace engine
