#pragma once
// A box around the widget's pivot plus offset. A size of (0, 0) takes the
// widget's own rect.
#include "engine/widgets/Collider2D.h"

namespace engine {

class BoxCollider2D final : public Collider2D {
 public:
  vec2 size{0.f, 0.f};  // reference units, scaled with the widget

  Rect ScreenBounds() const override;
  void Fields(FieldVisitor& v) override;
};

}  // namespace engine
