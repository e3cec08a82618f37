// The autoplayer's throws, judged by ThrowSolver, flown by the real
// physics on every court of the game: each lands through the hoop without
// touching anything on the way, whenever on the game clock it is thrown
// (swinging and spinning props in any pose).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Paths.h"
#include "engine/core/SceneLoader.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/Bootstrap.h"
#include "game/character/ThrowSolver.h"
#include "game/props/LevelProps.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using namespace Zandrel;

namespace {

class ContactCounter : public Component {
 public:
  int contacts = 0;
  void OnCollisionEnter(const Collision&) override { ++contacts; }
};

// The regions the moving props of a court sweep (swings and spins).
std::vector<CourtBox> MovingBoxes(int levelNumber) {
  testing_support::TestWorld tw;
  Bootstrap(tw.world());
  const Template level = SceneLoader::LoadTemplate(Paths::ContentDir() / "Levels" /
                                                   ("Level" + std::to_string(levelNumber) + ".json"));
  SceneObject& court = tw->Instantiate(level, vec3(0.f), quat(1, 0, 0, 0));
  std::vector<SceneObject*> props;
  for (auto* c : court.GetComponentsInChildren<ObjectMovementController>()) props.push_back(&c->gameObject());
  for (auto* c : court.GetComponentsInChildren<Rotate>()) props.push_back(&c->gameObject());
  for (auto* c : court.GetComponentsInChildren<RotateIndicator>()) props.push_back(&c->gameObject());
  std::vector<CourtBox> out;
  for (SceneObject* o : props)
    for (const CourtBox& b : ThrowSolver::BoxesOf(*o)) out.push_back(b);
  return out;
}

// How near the stepped flight comes to any of the boxes before it falls
// through the goal's height.
float NearestPass(const ThrowModel& m, vec3 p, vec3 v, float goalY, const std::vector<CourtBox>& boxes) {
  float nearest = 1e9f;
  for (int i = 0; i < 300; ++i) {
    v = (v + m.gravity * 0.02f) * std::exp(-m.drag * 0.02f);
    const vec3 next = p + v * 0.02f;
    for (const CourtBox& b : boxes)
      nearest = std::min(nearest, glm::length(glm::max(glm::abs(vec2(next.x, next.y) - b.center) - b.half, vec2(0.f))));
    if (v.y < 0 && next.y < goalY && p.y >= goalY) break;
    p = next;
  }
  return nearest;
}

struct Flight {
  bool crossed = false;
  float x = 0;       // where it came down through the goal's height
  int contacts = 0;  // before then
};

bool Exists(int levelNumber) {
  return std::filesystem::exists(Paths::ContentDir() / "Levels" / ("Level" + std::to_string(levelNumber) + ".json"));
}

// Flies the ball after `wait` frames of the court's own motion, until it
// comes down through the goal's height less `below`.
Flight Fly(int levelNumber, const vec3& from, const vec3& velocity, std::vector<CourtBox>* boxes, vec3* goal,
           int wait = 0, float below = 0) {
  testing_support::TestWorld tw;
  Bootstrap(tw.world());
  const Template level = SceneLoader::LoadTemplate(Paths::ContentDir() / "Levels" /
                                                   ("Level" + std::to_string(levelNumber) + ".json"));
  SceneObject& court = tw->Instantiate(level, vec3(0.f), quat(1, 0, 0, 0));
  *goal = court.FindInHierarchy("GoalChecker")->transform().position();
  *boxes = ThrowSolver::BoxesOf(court);
  for (int i = 0; i < wait; ++i) tw.Step();
  auto& ball = tw->CreateObject("Ball");
  ball.SetLayer(11);
  ball.transform().SetPosition(from);
  ball.AddComponent<SphereCollider>().SetRadius(0.35f);
  auto& rb = ball.AddComponent<Rigidbody>();
  rb.SetMass(3);
  rb.SetDrag(0.05f);
  rb.SetConstraints(kFreezePositionZ);
  auto& counter = ball.AddComponent<ContactCounter>();
  tw.Step();
  rb.AddImpulse(velocity * rb.mass());
  Flight f;
  vec3 last = ball.transform().position();
  const float y = goal->y - below;
  for (int i = 0; i < 400 && !f.crossed; ++i) {
    tw.Step();
    const vec3 p = ball.transform().position();
    if (p.y < y && last.y >= y && rb.velocity().y < 0) {
      f.crossed = true;
      f.x = last.x + (p.x - last.x) * (last.y - y) / (last.y - p.y);
    }
    if (!f.crossed) f.contacts = counter.contacts;
    last = p;
  }
  return f;
}

TEST(ThrowSolver, ArcsItFindsComeDownThroughTheHoopOnEveryCourt) {
  ThrowModel model;
  model.drag = 0.05f;
  // The hands where the sides stand at their start spots (feet on the floor,
  // the hold point 1.45 up and 0.8 toward the middle): the player's, then the
  // opponent's.
  // Courts with props are also thrown on from hands nearer the walls and
  // the middle, where the props come into the way.
  const vec3 hands[] = {{-2.7f, 1.45f, 0}, {2.7f, 1.45f, 0}, {-4.4f, 1.45f, 0},
                        {4.4f, 1.45f, 0},  {-1.2f, 1.45f, 0}, {1.2f, 1.45f, 0}};
  int courts = 0, withProps = 0;
  for (int level = 1; Exists(level); ++level, ++courts)
    for (const vec3& from : hands) {
      const bool start = std::abs(from.x) == 2.7f;
      const std::vector<CourtBox> props = MovingBoxes(level);
      const bool moving = !props.empty();
      if (!start && !moving) continue;
      std::vector<CourtBox> boxes;
      vec3 goal;
      Fly(level, from, vec3(0, 1, 0), &boxes, &goal);  // reads the court
      const ThrowSolver solver(model, boxes);
      const auto arcs = solver.GoalThrows(from, goal);
      if (arcs.empty() && !start) continue;  // not every spot on a court has a shot
      ASSERT_FALSE(arcs.empty()) << "level " << level << " from x " << from.x;
      // Courts with moving props are flown at several phases of their motion
      // (waits of whole tenths of a second, so the frames meet the physics
      // steps as they do without a wait).
      // Besides the lowest and highest arc, the one passing nearest to them.
      if (moving && from.x == -2.7f) ++withProps;
      std::vector<vec3> flown = {arcs.front(), arcs.back()};
      if (moving)
        flown.push_back(*std::min_element(arcs.begin(), arcs.end(), [&](const vec3& a, const vec3& b) {
          return NearestPass(model, from, a, goal.y, props) < NearestPass(model, from, b, goal.y, props);
        }));
      for (int wait : moving ? std::vector<int>{0, 84, 216, 300} : std::vector<int>{0})
        for (const vec3& v : flown) {
          EXPECT_LE(glm::length(solver.DragFor(v)), model.maxDrag + 1e-4f);
          std::vector<CourtBox> read;
          const Flight f = Fly(level, from, v, &read, &goal, wait);
          const std::string where =
              "level " + std::to_string(level) + " from x " + std::to_string(from.x) + " after " + std::to_string(wait);
          ASSERT_TRUE(f.crossed) << where;
          EXPECT_NEAR(f.x, goal.x, 0.1f) << where;
          EXPECT_EQ(f.contacts, 0) << where;
        }
    }
  EXPECT_GE(courts, 20);
  EXPECT_GE(withProps, 10);
}

// Beside the hoop (where the opponent fetches a ball that fell through it)
// a steep arc aimed at the volume's middle passes over the near rim with
// almost no room: a hand a little off put it on the rim. Every goal arc
// offered, and each turned by the solver's spare either way, flies through
// the hoop and out of the volume's floor without touching anything.
TEST(ThrowSolver, GoalArcsDropThroughTheHoopClearOfTheRimsWithAimToSpare) {
  ThrowModel model;
  model.drag = 0.05f;
  const int level = 6;  // the hoop at (0.25, 7)
  const float hands[] = {1.6f, 2.1f, 2.7f, -1.2f, -2.7f};
  int offered = 0;
  for (const float x : hands) {
    const vec3 from(x, 1.45f, 0);
    std::vector<CourtBox> boxes;
    vec3 goal;
    Fly(level, from, vec3(0, 1, 0), &boxes, &goal);  // reads the court
    testing_support::TestWorld tw;
    Bootstrap(tw.world());
    SceneObject& court = tw->Instantiate(
        SceneLoader::LoadTemplate(Paths::ContentDir() / "Levels" / ("Level" + std::to_string(level) + ".json")),
        vec3(0.f), quat(1, 0, 0, 0));
    CourtBox volume;
    ASSERT_TRUE(ThrowSolver::VolumeOf(*court.FindInHierarchy("GoalChecker"), volume));
    const ThrowSolver solver(model, boxes);
    const auto arcs = ThrowSolver::Gentlest(solver.GoalThrows(from, goal, 1.3f, &volume), 3);
    if (std::fabs(x) == 2.7f) EXPECT_FALSE(arcs.empty()) << "no arc from the start spot at x " << x;
    offered += static_cast<int>(arcs.size());
    for (const vec3& v : arcs)
      for (const float d : {0.f, model.aimSpare, -model.aimSpare}) {
        const float a = glm::radians(d);
        const vec3 turned(v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a), 0);
        std::vector<CourtBox> read;
        const Flight f = Fly(level, from, turned, &read, &goal, 0, volume.half.y);
        const std::string where = "from x " + std::to_string(x) + " turned " + std::to_string(d);
        ASSERT_TRUE(f.crossed) << where;
        EXPECT_LT(std::fabs(f.x - volume.center.x), volume.half.x) << where;
        EXPECT_EQ(f.contacts, 0) << where;
      }
  }
  EXPECT_GE(offered, 6);
}

