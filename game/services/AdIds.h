#pragma once
// The ad networks' identifiers and test switches, set in the scene. The
// first network's test identifier is configuration too (a placeholder in
// the scene), never a value built into the program.
#include <string>

#include "engine/core/Component.h"
#include "game/services/Admob.h"
#include "game/services/VantorAds.h"

class AdIds : public engine::Component {
 public:
  static inline engine::Ref<AdIds> instance;

  Admob admob;
  VantorAds vantor;
  bool isAdmobTesting = false;
  bool isVantorAdTesting = false;
  std::string admobTestRewardedId = "test-rewarded-placeholder";

  void Awake() override;
  void Fields(engine::FieldVisitor& v) override;
};
