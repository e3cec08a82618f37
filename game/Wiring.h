#pragma once
// Wiring a component cannot work without, checked once when it starts: a
// scene that lacks it fails to load with a ContentError naming the object,
// the component and the field (or the instance or service), instead of a
// mis-wired scene silently doing nothing.
#include <string>
#include <typeinfo>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/ContentError.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace Zandrel {

// "Scene/GameManager: GameManager: " for messages about `self`.
inline std::string WhereIs(const engine::Component& self) {
  const engine::ComponentType* t = engine::ComponentRegistry::Global().Find(typeid(self));
  return self.gameObject().Path() + ": " + (t ? t->name : std::string("component")) + ": ";
}

// The referenced object or component of `field`; throws when it is not set.
template <class P>
auto& Required(const engine::Component& self, const char* field, const P& reference) {
  if (!reference) throw engine::ContentError(WhereIs(self) + field + " must be set");
  return *reference;
}

// The one instance of manager M (M::Instance()); throws when the scene has none.
template <class M>
M& RequiredInstance(const engine::Component& self, const char* manager) {
  M* m = M::Instance();
  if (!m) throw engine::ContentError(WhereIs(self) + "the scene needs a " + manager);
  return *m;
}

// The world's service S; throws when it was not installed.
template <class S>
S& RequiredService(const engine::Component& self, const char* service) {
  S* s = self.world().template GetService<S>();
  if (!s) throw engine::ContentError(WhereIs(self) + "the world has no " + service + " service");
  return *s;
}

}  // namespace Zandrel
