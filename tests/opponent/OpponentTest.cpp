// The opponent's cycle, stun, aim and identities on a small court with
// real physics, both the current controller and its earlier form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "game/character/CharacterWalk.h"
#include "game/character/ThrowSolver.h"
#include "game/props/LevelProps.h"
#include "game/opponent/ArgumentOutOfRange.h"
#include "game/player/PlayerController.h"
#include "tests/opponent/CourtFixture.h"

using namespace engine;
using namespace Zandrel;
using opponent_testing::Court;
using opponent_testing::Kind;

namespace {

struct HitCase {
  Kind kind;
  float speed;
  const char* trigger;  // null: no reaction
  float minStun, maxStun;
};

const HitCase kHits[] = {
    {Kind::Current, 9.99f, nullptr, 0, 0},   {Kind::Current, 10, "Hit", 2, 4},
    {Kind::Current, 20, "Hit", 2, 4},        {Kind::Current, 20.01f, "HeavyHit", 5, 8},
    {Kind::Earlier, 5, nullptr, 0, 0},       {Kind::Earlier, 5.01f, "Hit", 2, 4},
    {Kind::Earlier, 14.99f, "Hit", 2, 4},    {Kind::Earlier, 15, "HeavyHit", 5, 8},
};

TEST(OpponentHit, StrengthDecidesTheReactionAndTheStunTime) {
  for (const HitCase& h : kHits) {
    Court c(h.kind);
    c.ClearTriggers();
    c.HitBy(h.speed);
    const std::string name = std::string(h.kind == Kind::Current ? "current " : "earlier ") + std::to_string(h.speed);
    if (!h.trigger) {
      EXPECT_FALSE(c.stunned()) << name;
      EXPECT_FALSE(c.Triggered("Hit") || c.Triggered("HeavyHit")) << name;
      continue;
    }
    EXPECT_TRUE(c.Triggered(h.trigger)) << name;
    EXPECT_FALSE(c.Triggered(std::string(h.trigger) == "Hit" ? "HeavyHit" : "Hit")) << name;
    ASSERT_TRUE(c.stunned()) << name;
    // A second ball while stunned changes nothing.
    c.ClearTriggers();
    c.HitBy(30);
    EXPECT_FALSE(c.Triggered("Hit") || c.Triggered("HeavyHit")) << name;
    const double hit = c.Now();
    ASSERT_TRUE(c.StepUntil([&] { return !c.stunned(); }, h.maxStun + 0.1)) << name;
    const double stun = c.Now() - hit;
    EXPECT_GE(stun, h.minStun) << name;
    EXPECT_LE(stun, h.maxStun + 1.0 / 60) << name;
    EXPECT_EQ(c.Triggered("Idle"), h.kind == Kind::Current) << name;  // only the current one says "Idle"
  }
}

TEST(OpponentHit, WhileHoldingTheBallDropsWithoutThrowOrIdleAndReadinessFollowsTheStun) {
  Court c;
  c.ec->hitPlayer = false;
  // Far to the side: a throw would send the ball off at full power in x.
  LevelManager::Instance()->target1->transform().SetPosition({-8, 2, 0});
  c.Play();
  c.Step();
  ASSERT_TRUE(c.Holding());
  c.StepSeconds(0.3);  // walking
  c.ClearTriggers();
  c.HitBy(15);
  EXPECT_FALSE(c.Holding());
  EXPECT_FALSE(c.ballRb->isKinematic());
  EXPECT_FALSE(c.Triggered("Idle"));
  EXPECT_FALSE(c.ready());
  // The ball falls where it was (the walking body may nudge it), and the
  // pending throw wait finds the hand empty: no throw's full-power push.
  float sideways = 0;
  ASSERT_TRUE(c.StepUntil(
      [&] {
        sideways = std::max(sideways, std::abs(c.ballRb->velocity().x));
        EXPECT_FALSE(c.Triggered("Idle") && c.stunned());
        return !c.stunned();
      },
      4.1));
  EXPECT_LT(sideways, 3.f);
  EXPECT_TRUE(c.Triggered("Idle"));
  const double stunEnd = c.Now();
  ASSERT_TRUE(c.StepUntil([&] { return c.ready() || c.Holding(); }, 4.1));
  EXPECT_GE(c.Now() - stunEnd, 2.0);
  EXPECT_LE(c.Now() - stunEnd, 4.0 + 1.0 / 60);
}

TEST(OpponentWalk, ReachesTheBallSpotInOneRealSecondEvenInSlowMotion) {
  Court c;
  c.world().time().SetTimeScale(0.05);
  c.Play();
  c.Step();
  ASSERT_TRUE(c.Holding());
  c.StepSeconds(1.1);
  EXPECT_NEAR(c.enemy->transform().position().x, opponent_testing::kBallSpot.x, 0.02f);
  EXPECT_EQ(c.log().Count("Hit Wall"), 0);
}

// Where the walk ends: on the floor below the ball, and, by a wall, far
// enough off that neither the body nor the ball in the hand is inside it;
// not under a ledge (it could only throw sideways from there); and never
// through a divider between it and the ball, however long a frame's step.
TEST(OpponentWalk, EndsOnTheFloorAndClearOfWalls) {
  struct Box {
    vec3 center, scale;
  };
  struct Case {
    const char* what;
    vec3 ball;
    std::vector<Box> boxes;
    float feetX;  // where it stands; NaN: anywhere that passes the checks
    float minFeetX = -100;
    bool swing = false;  // the first box swings along x from 1 to 4 (a prop of the level)
  };
  const float any = std::nanf("");
  const Case cases[] = {
      {"a ball resting against a wall", {-0.65f, 0.35f, 0}, {{{-1.5f, 3, 0}, {1, 6, 2}}}, 0.2f},
      {"a ball in the air", {2.5f, 3.0f, 0}, {}, 2.5f},
      // A ledge over the ball, 2.1 up: room for the body, none to throw up.
      {"a ball under a ledge", {2.5f, 0.35f, 0}, {{{2.5f, 2.3f, 0}, {3, 0.4f, 2}}}, any},
      // The divider stands between the opponent (x = 4) and its ball.
      {"a ball across the divider", {2.0f, 0.35f, 0}, {{{3.0f, 1.0f, 0}, {0.5f, 2, 2}}}, any, 3.25f + 0.8f + 0.35f},
      // Wherever the swing is now, it may be over the hand when the ball flies.
      {"a ball under a swing's sweep", {2.5f, 0.35f, 0}, {{{2.5f, 3.3f, 0}, {1.5f, 0.4f, 2}}}, any, -100, true},
      // Dropped off a ledge beside its underside (x 4.2 to 5.7, 1.6 up): the
      // body starts against it and must still walk away from it.
      {"standing wedged by a ledge's edge", {1.5f, 0.35f, 0}, {{{4.95f, 1.8f, 0}, {1.5f, 0.4f, 2}}}, 1.5f},
  };
  for (const Case& k : cases) {
    Court c;
    c.ec->flightLimit = 0;  // a ball in the air is taken at once
    for (const Box& b : k.boxes) {
      auto& wall = c.world().CreateObject("Wall", k.swing ? &c.level->currLoadedLevel->transform() : nullptr);
      wall.SetLayer(8);
      wall.transform().SetPosition(b.center);
      wall.transform().SetLocalScale(b.scale);
      wall.AddComponent<BoxCollider>();
      if (k.swing) wall.AddComponent<ObjectMovementController>().xRange = vec2(1, 4);
    }
    c.ball->transform().SetPosition(k.ball);
    c.Step();
    c.Play();
    c.Step();
    ASSERT_TRUE(c.Holding()) << k.what;
    c.StepSeconds(1.1);  // the walk is over; the throw wait runs
    ASSERT_TRUE(c.Holding()) << k.what;
    const vec3 feet = c.enemy->transform().position();
    const vec3 held = c.ball->transform().position();
    EXPECT_NEAR(feet.y, 0, 0.02f) << k.what;
    if (!std::isnan(k.feetX)) EXPECT_NEAR(feet.x, k.feetX, 0.05f) << k.what;
    EXPECT_GE(feet.x, k.minFeetX - 1e-3f) << k.what << ": across the divider";
    Collider* found[4] = {};
    EXPECT_EQ(c.physics->OverlapCapsule(feet + vec3(0, 0.45f, 0), feet + vec3(0, 1.45f, 0), 0.33f, found, 4,
                                        LayerMask::Layer(8)),
              0)
        << k.what << ": the body in a wall";
    EXPECT_EQ(c.physics->OverlapCapsule(held, held, 0.34f, found, 4, LayerMask::Layer(8)), 0)
        << k.what << ": the ball in a wall";
    EXPECT_FALSE(c.physics->Raycast(held, vec3(0, 1, 0), 4.f, LayerMask::Layer(8))) << k.what << ": under a ledge";
    if (k.swing)
      EXPECT_GT(std::fabs(held.x - 2.5f), 1.5f + 0.75f + 0.35f - 1e-3f) << k.what << ": under the sweep";
  }
}

// While it holds its ball the opponent is moved by its own walk only: the
// player's slide ending inside it, the player's release there, or a player
// running into it do not carry it off toward the wall behind it.
TEST(OpponentWalk, HoldingItsBallNoPlayerPushesIt) {
  struct Case {
    const char* what;
    float playerFrom;  // from the opponent's feet, along x
    bool slide;        // the player slides in (kinematic, as at touch-down), then lets go
    vec3 velocity;     // the player's, when it comes in loose
  };
  const Case cases[] = {
      {"a slide that ends inside it, then the release", 2.f, true, vec3(0.f)},
      {"a player running into it", 1.2f, false, {-6, 0, 0}},
  };
  const vec3 recoil(-6.91f, -76.37f, 0);  // seed 8's, court 17
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Court c;
    c.rb->SetMass(60);
    c.ec->throwWaitMin = c.ec->throwWaitMax = 3;
    // The wall behind it: its face 0.1 short of where the ball in the hand reaches.
    auto& wall = c.world().CreateObject("LeftWall");
    wall.SetLayer(8);
    wall.transform().SetPosition({0.7f, 3, 0});
    wall.transform().SetLocalScale({1, 6, 2});
    wall.AddComponent<BoxCollider>();
    c.Play();
    c.Step();
    ASSERT_TRUE(c.Holding());
    c.StepSeconds(1.1);  // the walk is over; the throw wait runs
    const vec3 stood = c.enemy->transform().position();

    c.player->SetLayer(9);
    c.player->transform().SetPosition(stood + vec3(k.playerFrom, 0, 0));
    auto& prb = c.player->AddComponent<Rigidbody>();
    prb.SetMass(60);
    prb.SetConstraints(RigidbodyConstraints(kFreezeRotation | kFreezePositionZ));
    auto& capsule = c.player->AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.35f);
    capsule.SetHeight(1.8f);
    capsule.SetCenter({0, 0.9f, 0});
    if (k.slide) {
      prb.SetKinematic(true);
      prb.SetUseGravity(false);
      const CharacterWalk::Body body{&prb, &capsule, c.physics, LayerMask::Layer(8)};
      CharacterWalk::Rules rules;
      rules.land = rules.walkOutOfWedge = true;
      prb.StartRoutine(CharacterWalk::Run(prb, body, stood + vec3(0.4f, 0, 0), 0.2f, rules, nullptr));
      c.StepSeconds(0.25);
      prb.SetKinematic(false);
      prb.SetUseGravity(true);
      prb.AddImpulse(recoil);
    } else {
      c.Step();
      prb.SetVelocity(k.velocity);
    }
    c.StepSeconds(1);
    ASSERT_TRUE(c.Holding());
    const vec3 feet = c.enemy->transform().position();
    const vec3 held = c.ball->transform().position();
    EXPECT_NEAR(feet.x, stood.x, 0.02f);
    EXPECT_NEAR(feet.y, 0, 0.02f);
    Collider* found[4] = {};
    EXPECT_EQ(c.physics->OverlapCapsule(held, held, 0.34f, found, 4, LayerMask::Layer(8)), 0)
        << "the ball in the hand in the wall at " << held.x;
    const vec3 player = c.player->transform().position();
    EXPECT_NEAR(player.y, 0, 0.05f);
    EXPECT_GT(player.x, 1.2f + 0.35f) << "the player in the wall";
  }
}

