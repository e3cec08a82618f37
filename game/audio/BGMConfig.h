#pragma once
// A music player made at run time that survives scene loads and is set up
// once per run; every instance shares the one source and flag.
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

namespace MyUtilities {

class BGMConfig : public engine::Component {
 public:
  static engine::AudioSource* audioSource() { return audioSource_.get(); }
  static BGMConfig* instance() { return instance_.get(); }
  static bool isConfigured() { return isConfigured_; }

  // Sets up and starts the music, once per run.
  void Configuration(const engine::AudioClipPtr& audioClip);
  // 0 to 1, the engine's scale.
  void SetVolume(float volume);

  void Awake() override;

 private:
  static inline engine::Ref<engine::AudioSource> audioSource_;
  static inline engine::Ref<BGMConfig> instance_;
  static inline bool isConfigured_ = false;
};

}  // namespace MyUtilities
