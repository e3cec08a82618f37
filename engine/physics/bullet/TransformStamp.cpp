/*
 * Records a transform and its ancestors with their versions, and reports whether the chain has
 * other members than last time; a changed version alone does not count.
 */
#include "engine/core/Transform.h"
#include "engine/physics/bullet/BodyRecord.h"

namespace engine::physics_detail {

bool TransformStamp::RecordChain(const Transform& t) {
  bool other = self_ != &t;
  self_ = &t;
  version_ = t.version();
  size_t i = 0;
  for (const Transform* p = t.parent(); p; p = p->parent(), ++i) {
    if (i == ancestors_.size()) {
      ancestors_.emplace_back(p, p->version());
      other = true;
    } else {
      other = other || ancestors_[i].first != p;
      ancestors_[i] = {p, p->version()};
    }
  }
  if (i != ancestors_.size()) {
    // The chain got shorter: drop the leftover ancestors.
    ancestors_.resize(i);
    other = true;
  }
  return other;
}

}  // namespace engine::physics_detail