// A ceiling just above the head: the walk's test capsule (its ends lifted a
// little) reaches it while the collider itself does not touch it.
void AddCeiling(Court& c) {
  auto& ceiling = c.world().CreateObject("Ceiling");
  ceiling.SetLayer(8);
  ceiling.transform().SetPosition({4, 2.35f, 0});
  ceiling.transform().SetLocalScale({3, 1, 2});
  ceiling.AddComponent<BoxCollider>();
}

TEST(OpponentWalk, BlockedFirstStepLogsOnceAndStartsTheThrowWaitAtOnce) {
  Court c;
  AddCeiling(c);
  c.Step();
  const vec3 start = c.enemy->transform().position();
  c.Play();
  c.Step();
  ASSERT_TRUE(c.Holding());
  EXPECT_EQ(c.log().Count("Hit Wall"), 1);
  EXPECT_EQ(c.world().routines().Count(), 1);  // the walk is over; the throw wait runs
  const double fetched = c.Now();
  ASSERT_TRUE(c.StepUntil([&] { return !c.Holding(); }, 3.1));
  EXPECT_GE(c.Now() - fetched, 0.5);
  EXPECT_NEAR(c.enemy->transform().position().x, start.x, 1e-4f);
  EXPECT_EQ(c.log().Count("Hit Wall"), 1);
}

