/*
 * Points the engine at a temporary folder and advances its world in fixed frames of dt_.
 */
#include "tests/support/TestWorld.h"

#include "engine/core/Paths.h"

namespace testing_support {

TestWorld::TestWorld(double frameDt) : world_(std::make_unique<engine::World>()), dt_(frameDt) {
  engine::Log::SetConsoleEnabled(false);
  engine::Paths::SetDataDir(dir_.path());
}

// The world ends while the log capture and the folder still exist.
TestWorld::~TestWorld() { world_.reset(); }

void TestWorld::Step(int frames) {
  for (int i = 0; i < frames; ++i) world_->Frame(dt_);
}

void TestWorld::StepSeconds(double seconds) {
  const double end = world_->time().realtimeSinceStartup + seconds - 1e-9;
  while (world_->time().realtimeSinceStartup < end) world_->Frame(dt_);
}

}  // namespace testing_support
