#pragma once
// The haptics service: one medium-impact pulse. With the SDL backend it
// rumbles the first game controller or haptic device it finds (a phone's
// vibrator is one); with none, or with the null backend (headless, tests),
// each pulse is a line in the log instead.
#include <memory>

#include "engine/core/Service.h"

namespace engine {

class Haptics final : public Service {
 public:
  ServiceSlot slot() const override { return ServiceSlot::Haptics; }
  enum class Backend { Null, Sdl };
  explicit Haptics(Backend backend = Backend::Sdl);
  ~Haptics() override;

  // Looks for a device; later calls do nothing.
  void Initialize();
  void MediumImpact();
  bool hasDevice() const;
  // Impacts asked for so far (without a device only the first is logged).
  long impacts() const { return impacts_; }

 private:
  struct Device;
  Backend backend_;
  bool initialized_ = false;
  bool sdlStarted_ = false;
  bool warned_ = false;
  bool toldNoDevice_ = false;
  long impacts_ = 0;
  std::unique_ptr<Device> device_;
};

}  // namespace engine
