/*
 * Converts between local and world poses and keeps the parent and child links consistent. World
 * values are not stored: each getter walks up the parents, so moving a parent needs no update
 * below it. World setters convert into the parent's space, store the local value and call Touch,
 * which is how pose mirrors notice the write.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/SceneObject.h"

namespace engine {

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  if (newParent && newParent->IsChildOf(*this)) return;  // would make a cycle
  // Read before relinking, since these getters follow parent_.
  const vec3 wp = position();
  const quat wr = rotation();
  const vec3 ws = lossyScale();
  if (parent_) {
    // The old ancestors must be stamped while parent_ still leads to them; OnParentChanged reaches
    // only the new ones.
    parent_->owner_.NoteSubtreeChange();
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    SetPositionAndRotation(wp, wr);
    const vec3 ps = parent_ ? parent_->lossyScale() : vec3(1.f);
    // World scale 6 under a parent of scale 2 gives local 3. A zero parent axis cannot be divided
    // out, so the world value is kept as the local one.
    localScale_ = vec3(ps.x ? ws.x / ps.x : ws.x, ps.y ? ws.y / ps.y : ws.y, ps.z ? ws.z / ps.z : ws.z);
  }
  // Needed even when the local pose is unchanged, because the new parent moves the world pose.
  Touch();
  // Last, because it may wake components, which should find the links and pose finished.
  owner_.OnParentChanged();
}

vec3 Transform::position() const {
  return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

quat Transform::rotation() const {
  return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

vec3 Transform::lossyScale() const {
  return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::WorldPose(vec3& position, quat& rotation, vec3& lossyScale) const {
  constexpr int kMost = 32;
  const Transform* chain[kMost];  // this, then its ancestors
  int n = 0;
  for (const Transform* t = this; t; t = t->parent_) {
    // A chain of more than 32 transforms falls back to the recursive getters.
    if (n == kMost) {
      position = this->position();
      rotation = this->rotation();
      lossyScale = this->lossyScale();
      return;
    }
    chain[n++] = t;
  }
  // A point goes up from the leaf; rotations and scales compose from the root.
  position = localPosition_;
  // Starts at 1 because the leaf's localPosition_ is already in its parent's space.
  for (int i = 1; i < n; ++i)
    position = chain[i]->localPosition_ + chain[i]->localRotation_ * (chain[i]->localScale_ * position);
  rotation = chain[n - 1]->localRotation_;
  lossyScale = chain[n - 1]->localScale_;
  for (int i = n - 2; i >= 0; --i) {
    rotation = rotation * chain[i]->localRotation_;
    lossyScale = lossyScale * chain[i]->localScale_;
  }
}

void Transform::SetPosition(const vec3& p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  Touch();
}

void Transform::SetRotation(const quat& r) {
  // World rotation is parent * local, so the parent's inverse goes on the left.
  localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * r : r);
  Touch();
}

void Transform::SetPositionAndRotation(const vec3& p, const quat& r) {
  SetPosition(p);
  SetRotation(r);
}

void Transform::Rotate(const vec3& eulerDegrees) {
  SetLocalRotation(localRotation_ * Euler(eulerDegrees));
}

void Transform::LookAt(const vec3& worldPoint, const vec3& up) {
  const vec3 d = worldPoint - position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation stays.
  if (glm::dot(d, d) < 1e-12f) return;
  SetRotation(LookRotation(d, up));
}

glm::mat4 Transform::localToWorldMatrix() const {
  glm::mat4 local = glm::mat4_cast(localRotation_);
  local[0] *= localScale_.x;
  local[1] *= localScale_.y;
  local[2] *= localScale_.z;
  local[3] = vec4(localPosition_, 1.f);
  return parent_ ? parent_->localToWorldMatrix() * local : local;
}

vec3 Transform::TransformPoint(const vec3& local) const {
  const vec3 p = localPosition_ + localRotation_ * (localScale_ * local);
  return parent_ ? parent_->TransformPoint(p) : p;
}

vec3 Transform::InverseTransformPoint(const vec3& world) const {
  const vec3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
  // Undoes TransformPoint in reverse: with position 10, scale 2 and no rotation, world 14 gives 4,
  // then 2. An axis of zero scale gives 0 instead of dividing.
  const vec3 d = glm::inverse(localRotation_) * (inParent - localPosition_);
  return {localScale_.x ? d.x / localScale_.x : 0.f, localScale_.y ? d.y / localScale_.y : 0.f,
          localScale_.z ? d.z / localScale_.z : 0.f};
}

}  // namespace engine