// A lob home from beside and under a ledge (court 16's Platform1, its
// underside at 1.6 over x -7.25 to -5.75): every way out offered, flown in
// the real physics, touches nothing before it comes down at home's height.
// A hand whose ball already overlaps the ledge has none: the flat throws
// out from under it met the ledge at once and fell back where they were.
TEST(ThrowSolver, WaysOutFromUnderALedgeClearItInThePhysics) {
  ThrowModel model;
  model.drag = 0.05f;
  const int level = 16;
  const vec3 home(3.5f, 0.85f, 0);
  struct Case {
    vec3 hand;
    bool offered;
  };
  const Case cases[] = {
      {{-6.24f, 1.45f, 0}, false},  // the ball 0.2 into the underside
      {{-5.3f, 1.45f, 0}, true},    // just beside its edge
      {{-4.9f, 1.45f, 0}, true},
      {{-5.3f, 2.35f, 0}, true},    // level with it, beside it
  };
  for (const Case& c : cases) {
    std::vector<CourtBox> boxes;
    vec3 goal;
    Fly(level, c.hand, vec3(0, 1, 0), &boxes, &goal);  // reads the court
    const auto arcs = ThrowSolver(model, boxes).WayOut(c.hand, home);
    const std::string where = "from x " + std::to_string(c.hand.x) + " y " + std::to_string(c.hand.y);
    EXPECT_EQ(!arcs.empty(), c.offered) << where;
    for (const vec3& v : arcs) {
      std::vector<CourtBox> read;
      const Flight f = Fly(level, c.hand, v, &read, &goal, 0, goal.y - home.y);
      ASSERT_TRUE(f.crossed) << where;
      EXPECT_EQ(f.contacts, 0) << where << " launch (" << v.x << ", " << v.y << ")";
    }
  }
}

