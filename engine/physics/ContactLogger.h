#pragma once
// Writes the physics reports its object receives to the log: a look into
// a scene from the command line (the physics demo uses it).
#include "engine/core/Component.h"

namespace engine {

class ContactLogger final : public Component {
 public:
  bool logContacts = true;
  bool logTriggers = true;

  void OnCollisionEnter(const Collision& c) override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void Fields(FieldVisitor& v) override;
};

}  // namespace engine
