#pragma once
// Builds clips from tones and noise, so the game's sounds are defined in
// code. Everything added is mixed into one buffer; a clip whose peak would
// pass 1 is scaled down to fit. The mixing waits until the clip's samples
// are first needed: building a clip only notes its parts and its length.
//   auto bounce = Synth().Add(0, 0.12f, {Waveform::Sine, 420, 180, 0.8f, {0.002f, 0.05f, 0.3f, 0.05f}})
//                        .Noise(0, 0.05f, 0.3f).Build("bounce");
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

enum class Waveform { Sine, Square, Triangle, Saw, Noise };

// Attack, decay and release in seconds; sustain is a level 0..1 held
// between the decay and the release.
struct Envelope {
  float attack = 0.005f;
  float decay = 0.05f;
  float sustain = 0.7f;
  float release = 0.05f;
  // The level at `t` seconds into a note lasting `duration`.
  float At(float t, float duration) const;
};

struct Tone {
  Waveform wave = Waveform::Sine;
  float frequency = 440.f;   // Hz at the start
  float endFrequency = 0.f;  // Hz at the end (a sweep); 0 keeps `frequency`
  float volume = 0.5f;
  Envelope envelope;
};

class Synth {
 public:
  explicit Synth(int sampleRate = 44100, uint32_t noiseSeed = 1);

  // One tone from `start` for `duration` seconds (its release included).
  Synth& Add(float start, float duration, const Tone& tone);
  // A burst of white noise; `brightness` 1 is plain white, lower values
  // smooth it toward a thud.
  Synth& Noise(float start, float duration, float volume, Envelope envelope = {}, float brightness = 1.f);
  // Notes of one beat each from `start` (MIDI numbers, 69 = A4 440 Hz; -1
  // is a rest), played with `voice` (its frequencies are ignored).
  Synth& Melody(float start, float beatSeconds, const std::vector<int>& notes, const Tone& voice);
  // The clip is at least this long (silence after); a loop sets its exact length with it.
  Synth& Length(float seconds);

  // The clip; with `exactLength` > 0 it is cut or padded to that length.
  AudioClipPtr Build(std::string name, float exactLength = 0.f) const;
  // The mix so far, at once.
  std::vector<float> Mix() const;

  static float MidiToHz(int note);
  int sampleRate() const { return sampleRate_; }

 private:
  struct Part {
    bool noise = false;
    size_t first = 0, count = 0;
    float duration = 0;
    Tone tone;               // a tone
    float brightness = 1.f;  // noise: volume and envelope in `tone`
  };
  static void Render(int sampleRate, uint32_t seed, const std::vector<Part>& parts, std::vector<float>& mix);

  int sampleRate_;
  uint32_t seed_;
  size_t length_ = 0;  // samples
  std::vector<Part> parts_;
};

}  // namespace engine