// Steps a flight as the solver does; calls `each(p, v)` after every step
// until it returns false.
template <class F>
void Step(const ThrowModel& m, vec3 p, vec3 v, F each) {
  for (int i = 0; i < 400; ++i) {
    v = (v + m.gravity * 0.02f) * std::exp(-m.drag * 0.02f);
    p += v * 0.02f;
    if (!each(p, v)) return;
  }
}

float Gap(const CourtBox& b, const vec3& p) {
  return glm::length(glm::max(glm::abs(vec2(p.x, p.y) - b.center) - b.half, vec2(0.f)));
}

// The goal counts a ball that comes into its volume falling. From under the
// hoop beside a divider (where a missed ball drops on a court with a
// divider) every arc that comes down through the hoop rises into the volume
// first: none may be offered, and the way out lobs the ball home instead.
TEST(ThrowSolver, OnlyArcsThatFallIntoTheVolumeCount) {
  ThrowModel model;
  model.drag = 0.05f;
  const vec3 goal(-0.5f, 5.75f, 0);
  const CourtBox volume{{goal.x, goal.y}, {0.8f, 0.25f}};
  const std::vector<CourtBox> court = {{{0, -0.5f}, {9, 0.5f}},            // floor
                                       {{0, 0.75f}, {0.25f, 0.75f}},       // divider
                                       {{-1.45f, 6}, {0.1f, 0.1f}},        // rims
                                       {{0.45f, 6}, {0.1f, 0.1f}}};
  const ThrowSolver solver(model, court);
  struct Case {
    const char* what;
    vec3 hand;
    bool scores;
  };
  const Case cases[] = {{"under the hoop beside the divider", {0.65f, 1.45f, 0}, false},
                        {"the opponent's start spot", {2.7f, 1.45f, 0}, true},
                        {"the player's start spot", {-2.7f, 1.45f, 0}, true}};
  for (const Case& k : cases) {
    const auto arcs = solver.GoalThrows(k.hand, goal, 1.3f, &volume);
    EXPECT_EQ(!arcs.empty(), k.scores) << k.what;
    EXPECT_EQ(solver.HasGoalThrow(k.hand, goal, 1.3f, &volume), k.scores) << k.what;
    for (const vec3& v : arcs)
      Step(model, k.hand, v, [&](const vec3& p, const vec3& u) {
        if (Gap(volume, p) >= model.ballRadius + 0.1f) return true;
        EXPECT_LT(u.y, 0) << k.what << ": rising into the volume";
        EXPECT_GE(-u.y, 1.3f * std::fabs(u.x)) << k.what;
        return false;
      });
  }
  // Without the volume the solver offers arcs from under the hoop that
  // rise into it: the throws that never scored.
  bool rising = false;
  for (const vec3& v : solver.GoalThrows(cases[0].hand, goal))
    Step(model, cases[0].hand, v, [&](const vec3& p, const vec3& u) {
      if (Gap(volume, p) >= model.ballRadius + 0.1f) return true;
      rising = rising || u.y >= 0;
      return false;
    });
  EXPECT_TRUE(rising);
  const vec3 home(3.5f, 0.85f, 0);
  const auto out = solver.WayOut(cases[0].hand, home);
  ASSERT_FALSE(out.empty());
  EXPECT_GE(out.front().y, out.back().y);  // highest first
  for (const vec3& v : out) {
    vec3 at, there;
    ASSERT_TRUE(solver.CrossingDown(cases[0].hand, v, home.y, at, there, true));
    EXPECT_NEAR(at.x, home.x, 0.05f);
  }
}

