/*
 * Builds a whole match world in one constructor and leaves the tests raw pointers into it. The
 * level file goes to a temporary folder first, the objects are created and wired next, and the
 * closing steps run the components' first frames on a finished scene. A test then calls Play,
 * moves time on with the Step helpers, and reads the outcome from the pointers and the trigger
 * helpers. HitBy skips the physics and hands a made-up contact straight to the controller. The
 * content folder is a static setting, so two Courts must not be alive together.
 */
#pragma once
// A small court for the opponent: a floor, a goal and the two aim points in
// a level template written to a temporary content folder; the match's
// managers; the player standing far off; and the opponent with its ball,
// hand, five identities and an animator whose triggers stay set until the
// test reads them (the controller has no transitions to use them up).
#include <fstream>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorControllerLoader.h"
#include "engine/core/Paths.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/render/TrailRenderer.h"
#include "engine/widgets/Text.h"
#include "game/Bootstrap.h"
#include "game/match/GameManager.h"
#include "game/match/LevelManager.h"
#include "game/opponent/EnemyController.h"
#include "game/opponent/EnemyControllerOld.h"
#include "game/audio/SoundManager.h"
#include "game/ui/UIManager.h"
#include "tests/ui/CoinWidgets.h"
#include "tests/support/TestWorld.h"

namespace opponent_testing {

// Must equal the height of GoalChecker in Level(), since tests place the ball relative to it.
inline constexpr float kGoalY = 5;
inline const engine::vec3 kEnemyStart{4, 0, 0};
// The height is the ball's radius, so it starts resting on the floor, 1.5 to the side of the
// opponent.
inline const engine::vec3 kBallSpot{2.5f, 0.35f, 0};
// On the side facing the goal: with the feet at x = 2.5 the hand is at x = 1.7, 1.45 up.
inline const engine::vec3 kHold{-0.8f, 1.45f, 0};  // the hand, from the character

// The floor is 1 thick and centred at -0.5, which puts its top at y = 0, the height tests expect
// the feet at. Its layer 8 is the one both controllers get as groundLayer, so walls added by a
// test need that layer too.
inline std::string Level() {
  return R"({"name": "Court", "children": [
    {"name": "Floor", "layer": 8, "transform": {"position": [0, -0.5, 0], "scale": [30, 1, 4]},
     "components": [{"type": "BoxCollider"}]},
    {"name": "GoalChecker", "transform": {"position": [0, 5, 0]},
     "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 0.5, 2]}]},
    {"name": "Target1", "transform": {"position": [1, 8, 0]}},
    {"name": "TargetGoal", "transform": {"position": [-1, 9, 0]}}]})";
}

// The triggers named here are the ones ClearTriggers resets, so a new one belongs in both lists.
inline std::shared_ptr<const engine::AnimatorController> TriggersOnly() {
  return engine::AnimatorControllerLoader::FromJson(
      engine::Json::parse(R"({"parameters": [
        {"name": "Grip", "type": "trigger"}, {"name": "Idle", "type": "trigger"},
        {"name": "Hit", "type": "trigger"}, {"name": "HeavyHit", "type": "trigger"},
        {"name": "Fall", "type": "trigger"}, {"name": "Ground", "type": "trigger"},
        {"name": "IsKinematic", "type": "bool"}],
        "states": [{"name": "Idle"}]})"),
      "TriggersOnly", "test");
}

// Selects the controller component: Current fills Court::ec, Earlier fills Court::old, and the
// other pointer stays null.
enum class Kind { Current, Earlier };

