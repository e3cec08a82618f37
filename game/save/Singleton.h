#pragma once
// Base of a behaviour component of which one is expected in the loaded
// scenes. Nothing is registered when a component is created: the first read
// of Instance() looks for the first active T and keeps it until its object
// is destroyed, then the next read looks again.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace MyUtilities {

template <class T>
class Singleton : public engine::Component {
 public:
  // The stored component, searched for when there is none; may be null.
  static T* Instance() {
    T* current = instance.get();
    if (!current || current->gameObject().destroyed()) {
      // Static access has no object to start from, hence the world that is live.
      engine::World* world = engine::World::Active();
      instance = world ? world->template FindObjectOfType<T>() : nullptr;
    }
    return instance.get();
  }

 protected:
  Singleton() = default;

 private:
  static inline engine::Ref<T> instance;  // null once the component is gone
};

}  // namespace MyUtilities
