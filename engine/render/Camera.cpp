/*
 * Converts between world space and screen pixels for a perspective camera, and picks the main one.
 * The way to the screen runs through the view and projection matrices, the way back is worked out
 * from the tangent of the half angle, so a change to one must be matched in the other.
 * ScreenToPlaneZ builds on ScreenPointToRay, which builds on ScreenToWorldPoint. Nothing is cached
 * here.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"

namespace engine {

Camera* Camera::main(const World& world) {
  // The world keeps its enabled cameras at hand (one or two): no scan.
  Camera* first = nullptr;
  for (Camera* cam : world.Enabled<Camera>()) {
    if (!cam->isActiveAndEnabled()) continue;
    if (cam->CompareTag("MainCamera")) return cam;
    if (!first) first = cam;
  }
  return first;
}

float Camera::pixelWidth() const {
  int w, h;
  ScreenSize(world(), w, h);
  return static_cast<float>(w);
}

float Camera::pixelHeight() const {
  int w, h;
  ScreenSize(world(), w, h);
  return static_cast<float>(h);
}

glm::mat4 Camera::viewMatrix() const {
  const Transform& t = transform();
  const vec3 eye = t.position();
  return glm::lookAtLH(eye, eye + t.forward(), t.up());
}

glm::mat4 Camera::projectionMatrix() const {
  return glm::perspectiveLH_NO(fieldOfView * kDeg2Rad, aspect(), nearClipPlane, farClipPlane);
}

vec3 Camera::WorldToScreenPoint(const vec3& world) const {
  const glm::vec4 view = viewMatrix() * glm::vec4(world, 1);
  const glm::vec4 clip = projectionMatrix() * view;
  // For this projection clip.w equals view.z, so a point level with the eye divides by zero; one
  // behind it comes out mirrored, with a negative z to tell it by.
  const vec3 ndc = vec3(clip) / clip.w;
  return {(ndc.x + 1) * 0.5f * pixelWidth(), (ndc.y + 1) * 0.5f * pixelHeight(), view.z};
}

vec3 Camera::ScreenToWorldPoint(const vec3& screen) const {
  // In view space a pixel at depth d sits at (x * d, y * d, d) with x, y the
  // pixel's offsets on the plane at depth 1.
  const float tanHalf = std::tan(fieldOfView * kDeg2Rad * 0.5f);
  // Undoes the mapping of WorldToScreenPoint: on a screen 800 wide, x = 600 gives 0.5.
  const float nx = screen.x / pixelWidth() * 2 - 1;
  const float ny = screen.y / pixelHeight() * 2 - 1;
  const vec3 local(nx * tanHalf * aspect() * screen.z, ny * tanHalf * screen.z, screen.z);
  return transform().position() + transform().rotation() * local;
}

Ray Camera::ScreenPointToRay(const vec2& screen) const {
  const vec3 origin = transform().position();
  const vec3 far = ScreenToWorldPoint({screen.x, screen.y, 1.f});
  return {origin, glm::normalize(far - origin)};
}

bool Camera::ScreenToPlaneZ(const vec2& screen, float planeZ, vec3& hit) const {
  const Ray r = ScreenPointToRay(screen);
  // A ray this flat would put the hit at a huge or infinite distance.
  if (std::abs(r.direction.z) < 1e-7f) return false;
  const float t = (planeZ - r.origin.z) / r.direction.z;
  if (t < 0) return false;
  hit = r.GetPoint(t);
  // Removes the rounding left by GetPoint, so hit lies exactly on the plane.
  hit.z = planeZ;
  return true;
}

}  // namespace engine
