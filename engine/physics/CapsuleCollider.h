#pragma once
// A capsule along one local axis; height counts both caps (a height under
// twice the radius makes a sphere).
#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider final : public Collider {
 public:
  float radius() const { return radius_; }
  void SetRadius(float r);
  float height() const { return height_; }
  void SetHeight(float h);
  ColliderAxis direction() const { return direction_; }
  void SetDirection(ColliderAxis a);

  ColliderShape Shape() const override;
  void Fields(FieldVisitor& v) override;

 private:
  float radius_ = 0.5f;
  float height_ = 2;
  ColliderAxis direction_ = ColliderAxis::Y;
};

}  // namespace engine