class Court {
 public:
  explicit Court(Kind kind = Kind::Current) {
    engine::Paths::SetContentDir(content_.path());
    std::filesystem::create_directories(content_.path() / "Levels");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before anything loads it.
    std::ofstream(content_.path() / "Levels" / "Level1.json") << Level();
    auto& w = tw_.world();
    // A fixed seed gives each Court the same random draws.
    Zandrel::Bootstrap(w, {.seed = 11, .ads = "always"});
    physics = w.GetService<engine::PhysicsWorld>();

    player = &w.CreateObject("Player");
    player->transform().SetPosition({-6, 0, 0});
    enemyName = &w.CreateObject("EnemyName").AddComponent<engine::Text>();
    w.CreateObject("SoundManager").AddComponent<Zandrel::SoundManager>();
    ui = &w.CreateObject("UI").AddComponent<Zandrel::UIManager>();
    ui->enemyNameText = enemyName;
    ui_testing::WireCoinSide(w, *ui);
    level = &w.CreateObject("LevelManager").AddComponent<Zandrel::LevelManager>();

    ball = &w.CreateObject("EnemyBall");
    ball->SetTag("EnemyBall");
    ball->SetLayer(11);
    ball->transform().SetPosition(kBallSpot);
    ball->AddComponent<engine::SphereCollider>().SetRadius(0.35f);
    ballRb = &ball->AddComponent<engine::Rigidbody>();
    // Tests multiply the ball's speed by this mass to get the throw's impulse back: 10 units/s is
    // an impulse of 30.
    ballRb->SetMass(3);
    ball->AddComponent<engine::TrailRenderer>();

    playerBall = &w.CreateObject("PlayerBall");
    playerBall->SetTag("PlayerBall");
    playerBall->transform().SetPosition({-12, 20, 0});
    playerBall->AddComponent<engine::SphereCollider>().SetRadius(0.35f);
    playerBallRb = &playerBall->AddComponent<engine::Rigidbody>();
    playerBallRb->SetMass(3);
    // Without gravity it hangs far from play until a test moves it.
    playerBallRb->SetUseGravity(false);

    enemy = &w.CreateObject("Enemy");
    enemy->SetLayer(10);
    enemy->transform().SetPosition(kEnemyStart);
    rb = &enemy->AddComponent<engine::Rigidbody>();
    rb->SetMass(5);
    // Keeps the body upright and in the plane z = 0.
    rb->SetConstraints(engine::RigidbodyConstraints(engine::kFreezeRotation | engine::kFreezePositionZ));
    auto& capsule = enemy->AddComponent<engine::CapsuleCollider>();
    capsule.SetRadius(0.35f);
    capsule.SetHeight(1.8f);
    // Half the height, so the capsule's bottom is at the object's origin and its position is that
    // of the feet.
    capsule.SetCenter({0, 0.9f, 0});
    animator = &enemy->AddComponent<engine::Animator>();
    animator->SetController(TriggersOnly());
    hold = &w.CreateObject("BallHoldPos", &enemy->transform());
    hold->transform().SetLocalPosition(kHold);
    auto& body = w.CreateObject("Torso", &enemy->transform());
    torso = &body.AddComponent<engine::SkinnedMeshRenderer>();
    // Two slots, so a test can see that a new identity replaces the first material and leaves the
    // second.
    torso->materials = {engine::Material::Find("#ff0000"), engine::Material::Find("#00ff00")};
    label = &w.CreateObject("NameLabel", &enemy->transform()).AddComponent<engine::TextMesh>();
    stunEffect = &w.CreateObject("StunnedEffect", &enemy->transform()).AddComponent<engine::ParticleSystem>();
    for (int i = 0; i < 5; ++i) {
      caps[i] = &w.CreateObject("Cap" + std::to_string(i), &enemy->transform());
      // Gives #000010, #000020, #000040, #000060 and #000080. Index 0 is special because "0" would
      // leave the colour a digit short.
      mats[i] = engine::Material::Find("#0000" + std::string(i == 0 ? "10" : std::to_string(i * 20)));
    }

    if (kind == Kind::Current) {
      auto& c = enemy->AddComponent<Zandrel::EnemyController>();
      c.ball = ball;
      c.ballHoldPos = hold;
      c.stunnedEffect = stunEffect;
      c.nameText = label;
      c.groundLayer = engine::LayerMask::Layer(8);
      c.skinnedMesh = torso;
      for (int i = 0; i < 5; ++i) {
        // The three lists run in parallel: identity 2 is Cap2, "Name2" and mats[2].
        c.caps.emplace_back(caps[i]);
        c.names.push_back("Name" + std::to_string(i));
        c.materials.push_back(mats[i]);
      }
      ec = &c;
    } else {
      auto& c = enemy->AddComponent<Zandrel::EnemyControllerOld>();
      c.ball = ball;
      c.ballHoldPos = hold;
      c.groundLayer = engine::LayerMask::Layer(8);
      old = &c;
    }
    gm = &w.CreateObject("GameManager").AddComponent<Zandrel::GameManager>();
    // The player's ball is not handed over here; tests that need the manager to know it set
    // gm->playerBall themselves.
    gm->player = player;
    gm->enemy = enemy;
    gm->enemyBall = ball;
    tw_.Step();  // first frames: the level is placed, the references taken
    tw_.StepSeconds(1);  // everything settles on the floor
  }
  // Runs before the members are destroyed, so the setting no longer points at the temporary folder
  // when that goes.
  ~Court() { engine::Paths::SetContentDir(ZANDREL_CONTENT_DIR); }

