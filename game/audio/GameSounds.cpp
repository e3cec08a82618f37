/*
 * Builds the game's effects and music from waveforms and noise instead of recorded files. Each
 * clip has a function that layers tones, noise and melodies on a Synth and builds the result under
 * a name. RegisterGameSounds hands the library these functions, not finished clips.
 */
#include "game/audio/GameSounds.h"

#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/Synth.h"

using namespace engine;

namespace Zandrel {

namespace {

// Sets only wave, volume and envelope; the pitch stays at the default because the melodies bring
// their own notes.
Tone Voice(Waveform w, float volume, Envelope e) {
  Tone t;
  t.wave = w;
  t.volume = volume;
  t.envelope = e;
  return t;
}

AudioClipPtr Ball() {
  // A rubber thud: a falling low sine under a short dull noise.
  return Synth()
      .Add(0, 0.14f, {Waveform::Sine, 210, 90, 0.8f, {0.002f, 0.05f, 0.25f, 0.06f}})
      .Noise(0, 0.05f, 0.25f, {0.001f, 0.02f, 0.2f, 0.02f}, 0.25f)
      .Build("ball");
}

AudioClipPtr Goal() {
  // A bright rising arpeggio with a swish of the net.
  const Tone bell = Voice(Waveform::Triangle, 0.45f, {0.004f, 0.08f, 0.5f, 0.12f});
  // The notes start 0.05 s after the noise, and four steps of 0.09 s take them to 0.41 s.
  return Synth().Noise(0, 0.25f, 0.18f, {0.01f, 0.1f, 0.3f, 0.1f}, 0.6f).Melody(0.05f, 0.09f, {72, 76, 79, 84}, bell).Build("goal");
}

AudioClipPtr LevelComplete() {
  const Tone lead = Voice(Waveform::Square, 0.25f, {0.005f, 0.06f, 0.6f, 0.08f});
  const Tone bass = Voice(Waveform::Triangle, 0.35f, {0.005f, 0.1f, 0.6f, 0.1f});
  // The two lines end together: eight lead steps of 0.13 s, counting the -1, and four bass steps
  // of 0.26 s both make 1.04 s.
  return Synth()
      .Melody(0, 0.13f, {67, 72, 76, 79, -1, 76, 79, 84}, lead)
      .Melody(0, 0.26f, {48, 52, 55, 60}, bass)
      .Build("levelComplete");
}

AudioClipPtr LevelFail() {
  // A slow falling trombone-like line.
  const Tone horn = Voice(Waveform::Saw, 0.25f, {0.02f, 0.1f, 0.7f, 0.15f});
  return Synth().Melody(0, 0.28f, {67, 66, 65, 62}, horn).Build("levelFail");
}

AudioClipPtr Unlock() {
  const Tone chime = Voice(Waveform::Sine, 0.5f, {0.002f, 0.15f, 0.3f, 0.2f});
  return Synth().Melody(0, 0.07f, {84, 88, 91, 96}, chime).Build("unlock");
}

// The saw falls from 160 to 70, well below the 520 to 300 of EnemyHit, so the two hits can be told
// apart by ear.
AudioClipPtr PlayerHit() {
  // A heavy smack and a low groan.
  return Synth()
      .Noise(0, 0.12f, 0.6f, {0.001f, 0.05f, 0.2f, 0.05f}, 0.5f)
      .Add(0.02f, 0.3f, {Waveform::Saw, 160, 70, 0.35f, {0.01f, 0.1f, 0.5f, 0.1f}})
      .Build("playerHit");
}

AudioClipPtr EnemyHit() {
  // A lighter slap and a higher yelp.
  return Synth()
      .Noise(0, 0.08f, 0.5f, {0.001f, 0.03f, 0.2f, 0.04f}, 0.8f)
      .Add(0.02f, 0.22f, {Waveform::Square, 520, 300, 0.25f, {0.005f, 0.06f, 0.5f, 0.08f}})
      .Build("enemyHit");
}

AudioClipPtr Music() {
  // Eight bars of a bouncy loop in C: a bass line and a melody over it.
  const float beat = 0.25f;
  const Tone lead = Voice(Waveform::Square, 0.12f, {0.005f, 0.05f, 0.5f, 0.05f});
  const Tone bass = Voice(Waveform::Triangle, 0.3f, {0.005f, 0.08f, 0.6f, 0.06f});
  // Both lists need 32 entries, eight bars of four beats, to fill the length passed to Build.
  const std::vector<int> melody = {72, -1, 76, 79, 76, -1, 72, 74, 76, -1, 74, 72, 69, -1, 67, -1,
                                   69, -1, 72, 76, 74, -1, 72, 69, 67, -1, 69, 72, 72, -1, -1, -1};
  const std::vector<int> bassLine = {48, 55, 48, 55, 45, 52, 45, 52, 41, 48, 41, 48, 43, 50, 43, 50,
                                     48, 55, 48, 55, 45, 52, 45, 52, 41, 48, 43, 50, 48, 55, 48, 48};
  // The length is given outright, 32 x 0.25 s = 8 s, so the loop comes round on the beat and not
  // where the last note fades.
  return Synth().Melody(0, beat, melody, lead).Melody(0, beat, bassLine, bass).Build("music", beat * 32);
}

}  // namespace

void RegisterGameSounds() {
  // Each key repeats the name its function passes to Build; change the two together.
  AudioClipLibrary::Register("ball", Ball);
  AudioClipLibrary::Register("goal", Goal);
  AudioClipLibrary::Register("levelComplete", LevelComplete);
  AudioClipLibrary::Register("levelFail", LevelFail);
  AudioClipLibrary::Register("unlock", Unlock);
  AudioClipLibrary::Register("playerHit", PlayerHit);
  AudioClipLibrary::Register("enemyHit", EnemyHit);
  AudioClipLibrary::Register("music", Music);
}

}  // namespace Zandrel
