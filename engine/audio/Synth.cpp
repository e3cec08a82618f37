#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr double kTwoPi = 6.283185307179586;
}  // namespace

float Envelope::At(float t, float duration) const {
  if (t < 0 || t >= duration) return 0.f;
  float a = std::max(attack, 0.f), d = std::max(decay, 0.f), r = std::max(release, 0.f);
  // A note shorter than its attack and release gets both shortened alike.
  if (a + r > duration) {
    const float k = duration / (a + r);
    a *= k;
    r *= k;
  }
  const float s = std::clamp(sustain, 0.f, 1.f);
  auto before = [&](float x) {
    if (x < a) return x / a;
    if (x < a + d) return 1.f - (1.f - s) * ((x - a) / d);
    return s;
  };
  const float releaseAt = duration - r;
  if (t < releaseAt) return before(t);
  // The release starts from wherever the level got to.
  return before(releaseAt) * (1.f - (t - releaseAt) / r);
}

Synth::Synth(int sampleRate, uint32_t noiseSeed) : sampleRate_(sampleRate > 0 ? sampleRate : 44100), noise_(noiseSeed ? noiseSeed : 1) {}

void Synth::EnsureLength(size_t samples) {
  if (mix_.size() < samples) mix_.resize(samples, 0.f);
}

float Synth::MidiToHz(int note) { return 440.f * std::exp2((static_cast<float>(note) - 69.f) / 12.f); }

Synth& Synth::Add(float start, float duration, const Tone& tone) {
  if (duration <= 0) return *this;
  const size_t first = static_cast<size_t>(std::max(0.f, start) * sampleRate_);
  const size_t count = static_cast<size_t>(duration * sampleRate_);
  EnsureLength(first + count);
  const float f0 = tone.frequency;
  const float f1 = tone.endFrequency > 0 ? tone.endFrequency : tone.frequency;
  double phase = 0;  // in cycles
  for (size_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / sampleRate_;
    const float f = f0 + (f1 - f0) * (t / duration);
    phase += f / sampleRate_;
    const double p = phase - std::floor(phase);
    float v = 0.f;
    switch (tone.wave) {
      case Waveform::Sine: v = static_cast<float>(std::sin(kTwoPi * p)); break;
      case Waveform::Square: v = p < 0.5 ? 1.f : -1.f; break;
      case Waveform::Triangle: v = static_cast<float>(p < 0.5 ? 4 * p - 1 : 3 - 4 * p); break;
      case Waveform::Saw: v = static_cast<float>(2 * p - 1); break;
      case Waveform::Noise:
        noise_ = noise_ * 1664525u + 1013904223u;
        v = static_cast<float>(noise_ >> 8) / static_cast<float>(1u << 23) - 1.f;
        break;
    }
    mix_[first + i] += v * tone.volume * tone.envelope.At(t, duration);
  }
  return *this;
}

Synth& Synth::Noise(float start, float duration, float volume, Envelope envelope, float brightness) {
  if (duration <= 0) return *this;
  const size_t first = static_cast<size_t>(std::max(0.f, start) * sampleRate_);
  const size_t count = static_cast<size_t>(duration * sampleRate_);
  EnsureLength(first + count);
  const float k = std::clamp(brightness, 0.01f, 1.f);
  float smooth = 0;
  for (size_t i = 0; i < count; ++i) {
    noise_ = noise_ * 1664525u + 1013904223u;
    const float white = static_cast<float>(noise_ >> 8) / static_cast<float>(1u << 23) - 1.f;
    smooth += (white - smooth) * k;  // one-pole low-pass
    const float t = static_cast<float>(i) / sampleRate_;
    mix_[first + i] += smooth * volume * envelope.At(t, duration);
  }
  return *this;
}

Synth& Synth::Melody(float start, float beatSeconds, const std::vector<int>& notes, const Tone& voice) {
  for (size_t i = 0; i < notes.size(); ++i) {
    if (notes[i] < 0) continue;
    Tone t = voice;
    t.frequency = MidiToHz(notes[i]);
    t.endFrequency = 0;
    Add(start + static_cast<float>(i) * beatSeconds, beatSeconds, t);
  }
  return *this;
}

Synth& Synth::Length(float seconds) {
  EnsureLength(static_cast<size_t>(std::max(0.f, seconds) * sampleRate_));
  return *this;
}

AudioClipPtr Synth::Build(std::string name, float exactLength) const {
  std::vector<float> out = mix_;
  if (exactLength > 0) out.resize(static_cast<size_t>(exactLength * sampleRate_), 0.f);
  float peak = 0;
  for (float s : out) peak = std::max(peak, std::fabs(s));
  if (peak > 1.f)
    for (float& s : out) s /= peak;
  return std::make_shared<const AudioClip>(std::move(name), sampleRate_, std::move(out));
}

}  // namespace engine