TEST(OpponentWalk, EarlierFormStaysPutForTheWholeSecondWhenBlocked) {
  Court c(Kind::Earlier);
  AddCeiling(c);
  c.Step();
  const vec3 start = c.enemy->transform().position();
  c.Play();
  c.Step();
  ASSERT_TRUE(c.Holding());
  const double fetched = c.Now();
  ASSERT_TRUE(c.StepUntil([&] { return !c.Holding(); }, 4.1));
  EXPECT_GE(c.Now() - fetched, 1.5);
  EXPECT_NEAR(c.enemy->transform().position().x, start.x, 1e-4f);
  EXPECT_EQ(c.log().Count("Hit Wall"), 0);
}

// Late in a walk (or a slide in slow motion) a frame's step can be longer
// than a thin wall is thick: the test capsule, checked where the character
// stands, would never touch it. The step is cut short of the wall instead.
TEST(OpponentWalk, AStepThatWouldPassAThinWallStopsShortOfIt) {
  Court c;
  auto& wall = c.world().CreateObject("Wall");
  wall.SetLayer(8);
  wall.transform().SetPosition({-2, 1.5f, 0});
  wall.transform().SetLocalScale({0.1f, 3, 2});
  wall.AddComponent<BoxCollider>();
  c.Step();
  CharacterWalk::Body body{c.rb, c.enemy->GetComponent<CapsuleCollider>(), c.physics, LayerMask::Layer(8)};
  struct Case {
    vec3 from, to;
    bool wall;
    float endX;
  };
  const Case cases[] = {{{4, 0, 0}, {-5, 0, 0}, true, -1.95f + 0.35f + 0.02f},
                        {{4, 0, 0}, {-1.7f, 0, 0}, true, -1.95f + 0.35f + 0.02f},
                        {{4, 0, 0}, {-1.0f, 0, 0}, false, -1.0f},
                        {{-5, 0, 0}, {-14, 0, 0}, false, -14}};
  for (const Case& k : cases) {
    vec3 to = k.to;
    EXPECT_EQ(CharacterWalk::WallAhead(body, k.from, to), k.wall) << k.to.x;
    EXPECT_NEAR(to.x, k.endX, 1e-3f) << k.to.x;
  }
}