// A hand just under a ledge starts against it: the ball may leave it, but
// not rise into it. No goal throw is offered; the way out stays under it.
TEST(ThrowSolver, ALedgeOverTheHandBarsTheWayUp) {
  ThrowModel model;
  model.drag = 0.05f;
  const CourtBox ledge{{-6, 2.0f}, {1, 0.2f}};  // its underside 0.35 over the ball's centre
  const ThrowSolver solver(model, {{{0, -0.5f}, {9, 0.5f}}, ledge});
  const vec3 hand(-6, 1.45f, 0), home(-3.5f, 0.85f, 0);
  EXPECT_TRUE(solver.GoalThrows(hand, vec3(0, 5.75f, 0)).empty());
  const auto out = solver.WayOut(hand, home);
  ASSERT_FALSE(out.empty());
  for (const vec3& v : out)
    Step(model, hand, v, [&](const vec3& p, const vec3&) {
      if (std::fabs(p.x - ledge.center.x) < ledge.half.x + model.ballRadius)
        EXPECT_LE(p.y, ledge.center.y - ledge.half.y - model.ballRadius) << "into the ledge";
      return p.y > home.y;
    });
}

// Where the flight first comes down through height y, stepped for the whole
// of maxFlight (no flight cut short), with `boxes` every box asked at every
// step: too near one is barred, except moving away from a box it starts
// against (a way out from under a ledge).
bool CrossingStepByStep(const ThrowSolver& solver, const vec3& from, vec3 v, float y, vec3& at, vec3& there,
                        const std::vector<CourtBox>* boxes = nullptr) {
  const ThrowModel& m = solver.model();
  const float dt = static_cast<float>(m.step), damping = std::exp(-m.drag * dt);
  std::vector<bool> leaving;
  if (boxes)
    for (const CourtBox& b : *boxes) leaving.push_back(!b.moving && solver.Near(b, from));
  vec3 p = from;
  bool crossed = false, barred = false;
  for (int i = 0; i < static_cast<int>(m.maxFlight / m.step); ++i) {
    v = (v + m.gravity * dt) * damping;
    const vec3 next = p + v * dt;
    for (size_t b = 0; boxes && b < boxes->size() && !crossed; ++b) {
      const CourtBox& k = (*boxes)[b];
      if (!solver.Near(k, next)) leaving[b] = false;
      else if (!leaving[b] || Gap(k, next) < Gap(k, p) - 1e-5f) barred = true;
    }
    if (!crossed && !barred && v.y < 0 && p.y >= y && next.y < y) {
      at = p + (next - p) * ((p.y - y) / (p.y - next.y));
      there = v;
      crossed = true;
    }
    p = next;
  }
  return crossed;
}

