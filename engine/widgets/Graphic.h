#pragma once
// Base of the widgets that draw something (Image, Text): a colour and
// whether presses stop on it. The renderer walks them in draw order
// (WidgetService::CollectGraphics); later ones are drawn on top.
#include "engine/core/Component.h"
#include "engine/widgets/Rect.h"

namespace engine {

class RectTransform;

class Graphic : public Component {
 public:
  const Color& color() const { return color_; }
  void SetColor(const Color& c) { color_ = c; }
  // A press over a raycast target stops there: the widget under it does not
  // get it. A raycast target inside a button presses the button.
  bool raycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool on) { raycastTarget_ = on; }

  // Null when the object has no RectTransform (then nothing is drawn).
  RectTransform* rectTransform() const;
  Rect ScreenRect() const;

  void Fields(FieldVisitor& v) override;

 protected:
  Color color_{1, 1, 1, 1};
  bool raycastTarget_ = true;
};

}  // namespace engine
