/*
 * Folds the world's frame count and then the match's values into one 64-bit hash. The order of the
 * calls is part of the result, so moving, adding or dropping one changes the hash of the same
 * state, and replays saved before would no longer match.
 */
#include "game/autoplay/StateHash.h"

#include <cstdio>
#include <cstring>

#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "game/match/GameManager.h"
#include "game/match/LevelManager.h"
#include "game/ui/UIManager.h"
#include "engine/widgets/Image.h"

using namespace engine;

namespace Zandrel {

namespace {
// FNV-1a over the exact bytes: a difference in the last bit of a float shows.
class Fnv {
 public:
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h_ = (h_ ^ b[i]) * 0x100000001b3ull;
  }
  void Int(int64_t v) { Bytes(&v, sizeof v); }
  void Vec(const vec3& v) {
    float f[3] = {v.x, v.y, v.z};
    for (float& x : f)
      if (x == 0) x = 0;  // -0 and 0 are the same place
    Bytes(f, sizeof f);
  }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 0xcbf29ce484222325ull;
};
}  // namespace

uint64_t StateHash::Of(const World& world) {
  Fnv h;
  h.Int(world.time().frameCount);
  if (const GameManager* gm = GameManager::Instance()) {
    for (const SceneObject* o : {gm->player.get(), gm->playerBall.get(), gm->enemy.get(), gm->enemyBall.get()}) {
      // A missing actor still adds a marker, so losing the first actor and losing the second feed
      // different bytes.
      if (!o) {
        h.Int(-1);
        continue;
      }
      h.Vec(o->transform().position());
      if (const auto* rb = o->GetComponent<Rigidbody>()) h.Vec(rb->velocity());
    }
    h.Int(gm->playerScore);
    h.Int(gm->enemyScore);
    h.Int(gm->maxScore);
    h.Int(gm->playerCoins);
    h.Int(static_cast<int>(gm->currGameState));
  }
  // Without a level manager nothing is added, not even a marker.
  if (const LevelManager* lm = LevelManager::Instance()) {
    h.Int(lm->level);
    h.Int(lm->currLvl);
  }
  if (const UIManager* ui = UIManager::Instance(); ui && ui->giftImage) {
    const float fill = ui->giftImage->fillAmount();
    h.Bytes(&fill, sizeof fill);
  }
  return h.value();
}

std::string StateHash::Hex(uint64_t hash) {
  // Sixteen digits and the terminator. Leading zeros are kept, so 255 gives 00000000000000ff.
  char s[17];
  std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(hash));
  return s;
}

}  // namespace Zandrel
