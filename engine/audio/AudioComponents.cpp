#include "engine/audio/AudioComponents.h"

#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {

void RegisterAudioComponents() {
  ComponentRegistry::Global().Add<AudioSource>("AudioSource");

  AudioClipLibrary::Register("beep", [] {
    return Synth().Add(0, 0.15f, Tone{Waveform::Sine, 880, 0, 0.5f, {0.005f, 0.03f, 0.6f, 0.06f}}).Build("beep");
  });
  AudioClipLibrary::Register("tune", [] {
    // Four bars at 120 beats a minute: a bass on the beat under a melody on
    // eighths; exactly 8 s so it loops without a gap.
    constexpr float beat = 0.5f;
    Synth s;
    const std::vector<int> melody = {72, 76, 79, 76, 74, 77, 81, 77, 72, 76, 79, 84, 83, 79, 74, -1,
                                     72, 76, 79, 76, 77, 81, 84, 81, 79, 76, 74, 71, 72, -1, 67, -1};
    const std::vector<int> bass = {48, 48, 53, 53, 48, 48, 55, 55, 48, 48, 53, 53, 55, 55, 48, 48};
    s.Melody(0, beat / 2, melody, Tone{Waveform::Triangle, 0, 0, 0.3f, {0.01f, 0.08f, 0.5f, 0.08f}});
    s.Melody(0, beat, bass, Tone{Waveform::Sine, 0, 0, 0.35f, {0.01f, 0.15f, 0.4f, 0.15f}});
    return s.Build("tune", 8.f);
  });
}

}  // namespace engine