struct TargetCase {
  const char* name;
  bool hitPlayer;
  float playerDistance;  // from the ball, along x
  float ballAboveGoal;
  bool somePlayerThrows;
  const char* levelTarget;
};

const TargetCase kTargets[] = {
    {"player just inside", true, 3.99f, -2, true, "Target1"},
    {"player at exactly playerDistence", true, 4, -2, false, "Target1"},
    {"throws at the player not allowed", false, 1, -2, false, "Target1"},
    {"ball at exactly the goal's height", false, 10, 0, false, "Target1"},
    {"ball just above the goal", false, 10, 0.01f, false, "TargetGoal"},
};

TEST(OpponentAim, TargetChoice) {
  for (const TargetCase& t : kTargets) {
    Court c;
    c.ec->hitPlayer = t.hitPlayer;
    const vec3 b(2, opponent_testing::kGoalY + t.ballAboveGoal, 0);
    c.ball->transform().SetPosition(b);
    c.player->transform().SetPosition(b + vec3(t.playerDistance, 0, 0));
    const vec3 level = LevelManager::LevelManager::Instance()->target1->transform().position();
    const vec3 high = LevelManager::Instance()->targetGoal->transform().position();
    const vec3 expected = std::string(t.levelTarget) == "Target1" ? level : high;
    int atPlayer = 0, atLevel = 0;
    for (int i = 0; i < 64; ++i) {
      const auto [pos, factor] = c.ec->GetTargetPos();
      if (factor == 2.f && pos == c.player->transform().position()) ++atPlayer;
      else if (factor == 1.f && pos == expected) ++atLevel;
    }
    EXPECT_EQ(atPlayer + atLevel, 64) << t.name;
    EXPECT_EQ(atPlayer > 0, t.somePlayerThrows) << t.name;
    EXPECT_GT(atLevel, 0) << t.name;
  }
}

// A hit does nothing to a player who is down: the judging opponent throws
// at it only on its feet.
TEST(OpponentAim, APlayerKnockedDownIsNotThrownAt) {
  Court c;
  c.ec->judgeThrow = true;
  const vec3 b(2, 1.5f, 0);
  c.ball->transform().SetPosition(b);
  c.player->transform().SetPosition(b + vec3(1, 0, 0));
  auto& player = c.player->AddComponent<PlayerController>();
  auto atPlayer = [&] {
    int n = 0;
    for (int i = 0; i < 64; ++i) n += c.ec->GetTargetPos().second == 2.f;
    return n;
  };
  player.isOnHit = true;
  EXPECT_EQ(atPlayer(), 0);
  player.isOnHit = false;
  EXPECT_GT(atPlayer(), 0);
}

TEST(OpponentAim, AimVectorIsClampedToMaxDrag) {
  struct Case { vec3 aim; float factor; vec3 impulse; };
  const Case cases[] = {{{6, 0, 0}, 1, {30, 0, 0}},
                        {{12, 16, 0}, 1, {30, 40, 0}},
                        {{12, 16, 0}, 2, {60, 80, 0}},
                        {{0, 3, 7}, 1, {0, 15, 0}}};  // z plays no part
  const vec3 from(1, 2, 0);
  for (const Case& k : cases) {
    const vec3 j = EnemyController::AimImpulse(from + k.aim, from, k.factor, 10, 5);
    EXPECT_NEAR(glm::distance(j, k.impulse), 0, 1e-4f);
  }
}

// Waits out the walk, then puts the aim point at `aim` from the ball in
// the hand, and returns the ball's velocity right after the throw.
vec3 ThrowWith(Court& c, const vec3& aim) {
  c.ec->hitPlayer = false;
  c.Play();
  c.Step();
  c.StepSeconds(1.05);
  EXPECT_TRUE(c.Holding());
  LevelManager::Instance()->target1->transform().SetPosition(c.ball->transform().position() + aim);
  EXPECT_TRUE(c.StepUntil([&] { return !c.Holding(); }, 3.1));
  return c.ballRb->velocity();
}

TEST(OpponentAim, ThrowImpulseIsTheClampedAimTimesHitPower) {
  {
    Court c;
    const vec3 v = ThrowWith(c, {3.6f, 4.8f, 0});  // length 6: impulse 30
    EXPECT_NEAR(glm::length(v) * 3, 30, 0.01f);
    EXPECT_NEAR(v.y / v.x, 4.8f / 3.6f, 1e-3f);
  }
  {
    Court c;
    const vec3 v = ThrowWith(c, {12, 16, 0});  // length 20: clamped to 10, impulse 50
    EXPECT_NEAR(glm::length(v) * 3, 50, 0.01f);
    EXPECT_NEAR(v.z, 0, 1e-6f);
  }
}

