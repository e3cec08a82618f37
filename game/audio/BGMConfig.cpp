/*
 * Keeps one looping music player alive across scene loads. Awake settles which object that is, and
 * Configuration gives its source a clip and starts it.
 */
#include "game/audio/BGMConfig.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

using namespace engine;

namespace MyUtilities {

void BGMConfig::Awake() {
  // The player needs a source of its own; one comes with the component.
  if (!GetComponent<AudioSource>()) gameObject().AddComponent<AudioSource>().SetPlayOnAwake(false);
  // A duplicate leaves before the assignments below, so the shared source stays that of the first
  // player.
  if (instance_ && instance_.get() != this) {
    world().Destroy(gameObject());
    return;
  }
  instance_ = this;
  audioSource_ = GetComponent<AudioSource>();
  world().DontDestroyOnLoad(gameObject());
}

void BGMConfig::Configuration(const AudioClipPtr& audioClip) {
  if (isConfigured_) return;
  if (!audioSource_) audioSource_ = GetComponent<AudioSource>();
  if (!audioSource_) return;
  AudioSource& s = *audioSource_;
  s.SetClip(audioClip);
  s.SetLoop(true);
  s.SetPriority(256);
  s.SetPlayOnAwake(false);
  s.Play();
  // Set only after Play: a call that found no source leaves the flag clear, and a later one can
  // try again.
  isConfigured_ = true;
}

void BGMConfig::SetVolume(float volume) {
  if (audioSource_) audioSource_->SetVolume(volume);
}

}  // namespace MyUtilities
