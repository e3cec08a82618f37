#pragma once
// The service that runs every enabled virtual camera after LateUpdate
// (World::Frame step 8), lowest priority first, so the highest priority
// writes last to an object several cameras drive.
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Service.h"

namespace engine {

struct Time;
class VirtualCamera;

class CameraRig final : public Service {
 public:
  ServiceSlot slot() const override { return ServiceSlot::CameraRig; }
  void Add(VirtualCamera& vcam);
  void Remove(VirtualCamera& vcam);
  void AfterLateUpdate(World& world) override;

 private:
  struct Entry {
    Ref<VirtualCamera> vcam;
    long order;
  };
  static bool Before(const Entry& a, const Entry& b);
  [[gnu::noinline]] void Scan(World& world);
  [[gnu::noinline]] void Tidy();  // drops the dead, sorts by priority
  [[gnu::noinline]] void RunAll(World& world);
  static void Run(VirtualCamera& v, const Time& t);

  std::vector<Entry> cameras_;
  std::vector<VirtualCamera*> running_;  // scratch
  long nextOrder_ = 0;
  bool scanned_ = false;
};

}  // namespace engine