// A throw at the player is meant to knock it down. Aimed at its feet from
// the hand, a throw from this near meets the floor first and arrives too
// slow for that; judged, it flies flat at the body fast enough.
TEST(OpponentAim, AJudgedThrowAtThePlayerReachesItsBodyFastEnoughToKnockItDown) {
  const vec3 feet(4.6f, 0, 0);  // under 3 from the hand: the literal throw starts below 10 units/s
  bool atPlayer = false;
  for (int skip = 0; skip < 16 && !atPlayer; ++skip) {
    Court c;
    c.ec->judgeThrow = true;
    c.player->transform().SetPosition(feet);
    auto& body = c.player->AddComponent<CapsuleCollider>();
    body.SetRadius(0.35f);
    body.SetHeight(1.8f);
    body.SetCenter({0, 0.9f, 0});
    body.SetTrigger(true);  // only the path counts here, not the rebound
    c.Play();
    c.Step();
    c.StepSeconds(1.05);
    ASSERT_TRUE(c.Holding());
    for (int i = 0; i < skip; ++i) c.world().random().Value();  // another coin for the target
    ASSERT_TRUE(c.StepUntil([&] { return !c.Holding(); }, 3.1));
    if (c.ballRb->velocity().x <= 0) continue;  // thrown at the goal
    atPlayer = true;
    float speedThere = -1;
    c.StepUntil(
        [&] {
          const vec3 b = c.ball->transform().position();
          const vec3 axis(feet.x, std::clamp(b.y, feet.y + 0.35f, feet.y + 1.45f), 0);
          if (glm::distance(b, axis) > 0.35f + 0.35f) return false;
          speedThere = glm::length(c.ballRb->velocity());
          return true;
        },
        1.5);
    EXPECT_GE(speedThere, 10.f) << "the ball reaches the body at " << speedThere << " (-1: never)";
  }
  EXPECT_TRUE(atPlayer) << "no throw at the player in 16 draws";
}

// The goal arcs from `from`, as the opponent judges them without error.
std::vector<vec3> GoalArcs(Court& c, const vec3& from) {
  LevelManager& lm = *LevelManager::Instance();
  ThrowModel model;
  model.gravity = c.physics->gravity();
  model.drag = c.ballRb->drag();
  model.mass = c.ballRb->mass();
  const ThrowSolver solver(model, ThrowSolver::BoxesOf(*lm.currLoadedLevel));
  CourtBox volume;
  const bool hasVolume = ThrowSolver::VolumeOf(*lm.goal, volume);
  return solver.GoalThrows(from, lm.goal->transform().position(), 1.3f, hasVolume ? &volume : nullptr);
}

// Whether `v` is one of the gentle goal arcs from `from` as judged without error.
bool ExactArc(Court& c, const vec3& from, const vec3& v) {
  const auto arcs = ThrowSolver::Gentlest(GoalArcs(c, from), EnemyController::kGentleArcs);
  EXPECT_FALSE(arcs.empty());
  return std::any_of(arcs.begin(), arcs.end(), [&](const vec3& a) { return glm::distance(a, v) < 1e-3f; });
}

// The opponent finds the range: each goal throw missed in a row keeps
// missCorrection of the hand's error (0 here: the next throw is exact),
// until it scores or the try ends.
TEST(OpponentAim, MissesInARowNarrowTheHandErrorUntilAGoalOrTheTryEnds) {
  Court c;
  EnemyController& e = *c.ec;
  e.hitPlayer = false;
  e.judgeThrow = true;
  e.aimErrorFirst = e.aimErrorLast = 10;
  e.powerErrorFirst = e.powerErrorLast = 0.1f;
  e.missCorrection = 0;
  e.readyWait = 0.3f;
  e.quickReadyChance = 100;
  e.throwWaitMin = 0.3f;
  e.throwWaitMax = 0.5f;
  c.Play();
  // Each throw from the same spot: the ball is laid back there in flight.
  auto nextThrowIsExact = [&](const char* when) {
    EXPECT_TRUE(c.StepUntil([&] { return c.Holding(); }, 15)) << when;
    EXPECT_TRUE(c.StepUntil([&] { return !c.Holding(); }, 5)) << when;
    const bool exact = ExactArc(c, c.ball->transform().position(), c.ballRb->velocity());
    c.ball->transform().SetPosition(opponent_testing::kBallSpot);
    c.ballRb->SetVelocity(vec3(0.f));
    return exact;
  };
  EXPECT_FALSE(nextThrowIsExact("the first throw"));
  EXPECT_TRUE(nextThrowIsExact("after a miss"));
  EXPECT_TRUE(nextThrowIsExact("after two misses"));
  c.gm->enemyScore += 6;  // a goal, as the goal trigger counts it
  EXPECT_FALSE(nextThrowIsExact("after a goal"));
  EXPECT_TRUE(nextThrowIsExact("a miss after the goal"));
  c.gm->SetState(GameState::GameOver);
  c.Step();
  c.gm->enemyScore = 0;
  c.Play();
  EXPECT_FALSE(nextThrowIsExact("on the next try"));
}

