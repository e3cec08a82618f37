#include "game/autoplay/AutoPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ContentError.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/services/AdmobClient.h"
#include "engine/services/ReviewService.h"
#include "engine/services/VantorAdsClient.h"
#include "engine/services/VideoAdOverlay.h"
#include "engine/widgets/Button.h"
#include "game/character/ThrowSolver.h"
#include "game/match/GameManager.h"
#include "game/match/LevelManager.h"
#include "game/opponent/EnemyController.h"

using namespace engine;

namespace Zandrel {

namespace {
constexpr float kHitPower = 5;   // the throw's impulse per unit of drag
constexpr float kMaxDrag = 10;   // the longest drag that counts
constexpr size_t kGentleArcs = 5;  // of the arcs that reach, the slowest this many are thrown
const char* kButtons[] = {"TapToPlayPanel", "NextLevelButton", "TryAgainButton",
                          "NoThanksButton", "WatchVideoButton", "FreeCoinsButton"};
enum { kTapToPlay, kNextLevel, kTryAgain, kNoThanks, kWatchVideo, kFreeCoins };

InputEvent Pointer(InputEvent::Kind kind, vec2 at) {
  InputEvent e;
  e.kind = kind;
  e.position = at;
  return e;
}

float Ease(float t) { return t * t * (3 - 2 * t); }
}  // namespace

AutoPlayer::AutoPlayer(World& world, uint64_t seed, Skill skill)
    : world_(world), rng_(seed ^ 0xa076'1d64'78bd'642full), skill_(skill) {
  // It plays a loaded match: what it reads is checked once, here.
  camera_ = Camera::main(world_);
  if (!camera_) throw ContentError("autoplay: the scene has no main camera");
  gm_ = GameManager::Instance();
  if (!gm_) throw ContentError("autoplay: the scene needs a GameManager");
  lm_ = LevelManager::Instance();
  if (!lm_) throw ContentError("autoplay: the scene needs a LevelManager");
  // The screens' buttons; a scene without one of them is never shown it.
  for (const char* name : kButtons) {
    SceneObject* o = world_.FindByName(name);
    buttons_.emplace_back(o ? o->GetComponent<Button>() : nullptr);
  }
}

void AutoPlayer::Poll(double realTime, std::vector<InputEvent>& out) {
  if (gesture_.active) {
    ContinueGesture(realTime, out);
    return;
  }
  if (realTime < nextActionAt_) return;
  if (TapButtons(realTime, out)) return;
  GameManager* gm = gm_.get();
  if (gm->currGameState != GameState::Playing || !gm->playerBall || !lm_->goal) {
    waitingSince_ = -1;
    return;
  }
  if (!BallSettled(realTime)) {
    waitingSince_ = -1;
    return;
  }
  // A moment to see it and decide, as a person takes.
  if (waitingSince_ < 0) {
    waitingSince_ = realTime;
    reaction_ = rng_.Range(0.3f, 1.1f);
  }
  if (realTime - waitingSince_ >= reaction_) {
    waitingSince_ = -1;
    BeginGesture(realTime, out);
  }
}

Button* AutoPlayer::Named(int which) const {
  Button* b = buttons_.size() > static_cast<size_t>(which) ? buttons_[which].get() : nullptr;
  return b && b->CanBePressed() ? b : nullptr;
}

Button* AutoPlayer::ChooseButton(double realTime, bool& busy) {
  busy = false;
  // A video over the game: watch it out, or close it early.
  VideoAdOverlay* video = nullptr;
  if (auto* a = world_.GetService<AdmobClient>(); a && a->overlay() && a->overlay()->open()) video = a->overlay();
  if (auto* v = world_.GetService<VantorAdsClient>(); v && v->overlay() && v->overlay()->open()) video = v->overlay();
  if (video) {
    busy = true;
    if (videoSeen_ != video) {
      videoSeen_ = video;
      watchToEnd_ = rng_.Value() < skill_.watchToEndChance;
      closeAt_ = realTime + rng_.Range(1.0f, 3.0f);
    }
    if (watchToEnd_ ? video->watched() : realTime >= closeAt_) return video->closeButton();
    return nullptr;
  }
  if (auto* review = world_.GetService<ReviewService>(); review && review->dialog()) {
    busy = true;
    const bool rate = rng_.Value() < 0.5f;
    const std::string name = rate ? "ReviewStar" + std::to_string(rng_.Range(1, 6)) : ReviewService::kNotNowButton;
    SceneObject* o = review->dialog()->FindInHierarchy(name);
    return o ? o->GetComponent<Button>() : nullptr;
  }
  if (Named(kNoThanks)) {
    if (!winDecided_) {
      winDecided_ = true;
      wantVideo_ = rng_.Value() < skill_.multiplierVideoChance;
    }
    // One try at the video: when none is ready (a toast) or it was closed, no thanks.
    if (wantVideo_ && Named(kWatchVideo)) return Named(kWatchVideo);
    return Named(kNoThanks);
  }
  winDecided_ = false;
  if (Named(kTapToPlay)) {
    if (!tapDecided_) {
      tapDecided_ = true;
      wantCoinsVideo_ = rng_.Value() < skill_.coinsVideoChance;
    }
    if (wantCoinsVideo_ && Named(kFreeCoins)) return Named(kFreeCoins);
    return Named(kTapToPlay);
  }
  tapDecided_ = false;
  if (Button* b = Named(kNextLevel)) return b;
  return Named(kTryAgain);
}

void AutoPlayer::Tap(Button& b, std::vector<InputEvent>& out) {
  const Rect r = b.ScreenRect();
  const vec2 at = r.center() + vec2(rng_.Range(-0.2f, 0.2f) * r.width(), rng_.Range(-0.2f, 0.2f) * r.height());
  out.push_back(Pointer(InputEvent::Kind::PointerDown, at));
  out.push_back(Pointer(InputEvent::Kind::PointerUp, at));
}

bool AutoPlayer::TapButtons(double realTime, std::vector<InputEvent>& out) {
  bool busy = false;
  Button* b = ChooseButton(realTime, busy);
  if (!b) {
    if (!busy) return false;
    waitingSince_ = -1;
    return true;
  }
  if (waitingSince_ < 0) {
    waitingSince_ = realTime;
    reaction_ = rng_.Range(0.6f, 1.5f);
  }
  if (realTime - waitingSince_ >= reaction_) {
    Tap(*b, out);
    if (b == Named(kWatchVideo)) wantVideo_ = false;
    if (b == Named(kFreeCoins)) wantCoinsVideo_ = false;
    waitingSince_ = -1;
    nextActionAt_ = realTime + 0.3;
  }
  return true;
}

bool AutoPlayer::BallSettled(double realTime) const {
  const double since = realTime - lastRelease_;
  if (since >= 5) return true;
  const Rigidbody* rb = gm_->playerBall->GetComponent<Rigidbody>();
  return since >= 0.8 && (!rb || glm::length(rb->velocity()) < 1.f);
}

vec2 AutoPlayer::ToScreen(const vec3& world) const {
  const vec3 s = camera_->WorldToScreenPoint(world);
  return {s.x, s.y};
}

vec3 AutoPlayer::ToWorld(vec2 screen) const {
  vec3 hit(0.f);
  camera_->ScreenToPlaneZ(screen, 0, hit);
  return {hit.x, hit.y, 0};
}

void AutoPlayer::BeginGesture(double realTime, std::vector<InputEvent>& out) {
  GameManager* gm = gm_.get();
  Gesture g;
  g.active = true;
  g.moveFrames = rng_.Range(16, 31);
  g.holdFrames = rng_.Range(2, 7);
  g.apexPick = rng_.Value();
  // A person's first throw on a court never played is a guess at the range.
  const float look = courtsPlayed_.insert(lm_->currLvl).second ? 1 + skill_.firstLookError : 1.f;
  g.angleError = rng_.Range(-skill_.angleError, skill_.angleError) * look;
  g.powerError = rng_.Range(-skill_.powerError, skill_.powerError) * look;
  g.wobble = rng_.Range(-0.4f, 0.4f);
  const float pickOpponent = rng_.Value();
  if (SceneObject* enemy = gm->enemy.get()) {
    auto* ec = enemy->GetComponent<EnemyController>();
    const float reach = glm::distance(enemy->transform().position(), gm->playerBall->transform().position());
    g.atOpponent = pickOpponent < skill_.opponentChance && reach < 9.f && !(ec && ec->isOnHit);
  }
  // Touch the ball where it shows, kept on the screen.
  const vec2 ball = ToScreen(gm->playerBall->transform().position());
  g.screen = glm::clamp(ball, vec2(8.f), vec2(camera_->pixelWidth() - 8, camera_->pixelHeight() - 8));
  g.downWorld = ToWorld(g.screen);
  g.camera = camera_->transform().position();
  out.push_back(Pointer(InputEvent::Kind::PointerDown, g.screen));
  gesture_ = g;
  LookAtCourt();
  ++throws_;
}

void AutoPlayer::ContinueGesture(double realTime, std::vector<InputEvent>& out) {
  Gesture& g = gesture_;
  ++g.frame;
  if (g.frame <= g.moveFrames) {
    // The aim is judged again each frame from where the ball is now: by the
    // last move it sits in the hand, where the throw starts.
    const vec3 drag = AimDrag();
    const float t = static_cast<float>(g.frame) / g.moveFrames;
    vec3 side(-drag.y, drag.x, 0);
    if (glm::length(side) > 1e-4f) side = glm::normalize(side);
    const vec3 point = g.downWorld + drag * Ease(t) + side * (g.wobble * std::sin(3.14159265f * t));
    const vec2 s = ToScreen(point + camera_->transform().position() - g.camera);
    if (s != g.screen) {
      g.screen = s;
      out.push_back(Pointer(InputEvent::Kind::PointerMove, s));
    }
    return;
  }
  if (g.frame <= g.moveFrames + g.holdFrames) return;
  out.push_back(Pointer(InputEvent::Kind::PointerUp, g.screen));
  g.active = false;
  lastRelease_ = realTime;
  nextActionAt_ = realTime + 0.2;
}

void AutoPlayer::LookAtCourt() {
  court_.clear();
  solvedFrom_ = vec3(1e9f);
  SceneObject* level = lm_->currLoadedLevel.get();
  if (!level) return;
  court_ = ThrowSolver::BoxesOf(*level);
}

vec3 AutoPlayer::AimDrag() {
  GameManager* gm = gm_.get();
  const Rigidbody* rb = gm->playerBall->GetComponent<Rigidbody>();
  ThrowModel model;
  if (auto* physics = world_.GetService<PhysicsWorld>()) model.gravity = physics->gravity();
  if (rb) {
    model.drag = rb->drag();
    model.mass = rb->mass();
  }
  model.hitPower = kHitPower;
  model.maxDrag = kMaxDrag;
  if (const auto* sphere = gm->playerBall->GetComponent<SphereCollider>()) {
    const vec3 s = gm->playerBall->transform().lossyScale();
    model.ballRadius = sphere->radius() * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
  }
  const ThrowSolver solver(model, court_);
  const vec3 from = gm->playerBall->transform().position();

  vec3 velocity(0.f);
  bool found = false;
  if (gesture_.atOpponent && gm->enemy) {
    const vec3 chest = gm->enemy->transform().position() + vec3(0, 1.0f, 0);
    found = solver.DirectThrow(from, chest, velocity);
  }
  if (!found) {
    const vec3 goal = lm_->goal->transform().position();
    // Judged again only when the ball has moved (it slides into the hand).
    if (glm::distance(from, solvedFrom_) > 1e-4f) {
      CourtBox volume;
      const bool hasVolume = ThrowSolver::VolumeOf(*LevelManager::Instance()->goal.get(), volume);
      arcs_ = solver.GoalThrows(from, goal, 1.3f, hasVolume ? &volume : nullptr);
      // No clear shot from here (behind a wall, under a ledge, under the
      // hoop): lob the ball toward home, to throw from the start spot next time.
      lobbing_ = arcs_.empty();
      if (lobbing_) arcs_ = solver.WayOut(from, gm->playerBallPos + vec3(0, 0.5f, 0));
      solvedFrom_ = from;
    }
    if (!arcs_.empty()) {
      // One of the gentler arcs, as a person throws (a lob home: the highest).
      const std::vector<vec3> choices = lobbing_ ? arcs_ : ThrowSolver::Gentlest(arcs_, kGentleArcs);
      velocity = choices[std::min(choices.size() - 1, static_cast<size_t>(gesture_.apexPick * choices.size()))];
    } else {
      // Hemmed in: high and hard toward home.
      const float side = gm->playerBallPos.x >= from.x ? 1.f : -1.f;
      velocity = vec3(side * 0.3f, 0.95f, 0) * model.maxSpeed();
    }
  }
  const float a = glm::radians(gesture_.angleError);
  const vec3 turned(velocity.x * std::cos(a) - velocity.y * std::sin(a), velocity.x * std::sin(a) + velocity.y * std::cos(a),
                    0);
  return solver.DragFor(turned * (1 + gesture_.powerError));
}

}  // namespace Zandrel
