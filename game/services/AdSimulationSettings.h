#pragma once
// The scene's set-up of the stand-in ad networks and review service: fill
// and failure rates, load and video times. Applied when created, unless
// the command line (--ads) already fixed them.
#include "engine/core/Component.h"

class AdSimulationSettings : public engine::Component {
 public:
  float admobFillRate = 1, admobFailureRate = 0;
  float vantorFillRate = 1, vantorFailureRate = 0;
  float loadSecondsMin = 0.25f, loadSecondsMax = 0.6f;
  float videoSeconds = 5;
  float reviewFailureRate = 0;

  void Awake() override;
  void Fields(engine::FieldVisitor& v) override;
};
