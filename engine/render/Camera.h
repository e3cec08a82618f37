#pragma once
// A perspective camera looking along its transform's +z (left-handed: +x is
// to the right on screen). Screen points are pixels with the origin at the
// bottom left; their z is the depth in world units along the camera's view.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

struct Ray {
  vec3 origin{0.f};
  vec3 direction{0, 0, 1};  // unit length
  vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  Color backgroundColor{0.55f, 0.78f, 0.93f, 1};

  void Fields(FieldVisitor& v) override {
    v("fieldOfView", fieldOfView);
    v("nearClipPlane", nearClipPlane);
    v("farClipPlane", farClipPlane);
    v("backgroundColor", backgroundColor);
  }

  // The first enabled camera tagged "MainCamera", else the first enabled camera.
  static Camera* main(const World& world);

  float pixelWidth() const;
  float pixelHeight() const;
  float aspect() const { return pixelWidth() / pixelHeight(); }

  glm::mat4 viewMatrix() const;
  glm::mat4 projectionMatrix() const;

  vec3 WorldToScreenPoint(const vec3& world) const;
  vec3 ScreenToWorldPoint(const vec3& screen) const;
  Ray ScreenPointToRay(const vec2& screen) const;
  // Where the ray through the screen point meets the plane z = planeZ; false
  // when the ray runs parallel to it or meets it behind the camera.
  bool ScreenToPlaneZ(const vec2& screen, float planeZ, vec3& hit) const;
};

}  // namespace engine
