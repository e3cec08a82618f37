#pragma once
// A 2D collider on a widget. The widget service tests every pair of enabled
// colliders on active objects after each fixed step; a pair in which at
// least one is a trigger starts touching (OnTriggerEnter2D) and stops
// touching (OnTriggerExit2D), reported to the enabled components of both
// objects with the other collider. A collider that is disabled or whose
// object is hidden ends its contacts with exit reports at the next step to
// the side still active; a destroyed one ends them silently.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/widgets/Rect.h"

namespace engine {

class WidgetService;

class Collider2D : public Component {
 public:
  bool isTrigger = false;
  vec2 offset{0.f};  // from the widget's pivot, reference units

  // The collider on screen, in pixels.
  virtual Rect ScreenBounds() const = 0;
  bool OverlapPoint(vec2 pixels) const { return ScreenBounds().Contains(pixels); }
  // Stable order of creation, used to order reports.
  uint64_t id() const { return id_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Fields(FieldVisitor& v) override;

 private:
  uint64_t id_ = 0;
  WidgetService* service_ = nullptr;
};

}  // namespace engine
