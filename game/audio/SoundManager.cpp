/*
 * Mutes and unmutes the game's audio sources, with music and effects switched separately. Sources
 * that are not set are skipped, so a scene may wire only some of them.
 */
#include "game/audio/SoundManager.h"

#include "engine/core/World.h"
#include "game/SingleInstance.h"

using namespace engine;

namespace Zandrel {

void SoundManager::Fields(FieldVisitor& v) {
  v("bgMusic", bgMusic);
  v("goalSound", goalSound);
  v("levelCompleteSound", levelCompleteSound);
  v("levelFailSound", levelFailSound);
  v("skinUnlockSound", skinUnlockSound);
  v("playerHitSound", playerHitSound);
  v("enemyHitSound", enemyHitSound);
  v("ballSound", ballSound);
}

// The result can be ignored, as there is no further setup that a duplicate would have to skip.
void SoundManager::Awake() { ClaimInstance(instance_, *this); }

void SoundManager::PlayerBGM() {
  if (bgMusic) bgMusic->SetMute(false);
}

void SoundManager::StopBGM() {
  if (bgMusic) bgMusic->SetMute(true);
}

void SoundManager::SetEffectsMuted(bool muted) {
  // Holds pointers to the references so that no copies are made; a new effect must be added to
  // this list or the switch will miss it.
  for (auto* s : {&goalSound, &levelCompleteSound, &levelFailSound, &skinUnlockSound, &playerHitSound,
                  &enemyHitSound, &ballSound})
    if (*s) (*s)->SetMute(muted);
}

void SoundManager::SoundOn() { SetEffectsMuted(false); }
void SoundManager::SoundOff() { SetEffectsMuted(true); }

}  // namespace Zandrel
