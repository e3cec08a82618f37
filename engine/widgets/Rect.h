#pragma once
// An axis-aligned rectangle; for widgets in pixels with the origin at the
// bottom left of the window.
#include "engine/core/Math.h"

namespace engine {

struct Rect {
  vec2 min{0.f};
  vec2 max{0.f};

  vec2 size() const { return max - min; }
  vec2 center() const { return (min + max) * 0.5f; }
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  bool Contains(vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  // Strict: rectangles that only share an edge do not overlap.
  bool Overlaps(const Rect& o) const {
    return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
  }
  bool operator==(const Rect&) const = default;
};

}  // namespace engine
