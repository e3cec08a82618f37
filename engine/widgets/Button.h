#pragma once
// A clickable widget: a press that lands on it (see WidgetInput) and is
// released inside it clicks it, when it is visible and interactable. The
// press never reaches the game as a touch.
#include "engine/widgets/ButtonClickedEvent.h"
#include "engine/widgets/Graphic.h"

namespace engine {

class Button final : public Component {
 public:
  ButtonClickedEvent onClick;

  bool interactable() const { return interactable_; }
  void SetInteractable(bool on);
  // Held down by a pointer right now (the renderer may darken it).
  bool pressed() const { return pressed_; }

  // Visible and interactable: active in the hierarchy, enabled, on a canvas.
  bool CanBePressed() const;
  Rect ScreenRect() const;
  // Runs onClick now, as a release inside would.
  void Click();

  void OnDisable() override;
  void Fields(FieldVisitor& v) override;

 private:
  friend class WidgetInput;
  bool interactable_ = true;
  bool pressed_ = false;
};

}  // namespace engine
