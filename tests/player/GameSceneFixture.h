#pragma once
// The real game scene in a headless app (1/60 s a frame), touched through
// the real Input service by a scripted source, with the opponent taken out
// of play so nothing but the test throws. Saves go to a temporary folder.
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/App.h"
#include "engine/render/Camera.h"
#include "game/Bootstrap.h"
#include "game/match/GameManager.h"
#include "game/player/PlayerController.h"
#include "game/ui/UIManager.h"
#include "tests/support/TempDir.h"

namespace player_testing {

class GameScene {
 public:
  // drawn: the world counts as seen, as in a window, so what only the picture
  // uses (bone poses, the characters' jointed bodies) runs too.
  explicit GameScene(bool drawn = false) {
    engine::Log::SetConsoleEnabled(false);
    engine::Paths::SetDataDir(dir_.path());
    app_ = std::make_unique<engine::App>(engine::AppOptions{.headless = true});
    world().SetDrawn(drawn);
    auto script = std::make_unique<engine::ScriptedInputSource>();
    script_ = script.get();
    app_->input().SetSource(std::move(script));
    Zandrel::Bootstrap(world(), {.ads = "always"});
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
  // One touch event, seen in the next frame, which is run. The point is
  // turned into pixels as the camera saw it at the touch-down, as a finger
  // draws on the screen while the camera follows the ball.
  void Down(const engine::vec3& at) {
    downCamera_ = CameraPos();
    Send(&engine::ScriptedInputSource::Down, at);
  }
  void Move(const engine::vec3& to) { Send(&engine::ScriptedInputSource::Move, to + CameraPos() - downCamera_); }
  void Up(const engine::vec3& at) { Send(&engine::ScriptedInputSource::Up, at + CameraPos() - downCamera_); }
  // The same at a pixel, as a finger is.
  void DownAt(engine::vec2 px) { SendPixel(&engine::ScriptedInputSource::Down, px); }
  void MoveTo(engine::vec2 px) { SendPixel(&engine::ScriptedInputSource::Move, px); }
  void UpAt(engine::vec2 px) { SendPixel(&engine::ScriptedInputSource::Up, px); }
  engine::vec3 CameraPos() { return engine::Camera::main(app_->world())->transform().position(); }

  engine::vec3 BallPos() const { return ball->transform().position(); }
  engine::vec3 BallImpulse() const { return ballRb->velocity() * ballRb->mass(); }
  engine::vec3 PlayerImpulse() const { return playerRb->velocity() * playerRb->mass(); }

  Zandrel::PlayerController* player = nullptr;
  engine::SceneObject* ball = nullptr;
  engine::Rigidbody* ballRb = nullptr;
  engine::Rigidbody* playerRb = nullptr;

 private:
  using Event = engine::ScriptedInputSource& (engine::ScriptedInputSource::*)(double, engine::vec2, int);
  void SendPixel(Event e, engine::vec2 px) {
    (script_->*e)(now(), px, 0);
    Step();
  }
  void Send(Event e, const engine::vec3& at) {
    (script_->*e)(now(), Screen(at), 0);
    Step();
  }

  testing_support::TempDir dir_;
  engine::LogCapture log_;
  std::unique_ptr<engine::App> app_;
  engine::ScriptedInputSource* script_ = nullptr;
  engine::vec3 downCamera_{0.f};
};

// A hit on a character by `by`, coming from +x at `speed`, as physics reports it.
inline engine::Collision Struck(engine::SceneObject& by, float speed) {
  engine::Collision c;
  c.gameObject = &by;
  c.rigidbody = by.GetComponent<engine::Rigidbody>();
  c.relativeVelocity = engine::vec3(-speed, 0, 0);
  c.contacts.push_back({by.transform().position(), engine::vec3(1, 0, 0), 0});
  return c;
}

}  // namespace player_testing