// The arcs to `goal` worked out one apex height at a time: every flight
// stepped whole, every box asked at every step. The solver shares flights
// between targets, asks only the boxes a flight can come near and judges
// the gentlest arcs first; the answers must be the same to the bit.
// With a volume: aimed at the middle of its top, first touching it falling
// steeply, and falling on through its floor inside it, also turned by the
// spare either way.
std::vector<vec3> ArcsStepByStep(const ThrowSolver& solver, const std::vector<CourtBox>& boxes, const vec3& from,
                                 vec3 goal, float steepness, float minGain, const CourtBox* volume = nullptr) {
  const ThrowModel& m = solver.model();
  if (volume) goal = vec3(volume->center.x, volume->center.y + volume->half.y, goal.z);
  // Whether the flight first comes within the trigger's room of the volume falling steeply.
  const auto fallsIn = [&](const vec3& launch) {
    const float dt = static_cast<float>(m.step), damping = std::exp(-m.drag * dt);
    vec3 p = from, v = launch;
    for (int i = 0; i < static_cast<int>(m.maxFlight / m.step); ++i) {
      v = (v + m.gravity * dt) * damping;
      p += v * dt;
      if (Gap(*volume, p) < m.ballRadius + 2 * m.clearance) return v.y < 0 && -v.y >= steepness * std::fabs(v.x);
    }
    return false;
  };
  const auto dropsThrough = [&](const vec3& v) {
    vec3 at, there;
    return CrossingStepByStep(solver, from, v, volume->center.y - volume->half.y, at, there, &boxes) &&
           std::fabs(at.x - volume->center.x) < volume->half.x;
  };
  std::vector<vec3> out;
  for (float gain = minGain; gain <= 8.f; gain += 0.25f) {
    const float vy = std::sqrt(2 * -m.gravity.y * (std::max(goal.y, from.y) + gain - from.y));
    vec3 at, there;
    if (!CrossingStepByStep(solver, from, vec3(1, vy, 0), goal.y, at, there)) continue;
    if (at.x - from.x <= 1e-4f) continue;
    const vec3 launch((goal.x - from.x) / (at.x - from.x), vy, 0);
    if (glm::length(launch) > m.maxSpeed()) continue;
    if (!CrossingStepByStep(solver, from, launch, goal.y, at, there, &boxes) ||
        -there.y < steepness * std::fabs(there.x))
      continue;
    if (volume) {
      if (!fallsIn(launch) || !dropsThrough(launch)) continue;
      const float a = glm::radians(m.aimSpare);
      bool spared = true;
      for (const float s : {a, -a})
        spared = spared && dropsThrough(vec3(launch.x * std::cos(s) - launch.y * std::sin(s),
                                             launch.x * std::sin(s) + launch.y * std::cos(s), 0));
      if (!spared) continue;
    }
    out.push_back(launch);
  }
  return out;
}

