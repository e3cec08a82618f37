#pragma once
// The layout of a widget inside its parent widget, in the canvas's reference
// units (1080 x 1920 by default).
//
// The object's Transform holds the widget's place: localPosition (x, y) is
// its pivot relative to the parent's pivot, and localScale scales it about
// its pivot, so tweens and world moves of widgets work as on any object.
// The anchored position is the pivot relative to the anchor reference point
// (the point between the anchors, weighted by the pivot); it is kept when
// the parent's size, the anchors or the pivot change (a window resize moves
// a corner-anchored button with its corner). Reparenting keeps the local
// position instead. Rotation is not part of the layout.
#include "engine/core/Component.h"
#include "engine/widgets/Rect.h"

namespace engine {

class Canvas;

class RectTransform final : public Component {
 public:
  vec2 anchorMin{0.5f, 0.5f};
  vec2 anchorMax{0.5f, 0.5f};
  vec2 pivot{0.5f, 0.5f};
  vec2 sizeDelta{100.f, 100.f};  // size beyond what the anchors span

  vec2 anchoredPosition() const;
  void SetAnchoredPosition(vec2 p);
  // Width and height in reference units, before scale.
  vec2 size() const;
  // The rectangle in its own units, relative to the pivot.
  Rect rect() const;

  // Where it is on screen, in pixels, origin bottom left, through all parents.
  Rect ScreenRect() const;
  vec2 ScreenPivot() const;
  // Pixels per reference unit along x and y (canvas scale times every scale).
  vec2 ScreenScale() const;
  bool ContainsScreenPoint(vec2 pixels) const { return ScreenRect().Contains(pixels); }
  // On screen, a box in this widget's units about its pivot, moved by
  // offset; a zero size stands for the widget's own rect. One layout pass
  // (a 2D collider asks this every fixed step).
  Rect ScreenBox(vec2 boxSize, vec2 offset) const;

  // The nearest RectTransform above (null at the canvas or a root).
  RectTransform* parentRect() const;
  // Brings the local position up to date with the parent's current size
  // (every read does this; the widget service also does it for all widgets
  // on a resize and at the start of each frame, so transform positions are
  // current for code that only reads the Transform).
  void Refresh() const { ComputeLayout(); }
  Canvas* canvas() const;  // the nearest Canvas on this object or above

  void Awake() override;
  void Fields(FieldVisitor& v) override;

 private:
  struct Layout {
    vec2 pivotPx{0.f};  // this widget's pivot on screen
    vec2 unitPx{1.f};   // pixels per unit of this widget's local frame
    vec2 size{0.f};     // reference units
  };
  // The layout, reused while nothing it was computed from has changed.
  const Layout& ComputeLayout() const;
  bool LayoutFresh() const;
  // Returns false when the anchor point does not compare equal to itself
  // (NaN fields): such a layout moves on every read and is not kept.
  bool Sync(vec2 parentSize, vec2 parentPivot) const;

  // What the kept layout was computed from. Every read compares these with
  // their current values (and asks the parent for its own, up the chain), so
  // a write anywhere (own fields, own transform, the parent's layout or
  // pivot, components added or removed here or on the parent, a new parent,
  // the window size, the canvas fields) makes the next read compute afresh.
  // Layouts that depend on objects further up (a nested canvas, a widget
  // whose canvas is not its parent, no canvas) are never kept.
  enum class LayoutFrom : uint8_t { Root, Canvas, Parent };
  struct LayoutCache {
    bool kept = false;
    LayoutFrom from = LayoutFrom::Root;
    const Transform* parent = nullptr;
    uint64_t transformVersion = 0;
    uint32_t componentsVersion = 0;
    uint32_t parentComponentsVersion = 0;
    vec2 anchorMin{0.f}, anchorMax{0.f}, pivot{0.f}, sizeDelta{0.f};
    const Canvas* canvas = nullptr;  // Root and Canvas
    vec2 screen{0.f}, referenceResolution{0.f};
    float match = 0.f;
    const RectTransform* parentRect = nullptr;  // Parent
    vec2 parentPivot{0.f};
    Layout parentLayout;
    Layout layout;
  };
  mutable LayoutCache cache_;

  // The anchor reference point (relative to the parent's pivot) that the
  // local position currently includes, and the parent it was computed for.
  mutable vec2 anchorRef_{0.f};
  mutable const Transform* syncedParent_ = nullptr;
  mutable bool synced_ = false;
};

}  // namespace engine
