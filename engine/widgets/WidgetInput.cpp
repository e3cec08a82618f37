#include "engine/widgets/WidgetInput.h"

#include <algorithm>

#include "engine/widgets/Button.h"
#include "engine/widgets/WidgetService.h"

namespace engine {

bool WidgetInput::OnPointerDown(int pointer, vec2 position) {
  std::erase_if(captured_, [&](const Capture& c) { return c.pointer == pointer; });
  Button* button = service_.PressableButtonAt(position);
  if (!button) return false;
  button->pressed_ = true;
  captured_.push_back({pointer, Ref<Button>(button)});
  return true;
}

void WidgetInput::OnPointerMove(int pointer, vec2 position) {
  for (Capture& c : captured_)
    if (c.pointer == pointer && c.button)
      c.button->pressed_ = c.button->CanBePressed() && c.button->ScreenRect().Contains(position);
}

void WidgetInput::OnPointerUp(int pointer, vec2 position, bool cancelled) {
  auto it = std::find_if(captured_.begin(), captured_.end(), [&](const Capture& c) { return c.pointer == pointer; });
  if (it == captured_.end()) return;
  Ref<Button> button = it->button;
  captured_.erase(it);
  if (!button) return;
  button->pressed_ = false;
  // A click needs the release over the same button, still pressable and
  // still the one a press there would reach (nothing opened over it).
  if (!cancelled && button->CanBePressed() && service_.PressableButtonAt(position) == button.get())
    button->Click();
}

}  // namespace engine
