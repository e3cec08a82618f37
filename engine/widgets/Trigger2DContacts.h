#pragma once
// The set of 2D collider pairs touching, updated once per fixed step; the
// differences become enter and exit reports, sent in a stable order (by
// the colliders' creation ids) after the whole set is known.
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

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
  static void Report(Collider2D& receiverSide, Collider2D& other, bool enter);

  uint64_t nextId_ = 1;
  std::map<uint64_t, Ref<Collider2D>> colliders_;  // enabled ones, by id
  std::set<Key> touching_;
  std::vector<Pending> endedByDisable_;
};

}  // namespace engine
