#include "game/audio/SoundManager.h"

#include "engine/core/World.h"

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

void SoundManager::Awake() {
  if (!instance_) {
    instance_ = this;
  } else if (instance_.get() != this) {
    world().Destroy(gameObject());
  }
}

void SoundManager::PlayerBGM() {
  if (bgMusic) bgMusic->SetMute(false);
}

void SoundManager::StopBGM() {
  if (bgMusic) bgMusic->SetMute(true);
}

void SoundManager::SetEffectsMuted(bool muted) {
  for (auto* s : {&goalSound, &levelCompleteSound, &levelFailSound, &skinUnlockSound, &playerHitSound,
                  &enemyHitSound, &ballSound})
    if (*s) (*s)->SetMute(muted);
}

void SoundManager::SoundOn() { SetEffectsMuted(false); }
void SoundManager::SoundOff() { SetEffectsMuted(true); }

}  // namespace Zandrel
