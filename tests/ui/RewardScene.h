#pragma once
// The real game scene, headless, stopped at a won level: the match state is
// LevelCompleted and the win sequence has run, so a test takes the reward
// as a player would, through the operations the buttons call.
#include <memory>

#include "engine/input/ScriptedInputSource.h"
#include "engine/prefs/PrefStore.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "game/match/GameManager.h"
#include "game/match/LevelManager.h"
#include "game/ui/UIManager.h"
#include "tests/player/GameSceneFixture.h"

namespace ui_testing {

class RewardScene {
 public:
  // `before` runs on the world before the scene loads (stored keys, the ad clients' settings).
  explicit RewardScene(const std::function<void(engine::World&)>& before = {}) {
    engine::Log::SetConsoleEnabled(false);
    engine::Paths::SetDataDir(dir_.path());
    app_ = std::make_unique<engine::App>(engine::AppOptions{.headless = true});
    auto script = std::make_unique<engine::ScriptedInputSource>();
    script_ = script.get();
    app_->input().SetSource(std::move(script));
    Zandrel::Bootstrap(world(), {.ads = "always"});
    if (before) before(world());
    world().LoadSceneNow("game");
    if (auto* enemy = world().FindByName("Enemy")) enemy->SetActive(false);
    Step(2);
  }

  // The winning goal: the state is LevelCompleted and the win sequence runs.
  void Win() {
    gm().SetState(Zandrel::GameState::LevelCompleted);
    ui().PlayerWin();
  }

  engine::World& world() { return app_->world(); }
  Zandrel::GameManager& gm() { return *Zandrel::GameManager::Instance(); }
  Zandrel::UIManager& ui() { return *Zandrel::UIManager::Instance(); }
  engine::PrefStore& prefs() { return *world().GetService<engine::PrefStore>(); }
  engine::ScriptedInputSource& script() { return *script_; }
  engine::LogCapture& log() { return log_; }
  double now() const { return app_->world().time().realtimeSinceStartup; }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) app_->Step();
  }
  // Until `t` seconds after `from` (the clock is 1/60 s a frame, time scale 1).
  void StepUntil(double from, double t) {
    while (now() < from + t - 1e-9) Step();
  }
  float fill() { return ui().giftImage->fillAmount(); }
  bool shown(const engine::Ref<engine::SceneObject>& o) { return o->activeInHierarchy(); }

 private:
  testing_support::TempDir dir_;
  engine::LogCapture log_;
  std::unique_ptr<engine::App> app_;
  engine::ScriptedInputSource* script_ = nullptr;
};

}  // namespace ui_testing
