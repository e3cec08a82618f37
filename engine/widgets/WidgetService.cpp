/*
 * Keeps the list of canvases and answers from it what to draw, what lies under a point and which
 * button a press reaches. Drawing and hit tests walk the same sorted canvases and object trees in
 * opposite directions, so the last thing drawn is the first one hit. A new screen size refreshes
 * the layouts at once, and the fixed step drives the 2D contacts.
 */
#include "engine/widgets/WidgetService.h"

#include <algorithm>
#include <typeinfo>

#include "engine/core/SceneObject.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Graphic.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"

namespace engine {

WidgetService::WidgetService() : input_(*this) {}
WidgetService::~WidgetService() = default;

void WidgetService::SetScreenSize(vec2 pixels) {
  // A zero or negative size is ignored and the last good one stays.
  if (pixels.x <= 0 || pixels.y <= 0 || pixels == screenSize_) return;
  screenSize_ = pixels;
  RefreshLayout();
}

void WidgetService::AddCanvas(Canvas& canvas) {
  // A second entry for the same canvas would make CollectGraphics list its widgets twice.
  if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) canvases_.push_back(&canvas);
}

void WidgetService::RemoveCanvas(Canvas& canvas) { std::erase(canvases_, &canvas); }

const std::vector<Canvas*>& WidgetService::SortedCanvases() const {
  // The result is a shared buffer that the next call overwrites, so callers must not keep it or
  // call this again while walking it.
  std::vector<Canvas*>& out = sorted_;
  out.clear();
  for (Canvas* c : canvases_)
    if (c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
  // A few, nearly always in order already: a stable insertion sort, no buffer.
  for (size_t i = 1; i < out.size(); ++i) {
    // Orders 0, 5, 3 become 0, 3, 5. The strict comparison leaves canvases of equal order as they
    // were added.
    Canvas* c = out[i];
    size_t j = i;
    for (; j > 0 && c->sortingOrder < out[j - 1]->sortingOrder; --j) out[j] = out[j - 1];
    out[j] = c;
  }
  return out;
}

namespace {

template <class Fn>
void WalkActive(SceneObject& o, Fn&& fn) {
  // An inactive object hides its whole subtree. Parents come before children, so children draw
  // over them.
  if (!o.activeInHierarchy() || o.destroyed()) return;
  fn(o);
  for (Transform* child : o.transform().children()) WalkActive(child->gameObject(), fn);
}

// The same objects in the opposite order (the top-most first), until fn
// returns true; true if it did.
template <class Fn>
bool WalkActiveFromTop(SceneObject& o, Fn&& fn) {
  if (!o.activeInHierarchy() || o.destroyed()) return false;
  const std::vector<Transform*>& children = o.transform().children();
  for (size_t i = children.size(); i-- > 0;)
    if (WalkActiveFromTop(children[i]->gameObject(), fn)) return true;
  // The object itself comes after its children, since it was drawn beneath them.
  return fn(o);
}

// The widget classes are final, so the very same type_info answers at once;
// any other type takes the full casts.
bool IsRaycastTarget(Component* c) {
  const std::type_info& t = typeid(*c);
  if (&t == &typeid(RectTransform)) return false;
  if (&t == &typeid(Image) || &t == &typeid(Text)) return static_cast<Graphic*>(c)->raycastTarget();
  // A button takes hits over its rect even with no graphic beside it.
  if (&t == &typeid(Button)) return true;
  auto* g = dynamic_cast<Graphic*>(c);
  return (g && g->raycastTarget()) || dynamic_cast<Button*>(c);
}

Graphic* AsGraphic(Component* c) {
  const std::type_info& t = typeid(*c);
  // Both tests are shortcuts for the common types; a new Graphic class still works through the
  // cast below.
  if (&t == &typeid(Image) || &t == &typeid(Text)) return static_cast<Graphic*>(c);
  if (&t == &typeid(RectTransform) || &t == &typeid(Button)) return nullptr;
  return dynamic_cast<Graphic*>(c);
}

Button* AsButton(Component* c) {
  const std::type_info& t = typeid(*c);
  if (&t == &typeid(Button)) return static_cast<Button*>(c);
  if (&t == &typeid(RectTransform) || &t == &typeid(Image) || &t == &typeid(Text)) return nullptr;
  return dynamic_cast<Button*>(c);
}

}  // namespace

void WidgetService::CollectGraphics(std::vector<Graphic*>& out) const {
  out.clear();
  for (Canvas* canvas : SortedCanvases())
    WalkActive(canvas->gameObject(), [&](SceneObject& o) {
      for (auto& c : o.components())
        if (Graphic* g = AsGraphic(c.get()); g && g->enabled() && g->rectTransform()) out.push_back(g);
    });
}

Component* WidgetService::RaycastTop(vec2 pixels) const {
  // Later in draw order is on top: walked from the top down, the first hit.
  Component* top = nullptr;
  const std::vector<Canvas*>& canvases = SortedCanvases();
  for (size_t i = canvases.size(); i-- > 0 && !top;)
    WalkActiveFromTop(canvases[i]->gameObject(), [&](SceneObject& o) {
      // Without a RectTransform there is no area to hit, but the object's children have already
      // been tried.
      const RectTransform* rt = o.GetComponent<RectTransform>();
      if (!rt) return false;
      for (auto& c : o.components()) {
        if (!c->enabled()) continue;
        if (IsRaycastTarget(c.get()) && rt->ContainsScreenPoint(pixels)) {
          top = c.get();
          return true;
        }
      }
      return false;
    });
  return top;
}

Button* WidgetService::PressableButtonAt(vec2 pixels) const {
  // Any raycast target on top counts, so an image with no button on it or above it keeps the press
  // from buttons beneath.
  Component* top = RaycastTop(pixels);
  if (!top) return nullptr;
  // The nearest enabled button on the target or above it decides.
  for (const Transform* t = &top->transform(); t; t = t->parent())
    for (auto& c : t->gameObject().components())
      if (Button* b = AsButton(c.get()); b && b->enabled())
        return b->CanBePressed() ? b : nullptr;
  return nullptr;
}

namespace {
void RefreshAll(const SceneObject& o) {
  // Parents first, so a child can often reuse the layout its parent has just computed. Inactive
  // objects are refreshed too, unlike in WalkActive, so a hidden widget's position also follows a
  // resize.
  if (const RectTransform* rt = o.GetComponent<RectTransform>()) rt->Refresh();
  for (const Transform* child : o.transform().children()) RefreshAll(child->gameObject());
}
}  // namespace

void WidgetService::RefreshLayout() const {
  // Walks start only at root canvases; going down from a root also reaches the canvases nested in
  // it.
  for (const Canvas* c : canvases_)
    if (c->isRootCanvas()) RefreshAll(c->gameObject());
}

void WidgetService::FixedStep(World&, double) { contacts_.Step(); }

}  // namespace engine
