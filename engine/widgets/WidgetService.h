#pragma once
// The interface layer of a world: the window size the canvases scale to,
// the draw and hit order of widgets, the 2D trigger contacts, and the
// pointer filter that lets buttons take presses.
//
// Installing it:
//   auto& widgets = world.AddService(std::make_unique<engine::WidgetService>());
//   widgets.SetScreenSize({w, h});                  // drawable pixels; again on resize
//   input.AddFilter(&widgets.pointerFilter());      // engine::Input
#include <memory>
#include <vector>

#include "engine/core/Service.h"
#include "engine/widgets/Rect.h"
#include "engine/widgets/Trigger2DContacts.h"
#include "engine/widgets/WidgetInput.h"

namespace engine {

class Button;
class Canvas;
class Component;
class Graphic;

class WidgetService final : public Service {
 public:
  ServiceSlot slot() const override { return ServiceSlot::Widgets; }
  WidgetService();
  ~WidgetService() override;

  // The window in pixels; until told, the reference resolution 1080 x 1920.
  // Layout follows at once.
  void SetScreenSize(vec2 pixels);
  vec2 screenSize() const { return screenSize_; }

  WidgetInput& pointerFilter() { return input_; }

  // Every visible graphic of every enabled root canvas, in draw order:
  // canvases by sortingOrder (then creation), each in hierarchy order
  // (parent before children, children in order). Later ones are on top.
  void CollectGraphics(std::vector<Graphic*>& out) const;
  // The top-most raycast target (a graphic that takes presses, or a button)
  // under a screen point; null when there is none.
  Component* RaycastTop(vec2 pixels) const;
  // The button a press at this point would press: the raycast target's own
  // or nearest enclosing button, when it can be pressed.
  Button* PressableButtonAt(vec2 pixels) const;

  // Every widget under a canvas, hidden ones included, up to date with the
  // window (see RectTransform::Refresh). Run when the window's size changes;
  // between changes every layout query brings its widget up to date itself.
  void RefreshLayout() const;

  void FixedStep(World& world, double dt) override;

  // Called by the widget components.
  void AddCanvas(Canvas& canvas);
  void RemoveCanvas(Canvas& canvas);
  Trigger2DContacts& contacts() { return contacts_; }

 private:
  // Into sorted_, kept between calls (a raycast per pointer event).
  const std::vector<Canvas*>& SortedCanvases() const;

  vec2 screenSize_{1080.f, 1920.f};
  std::vector<Canvas*> canvases_;  // creation order
  mutable std::vector<Canvas*> sorted_;
  WidgetInput input_;
  Trigger2DContacts contacts_;
};

}  // namespace engine
