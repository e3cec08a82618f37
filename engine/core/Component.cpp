/*
 * Passes a component's state changes and routines on to its world. A flag is stored before the
 * world is told, and setting the value it already has sends no notice.
 */
#include "engine/core/Component.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

namespace detail {
// Ids count up in order of first use; CachedIs has bits for 0 to 31 and casts afresh beyond that.
int NextCastId() {
  static int next = 0;
  return next++;
}
}  // namespace detail

Component::~Component() = default;


const std::string& Component::TypeName() const {
  static const std::string unknown = "(unregistered component)";
  return type_ ? type_->name : unknown;
}

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  world().NotifyEnabledChanged(*this, on);
}

void Component::SetIdle(bool idle) {
  if (idle_ == idle) return;
  idle_ = idle;
  // Without an owner there is no world to reach, so the flag is just stored.
  if (owner_) world().NotifyIdleChanged(*this);
}


RoutineHandle Component::StartRoutine(Routine routine) {
  if (!owner_->activeInHierarchy() || destroyed_) {
    Log::Warning("Routine not started: " + owner_->Path() + " is inactive");
    return 0;
  }
  return world().routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) { world().routines().Stop(handle); }
void Component::StopAllRoutines() { world().routines().StopAll(this); }

}  // namespace engine
