/*
 * Fills the global component registry and the button bindings with the names that scene data uses
 * for widget types and for the methods a button can call.
 */
#include "engine/widgets/WidgetComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneObject.h"
#include "engine/widgets/BoxCollider2D.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RowLayout.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"

namespace engine {

void RegisterWidgetComponents() {
  auto& r = ComponentRegistry::Global();
  r.Add<Canvas>("Canvas");
  r.Add<RectTransform>("RectTransform");
  r.Add<Image>("Image");
  r.Add<RowLayout>("RowLayout");
  r.Add<Text>("Text");
  r.Add<Button>("Button");
  r.Add<BoxCollider2D>("BoxCollider2D");

  // Binding the setters keeps their rules for button calls: SetFillAmount clamps to 0..1, and
  // SetText raises the version only when the text differs.
  ButtonBindings::Register<SceneObject>("SetActive", &SceneObject::SetActive);
  ButtonBindings::Register<Image>("SetFillAmount", &Image::SetFillAmount);
  ButtonBindings::Register<Text>("SetText", &Text::SetText);
  ButtonBindings::Register<Button>("SetInteractable", &Button::SetInteractable);
}

}  // namespace engine
