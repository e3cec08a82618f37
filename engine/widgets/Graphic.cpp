/*
 * Gives drawn widgets their screen rectangle through the object's RectTransform, falling back to a
 * default Rect, and exposes the fields shared by derived graphics.
 */
#include "engine/widgets/Graphic.h"

#include "engine/core/Fields.h"
#include "engine/core/SceneObject.h"
#include "engine/widgets/RectTransform.h"

namespace engine {

RectTransform* Graphic::rectTransform() const { return gameObject().GetComponent<RectTransform>(); }

Rect Graphic::ScreenRect() const {
  const RectTransform* rt = rectTransform();
  return rt ? rt->ScreenRect() : Rect{};
}

void Graphic::Fields(FieldVisitor& v) {
  v("color", color_);
  v("raycastTarget", raycastTarget_);
}

}  // namespace engine
