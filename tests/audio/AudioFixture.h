/*
 * Builds sources for the audio tests: ToneClip synthesizes a clip of a given length, and
 * MakeSource puts a source with that clip, its loop flag and priority on a new object. MakeSource
 * does not call Play, so each test chooses the start.
 */
#pragma once
#include <gtest/gtest.h>

#include "engine/audio/AudioComponents.h"
#include "engine/audio/AudioService.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/Synth.h"
#include "tests/support/TestWorld.h"

namespace audio_test {

// A clip of `seconds` of a quiet tone.
inline engine::AudioClipPtr ToneClip(const std::string& name, float seconds) {
  return engine::Synth().Add(0, seconds, engine::Tone{}).Build(name, seconds);
}

inline engine::AudioSource& MakeSource(engine::World& w, const std::string& name, engine::AudioClipPtr clip,
                                       bool loop = false, int priority = 128) {
  auto& s = w.CreateObject(name).AddComponent<engine::AudioSource>();
  s.SetClip(std::move(clip));
  s.SetLoop(loop);
  s.SetPriority(priority);
  return s;
}

}  // namespace audio_test
