#include "engine/widgets/RectTransform.h"

#include <algorithm>
#include <cstring>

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
bool RectTransform::Sync(vec2 parentSize, vec2 parentPivot) const {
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
  return ref == anchorRef_;
}

namespace {
// Bit for bit: a kept layout must be the one a fresh computation gives.
template <class T>
bool Same(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

bool RectTransform::LayoutFresh() const {
  const LayoutCache& c = cache_;
  if (!c.kept) return false;
  const Transform* parent = transform().parent();
  if (parent != c.parent || transform().version() != c.transformVersion ||
      gameObject().componentsVersion() != c.componentsVersion)
    return false;
  if (!Same(anchorMin, c.anchorMin) || !Same(anchorMax, c.anchorMax) || !Same(pivot, c.pivot) ||
      !Same(sizeDelta, c.sizeDelta))
    return false;
  if (parent && parent->gameObject().componentsVersion() != c.parentComponentsVersion) return false;
  if (c.from == LayoutFrom::Parent)
    return Same(c.parentRect->pivot, c.parentPivot) && Same(c.parentRect->ComputeLayout(), c.parentLayout);
  return Same(c.canvas->screenSize(), c.screen) && Same(c.canvas->referenceResolution, c.referenceResolution) &&
         Same(c.canvas->matchWidthOrHeight, c.match);
}

const RectTransform::Layout& RectTransform::ComputeLayout() const {
  if (LayoutFresh()) return cache_.layout;
  LayoutCache c;
  const Transform* parentTransform = transform().parent();
  c.parent = parentTransform;
  c.componentsVersion = gameObject().componentsVersion();
  c.parentComponentsVersion = parentTransform ? parentTransform->gameObject().componentsVersion() : 0;
  c.anchorMin = anchorMin;
  c.anchorMax = anchorMax;
  c.pivot = pivot;
  c.sizeDelta = sizeDelta;
  Canvas* own = gameObject().GetComponent<Canvas>();
  if (own && own->isRootCanvas()) {
    // The root canvas covers the window whatever its own fields say.
    const float s = own->scaleFactor();
    c.layout = Layout{own->pivot(), vec2(s), own->size()};
    c.from = LayoutFrom::Root;
    c.canvas = own;
    c.screen = own->screenSize();
    c.referenceResolution = own->referenceResolution;
    c.match = own->matchWidthOrHeight;
    // Above a root canvas with a parent every object counts (a canvas
    // added there makes it nested); the canvas pivot is the first rect's.
    c.kept = !parentTransform && gameObject().GetComponent<RectTransform>() == this;
    c.transformVersion = transform().version();
    cache_ = c;
    return cache_.layout;
  }
  Layout parent;
  vec2 parentPivot{0.5f};
  bool keep = !own;
  if (RectTransform* pr = parentRect()) {
    parent = pr->ComputeLayout();
    parentPivot = pr->pivot;
    c.from = LayoutFrom::Parent;
    c.parentRect = pr;
  } else if (Canvas* cv = canvas()) {
    // Under a canvas object that has no RectTransform of its own.
    parent = Layout{cv->pivot(), vec2(cv->scaleFactor()), cv->size()};
    c.from = LayoutFrom::Canvas;
    c.canvas = cv;
    c.screen = cv->screenSize();
    c.referenceResolution = cv->referenceResolution;
    c.match = cv->matchWidthOrHeight;
    keep = keep && parentTransform == &cv->transform();
  } else {
    // No canvas at all: the reference screen, one pixel per unit.
    parent = Layout{vec2(540.f, 960.f), vec2(1.f), vec2(1080.f, 1920.f)};
    keep = false;
  }
  keep = Sync(parent.size, parentPivot) && keep;
  c.parentPivot = parentPivot;
  c.parentLayout = parent;
  Layout& me = c.layout;
  me.pivotPx = parent.pivotPx + Xy(transform().localPosition()) * parent.unitPx;
  me.unitPx = parent.unitPx * Xy(transform().localScale());
  me.size = parent.size * (anchorMax - anchorMin) + sizeDelta;
  c.transformVersion = transform().version();  // after Sync's own move
  c.kept = keep;
  cache_ = c;
  return cache_.layout;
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
  const Layout& l = ComputeLayout();
  const vec2 a = l.pivotPx + (-pivot * l.size) * l.unitPx;
  const vec2 b = l.pivotPx + ((vec2(1.f) - pivot) * l.size) * l.unitPx;
  return Rect{glm::min(a, b), glm::max(a, b)};
}

Rect RectTransform::ScreenBox(vec2 boxSize, vec2 offset) const {
  const Layout& l = ComputeLayout();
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