// The first goal throw of a try is thrown from the start spot, as on every
// try: it keeps startSpotError of the hand's error (0 here: exact), the
// others do not; 1 leaves it as any other.
TEST(OpponentAim, TheFirstGoalThrowOfATryKeepsStartSpotErrorOfTheHandsError) {
  for (const float share : {0.f, 1.f}) {
    Court c;
    EnemyController& e = *c.ec;
    e.hitPlayer = false;
    e.judgeThrow = true;
    e.aimErrorFirst = e.aimErrorLast = 10;
    e.powerErrorFirst = e.powerErrorLast = 0.1f;
    e.startSpotError = share;
    e.readyWait = 0.3f;
    e.quickReadyChance = 100;
    e.throwWaitMin = 0.3f;
    e.throwWaitMax = 0.5f;
    c.Play();
    auto nextThrowIsExact = [&] {
      EXPECT_TRUE(c.StepUntil([&] { return c.Holding(); }, 15)) << share;
      EXPECT_TRUE(c.StepUntil([&] { return !c.Holding(); }, 5)) << share;
      const bool exact = ExactArc(c, c.ball->transform().position(), c.ballRb->velocity());
      c.ball->transform().SetPosition(opponent_testing::kBallSpot);
      c.ballRb->SetVelocity(vec3(0.f));
      return exact;
    };
    EXPECT_EQ(nextThrowIsExact(), share == 0) << "the first throw, share " << share;
    c.gm->enemyScore += 6;  // a goal: the next throw is no first one and not corrected
    EXPECT_FALSE(nextThrowIsExact()) << "after a goal, share " << share;
    c.gm->SetState(GameState::GameOver);
    c.Step();
    c.gm->enemyScore = 0;
    c.Play();
    EXPECT_EQ(nextThrowIsExact(), share == 0) << "on the next try, share " << share;
  }
}

// A ball that comes back to the opponent's feet is fetched without the
// walk's second: the release follows the fetch after kNoWalkTime and the
// throw wait, while the first fetch, a walk to the ball, takes the second.
TEST(OpponentWalk, ABallAtItsFeetIsFetchedWithoutTheWalksSecond) {
  Court c;
  EnemyController& e = *c.ec;
  e.hitPlayer = false;
  e.readyWait = 0.3f;
  e.quickReadyChance = 100;
  e.throwWaitMin = e.throwWaitMax = 0.5f;
  c.Play();
  auto fetchToRelease = [&] {
    EXPECT_TRUE(c.StepUntil([&] { return c.Holding(); }, 15));
    const double fetched = c.Now();
    EXPECT_TRUE(c.StepUntil([&] { return !c.Holding(); }, 5));
    const double took = c.Now() - fetched;
    c.ball->transform().SetPosition(opponent_testing::kBallSpot);  // back where it stands now
    c.ballRb->SetVelocity(vec3(0.f));
    return took;
  };
  EXPECT_GE(fetchToRelease(), 1.0 + 0.5);
  const double near = fetchToRelease();
  EXPECT_GE(near, EnemyController::kNoWalkTime + 0.5 - 0.02);
  EXPECT_LE(near, EnemyController::kNoWalkTime + 0.5 + 0.05);
}

// From under the hoop no throw comes down into it: the opponent fetching a
// ball that lies there walks a step or two aside to where one does, rather
// than lob it home and lose a turn.
TEST(OpponentWalk, UnderTheHoopStepsAsideToWhereAGoalArcLeaves) {
  Court c;
  c.ec->judgeThrow = true;
  c.ec->hitPlayer = false;
  const vec3 under(0.3f, 0.35f, 0);
  c.ball->transform().SetPosition(under);
  c.StepSeconds(0.5);
  c.Play();
  c.Step();
  ASSERT_TRUE(c.Holding());
  const float handHeight = c.hold->transform().position().y - c.enemy->transform().position().y;
  ASSERT_TRUE(GoalArcs(c, vec3(under.x, handHeight, 0)).empty()) << "the ball should lie under the hoop";
  c.StepSeconds(1.05);
  const vec3 hand = c.hold->transform().position();
  EXPECT_FALSE(GoalArcs(c, hand).empty()) << "no goal arc from the hand at x = " << hand.x;
  EXPECT_LE(std::abs(hand.x - under.x), EnemyController::kStepsAside * EnemyController::kStepAside + 0.01f);
}

// Standing beside the player, or where its ball lies (it throws from there
// next), a goal throw of either side knocks the other down as it leaves the
// hand: the opponent stands playerRoom clear of both, where an arc still leaves.
TEST(OpponentWalk, StandsClearOfThePlayerAndItsBall) {
  struct Case {
    const char* name;
    float room;
    vec3 player, playerBall;
  };
  const vec3 far(-6, 0, 0), farBall(-12, 20, 0);
  for (const Case& k : {Case{"the player beside the ball", 2, {3.0f, 0, 0}, farBall},
                        Case{"the player's ball beside it", 2, far, {2.0f, 0.35f, 0}},
                        Case{"no room asked", 0, {3.0f, 0, 0}, farBall}}) {
    Court c;
    c.gm->playerBall = c.playerBall;
    c.ec->judgeThrow = true;
    c.ec->hitPlayer = false;
    c.ec->playerRoom = k.room;
    c.player->transform().SetPosition(k.player);
    c.playerBall->transform().SetPosition(k.playerBall);
    c.Play();
    c.Step();
    ASSERT_TRUE(c.Holding()) << k.name;
    c.StepSeconds(1.05);
    const vec3 feet = c.enemy->transform().position();
    if (k.room == 0) {
      EXPECT_NEAR(feet.x, opponent_testing::kBallSpot.x, 0.3f) << k.name;
      continue;
    }
    EXPECT_GE(std::abs(feet.x - k.player.x), k.room) << k.name;
    EXPECT_GE(std::abs(feet.x - k.playerBall.x), k.room) << k.name;
    EXPECT_FALSE(GoalArcs(c, c.hold->transform().position()).empty()) << k.name << ": no goal arc from x = " << feet.x;
  }
}

