/*
 * Lets an object collide as a box given by three side lengths, 1 each by default.
 */
#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider final : public Collider {
 public:
  const vec3& size() const { return size_; }
  void SetSize(const vec3& s);

  ColliderShape Shape() const override;
  void Fields(FieldVisitor& v) override;

 private:
  vec3 size_{1.f};
};

}  // namespace engine
