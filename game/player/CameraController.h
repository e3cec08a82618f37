#pragma once
// Keeps a ball inside a horizontal dead zone of the camera by sliding the
// camera sideways, after every per-frame update.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace Zandrel {

class CameraController : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> ball;
  float boundX = 3;

  void LateUpdate() override;
  void Fields(engine::FieldVisitor& v) override {
    v("ball", ball);
    v("boundX", boundX);
  }
};

}  // namespace Zandrel
