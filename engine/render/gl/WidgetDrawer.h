#pragma once
// The screen-space widgets, in screen pixels, drawn last in the widget
// service's order: images (solid, rounded or pictured, filled part only)
// and text labels.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/gl/GlFrame.h"

namespace engine {

class Graphic;

class WidgetDrawer {
 public:
  void Draw(GlFrame& f);

 private:
  // What each widget drew last, so pictures and glyphs are looked up only
  // when the widget changes; `life` tells a dead widget from a new one at
  // the same address.
  struct Cached {
    std::weak_ptr<char> life;
    std::string sprite;
    uint64_t textVersion = ~0ull;
    int pixelSize = 0;
    TextureHandle texture;
  };
  Cached& CacheFor(const Graphic& g);

  std::vector<Graphic*> graphics_;
  std::unordered_map<const Graphic*, Cached> cache_;
  TextureHandle circle_;
  long sweptAt_ = 0;
};

}  // namespace engine
