#pragma once
// Plays the player's side through the input path a person uses: it touches
// the ball where it shows on screen, drags toward the throw it judged (with
// a hand's error), holds a moment and lets go; now and then it throws at the
// opponent instead. Between levels it plays the screens as a person does:
// sometimes no thanks, sometimes a video for the multiplier (watched to the
// end or closed early), sometimes the 50-coin video first; it answers the
// store's rating dialog too.
//
// It stands for a person, so it draws from a generator of its own, never
// from the game's stream: a recording of its touches then replays without it.
#include <cstdint>
#include <set>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/input/InputEvents.h"
#include "game/character/ThrowSolver.h"

namespace engine {
class Button;
class Camera;
class Rigidbody;
class World;
}  // namespace engine

namespace Zandrel {

class GameManager;
class LevelManager;

class AutoPlayer : public engine::InputSource {
 public:
  // The hand's error: angle (degrees) and power (fraction), each drawn
  // uniformly from minus to plus this much.
  struct Skill {
    float angleError = 2.f;  // an average person's hand, not a practised one
    float powerError = 0.06f;
    float opponentChance = 0.08f;  // of the throws when the opponent stands within reach
    float firstLookError = 1.5f;   // more, as a share of the above, on the first throw on a new court
    float multiplierVideoChance = 0.45f;  // on the win panel, else no thanks
    float coinsVideoChance = 0.2f;        // on the tap-to-play screen, before playing
    float watchToEndChance = 0.7f;        // of the videos it opens
  };

  // Throws engine::ContentError when the loaded scene is no match (no main
  // camera, GameManager or LevelManager).
  AutoPlayer(engine::World& world, uint64_t seed, Skill skill);

  void Poll(double realTime, std::vector<engine::InputEvent>& out) override;

  int throwsStarted() const { return throws_; }

 private:
  struct Gesture {
    bool active = false;
    int frame = 0;
    int moveFrames = 0;
    int holdFrames = 0;
    engine::vec2 screen{0.f};      // where the finger is
    engine::vec3 downWorld{0.f};   // the touch-down point on z = 0
    engine::vec3 camera{0.f};      // where the camera was then: the game reads the drag from there
    bool atOpponent = false;
    float apexPick = 0;            // which of the arcs that reach, 0..1
    float angleError = 0, powerError = 0;
    float wobble = 0;              // sideways bend of the finger's path, world units
  };

  bool TapButtons(double realTime, std::vector<engine::InputEvent>& out);
  // The button to tap now; null when none (busy tells whether to wait, e.g. a video playing).
  engine::Button* ChooseButton(double realTime, bool& busy);
  engine::Button* Named(int which) const;
  void Tap(engine::Button& b, std::vector<engine::InputEvent>& out);
  bool BallSettled(double realTime) const;
  void BeginGesture(double realTime, std::vector<engine::InputEvent>& out);
  void ContinueGesture(double realTime, std::vector<engine::InputEvent>& out);
  engine::vec3 AimDrag();
  void LookAtCourt();
  engine::vec2 ToScreen(const engine::vec3& world) const;
  engine::vec3 ToWorld(engine::vec2 screen) const;

  engine::World& world_;
  engine::Random rng_;
  Skill skill_;
  engine::Ref<engine::Camera> camera_;
  engine::Ref<GameManager> gm_;
  engine::Ref<LevelManager> lm_;
  std::vector<engine::Ref<engine::Button>> buttons_;
  // Between levels.
  bool winDecided_ = false, wantVideo_ = false;
  bool tapDecided_ = false, wantCoinsVideo_ = false;
  const void* videoSeen_ = nullptr;  // the overlay the decision below is for
  bool watchToEnd_ = false;
  double closeAt_ = 0;

  Gesture gesture_;
  std::vector<CourtBox> court_;     // the level's solid boxes, seen at the touch
  engine::vec3 solvedFrom_{1e9f};   // where the arcs below were judged from
  std::vector<engine::vec3> arcs_;
  bool lobbing_ = false;
  double nextActionAt_ = 0;
  double waitingSince_ = -1;  // when the current wait for a button or a throw began
  double reaction_ = 0;
  double lastRelease_ = -1e9;
  int throws_ = 0;
  std::set<int> courtsPlayed_;  // the court templates it has thrown on
};

}  // namespace Zandrel
