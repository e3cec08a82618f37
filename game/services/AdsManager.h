#pragma once
// Creates the one ads object of a run from its template, kept across scene
// loads; loading the scene again creates no second one.
#include "engine/core/Component.h"

class AdsManager : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> adsTemplate;
  static inline bool isInitialised = false;

  void Start() override;
  void Fields(engine::FieldVisitor& v) override;
};
