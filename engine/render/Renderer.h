#pragma once
// The renderer service: draws the world in the frame's render step. The GL
// form draws to the window's context; the null form (headless runs, tests)
// draws nothing but keeps the screen size that cameras and widgets use.
#include <filesystem>

#include "engine/core/Service.h"

namespace engine {

class World;

class Renderer : public Service {
 public:
  ServiceSlot slot() const override { return ServiceSlot::Renderer; }
  static constexpr int kDefaultWidth = 540;
  static constexpr int kDefaultHeight = 960;

  int screenWidth() const { return width_; }
  int screenHeight() const { return height_; }
  // Pixels of the drawable area; the platform sets it when the window changes.
  void SetScreenSize(int width, int height);

  virtual bool headless() const = 0;
  // Writes the last drawn frame as PNG; call after the frame's Render and
  // before the buffers swap. False when nothing can be read back.
  virtual bool SaveScreenshot(const std::filesystem::path& file) { return false; }
  long framesRendered() const { return frames_; }

 protected:
  long frames_ = 0;

 private:
  int width_ = kDefaultWidth;
  int height_ = kDefaultHeight;
};

// The world's screen size in pixels: the renderer's, or the default portrait
// size when no renderer is installed.
void ScreenSize(const World& world, int& width, int& height);

// Adds the GL renderer (a GL context must be current on this thread) or the
// null renderer to the world.
Renderer& InstallRendering(World& world, bool headless);

// Registers MeshFilter, MeshRenderer, SkinnedMeshRenderer, Camera, Light,
// ParticleSystem, TrailRenderer, TextMesh and the Material asset type.
void RegisterRenderComponents();

}  // namespace engine
