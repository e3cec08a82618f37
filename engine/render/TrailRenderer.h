#pragma once
// A ribbon behind a moving object: points dropped as it moves, each living
// `time` seconds on the scaled clock, drawn from the object (start width,
// gradient at 0) to the oldest point (end width, gradient at 1). Disabling
// the component hides the trail and forgets its points, so a ball moved while
// its trail was off leaves no streak.
#include <deque>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/render/Gradient.h"

namespace engine {

class TrailRenderer : public Component {
 public:
  struct Point {
    vec3 position{0.f};
    double time = 0;
  };

  float time = 0.5f;
  float startWidth = 0.25f;
  float endWidth = 0;
  Gradient colorGradient;
  float minVertexDistance = 0.05f;
  bool emitting = true;

  void Fields(FieldVisitor& v) override {
    v("time", time);
    v("startWidth", startWidth);
    v("endWidth", endWidth);
    v("colorGradient", colorGradient);
    v("minVertexDistance", minVertexDistance);
    v("emitting", emitting);
  }

  void Clear() { points_.clear(); }
  // Oldest first; the object's current position is the head, not stored.
  const std::deque<Point>& points() const { return points_; }
  double now() const;

  void OnEnable() override;
  void OnDisable() override { points_.clear(); }
  void LateUpdate() override;

 private:
  std::deque<Point> points_;
};

}  // namespace engine
