#pragma once
// The managers' one-live-instance rule: the first component of a type
// becomes the instance; a later one destroys its own scene object.
#include "engine/core/World.h"

namespace Zandrel {

// True when `self` is (now) the instance.
template <class T>
bool ClaimInstance(engine::Ref<T>& slot, T& self) {
  if (slot && slot.get() != &self) {
    self.world().Destroy(self.gameObject());
    return false;
  }
  slot = &self;
  return true;
}

}  // namespace Zandrel
