#include "engine/core/Transform.h"
#include "engine/physics/bullet/BodyRecord.h"

namespace engine::physics_detail {

void TransformStamp::Record(const Transform& t) {
  self_ = &t;
  version_ = t.version();
  ancestors_.clear();
  for (const Transform* p = t.parent(); p; p = p->parent()) ancestors_.emplace_back(p, p->version());
}

}  // namespace engine::physics_detail