  void Play() { gm->SetState(Zandrel::GameState::Playing); }
  // Counts any child of the hand as the ball, so nothing else may be parented there.
  bool Holding() const { return hold->transform().childCount() > 0; }
  void Step(int frames = 1) { tw_.Step(frames); }
  void StepSeconds(double s) { tw_.StepSeconds(s); }
  double Now() { return tw_->time().realtimeSinceStartup; }
  // Steps frame by frame until `done` holds, at most `seconds`; false if it never did.
  template <class F>
  bool StepUntil(F done, double seconds) {
    // The limit is checked before a step and `done` after it. A condition that already holds still
    // costs one frame, the last step may end up to a frame past the limit, and with 0 seconds the
    // result is false without a step.
    const double end = Now() + seconds;
    while (Now() < end) {
      tw_.Step();
      if (done()) return true;
    }
    return false;
  }
  // A contact with the player's ball moving at `speed`, as the physics reports it.
  // A strike as the physics reports it: the speed before the step in the
  // relative velocity, the ball's own velocity already the small rebound.
  void HitBy(float speed) {
    // HitBy(20) gives a relative speed of 20 but a ball velocity of -2, so a controller that
    // judged the hit by the ball's own velocity would fail the tests.
    playerBallRb->SetVelocity({-0.1f * speed, 0, 0});
    engine::Collision c;
    c.relativeVelocity = {speed, 0, 0};
    c.collider = playerBall->GetComponent<engine::SphereCollider>();
    c.rigidbody = playerBallRb;
    c.gameObject = playerBall;
    // Called directly, without a step, so the reaction can be read at once.
    if (ec) ec->OnCollisionEnter(c);
    if (old) old->OnCollisionEnter(c);
    // The ball has no gravity and would otherwise drift on at the rebound speed.
    playerBallRb->SetVelocity(engine::vec3(0.f));
  }
  bool stunned() const { return ec ? ec->isOnHit : old->isOnHit; }
  bool ready() const { return ec ? ec->isReady : old->isReady; }
  bool Triggered(const char* trigger) const { return animator->IsTriggerSet(trigger); }
  // Called just before the action under test, so that triggers left from earlier frames are not
  // taken for its result.
  void ClearTriggers() {
    for (const char* t : {"Grip", "Idle", "Hit", "HeavyHit", "Fall", "Ground"}) animator->ResetTrigger(t);
  }
  engine::World& world() { return tw_.world(); }
  engine::LogCapture& log() { return tw_.log(); }

  // The world owns what these point to; they are valid only as long as the Court.
  engine::PhysicsWorld* physics = nullptr;
  engine::SceneObject *player = nullptr, *enemy = nullptr, *ball = nullptr, *hold = nullptr, *playerBall = nullptr;
  engine::SceneObject* caps[5] = {};
  engine::MaterialHandle mats[5];
  engine::Rigidbody *rb = nullptr, *ballRb = nullptr, *playerBallRb = nullptr;
  engine::Animator* animator = nullptr;
  engine::SkinnedMeshRenderer* torso = nullptr;
  engine::TextMesh* label = nullptr;
  engine::ParticleSystem* stunEffect = nullptr;
  engine::Text* enemyName = nullptr;
  Zandrel::UIManager* ui = nullptr;
  Zandrel::LevelManager* level = nullptr;
  Zandrel::GameManager* gm = nullptr;
  Zandrel::EnemyController* ec = nullptr;
  Zandrel::EnemyControllerOld* old = nullptr;

 private:
  // Declared before the world, so it is destroyed after it.
  testing_support::TempDir content_;
  testing_support::TestWorld tw_;
};

}  // namespace opponent_testing
