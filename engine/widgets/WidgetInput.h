#pragma once
// Lets buttons take presses before the game sees them: a press that lands
// on a pressable button (see WidgetService::PressableButtonAt) is captured,
// so it never becomes a touch; releasing it inside the same button clicks
// it. Every other press goes on to the game untouched.
#include <vector>

#include "engine/core/Object.h"
#include "engine/input/InputEvents.h"

namespace engine {

class Button;
class WidgetService;

class WidgetInput final : public PointerFilter {
 public:
  explicit WidgetInput(WidgetService& service) : service_(service) {}

  bool OnPointerDown(int pointer, vec2 position) override;
  void OnPointerMove(int pointer, vec2 position) override;
  void OnPointerUp(int pointer, vec2 position, bool cancelled) override;

  int capturedCount() const { return static_cast<int>(captured_.size()); }

 private:
  struct Capture {
    int pointer;
    Ref<Button> button;
  };
  WidgetService& service_;
  std::vector<Capture> captured_;
};

}  // namespace engine
