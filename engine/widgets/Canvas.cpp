/*
 * Relates the window size to the canvas's reference resolution and registers the canvas with the
 * widget service. Scale and pivot both start from screenSize, so they follow the window without
 * cached values.
 */
#include "engine/widgets/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/World.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/WidgetService.h"

namespace engine {

vec2 Canvas::screenSize() const {
  // Looked up in the world when Awake has not yet cached the service.
  const WidgetService* s = service_ ? service_ : world().GetService<WidgetService>();
  return s ? s->screenSize() : referenceResolution;
}

float Canvas::scaleFactor() const {
  const vec2 screen = screenSize();
  // Guards the logarithms and keeps the factor nonzero, since size() divides by it.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
    return 1.f;
  // Blend in log space so that doubling one side and halving the other
  // cancels out at 0.5.
  const float w = std::log2(screen.x / referenceResolution.x);
  const float h = std::log2(screen.y / referenceResolution.y);
  const float m = std::clamp(matchWidthOrHeight, 0.f, 1.f);
  // With a 1080 x 1920 reference, a 1080 x 960 window gives w = 0 and h = -1; at m = 0.5 the
  // factor is 2^-0.5, about 0.71.
  return std::exp2(w + (h - w) * m);
}

vec2 Canvas::pivot() const {
  const RectTransform* rt = gameObject().GetComponent<RectTransform>();
  return (rt ? rt->pivot : vec2(0.5f)) * screenSize();
}

// Searching from the parent keeps this canvas from finding itself.
bool Canvas::isRootCanvas() const {
  const Transform* p = transform().parent();
  return !p || !p->gameObject().GetComponentInParent<Canvas>();
}

void Canvas::Awake() {
  service_ = world().GetService<WidgetService>();
  if (service_) service_->AddCanvas(*this);
}

void Canvas::OnDestroy() {
  if (service_) service_->RemoveCanvas(*this);
  service_ = nullptr;
}

void Canvas::Fields(FieldVisitor& v) {
  v("referenceResolution", referenceResolution);
  v("matchWidthOrHeight", matchWidthOrHeight);
  v("sortingOrder", sortingOrder);
}

}  // namespace engine
