// Both balls' contacts: the bounce sound from their threshold speed, the
// player ball's vibration, and wall bursts turned to axis-aligned faces.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/audio/AudioSource.h"
#include "engine/core/Paths.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/services/Haptics.h"
#include "game/Bootstrap.h"
#include "game/audio/SoundManager.h"
#include "game/match/GameManager.h"
#include "game/match/LevelManager.h"
#include "game/ui/UIManager.h"
#include "tests/ui/CoinWidgets.h"
#include "game/player/EnemyBallController.h"
#include "game/player/PlayerBallController.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using namespace Zandrel;

namespace {

// A ball of each side, a wall, the burst template (hidden, as in the game
// scene), the sound manager with its ball sound, and the match for vibrating
// (its managers, on a level of bare markers with nothing to touch).
struct Court {
  // Order matters here: the content folder and level file must exist before the managers that use
  // them, and the burst before the balls that point to it.
  Court() {
    Paths::SetContentDir(content.path());
    std::filesystem::create_directories(content.path() / "Levels");
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before anything reads it.
    std::ofstream(content.path() / "Levels" / "Level1.json")
        << R"({"name": "Level1", "children": [{"name": "Target1"}, {"name": "TargetGoal"}, {"name": "GoalChecker"}]})";
    Bootstrap(tw.world());
    SceneObject& sounds = tw->CreateObject("SoundManager");
    sm = &sounds.AddComponent<SoundManager>();
    SceneObject& src = tw->CreateObject("BallSound", &sounds.transform());
    ballSound = &src.AddComponent<AudioSource>();
    // With play on awake off, a playing source can only mean that a contact started it.
    ballSound->SetPlayOnAwake(false);
    ballSound->SetClip(AudioClipLibrary::Get("ball"));
    sm->ballSound = ballSound;
    ui_testing::WireCoinSide(tw.world(), tw->CreateObject("UI").AddComponent<UIManager>());
    tw->CreateObject("LevelManager").AddComponent<LevelManager>();
    auto& gm = tw->CreateObject("GameManager").AddComponent<GameManager>();
    gm.player = &tw->CreateObject("Player");
    gm.enemy = &tw->CreateObject("Enemy");
    burst = &tw->CreateObject("WallBurst");
    burst->SetActive(false);
    auto& ps = burst->AddComponent<ParticleSystem>();
    ps.bursts = {{0, 5}};
    wall = &tw->CreateObject("Wall");
    // The tag marks this object as a wall; the crate below is left without it for the contacts
    // that must not burst.
    wall->SetTag("Wall");
    plain = &tw->CreateObject("Crate");
    mine = MakeBall<PlayerBallController>("PlayerBall");
    theirs = MakeBall<EnemyBallController>("EnemyBall");
    // One frame lets the new components start; clearing the log then drops whatever the setup
    // wrote.
    tw.Step();
    tw.log().Clear();
  }
  // T must have a colEffect member. The balls begin high up, and tests that call OnCollisionEnter
  // themselves do not depend on where they are.
  template <class T>
  T* MakeBall(const char* name) {
    SceneObject& b = tw->CreateObject(name);
    b.transform().SetPosition({0, 20, 0});
    b.AddComponent<SphereCollider>().SetRadius(0.35f);
    b.AddComponent<Rigidbody>().SetMass(3);
    auto& c = b.AddComponent<T>();
    c.colEffect = burst->GetComponent<ParticleSystem>();
    return &c;
  }
  // A hand-made contact, passed straight to a ball without physics. The velocity always points
  // down, whatever the normal, so its length is exactly the speed given.
  static Collision Contact(SceneObject& with, float speed, vec3 normal, vec3 at = {1, 2, 0}) {
    Collision c;
    c.gameObject = &with;
    c.relativeVelocity = vec3(0, -speed, 0);
    c.contacts.push_back({at, normal, 0});
    return c;
  }
  // Finds copies by name prefix among the root objects, leaving out the template and destroyed
  // ones. Inactive copies still count, so a finished burst that waits to be used again is in the
  // list.
  std::vector<SceneObject*> Bursts() const {
    std::vector<SceneObject*> out;
    for (SceneObject* o : tw.world().RootObjects())
      if (o != burst && o->name().rfind("WallBurst", 0) == 0 && !o->destroyed()) out.push_back(o);
    return out;
  }
  long Vibrations() const { return tw.world().GetService<Haptics>()->impacts(); }

  // The content folder is a global setting. It is put back here, before the members are destroyed,
  // so later tests do not look in this court's temporary folder.
  ~Court() { Paths::SetContentDir(ZANDREL_CONTENT_DIR); }

