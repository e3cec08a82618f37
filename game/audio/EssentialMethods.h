#pragma once
// Shared helpers of the game's code.
#include "engine/audio/AudioClipLibrary.h"

namespace engine {
class World;
}

namespace MyUtilities {

class BGMConfig;

class EssentialMethods {
 public:
  // A new "BGM" object with a music player for the clip; the returned
  // player is the new one even when it gives way to one already playing.
  static BGMConfig* AddBGM(const engine::AudioClipPtr& audioClip);
  static BGMConfig* AddBGM(engine::World& world, const engine::AudioClipPtr& audioClip);
};

}  // namespace MyUtilities
