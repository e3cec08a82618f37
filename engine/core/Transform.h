#pragma once
// Position, rotation and scale of a scene object relative to its parent.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class SceneObject;

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(owner) {}

  SceneObject& gameObject() const { return owner_; }
  Transform* parent() const { return parent_; }
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_.at(i); }
  Transform& root();

  // Keeping the world pose recomputes the local pose under the new parent.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  bool IsChildOf(const Transform& other) const;  // self counts

  const vec3& localPosition() const { return localPosition_; }
  const quat& localRotation() const { return localRotation_; }
  const vec3& localScale() const { return localScale_; }
  void SetLocalPosition(const vec3& p) { localPosition_ = p; Touch(); }
  void SetLocalRotation(const quat& r) { localRotation_ = glm::normalize(r); Touch(); }
  void SetLocalScale(const vec3& s) { localScale_ = s; Touch(); }
  vec3 localEulerAngles() const { return EulerAngles(localRotation_); }
  void SetLocalEulerAngles(const vec3& d) { SetLocalRotation(Euler(d)); }

  vec3 position() const;
  quat rotation() const;
  vec3 lossyScale() const;
  // The three at once, in one walk up the parents (the same sums).
  void WorldPose(vec3& position, quat& rotation, vec3& lossyScale) const;
  void SetPosition(const vec3& p);
  void SetRotation(const quat& r);
  void SetPositionAndRotation(const vec3& p, const quat& r);
  vec3 eulerAngles() const { return EulerAngles(rotation()); }
  void SetEulerAngles(const vec3& d) { SetRotation(Euler(d)); }

  vec3 forward() const { return rotation() * vec3(0, 0, 1); }
  vec3 up() const { return rotation() * vec3(0, 1, 0); }
  vec3 right() const { return rotation() * vec3(1, 0, 0); }

  void Translate(const vec3& worldDelta) { SetPosition(position() + worldDelta); }
  void Rotate(const vec3& eulerDegrees);  // about local axes
  void LookAt(const vec3& worldPoint, const vec3& up = vec3(0, 1, 0));

  glm::mat4 localToWorldMatrix() const;
  vec3 TransformPoint(const vec3& local) const;
  vec3 InverseTransformPoint(const vec3& world) const;
  vec3 TransformDirection(const vec3& local) const { return rotation() * local; }
  vec3 InverseTransformDirection(const vec3& world) const {
    return glm::inverse(rotation()) * world;
  }

  // Grows on every write to this transform (not its parents); systems that
  // mirror poses (physics) compare it to know what game code moved.
  uint64_t version() const { return version_; }

  // Mirrors mark the transforms they follow (a body's own and its
  // ancestors); every write to a marked one counts in mirroredWrites(), so
  // a mirror that counts none since its last look knows nothing it follows
  // moved. A new generation drops every mark without touching the
  // transforms (some may be gone).
  static uint64_t mirroredWrites() { return mirroredWrites_; }
  static uint32_t mirrorGeneration() { return mirrorGeneration_; }
  static uint32_t NewMirrorGeneration() { return ++mirrorGeneration_; }
  void MarkMirrored(bool asAncestor) const {
    if (mirrorMark_ != mirrorGeneration_) {
      mirrorMark_ = mirrorGeneration_;
      mirroredAsAncestor_ = asAncestor;
    } else {
      mirroredAsAncestor_ = mirroredAsAncestor_ || asAncestor;
    }
  }
  bool mirroredAsAncestor() const { return mirrorMark_ == mirrorGeneration_ && mirroredAsAncestor_; }

 private:
  void Touch() {
    ++version_;
    if (mirrorMark_ == mirrorGeneration_) ++mirroredWrites_;
  }

  SceneObject& owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  vec3 localPosition_{0.f};
  quat localRotation_{1.f, 0.f, 0.f, 0.f};
  vec3 localScale_{1.f};
  uint64_t version_ = 0;
  mutable uint32_t mirrorMark_ = 0;  // the generation that marked it
  mutable bool mirroredAsAncestor_ = false;
  static inline uint64_t mirroredWrites_ = 0;
  static inline uint32_t mirrorGeneration_ = 1;
};

}  // namespace engine
