#pragma once
// The set of 2D collider pairs touching, updated once per fixed step; the
// differences become enter and exit reports, sent in a stable order (by
// the colliders' creation ids) after the whole set is known.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/widgets/Rect.h"

namespace engine {

class Collider2D;

class Trigger2DContacts {
 public:
  uint64_t Add(Collider2D& collider);  // returns its id
  // Disabled or hidden: its pairs end, with exits at the next step.
  void Disable(Collider2D& collider);
  // Gone: its pairs end without reports.
  void Remove(Collider2D& collider);

  void Step();
  int touchingCount() const { return static_cast<int>(touching_.size()); }

 private:
  using Key = std::pair<uint64_t, uint64_t>;  // (smaller id, larger id)
  struct Pending {
    Key key;
    Ref<Collider2D> a, b;
  };
  struct Entry {
    uint64_t id;
    Ref<Collider2D> collider;
  };
  struct Live {
    uint64_t id;
    Collider2D* collider;
    Rect bounds;
  };
  static void Report(Collider2D& receiverSide, Collider2D& other, bool enter);
  std::vector<Entry>::iterator Find(uint64_t id);
  Ref<Collider2D> Get(uint64_t id);

  uint64_t nextId_ = 1;
  // Sorted by id, so every walk is in id order. Pairs are found in that
  // order too, so the touching list comes out sorted without sorting.
  std::vector<Entry> colliders_;  // enabled ones
  std::vector<Key> touching_;     // sorted
  std::vector<Pending> endedByDisable_;
  // Kept between steps so a step allocates nothing.
  std::vector<Live> live_;
  std::vector<Key> now_;
};

}  // namespace engine