// The way out: the first of the 12 points from `toward` back to the hand
// with an arc, highest first.
std::vector<vec3> WayOutStepByStep(const ThrowSolver& solver, const std::vector<CourtBox>& boxes, const vec3& from,
                                   const vec3& toward) {
  for (int k = 0; k < 12; ++k) {
    const float f = 1.f - static_cast<float>(k) / 12;
    const vec3 goal(from.x + (toward.x - from.x) * f, toward.y, 0);
    const std::vector<vec3> out = ArcsStepByStep(solver, boxes, from, goal, 0, 0);
    if (!out.empty()) return {out.rbegin(), out.rend()};
  }
  return {};
}

bool SameBits(const std::vector<vec3>& a, const std::vector<vec3>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(vec3)) == 0);
}

TEST(ThrowSolver, ArcsAndWaysOutAreThoseOfAskingEveryBoxAtEveryStep) {
  ThrowModel model;
  model.drag = 0.05f;
  const CourtBox floor{{0, -0.5f}, {9, 0.5f}};
  // Boxes along, above and beside the flights, some just beyond the room
  // of a path's bounds: a box wrongly left out changes an answer.
  const std::vector<CourtBox> divided = {floor, {{0, 0.75f}, {0.25f, 0.75f}}, {{-1.45f, 6}, {0.1f, 0.1f}},
                                         {{0.45f, 6}, {0.1f, 0.1f}}};
  const std::vector<CourtBox> ledged = {floor, {{-6, 2.0f}, {1, 0.2f}}, {{-2, 4.5f}, {1.5f, 0.2f}},
                                        {{-0.5f, 9.3f}, {3, 0.2f}}};
  const std::vector<CourtBox> walled = {floor, {{1, 3}, {0.2f, 3}}, {{-9.2f, 5}, {0.2f, 5}}, {{3.2f, 7}, {0.3f, 0.3f}},
                                        {{-3, 1.9f}, {0.2f, 0.05f}, true}};
  // Rims beside the volume's floor under the first goal: a flight let off
  // its checks below the hoop's top passes them.
  const std::vector<CourtBox> hooped = {floor, {{-1.45f, 6}, {0.1f, 0.1f}}, {{0.45f, 6}, {0.1f, 0.1f}},
                                        {{-1.2f, 5.5f}, {0.1f, 0.1f}}, {{0.2f, 5.5f}, {0.1f, 0.1f}}};
  struct Case {
    const char* what;
    const std::vector<CourtBox>& court;
    vec3 hand, toward;
  };
  const Case cases[] = {
      {"beside the divider, home on its side", divided, {0.65f, 1.45f, 0}, {3.5f, 0.85f, 0}},
      {"beside the divider, home over it", divided, {0.65f, 1.45f, 0}, {-3.5f, 0.85f, 0}},
      {"under the ledge", ledged, {-6, 1.45f, 0}, {-3.5f, 0.85f, 0}},
      {"under the high shelf", ledged, {-2, 1.45f, 0}, {-7, 1.35f, 0}},
      {"behind a high wall", walled, {-0.5f, 1.45f, 0}, {4, 0.85f, 0}},
      {"far from home", walled, {-8.5f, 1.45f, 0}, {-0.5f, 2.5f, 0}},
      {"home above the hand", divided, {3, 0.6f, 0}, {5, 4, 0}},
      {"beside the hoop", hooped, {1.5f, 1.45f, 0}, {3.5f, 0.85f, 0}},
      {"across the court from the hoop", hooped, {-5, 1.45f, 0}, {-7, 0.85f, 0}},
  };
  const vec3 goals[] = {{-0.5f, 5.75f, 0}, {2.5f, 6.5f, 0}};
  int ways = 0, throws = 0, intoVolume = 0;
  for (const Case& c : cases) {
    const ThrowSolver solver(model, c.court);
    ThrowModel exact = model;
    exact.aimSpare = 0;
    const ThrowSolver unturned(exact, c.court);
    const std::vector<vec3> out = solver.WayOut(c.hand, c.toward);
    EXPECT_TRUE(SameBits(out, WayOutStepByStep(solver, c.court, c.hand, c.toward))) << c.what;
    ways += !out.empty();
    for (const vec3& goal : goals)
      for (const float dx : {-2.5f, 0.f, 2.5f}) {
        const vec3 hand = c.hand + vec3(dx, 0, 0);
        const std::vector<vec3> arcs = solver.GoalThrows(hand, goal);
        EXPECT_TRUE(SameBits(arcs, ArcsStepByStep(solver, c.court, hand, goal, 1.3f, 0.5f))) << c.what << " at " << dx;
        EXPECT_EQ(solver.HasGoalThrow(hand, goal), !arcs.empty()) << c.what << " at " << dx;
        throws += !arcs.empty();
        // Into a volume at the goal: on down through its floor past the
        // rims, with and without the turned launches (they hide a fault in
        // the launch's own flight below the hoop's top).
        const CourtBox volume{{goal.x, goal.y}, {0.8f, 0.25f}};
        for (const ThrowSolver* s : {&solver, &unturned}) {
          const std::vector<vec3> into = s->GoalThrows(hand, goal, 1.3f, &volume);
          EXPECT_TRUE(SameBits(into, ArcsStepByStep(*s, c.court, hand, goal, 1.3f, 0.5f, &volume)))
              << c.what << " at " << dx << " into the volume, spare " << s->model().aimSpare;
          EXPECT_EQ(s->HasGoalThrow(hand, goal, 1.3f, &volume), !into.empty()) << c.what << " at " << dx;
          // The gentlest few, judging only as many as it takes.
          for (const size_t n : {size_t{1}, size_t{2}, size_t{4}, size_t{64}})
            EXPECT_TRUE(SameBits(s->GentlestGoalThrows(hand, goal, n, 1.3f, &volume), ThrowSolver::Gentlest(into, n)))
                << c.what << " at " << dx << ", " << n << " gentlest";
          intoVolume += !into.empty();
        }
      }
  }
  // The table is about answers, not about finding none.
  EXPECT_GE(ways, 5);
  EXPECT_GE(throws, 15);
  EXPECT_GE(intoVolume, 30);
}

