/*
 * Turns the box's size and offset into screen pixels through the object's RectTransform, or
 * returns a default Rect without one.
 */
#include "engine/widgets/BoxCollider2D.h"

#include "engine/core/Fields.h"
#include "engine/core/SceneObject.h"
#include "engine/widgets/RectTransform.h"

namespace engine {

Rect BoxCollider2D::ScreenBounds() const {
  const RectTransform* rt = gameObject().GetComponent<RectTransform>();
  return rt ? rt->ScreenBox(size, offset) : Rect{};
}

void BoxCollider2D::Fields(FieldVisitor& v) {
  Collider2D::Fields(v);
  v("size", size);
}

}  // namespace engine
