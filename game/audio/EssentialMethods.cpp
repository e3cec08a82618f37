/*
 * Starts the music by making an object with a BGMConfig and passing it the clip. The overload
 * without a world uses the active one and returns null when there is none.
 */
#include "game/audio/EssentialMethods.h"

#include "engine/core/World.h"
#include "game/audio/BGMConfig.h"

using namespace engine;

namespace MyUtilities {

BGMConfig* EssentialMethods::AddBGM(const AudioClipPtr& audioClip) {
  World* world = World::Active();
  return world ? AddBGM(*world, audioClip) : nullptr;
}

BGMConfig* EssentialMethods::AddBGM(World& world, const AudioClipPtr& audioClip) {
  SceneObject& o = world.CreateObject("BGM");
  auto& player = o.AddComponent<BGMConfig>();
  player.Configuration(audioClip);
  return &player;
}

}  // namespace MyUtilities