TEST(ThrowSolver, DirectThrowPassesThroughItsTarget) {
  ThrowModel model;
  model.drag = 0.05f;
  const ThrowSolver solver(model);
  const vec3 from(-3, 1.8f, 0);
  for (const vec3& target : {vec3(4, 1, 0), vec3(1, 3, 0), vec3(-8, 0.5f, 0)}) {
    vec3 v;
    ASSERT_TRUE(solver.DirectThrow(from, target, v));
    EXPECT_NEAR(glm::length(v), model.maxSpeed() * 0.98f, 1e-3f);
    // Stepping the same flight passes within a few centimetres of the target.
    vec3 p = from, u = v;
    float nearest = 1e9f;
    for (int i = 0; i < 300; ++i) {
      u = (u + model.gravity * 0.02f) * std::exp(-model.drag * 0.02f);
      p += u * 0.02f;
      nearest = std::min(nearest, glm::distance(p, target));
    }
    EXPECT_LT(nearest, 0.15f) << target.x;
  }
}

}  // namespace

// Near means within the room of the box's outline (corners rounded): points
// just inside and just outside it along the sides and off the corners.
TEST(ThrowSolver, NearIsWithinTheRoomOfTheOutline) {
  ThrowModel model;
  const CourtBox box{{2, 1}, {1.5f, 0.5f}};
  const ThrowSolver solver(model, {box});
  const float room = model.ballRadius + model.clearance;
  const float in = room * 0.99f, out = room * 1.01f;
  const float diag = room / std::sqrt(2.f);
  struct Case {
    vec2 p;
    bool near;
  };
  const Case cases[] = {
      {{2, 1}, true},                       // inside
      {{3.5f + in, 1}, true},               // right side
      {{3.5f + out, 1}, false},
      {{0.5f - out, 1.2f}, false},          // left side
      {{2.5f, 1.5f + in}, true},            // top
      {{2.5f, 0.5f - out}, false},          // bottom
      {{3.5f + diag * 0.99f, 1.5f + diag * 0.99f}, true},   // round the corner
      {{3.5f + diag * 1.01f, 1.5f + diag * 1.01f}, false},  // off the corner
      {{3.5f + in, 1.5f + in}, false},      // in both strips, out of the rounded corner
  };
  for (const Case& c : cases) {
    EXPECT_EQ(solver.Near(box, vec3(c.p, 0)), c.near) << c.p.x << ", " << c.p.y;
    EXPECT_EQ(solver.Clear(vec3(c.p, 0)), !c.near) << c.p.x << ", " << c.p.y;
  }
}

