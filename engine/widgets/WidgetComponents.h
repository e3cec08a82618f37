#pragma once
#include "engine/widgets/ButtonBindings.h"

namespace engine {

// Registers Canvas, RectTransform, Image, Text, Button and BoxCollider2D by
// name for scene files, and the scene object's SetActive for buttons.
void RegisterWidgetComponents();

}  // namespace engine
