#include "engine/core/Transform.h"
#include "engine/physics/bullet/BodyRecord.h"

namespace engine::physics_detail {

void TransformStamp::Record(const Transform& t) {
  chain_.clear();
  for (const Transform* p = &t; p; p = p->parent()) chain_.emplace_back(p, p->version());
}

TransformStamp::Change TransformStamp::Compare(const Transform& t) const {
  if (chain_.empty() || chain_[0].first != &t) return Change::Own;
  if (chain_[0].second != t.version()) return Change::Own;
  size_t i = 1;
  for (const Transform* p = t.parent(); p; p = p->parent(), ++i)
    if (i >= chain_.size() || chain_[i].first != p || chain_[i].second != p->version()) return Change::Ancestors;
  return i == chain_.size() ? Change::None : Change::Ancestors;
}

}  // namespace engine::physics_detail
