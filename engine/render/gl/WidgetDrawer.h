#pragma once
// The screen-space widgets, in screen pixels, drawn last in the widget
// service's order: images (solid, rounded or pictured, filled part only)
// and text labels.
#include <vector>

#include "engine/render/gl/GlFrame.h"

namespace engine {

class Graphic;

class WidgetDrawer {
 public:
  void Draw(GlFrame& f);

 private:
  std::vector<Graphic*> graphics_;
};

}  // namespace engine