// The boxes of a court are gathered once and kept while its subtree and
// what is above it stay as they are: after each change they are those of a
// fresh gather, and the change shows.
TEST(ThrowSolver, CourtBoxesFollowEveryChangeOfTheCourt) {
  testing_support::TestWorld tw;
  Bootstrap(tw.world());
  World& w = tw.world();
  SceneObject& court = w.CreateObject("Court");
  const auto box = [&](const char* name, Transform* parent, const vec3& at) -> BoxCollider& {
    SceneObject& o = w.CreateObject(name, parent);
    o.transform().SetLocalPosition(at);
    return o.AddComponent<BoxCollider>();
  };
  box("Floor", &court.transform(), vec3(0, -0.5f, 0)).SetSize(vec3(18, 1, 2));
  SceneObject& shelf = w.CreateObject("Shelf", &court.transform());
  BoxCollider& board = box("Board", &shelf.transform(), vec3(-3, 3, 0));
  BoxCollider& wall = box("Wall", &court.transform(), vec3(4, 2, 0));
  SceneObject& outside = w.CreateObject("Outside");
  SceneObject& stage = w.CreateObject("Stage");
  stage.transform().SetLocalPosition(vec3(1, 0, 0));
  // Gathered anew whatever the cache holds: asked of another subtree first.
  const auto fresh = [&] {
    ThrowSolver::BoxesOf(outside);
    return ThrowSolver::BoxesOf(court);
  };
  const auto same = [](const std::vector<CourtBox>& a, const std::vector<CourtBox>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (std::memcmp(&a[i].center, &b[i].center, sizeof(vec2)) != 0 ||
          std::memcmp(&a[i].half, &b[i].half, sizeof(vec2)) != 0 || a[i].moving != b[i].moving)
        return false;
    return true;
  };
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"a box added", [&] { box("Step", &court.transform(), vec3(1, 0.25f, 0)); }},
      {"a box disabled", [&] { wall.SetEnabled(false); }},
      {"a box enabled again", [&] { wall.SetEnabled(true); }},
      {"its parent made inactive", [&] { shelf.SetActive(false); }},
      {"its parent active again", [&] { shelf.SetActive(true); }},
      {"a box made a trigger", [&] { wall.SetTrigger(true); }},
      {"a box solid again", [&] { wall.SetTrigger(false); }},
      {"a box moved", [&] { board.transform().SetLocalPosition(vec3(-2, 3.5f, 0)); }},
      {"a box grown", [&] { board.SetSize(vec3(3, 0.4f, 1)); }},
      {"a swing put on its parent", [&] {
         auto& swing = shelf.AddComponent<ObjectMovementController>();
         swing.xRange = vec2(-4, 1);
       }},
      {"a box taken out of the court", [&] { wall.transform().SetParent(&outside.transform(), true); }},
      {"a box put back", [&] { wall.transform().SetParent(&court.transform(), true); }},
      {"the court put on a stage", [&] { court.transform().SetParent(&stage.transform(), false); }},
      {"a spinner put on the stage", [&] { stage.AddComponent<Rotate>(); }},
      {"a box destroyed", [&] {
         w.Destroy(wall.gameObject());
         tw.Step();
       }},
  };
  std::vector<CourtBox> before = ThrowSolver::BoxesOf(court);
  ASSERT_EQ(before.size(), 3u);
  for (const Step& s : steps) {
    s.change();
    const std::vector<CourtBox> now = ThrowSolver::BoxesOf(court);
    EXPECT_TRUE(same(now, fresh())) << s.what;
    EXPECT_FALSE(same(now, before)) << s.what << " shows";
    EXPECT_TRUE(same(ThrowSolver::BoxesOf(court), now)) << s.what << ", asked again";
    before = now;
  }
}
