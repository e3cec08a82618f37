/*
 * Builds overlay interfaces out of scene objects. MakeRoot makes the canvas and its backdrop, and
 * the other builders hang a child under the parent they are given, sized and positioned by Place.
 * Nothing is kept here: the caller holds the returned reference and takes an overlay down by
 * destroying its root, as ReviewService does.
 */
#include "engine/services/OverlayWidgets.h"

#include "engine/core/World.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"

namespace engine::overlay {

namespace {
// The anchors stay at their defaults, so `at` counts from the parent's centre; only the backdrop
// sets its own.
RectTransform& Place(SceneObject& o, vec2 at, vec2 size) {
  auto& rt = o.AddComponent<RectTransform>();
  rt.sizeDelta = size;
  rt.SetAnchoredPosition(at);
  return rt;
}
}  // namespace

SceneObject& MakeRoot(World& world, const std::string& name, const Color& color) {
  SceneObject& root = world.CreateObject(name);
  world.DontDestroyOnLoad(root);  // it belongs to the client, not to the scene
  root.AddComponent<Canvas>().sortingOrder = kSortingOrder;
  SceneObject& back = world.CreateObject("Backdrop", &root.transform());
  auto& rt = back.AddComponent<RectTransform>();
  // With the anchors on opposite corners of the parent, sizeDelta is what is added to the parent's
  // size, so zero covers the canvas exactly, whatever its size.
  rt.anchorMin = vec2(0.f);
  rt.anchorMax = vec2(1.f);
  rt.sizeDelta = vec2(0.f);
  back.AddComponent<Image>().SetColor(color);
  back.AddComponent<Button>();
  return root;
}

SceneObject& MakePanel(SceneObject& parent, const std::string& name, vec2 at, vec2 size, const Color& color,
                       float cornerRadius) {
  SceneObject& o = parent.world().CreateObject(name, &parent.transform());
  Place(o, at, size);
  auto& image = o.AddComponent<Image>();
  image.SetColor(color);
  image.SetCornerRadius(cornerRadius);
  // The panel takes no presses itself, so one beside its buttons falls to the backdrop, which
  // stops it.
  image.SetRaycastTarget(false);
  return o;
}

Text& MakeLabel(SceneObject& parent, const std::string& name, vec2 at, vec2 size, const std::string& text,
                int fontSize, const Color& color) {
  SceneObject& o = parent.world().CreateObject(name, &parent.transform());
  Place(o, at, size);
  auto& label = o.AddComponent<Text>();
  label.SetText(text);
  label.SetFontSize(fontSize);
  label.SetBold(true);
  label.SetColor(color);
  return label;
}

// Corner and label scale with the height: a button 130 high gets a radius of 32.5 and a font size
// of 58, cut down from 58.5. The listener stays with the button, so it must cope with whatever it
// captures being gone by the time of a press.
Button& MakeButton(SceneObject& parent, const std::string& name, vec2 at, vec2 size, const std::string& label,
                   const Color& color, std::function<void()> onClick) {
  SceneObject& o = parent.world().CreateObject(name, &parent.transform());
  Place(o, at, size);
  auto& image = o.AddComponent<Image>();
  image.SetColor(color);
  image.SetCornerRadius(size.y * 0.25f);
  auto& button = o.AddComponent<Button>();
  button.onClick.AddListener(std::move(onClick));
  MakeLabel(o, "Label", vec2(0.f), size, label, static_cast<int>(size.y * 0.45f));
  return button;
}

}  // namespace engine::overlay