// The player's ball coming to rest beside the opponent that waits without its
// own: it steps clear before the player's throw, once for that spot.
TEST(OpponentWalk, StepsClearOfThePlayersBallThatComesToRestBesideIt) {
  Court c;
  c.gm->playerBall = c.playerBall;
  c.ec->judgeThrow = true;
  c.ec->hitPlayer = false;
  c.ec->playerRoom = 2;
  c.ec->readyWait = 30;  // no next fetch meanwhile
  c.Play();
  ASSERT_TRUE(c.StepUntil([&] { return c.Holding(); }, 2));
  ASSERT_TRUE(c.StepUntil([&] { return !c.Holding(); }, 3));
  c.StepSeconds(0.5);
  const vec3 feet = c.enemy->transform().position();
  const float at = feet.x - 0.6f;
  c.playerBall->transform().SetPosition({at, 0.35f, 0});
  c.playerBallRb->SetVelocity(vec3(0.f));
  c.StepSeconds(0.6);
  const float stepped = c.enemy->transform().position().x;
  EXPECT_GE(std::abs(stepped - at), 2.f) << "from x = " << feet.x;
  c.StepSeconds(1);
  EXPECT_NEAR(c.enemy->transform().position().x, stepped, 0.05f) << "it should step once for one spot";
}

// The first throw of a try comes about as soon as the player's: its throw
// wait is at most freshThrowWait (the walk to the ball takes a second).
TEST(OpponentCycle, TheFirstThrowOfATryWaitsAtMostFreshThrowWait) {
  struct Case {
    float fresh;
    double least, most;  // seconds from the fetch to the release
  };
  for (const Case& k : {Case{0.2f, 1.0, 1.25}, Case{-1, 1.55, 2.05}}) {
    Court c;
    c.ec->hitPlayer = false;
    c.ec->throwWaitMin = 0.6f;
    c.ec->throwWaitMax = 1.0f;
    c.ec->freshThrowWait = k.fresh;
    c.Play();
    ASSERT_TRUE(c.StepUntil([&] { return c.Holding(); }, 1)) << k.fresh;
    const double fetched = c.Now();
    ASSERT_TRUE(c.StepUntil([&] { return !c.Holding(); }, 3)) << k.fresh;
    EXPECT_GE(c.Now() - fetched, k.least) << k.fresh;
    EXPECT_LE(c.Now() - fetched, k.most) << k.fresh;
  }
}

TEST(OpponentCycle, ThrowWaitDropsTheBallWhenAnotherSequenceMadeItReady) {
  Court c;
  c.Play();
  c.Step();
  c.StepSeconds(1.05);
  ASSERT_TRUE(c.Holding());
  c.ec->isReady = true;  // as a ready wait of an earlier cycle would
  c.ClearTriggers();
  ASSERT_TRUE(c.StepUntil([&] { return !c.Holding(); }, 3.1));
  EXPECT_FALSE(c.ready());
  EXPECT_TRUE(c.Triggered("Idle"));
  EXPECT_LT(std::abs(c.ballRb->velocity().x), 1e-4f);  // dropped, not thrown
  // Its own ready wait ends the cycle: at least 2 s later the opponent fetches again.
  const double dropped = c.Now();
  ASSERT_TRUE(c.StepUntil([&] { return c.Holding(); }, 11));
  EXPECT_GE(c.Now() - dropped, 2.0);
}

