#include "engine/widgets/BoxCollider2D.h"

#include "engine/core/Fields.h"
#include "engine/core/SceneObject.h"
#include "engine/widgets/RectTransform.h"

namespace engine {

Rect BoxCollider2D::ScreenBounds() const {
  const RectTransform* rt = gameObject().GetComponent<RectTransform>();
  if (!rt) return Rect{};
  const vec2 unit = rt->ScreenScale();
  const vec2 pivotPx = rt->ScreenPivot();
  Rect local;
  if (size.x == 0 && size.y == 0) {
    local = rt->rect();
  } else {
    local = Rect{-size * 0.5f, size * 0.5f};
  }
  const vec2 a = pivotPx + (local.min + offset) * unit;
  const vec2 b = pivotPx + (local.max + offset) * unit;
  return Rect{glm::min(a, b), glm::max(a, b)};
}

void BoxCollider2D::Fields(FieldVisitor& v) {
  Collider2D::Fields(v);
  v("size", size);
}

}  // namespace engine
