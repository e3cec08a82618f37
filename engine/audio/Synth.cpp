/*
 * Collects tones and noise bursts as parts, then sums them into one mono buffer of samples. Add
 * and Noise turn seconds into sample positions and grow length_ to cover each part, which lets
 * Render write without bounds checks. Build hands the clip a copy of the synth and a function that
 * mixes later; Mix renders at once and does not scale the peak.
 */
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
    // With attack and release both 0.05 and a duration of 0.05, k is 0.5 and each becomes 0.025.
    const float k = duration / (a + r);
    a *= k;
    r *= k;
  }
  const float s = std::clamp(sustain, 0.f, 1.f);
  // The level without any release. With attack 0.1, decay 0.1 and sustain 0.5, x = 0.15 is halfway
  // down the decay and gives 0.75. A zero attack or decay fails its test, so neither divides by
  // zero.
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

Synth::Synth(int sampleRate, uint32_t noiseSeed)
    : sampleRate_(sampleRate > 0 ? sampleRate : 44100), seed_(noiseSeed ? noiseSeed : 1) {}

// Twelve notes double the frequency: 69 gives 440 Hz, 81 gives 880.
float Synth::MidiToHz(int note) { return 440.f * std::exp2((static_cast<float>(note) - 69.f) / 12.f); }

Synth& Synth::Add(float start, float duration, const Tone& tone) {
  if (duration <= 0) return *this;
  Part p;
  // A negative start counts as 0, and fractions of a sample are dropped.
  p.first = static_cast<size_t>(std::max(0.f, start) * sampleRate_);
  p.count = static_cast<size_t>(duration * sampleRate_);
  p.duration = duration;
  p.tone = tone;
  length_ = std::max(length_, p.first + p.count);
  parts_.push_back(p);
  return *this;
}

Synth& Synth::Noise(float start, float duration, float volume, Envelope envelope, float brightness) {
  if (duration <= 0) return *this;
  Part p;
  p.noise = true;
  p.first = static_cast<size_t>(std::max(0.f, start) * sampleRate_);
  p.count = static_cast<size_t>(duration * sampleRate_);
  p.duration = duration;
  p.tone.volume = volume;
  p.tone.envelope = envelope;
  p.brightness = brightness;
  length_ = std::max(length_, p.first + p.count);
  parts_.push_back(p);
  return *this;
}

Synth& Synth::Melody(float start, float beatSeconds, const std::vector<int>& notes, const Tone& voice) {
  for (size_t i = 0; i < notes.size(); ++i) {
    // A rest still uses up its beat, as the start comes from the index: with beats of 0.5 s, the
    // third entry starts at 1 s. A rest at the end does not lengthen the clip.
    if (notes[i] < 0) continue;
    Tone t = voice;
    t.frequency = MidiToHz(notes[i]);
    // Zero stops a sweep in `voice` from bending each note.
    t.endFrequency = 0;
    Add(start + static_cast<float>(i) * beatSeconds, beatSeconds, t);
  }
  return *this;
}

Synth& Synth::Length(float seconds) {
  // Only ever lengthens; cutting is left to Build's exactLength.
  length_ = std::max(length_, static_cast<size_t>(std::max(0.f, seconds) * sampleRate_));
  return *this;
}

void Synth::Render(int sampleRate, uint32_t seed, const std::vector<Part>& parts, std::vector<float>& mix) {
  uint32_t noise = seed;  // one stream through the parts, in the order they were added
  for (const Part& part : parts) {
    const float duration = part.duration;
    const Tone& tone = part.tone;
    float* out = mix.data() + part.first;
    if (part.noise) {
      // At 0 the filter would never leave silence, hence the lower bound; at 1 it passes the noise
      // unchanged.
      const float k = std::clamp(part.brightness, 0.01f, 1.f);
      float smooth = 0;
      for (size_t i = 0; i < part.count; ++i) {
        noise = noise * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^23 run from 0 to just under 2, so the result lies in -1 to
        // just under 1.
        const float white = static_cast<float>(noise >> 8) / static_cast<float>(1u << 23) - 1.f;
        smooth += (white - smooth) * k;  // one-pole low-pass
        const float t = static_cast<float>(i) / sampleRate;
        out[i] += smooth * tone.volume * tone.envelope.At(t, duration);
      }
      continue;
    }
    const float f0 = tone.frequency;
    const float f1 = tone.endFrequency > 0 ? tone.endFrequency : tone.frequency;
    double phase = 0;  // in cycles
    for (size_t i = 0; i < part.count; ++i) {
      const float t = static_cast<float>(i) / sampleRate;
      const float f = f0 + (f1 - f0) * (t / duration);
      // Summing the phase step by step keeps the wave continuous while the frequency sweeps; 441
      // Hz at 44100 adds 0.01 cycle per sample.
      phase += f / sampleRate;
      const double p = phase - std::floor(phase);
      float v = 0.f;
      switch (tone.wave) {
        case Waveform::Sine: v = static_cast<float>(std::sin(kTwoPi * p)); break;
        case Waveform::Square: v = p < 0.5 ? 1.f : -1.f; break;
        // Rises from -1 at p = 0 to 1 at p = 0.5, then falls back.
        case Waveform::Triangle: v = static_cast<float>(p < 0.5 ? 4 * p - 1 : 3 - 4 * p); break;
        case Waveform::Saw: v = static_cast<float>(2 * p - 1); break;
        case Waveform::Noise:
          noise = noise * 1664525u + 1013904223u;
          v = static_cast<float>(noise >> 8) / static_cast<float>(1u << 23) - 1.f;
          break;
      }
      out[i] += v * tone.volume * tone.envelope.At(t, duration);
    }
  }
}

std::vector<float> Synth::Mix() const {
  std::vector<float> mix(length_, 0.f);
  Render(sampleRate_, seed_, parts_, mix);
  return mix;
}

AudioClipPtr Synth::Build(std::string name, float exactLength) const {
  const size_t count = exactLength > 0 ? static_cast<size_t>(exactLength * sampleRate_) : length_;
  // The copy keeps parts added to this synth later out of the clip.
  return std::make_shared<const AudioClip>(std::move(name), sampleRate_, static_cast<int64_t>(count),
                                           [synth = *this, count] {
                                             std::vector<float> out = synth.Mix();
                                             // Makes the samples match the count already given to
                                             // the clip. It precedes the peak search, so a part
                                             // cut off here cannot lower the volume of the rest.
                                             out.resize(count, 0.f);
                                             float peak = 0;
                                             for (float s : out) peak = std::max(peak, std::fabs(s));
                                             // A peak of 2 halves every sample; quieter mixes are
                                             // not raised.
                                             if (peak > 1.f)
                                               for (float& s : out) s /= peak;
                                             return out;
                                           });
}

}  // namespace engine