// A lob is slow at its apex and may outlast the ready wait's limit; the
// opponent takes its ball only once it is down. A ball that stays up (here
// held still in the air) is still fetched after the flight limit.
TEST(OpponentCycle, ABallInTheAirIsNotFetchedUntilItComesDown) {
  struct Case {
    const char* name;
    vec3 velocity;
    bool gravity;
  };
  for (const Case& k : {Case{"a high lob", {0, 17, 0}, true}, Case{"a ball wedged up high", {0, 0, 0}, false}}) {
    Court c;
    c.ec->hitPlayer = false;
    c.ec->readyWait = 0.3f;
    c.ec->quickReadyChance = 100;  // the limit after it: 2 to 3 s, less than the lob's 3.5 s flight
    c.Play();
    ASSERT_TRUE(c.StepUntil([&] { return c.Holding(); }, 2)) << k.name;
    ASSERT_TRUE(c.StepUntil([&] { return !c.Holding(); }, 5)) << k.name;
    c.ball->transform().SetPosition({0.5f, 1.5f, 0});  // clear of the opponent's head
    c.ballRb->SetUseGravity(k.gravity);
    c.ballRb->SetVelocity(k.velocity);
    const double released = c.Now();
    float lowest = 100, slowest = 100;
    ASSERT_TRUE(c.StepUntil(
        [&] {
          if (c.Holding()) return true;
          lowest = std::min(lowest, c.ball->transform().position().y);
          slowest = std::min(slowest, glm::length(c.ballRb->velocity()));
          return false;
        },
        9))
        << k.name;
    if (k.gravity) {
      EXPECT_LT(slowest, 0.5f) << "the lob never slowed at its apex";
      EXPECT_LT(lowest, 0.9f) << "fetched out of the air";  // resting, its centre is at 0.35
    } else {
      EXPECT_GE(c.Now() - released, 0.3 + c.ec->flightLimit) << k.name;
    }
  }
}

TEST(OpponentCycle, EarlierFormThrowsAnywayAndFetchesAgainAtOnce) {
  Court c(Kind::Earlier);
  c.Play();
  c.Step();
  c.StepSeconds(1.05);
  ASSERT_TRUE(c.Holding());
  c.old->isReady = true;
  c.ClearTriggers();
  ASSERT_TRUE(c.StepUntil([&] { return !c.Holding(); }, 3.1));
  EXPECT_GT(glm::length(c.ballRb->velocity()), 5.f);  // thrown
  EXPECT_TRUE(c.Triggered("Idle"));
  c.Step();
  EXPECT_TRUE(c.Holding());  // taken back the next frame
}

TEST(OpponentCycle, AfterTheMatchLeavesPlayingAPendingThrowStillHappensOnce) {
  Court c;
  c.ec->hitPlayer = false;
  c.Play();
  c.Step();
  c.StepSeconds(1.05);
  ASSERT_TRUE(c.Holding());
  c.gm->SetState(GameState::GameOver);
  ASSERT_TRUE(c.StepUntil([&] { return !c.Holding(); }, 3.1));
  EXPECT_GT(glm::length(c.ballRb->velocity()), 5.f);
  EXPECT_FALSE(c.StepUntil([&] { return c.Holding(); }, 15));
}

TEST(OpponentCycle, EarlierFormStunReleasesTheBallLyingOnTheGround) {
  Court c(Kind::Earlier);
  c.ballRb->SetKinematic(true);
  c.rb->SetUseGravity(false);
  c.HitBy(10);
  EXPECT_FALSE(c.ballRb->isKinematic());
  EXPECT_TRUE(c.rb->useGravity());
}

TEST(OpponentIdentity, SetEnemyShowsOneAddOnNameAndBodyMaterial) {
  Court c;
  int shown = 0;
  for (auto* cap : c.caps) shown += cap->activeSelf();
  EXPECT_EQ(shown, 1);  // the first frame drew one

  const MaterialHandle second = c.torso->materials[1];
  c.ec->SetEnemy(2);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(c.caps[i]->activeSelf(), i == 2) << i;
  ASSERT_EQ(c.torso->materials.size(), 2u);
  EXPECT_EQ(c.torso->materials[0], c.mats[2]);
  EXPECT_EQ(c.torso->materials[1], second);
  EXPECT_EQ(c.label->text, "Name2");
  EXPECT_EQ(c.enemyName->text(), "Name2");
}

TEST(OpponentIdentity, NextLevelGivesTheOpponentADrawnIdentity) {
  Court c;
  Text playerScore, enemyScore;
  std::set<std::string> seen;
  for (int n = 0; n < 20; ++n) {
    c.gm->NextLevel(*c.enemyName, *c.enemyName);
    int shown = -1;
    for (int i = 0; i < 5; ++i)
      if (c.caps[i]->activeSelf()) shown = i;
    ASSERT_GE(shown, 0);
    EXPECT_EQ(c.label->text, "Name" + std::to_string(shown));
    seen.insert(c.label->text);
  }
  EXPECT_GE(seen.size(), 3u);
}

TEST(OpponentChance, OutOfRangeIsRefusedWithItsMessage) {
  Court c;
  for (int bad : {-1, 101}) {
    try {
      c.ec->GetSuccessProbability(bad);
      ADD_FAILURE() << bad << " was accepted";
    } catch (const ArgumentOutOfRange& e) {
      EXPECT_STREQ(e.what(), "Chance percentage must be between 0 and 100.");
      EXPECT_EQ(e.paramName(), "chancePercentage");
      EXPECT_NE(dynamic_cast<const std::out_of_range*>(&e), nullptr);
    }
  }
  int hits0 = 0, hits100 = 0, hits40 = 0;
  for (int i = 0; i < 400; ++i) {
    hits0 += c.ec->GetSuccessProbability(0);
    hits100 += c.ec->GetSuccessProbability(100);
    hits40 += c.ec->GetSuccessProbability(40);
  }
  EXPECT_EQ(hits0, 0);
  EXPECT_EQ(hits100, 400);
  EXPECT_GT(hits40, 120);
  EXPECT_LT(hits40, 200);
}

}  // namespace
