#pragma once
// The renderer of headless runs and tests: no GL at all. It counts frames
// and keeps the screen size cameras and widgets work with.
#include "engine/render/Renderer.h"

namespace engine {

class NullRenderer final : public Renderer {
 public:
  bool headless() const override { return true; }
  void Render(World&) override { ++frames_; }
};

}  // namespace engine
