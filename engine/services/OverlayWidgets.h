#pragma once
// The full-screen interface that outside clients draw over the game (a
// video ad, the store's rating dialog): a canvas above every other, and
// plain builders for its panels, labels and buttons. The backdrop is a
// button with no calls, so a press anywhere on the overlay stops there and
// never reaches the game as a touch.
#include <functional>
#include <string>

#include "engine/core/Math.h"

namespace engine {

class Button;
class SceneObject;
class Text;
class World;

namespace overlay {

inline constexpr int kSortingOrder = 1000;

// A root object with a canvas over everything and a backdrop of `color`.
SceneObject& MakeRoot(World& world, const std::string& name, const Color& color);
// A rectangle of `size` reference units, centred at `at` from the parent's centre.
SceneObject& MakePanel(SceneObject& parent, const std::string& name, vec2 at, vec2 size, const Color& color,
                       float cornerRadius = 0);
Text& MakeLabel(SceneObject& parent, const std::string& name, vec2 at, vec2 size, const std::string& text,
                int fontSize, const Color& color = {1, 1, 1, 1});
Button& MakeButton(SceneObject& parent, const std::string& name, vec2 at, vec2 size, const std::string& label,
                   const Color& color, std::function<void()> onClick);

}  // namespace overlay
}  // namespace engine
