#pragma once
// The Bullet constraints behind ConfigurableJoints. A joint waits until its
// own body and its connected body are in the world, and waits again when
// either leaves.
#include <memory>
#include <vector>

#include "engine/physics/bullet/BulletConvert.h"

namespace engine {
class ConfigurableJoint;
}

namespace engine::physics_detail {

struct BodyRecord;

class JointSet {
 public:
  explicit JointSet(btDiscreteDynamicsWorld& world) : world_(world) {}
  ~JointSet();

  void Add(ConfigurableJoint& j);
  void Remove(ConfigurableJoint& j);
  void Remake(ConfigurableJoint& j);        // bodies or axes changed
  void UpdateDrives(ConfigurableJoint& j);  // drives or target changed
  void Disconnect(const BodyRecord& r);     // a body is leaving
  // Asked before every step: inline (joints mostly wait for nothing).
  void ConnectWaiting() {
    if (waiting_ != 0) ConnectSome();
  }
  void BeforeStep();  // torque caps
  bool IsConnected(const ConfigurableJoint& j) const;
  void Clear();

 private:
  struct Entry {
    ConfigurableJoint* joint = nullptr;
    std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
    const BodyRecord* a = nullptr;
    const BodyRecord* b = nullptr;
    btTransform frameA, frameB;
    bool capped = false;
  };
  Entry* Find(const ConfigurableJoint& j) const;
  void ConnectSome();
  bool Connect(Entry& e);
  void Drop(Entry& e);
  void ApplyDrives(Entry& e);

  btDiscreteDynamicsWorld& world_;
  std::vector<std::unique_ptr<Entry>> entries_;
  int waiting_ = 0;
};

}  // namespace engine::physics_detail
