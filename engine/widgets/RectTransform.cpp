#include "engine/widgets/RectTransform.h"

#include <algorithm>

#include "engine/core/Fields.h"
#include "engine/core/SceneObject.h"
#include "engine/widgets/Canvas.h"

namespace engine {

namespace {
vec2 Xy(const vec3& v) { return {v.x, v.y}; }
}  // namespace

RectTransform* RectTransform::parentRect() const {
  const Transform* p = transform().parent();
  return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const { return gameObject().GetComponentInParent<Canvas>(); }

// The anchor reference point is recomputed against the parent's current
// size; the local position moves with it so that the anchored position
// stays, unless the widget changed parents since (then the local position,
// which SetParent kept in world terms, is the truth).
void RectTransform::Sync(vec2 parentSize, vec2 parentPivot) const {
  const vec2 parentMin = -parentPivot * parentSize;
  const vec2 ref = parentMin + parentSize * (anchorMin + (anchorMax - anchorMin) * pivot);
  const Transform* parent = transform().parent();
  if (synced_ && parent != syncedParent_) {
    anchorRef_ = ref;
  } else if (ref != anchorRef_) {
    vec3 p = transform().localPosition();
    p.x += ref.x - anchorRef_.x;
    p.y += ref.y - anchorRef_.y;
    transform().SetLocalPosition(p);
    anchorRef_ = ref;
  }
  syncedParent_ = parent;
  synced_ = true;
}

RectTransform::Layout RectTransform::ComputeLayout() const {
  if (auto* c = gameObject().GetComponent<Canvas>(); c && c->isRootCanvas()) {
    // The root canvas covers the window whatever its own fields say.
    const float s = c->scaleFactor();
    return Layout{c->pivot(), vec2(s), c->size()};
  }
  Layout parent;
  vec2 parentPivot{0.5f};
  if (RectTransform* pr = parentRect()) {
    parent = pr->ComputeLayout();
    parentPivot = pr->pivot;
  } else if (Canvas* c = canvas()) {
    // Under a canvas object that has no RectTransform of its own.
    parent = Layout{c->pivot(), vec2(c->scaleFactor()), c->size()};
  } else {
    // No canvas at all: the reference screen, one pixel per unit.
    parent = Layout{vec2(540.f, 960.f), vec2(1.f), vec2(1080.f, 1920.f)};
  }
  Sync(parent.size, parentPivot);
  Layout me;
  me.pivotPx = parent.pivotPx + Xy(transform().localPosition()) * parent.unitPx;
  me.unitPx = parent.unitPx * Xy(transform().localScale());
  me.size = parent.size * (anchorMax - anchorMin) + sizeDelta;
  return me;
}

vec2 RectTransform::anchoredPosition() const {
  ComputeLayout();
  return Xy(transform().localPosition()) - anchorRef_;
}

void RectTransform::SetAnchoredPosition(vec2 p) {
  ComputeLayout();
  vec3 l = transform().localPosition();
  l.x = p.x + anchorRef_.x;
  l.y = p.y + anchorRef_.y;
  transform().SetLocalPosition(l);
}

vec2 RectTransform::size() const { return ComputeLayout().size; }

Rect RectTransform::rect() const {
  const vec2 s = size();
  return Rect{-pivot * s, (vec2(1.f) - pivot) * s};
}

Rect RectTransform::ScreenRect() const {
  const Layout l = ComputeLayout();
  const vec2 a = l.pivotPx + (-pivot * l.size) * l.unitPx;
  const vec2 b = l.pivotPx + ((vec2(1.f) - pivot) * l.size) * l.unitPx;
  return Rect{glm::min(a, b), glm::max(a, b)};
}

Rect RectTransform::ScreenBox(vec2 boxSize, vec2 offset) const {
  const Layout l = ComputeLayout();
  Rect local;
  if (boxSize.x == 0 && boxSize.y == 0) local = Rect{-pivot * l.size, (vec2(1.f) - pivot) * l.size};
  else local = Rect{-boxSize * 0.5f, boxSize * 0.5f};
  const vec2 a = l.pivotPx + (local.min + offset) * l.unitPx;
  const vec2 b = l.pivotPx + (local.max + offset) * l.unitPx;
  return Rect{glm::min(a, b), glm::max(a, b)};
}

vec2 RectTransform::ScreenPivot() const { return ComputeLayout().pivotPx; }
vec2 RectTransform::ScreenScale() const { return ComputeLayout().unitPx; }

void RectTransform::Awake() { ComputeLayout(); }

void RectTransform::Fields(FieldVisitor& v) {
  v("anchorMin", anchorMin);
  v("anchorMax", anchorMax);
  v("pivot", pivot);
  v("sizeDelta", sizeDelta);
  // Read as an anchored position; written as the current one, so a copy
  // lands where the original is.
  vec2 ap = anchoredPosition();
  v("anchoredPosition", ap);
  SetAnchoredPosition(ap);
}

}  // namespace engine
