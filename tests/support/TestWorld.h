#pragma once
// A small world stepped by explicit simulated time, with the log captured
// and the data folder isolated in a temporary directory.
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/support/TempDir.h"

namespace testing_support {

class TestWorld {
 public:
  explicit TestWorld(double frameDt = 1.0 / 60.0);
  ~TestWorld();

  engine::World& world() { return *world_; }
  engine::World* operator->() { return world_.get(); }
  engine::LogCapture& log() { return log_; }
  const std::filesystem::path& dataDir() const { return dir_.path(); }

  void Step(int frames = 1);
  // Steps until at least `seconds` of real (simulated) time have passed.
  void StepSeconds(double seconds);
  double frameDt() const { return dt_; }

 private:
  TempDir dir_;
  engine::LogCapture log_;
  std::unique_ptr<engine::World> world_;
  double dt_;
};

}  // namespace testing_support