  testing_support::TempDir content;
  // Mutable so that the const helpers above can reach the world.
  mutable testing_support::TestWorld tw;
  SoundManager* sm = nullptr;
  AudioSource* ballSound = nullptr;
  SceneObject* burst = nullptr;
  SceneObject* wall = nullptr;
  SceneObject* plain = nullptr;
  PlayerBallController* mine = nullptr;
  EnemyBallController* theirs = nullptr;
};

TEST(BallContact, TheSoundStartsAtTheBallsBounceSpeed) {
  struct Case {
    bool player;
    float speed;
    bool sound;
  };
  // The limits are inclusive: 1 for the player's ball, 3 for the opponent's. The last case is loud
  // enough for the first ball but not for the second.
  const Case cases[] = {{true, 1, true}, {true, 0.99f, false}, {false, 3, true}, {false, 2.99f, false},
                        {false, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.player ? "player " : "opponent ") << c.speed);
    Court k;
    EXPECT_EQ(k.mine->ballBounceMagnitude, 1);
    EXPECT_EQ(k.theirs->ballBounceMagnitude, 3);
    // One cast is enough to give both branches the common base type.
    BallContact* ball = c.player ? static_cast<BallContact*>(k.mine) : k.theirs;
    ball->OnCollisionEnter(Court::Contact(*k.plain, c.speed, {0, 1, 0}));
    EXPECT_EQ(k.ballSound->isPlaying(), c.sound);
    // Only the player's ball vibrates.
    EXPECT_EQ(k.Vibrations(), c.sound && c.player ? 1 : 0);
    EXPECT_TRUE(k.Bursts().empty()) << "a burst on something that is no wall";
  }
}

