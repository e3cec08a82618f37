#pragma once
// The program's shell: an SDL window with a GL 3.3 core context (portrait
// 540 x 960 by default, resizable) or, headless, no window at all; the
// world with the input, widget and renderer services installed in that
// order; and the main loop. Windowed, each frame gets the real time since
// the last; headless, every frame is 1/60 s of simulated time, so runs are
// repeatable. Other services (physics, tweens, audio...) are added by the
// caller through world() before the first frame.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

class World;
class Renderer;
class Input;
class WidgetService;

struct AppOptions {
  int width = 540;
  int height = 960;
  bool fullscreen = false;
  bool vsync = true;
  int msaaSamples = 4;  // of the window framebuffer; 0 for none
  bool headless = false;
  std::string title = "Zandrel";
  double headlessFrameTime = 1.0 / 60.0;
  // In a window too, every frame is headlessFrameTime of simulated time:
  // the same pictures every run, for comparing the renderer's output.
  bool simulatedClock = false;
};

class App {
 public:
  // Throws std::runtime_error when the window or the GL context cannot be made.
  explicit App(AppOptions options = {});
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  World& world() { return *world_; }
  Renderer& renderer() { return *renderer_; }
  Input& input() { return *input_; }
  WidgetService& widgets() { return *widgets_; }
  const AppOptions& options() const { return options_; }

  // Runs `frames` frames (0: until a quit is asked for) and, when a file is
  // given, writes the last frame to it as PNG. Returns the frames run.
  long Run(long frames = 0, const std::filesystem::path& screenshot = {});
  // One frame: events, the world's frame, present.
  void Step(bool screenshotThisFrame = false, const std::filesystem::path& screenshot = {});
  // One frame of exactly dt (a recorded frame), drawn and, in a window,
  // held until dt of real time has passed since the last such frame, so a
  // recording plays at its own pace.
  void StepPaced(double dt);

  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const;
  bool screenshotWritten() const { return screenshotWritten_; }

  // The drawable size in pixels.
  int pixelWidth() const { return pixelW_; }
  int pixelHeight() const { return pixelH_; }
  // The X11 window id (for tools that send it input); 0 headless or elsewhere.
  unsigned long nativeWindowId() const;
  // Seconds on the monotonic clock when the first frame was presented; 0 before.
  double firstPresentTime() const { return firstPresent_; }

  // SDL's per-user folder for saved data, created if missing.
  static std::filesystem::path DefaultDataDir();
  // The monotonic clock the app measures with, in seconds.
  static double MonotonicSeconds();

 private:
  void UpdateSize();
  // F11 switches the window between fullscreen and its windowed size.
  void ToggleFullscreenOnKey();
  // When another source feeds the input (a recording, the autoplayer), the
  // window's own events are read here so that closing it still quits.
  void ReadWindowEventsNoSourceReads();

  AppOptions options_;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  std::unique_ptr<World> world_;
  Renderer* renderer_ = nullptr;
  Input* input_ = nullptr;
  WidgetService* widgets_ = nullptr;
  int pixelW_ = 0, pixelH_ = 0;
  uint64_t lastCounter_ = 0;
  bool quitRequested_ = false;
  bool screenshotWritten_ = false;
  double firstPresent_ = 0;
  double pacedUntil_ = 0;
};

}  // namespace engine
