/*
 * Keeps a button's interactable and pressed state and fires its click event. Turning interaction
 * off or disabling the component drops a press in progress, so no stale press survives
 * re-enabling.
 */
#include "engine/widgets/Button.h"

#include "engine/core/Fields.h"
#include "engine/core/SceneObject.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/RectTransform.h"

namespace engine {

void Button::SetInteractable(bool on) {
  interactable_ = on;
  if (!on) pressed_ = false;
}

bool Button::CanBePressed() const {
  return interactable_ && isActiveAndEnabled() && gameObject().GetComponent<RectTransform>() &&
         gameObject().GetComponentInParent<Canvas>() != nullptr &&
         gameObject().GetComponentInParent<Canvas>()->enabled();
}

Rect Button::ScreenRect() const {
  const RectTransform* rt = gameObject().GetComponent<RectTransform>();
  return rt ? rt->ScreenRect() : Rect{};
}

// The object's path is passed so that warnings about skipped calls can name this button.
void Button::Click() { onClick.Invoke(gameObject().Path()); }

void Button::OnDisable() { pressed_ = false; }

void Button::Fields(FieldVisitor& v) {
  v("interactable", interactable_);
  v("onClick", onClick);
}

}  // namespace engine
