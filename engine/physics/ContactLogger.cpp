/*
 * Turns the collision and trigger callbacks of one object into single log lines, each stamped with
 * the world's fixed time. The two flags are read on every callback, so switching one takes effect
 * from the next report.
 */
#include "engine/physics/ContactLogger.h"

#include <cstdio>

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"

namespace engine {

namespace {
// Two decimals: 2.346 becomes 2.35. A value too long for the buffer is cut to 31 characters.
std::string Fixed(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}
std::string Clock(const World& w) { return "[" + Fixed(static_cast<float>(w.time().fixedTime)) + " s] "; }
}  // namespace

void ContactLogger::OnCollisionEnter(const Collision& c) {
  if (!logContacts || !c.gameObject) return;
  Log::Info(Clock(world()) + name() + " hit " + c.gameObject->name() + " at " +
            Fixed(glm::length(c.relativeVelocity)) + " m/s");
}

// Said the same way from both sides: the mover enters the volume.
void ContactLogger::OnTriggerEnter(Collider& other) {
  if (!logTriggers) return;
  // When both sides are triggers, the other counts as the volume and this object as the mover.
  const bool otherIsVolume = other.isTrigger();
  Log::Info(Clock(world()) + (otherIsVolume ? name() : other.name()) + " entered " +
            (otherIsVolume ? other.name() : name()));
}

void ContactLogger::OnTriggerExit(Collider& other) {
  if (!logTriggers) return;
  const bool otherIsVolume = other.isTrigger();
  Log::Info(Clock(world()) + (otherIsVolume ? name() : other.name()) + " left " +
            (otherIsVolume ? other.name() : name()));
}

void ContactLogger::Fields(FieldVisitor& v) {
  v("logContacts", logContacts);
  v("logTriggers", logTriggers);
}

}  // namespace engine