TEST(BallContact, WallsBurstOnlyForAxisAlignedNormals) {
  struct Case {
    vec3 normal;
    bool burst;
    vec3 euler;
  };
  // These cases fit one rule: a burst comes when exactly one of the normal's x and y is zero. So
  // 0.6, 0.8 gets none, a normal along z gets none, and 0, 0.8, 0.6 does burst, z playing no part.
  // Opposite faces share one rotation.
  const Case cases[] = {
      {{0, 1, 0}, true, {-90, 0, 0}},  {{0, -1, 0}, true, {-90, 0, 0}}, {{1, 0, 0}, true, {0, -90, -90}},
      {{-1, 0, 0}, true, {0, -90, -90}}, {{0.6f, 0.8f, 0}, false, {}},  {{0, 0, 1}, false, {}},
      {{0, 0.8f, 0.6f}, true, {-90, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.normal.x << " " << c.normal.y << " " << c.normal.z);
    Court k;
    k.theirs->OnCollisionEnter(Court::Contact(*k.wall, 8, c.normal, {2, 3, 0}));
    // The sound does not depend on the normal; it plays even where no burst is made.
    EXPECT_TRUE(k.ballSound->isPlaying());
    const auto bursts = k.Bursts();
    ASSERT_EQ(bursts.size(), c.burst ? 1u : 0u);
    if (!c.burst) continue;
    const Transform& t = bursts[0]->transform();
    EXPECT_EQ(t.position(), vec3(2, 3, 0));
    // The expected angles go through the same conversion to a rotation and back, so equal
    // rotations written differently, such as -90 and 270, still match.
    EXPECT_LT(glm::length(t.eulerAngles() - EulerAngles(Euler(c.euler))), 1e-3f);
    // The template is inactive, so the copy has to be switched on before it can show.
    EXPECT_TRUE(bursts[0]->activeInHierarchy());
    EXPECT_TRUE(bursts[0]->GetComponent<ParticleSystem>()->isPlaying());
  }
}

TEST(BallContact, SlowContactsOnAWallMakeNothingAndLoudOnesPileUpBursts) {
  Court k;
  k.mine->OnCollisionEnter(Court::Contact(*k.wall, 0.5f, {0, 1, 0}));
  EXPECT_FALSE(k.ballSound->isPlaying());
  EXPECT_TRUE(k.Bursts().empty());
  // No frame passes between these hits, so no burst can finish and be used again: three hits make
  // three copies.
  for (int i = 0; i < 3; ++i) k.mine->OnCollisionEnter(Court::Contact(*k.wall, 5, {1, 0, 0}));
  EXPECT_EQ(k.Bursts().size(), 3u);
  EXPECT_EQ(k.Vibrations(), 3);
}

TEST(BallContact, ARealBounceOnTheFloorSoundsAndBurstsUpward) {
  Court k;
  // Centred at -0.5 and 1 unit high, the floor has its upper face at y 0.
  k.wall->transform().SetPosition({0, -0.5f, 0});
  k.wall->transform().SetLocalScale({20, 1, 3});
  k.wall->AddComponent<BoxCollider>();
  SceneObject& ball = k.mine->gameObject();
  // From y 3 the ball of radius 0.35 falls 2.65 and lands at about 7 units a second, well over its
  // limit of 1. The opponent's ball starts at 20, so the first burst is this ball's.
  ball.transform().SetPosition({0.5f, 3, 0});
  for (int i = 0; i < 120 && k.Bursts().empty(); ++i) k.tw.Step();
  const auto bursts = k.Bursts();
  ASSERT_FALSE(bursts.empty());
  EXPECT_TRUE(k.ballSound->isPlaying());
  // The burst sits at the contact point. The ball's centre would be about 0.35 higher, outside the
  // tolerance.
  EXPECT_NEAR(bursts[0]->transform().position().y, 0, 0.1f);  // at the floor's face
  EXPECT_LT(glm::length(bursts[0]->transform().eulerAngles() - EulerAngles(Euler(-90, 0, 0))), 1e-3f);
}

// A burst that has finished is used again for the next hit; what it shows
// and draws is what a fresh copy would: one court waits for its first burst
// to end before the second hit, the other hits again at once, so its second
// hit gets a fresh copy (the second stream of its world, as the reused one).
TEST(BallContact, AReusedBurstIsLikeAFreshCopy) {
  struct Case {
    vec3 normal;
    bool drawn;
  };
  // The last case runs with drawing off, where the two bursts must still agree.
  const Case cases[] = {{{1, 0, 0}, true}, {{0, 1, 0}, true}, {{0, -1, 0}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "normal " << c.normal.x << " " << c.normal.y << (c.drawn ? " drawn" : ""));
    Court reusing, copying;
    SceneObject* second[2];
    for (Court* k : {&reusing, &copying}) {
      k->tw->SetDrawn(c.drawn);
      k->mine->OnCollisionEnter(Court::Contact(*k->wall, 5, {0, 1, 0}, {3, 0, 0}));
      k->tw.Step();
      // Only the reusing court waits; the frame limit keeps a burst that never ends from hanging
      // the test.
      if (k == &reusing)
        for (int i = 0; i < 600 && !k->Bursts()[0]->GetComponent<ParticleSystem>()->isIdle(); ++i) k->tw.Step();
      // The second hit has another position, and in the first and last case another normal, so
      // anything left over from the first would show in the comparison.
      k->mine->OnCollisionEnter(Court::Contact(*k->wall, 5, c.normal, {-2, 1.5f, 0}));
    }
    // These counts prove that the two courts took different paths; otherwise the comparison below
    // would say nothing about reuse.
    ASSERT_EQ(reusing.Bursts().size(), 1u);
    ASSERT_EQ(copying.Bursts().size(), 2u);
    second[0] = reusing.Bursts()[0];
    second[1] = copying.Bursts()[1];
    EXPECT_EQ(second[0]->name(), second[1]->name());
    auto* a = second[0]->GetComponent<ParticleSystem>();
    auto* b = second[1]->GetComponent<ParticleSystem>();
    // Guards against a comparison of two bursts that never had a particle.
    bool shown = false;
    for (int f = 0; f < 200 && !(a->isIdle() && b->isIdle()); ++f) {
      SCOPED_TRACE(testing::Message() << "frame " << f);
      ASSERT_EQ(second[0]->activeInHierarchy(), second[1]->activeInHierarchy());
      ASSERT_EQ(second[0]->transform().position(), second[1]->transform().position());
      ASSERT_EQ(second[0]->transform().rotation(), second[1]->transform().rotation());
      ASSERT_EQ(a->isPlaying(), b->isPlaying());
      ASSERT_EQ(a->particleCount(), b->particleCount());
      for (size_t i = 0; i < a->particles().size(); ++i) {
        const Particle &p = a->particles()[i], &q = b->particles()[i];
        // Exact equality, not a tolerance: both bursts must draw the same random values and do the
        // same sums in the same order.
        ASSERT_TRUE(p.position == q.position && p.velocity == q.velocity && p.age == q.age &&
                    p.lifetime == q.lifetime && p.size == q.size && p.rotation == q.rotation &&
                    p.rotationSpeed == q.rotationSpeed && p.tumblePhase == q.tumblePhase && p.color == q.color)
            << "particle " << i;
      }
      shown |= a->particleCount() > 0;
      // Both worlds advance one frame together, so the next round compares the same age of burst.
      reusing.tw.Step();
      copying.tw.Step();
    }
    EXPECT_TRUE(shown);
    // This also fails if the loop ran out of its 200 frames with a burst still alive.
    EXPECT_TRUE(a->isIdle() && b->isIdle()) << "both end on the same frame";
  }
}

}  // namespace
