#pragma once
// Puts an actor that left the court (a push through a wall, a fall through
// the floor) back at its start position, so a match can always go on.
#include "engine/core/Component.h"

namespace Zandrel {

class CourtBounds : public engine::Component {
 public:
  float maxX = 12;     // world units either side of the middle
  float minY = -5;
  float maxY = 40;

  void LateUpdate() override;
  void Fields(engine::FieldVisitor& v) override;
  bool Inside(const engine::vec3& p) const;

 private:
  [[gnu::noinline]] void PutBack(engine::SceneObject& actor, const engine::vec3& start);
};

}  // namespace Zandrel
