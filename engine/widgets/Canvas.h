#pragma once
// The root of a screen-space interface. Its children are laid out in
// reference units (1080 x 1920 by default) and scaled to the window: the
// scale factor blends the width and height ratios (0 = match width,
// 1 = match height), so a 540 x 960 window draws everything at half size.
// The canvas covers the whole window whatever its own RectTransform says.
#include "engine/core/Component.h"
#include "engine/widgets/Rect.h"

namespace engine {

class WidgetService;

class Canvas final : public Component {
 public:
  vec2 referenceResolution{1080.f, 1920.f};
  float matchWidthOrHeight = 0.5f;
  int sortingOrder = 0;  // canvases draw in this order, then in creation order

  // Pixels per reference unit.
  float scaleFactor() const;
  // The window in pixels, as the platform last told the widget service
  // (the reference resolution when there is no service).
  vec2 screenSize() const;
  // The canvas in reference units.
  vec2 size() const { return screenSize() / scaleFactor(); }
  Rect ScreenRect() const { return Rect{vec2(0.f), screenSize()}; }
  // The canvas pivot on screen (from its RectTransform, else the centre).
  vec2 pivot() const;
  bool isRootCanvas() const;

  void Awake() override;
  void OnDestroy() override;
  void Fields(FieldVisitor& v) override;

 private:
  WidgetService* service_ = nullptr;
};

}  // namespace engine
