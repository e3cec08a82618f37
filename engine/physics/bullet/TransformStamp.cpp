#include "engine/core/Transform.h"
#include "engine/physics/bullet/BodyRecord.h"

namespace engine::physics_detail {

void TransformStamp::Record(const Transform& t) {
  chain_.clear();
  for (const Transform* p = &t; p; p = p->parent()) chain_.emplace_back(p, p->version());
}

}  // namespace engine::physics_detail
