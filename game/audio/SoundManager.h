#pragma once
// The game's eight audio sources: the music and seven effects. Muting only
// sets each source's mute flag; a muted source goes on playing silently.
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

namespace Zandrel {

class SoundManager : public engine::Component {
 public:
  engine::Ref<engine::AudioSource> bgMusic;
  engine::Ref<engine::AudioSource> goalSound;
  engine::Ref<engine::AudioSource> levelCompleteSound;
  engine::Ref<engine::AudioSource> levelFailSound;
  engine::Ref<engine::AudioSource> skinUnlockSound;
  engine::Ref<engine::AudioSource> playerHitSound;
  engine::Ref<engine::AudioSource> enemyHitSound;
  engine::Ref<engine::AudioSource> ballSound;

  static SoundManager* Instance() { return instance_.get(); }

  void PlayerBGM();
  void StopBGM();
  void SoundOn();
  void SoundOff();

  void Awake() override;
  void Fields(engine::FieldVisitor& v) override;

 private:
  void SetEffectsMuted(bool muted);
  static inline engine::Ref<SoundManager> instance_;
};

}  // namespace Zandrel
