#pragma once
// The real game scene in a headless app (1/60 s a frame), touched through
// the real Input service by a scripted source, with the opponent taken out
// of play so nothing but the test throws. Saves go to a temporary folder.
#include <memory>

#include "engine/anim/AnimComponents.h"
#include "engine/audio/AudioComponents.h"
#include "engine/audio/AudioService.h"
#include "engine/camera/CameraComponents.h"
#include "engine/camera/CameraRig.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/App.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/services/Analytics.h"
#include "engine/services/Haptics.h"
#include "engine/tween/Tweens.h"
#include "engine/widgets/WidgetComponents.h"
#include "game/GameComponents.h"
#include "game/match/GameManager.h"
#include "game/player/PlayerController.h"
#include "game/ui/UIManager.h"
#include "tests/support/TempDir.h"

namespace player_testing {

inline void RegisterEverything() {
  engine::RegisterPhysicsComponents();
  engine::RegisterRenderComponents();
  engine::RegisterWidgetComponents();
  engine::RegisterAudioComponents();
  engine::RegisterAnimComponents();
  engine::RegisterCameraComponents();
  Zandrel::RegisterGameComponents();
}

// The services the program installs beside the app's own (input, widgets, renderer).
inline void InstallGameServices(engine::World& w, bool headless) {
  w.AddService(std::make_unique<engine::PrefStore>());
  w.AddService(std::make_unique<engine::PhysicsWorld>());
  w.AddService(std::make_unique<engine::Tweens>(w));
  w.AddService(headless ? engine::AudioService::Headless() : engine::AudioService::WithMixer());
  w.AddService(std::make_unique<engine::CameraRig>());
  w.AddService(std::make_unique<engine::Haptics>(engine::Haptics::Backend::Null));
  w.AddService(std::make_unique<engine::Analytics>(&w));
}

class GameScene {
 public:
  GameScene() {
    engine::Log::SetConsoleEnabled(false);
    engine::Paths::SetDataDir(dir_.path());
    RegisterEverything();
    app_ = std::make_unique<engine::App>(engine::AppOptions{.headless = true});
    auto script = std::make_unique<engine::ScriptedInputSource>();
    script_ = script.get();
    app_->input().SetSource(std::move(script));
    InstallGameServices(world(), true);
    world().LoadSceneNow("game");
    if (auto* enemy = world().FindByName("Enemy")) enemy->SetActive(false);
    Zandrel::UIManager::Instance()->PlayNow();
    while (gm().currGameState != Zandrel::GameState::Playing) Step();
    player = world().FindByName("Player")->GetComponent<Zandrel::PlayerController>();
    ball = world().FindByName("PlayerBall");
    ballRb = ball->GetComponent<engine::Rigidbody>();
    playerRb = player->GetComponent<engine::Rigidbody>();
  }

  engine::World& world() { return app_->world(); }
  Zandrel::GameManager& gm() { return *Zandrel::GameManager::Instance(); }
  engine::LogCapture& log() { return log_; }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) app_->Step();
  }
  void StepRealSeconds(double s) {
    const double end = now() + s - 1e-9;
    while (now() < end) Step();
  }
  double now() const { return app_->world().time().realtimeSinceStartup; }

  // Pixels of a point of the plane z = 0.
  engine::vec2 Screen(const engine::vec3& world) {
    const engine::vec3 s = engine::Camera::main(app_->world())->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  // One touch event, seen in the next frame, which is run: the point is
  // turned into pixels with the camera where it is now (it follows the ball).
  void Down(const engine::vec3& at) { Send(&engine::ScriptedInputSource::Down, at); }
  void Move(const engine::vec3& to) { Send(&engine::ScriptedInputSource::Move, to); }
  void Up(const engine::vec3& at) { Send(&engine::ScriptedInputSource::Up, at); }

  engine::vec3 BallPos() const { return ball->transform().position(); }
  engine::vec3 BallImpulse() const { return ballRb->velocity() * ballRb->mass(); }
  engine::vec3 PlayerImpulse() const { return playerRb->velocity() * playerRb->mass(); }

  Zandrel::PlayerController* player = nullptr;
  engine::SceneObject* ball = nullptr;
  engine::Rigidbody* ballRb = nullptr;
  engine::Rigidbody* playerRb = nullptr;

 private:
  using Event = engine::ScriptedInputSource& (engine::ScriptedInputSource::*)(double, engine::vec2, int);
  void Send(Event e, const engine::vec3& at) {
    (script_->*e)(now(), Screen(at), 0);
    Step();
  }

  testing_support::TempDir dir_;
  engine::LogCapture log_;
  std::unique_ptr<engine::App> app_;
  engine::ScriptedInputSource* script_ = nullptr;
};

}  // namespace player_testing
