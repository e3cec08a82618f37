/*
 * Sets up SDL, the window and its GL context, then a world with its input, widget and renderer
 * services, and drives them frame by frame. Run repeats Step, which picks the frame's time, passes
 * on a changed drawable size, runs the world's frame and presents it; StepPaced does the same for
 * a given time and then waits. Headless, window_ stays null, and the window work is skipped on
 * that test.
 */
#include "engine/platform/App.h"

#include <SDL.h>

#include <algorithm>
#include <stdexcept>
#include <time.h>
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInputSource.h"
#include "engine/render/Renderer.h"
#include "engine/widgets/WidgetService.h"

namespace engine {

double App::MonotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

std::filesystem::path App::DefaultDataDir() {
  // SDL hands over the string, so it is copied into the path before being freed. Without a folder
  // from SDL, a relative one under the working directory serves.
  char* p = SDL_GetPrefPath("Zandrel", "Zandrel");
  if (!p) return "zandrel-data";
  std::filesystem::path dir(p);
  SDL_free(p);
  return dir;
}

namespace {
// The GL driver keeps allocations for the life of the process and is
// unloaded before a leak checker runs, leaving stacks no suppression can
// name; allocations made while the window and context are set up are not
// reported.
struct DriverAllocationsNotLeaks {
#ifdef __SANITIZE_ADDRESS__
  DriverAllocationsNotLeaks() { __lsan_disable(); }
  ~DriverAllocationsNotLeaks() { __lsan_enable(); }
#endif
};
}  // namespace

App::App(AppOptions options) : options_(std::move(options)) {
  if (!options_.headless) {
    DriverAllocationsNotLeaks driverSetUp;
    // Keeps SDL from reporting each touch a second time as a mouse event.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
      throw std::runtime_error(std::string("SDL_Init failed: ") + SDL_GetError());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // A multisampled window framebuffer smooths every edge; a display that
    // offers no such visual gets a plain one rather than no window.
    for (int samples : {options_.msaaSamples, 0}) {
      // These attributes take effect when a window is created, so each try sets them first and a
      // failed try destroys its window.
      SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
      SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
      window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 options_.width, options_.height, flags);
      if (window_) context_ = SDL_GL_CreateContext(window_);
      // On the plain try a window without a context is kept, so that the checks below can tell
      // which of the two failed.
      if (context_ || samples == 0) break;
      Log::Info(std::string("No multisampled window: ") + SDL_GetError());
      if (window_) SDL_DestroyWindow(window_);
      window_ = nullptr;
    }
    if (!window_) {
      // Copied before SDL_Quit, which may change the message. The cleanup is done by hand because
      // a constructor that throws never gets its destructor run.
      const std::string err = SDL_GetError();
      SDL_Quit();
      throw std::runtime_error("cannot open the window: " + err);
    }
    if (!context_) {
      const std::string err = SDL_GetError();
      SDL_DestroyWindow(window_);
      SDL_Quit();
      throw std::runtime_error("cannot create an OpenGL 3.3 core context: " + err);
    }
    int samples = 0;
    // The driver may grant another count than was asked for, so the log gives the real one.
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples);
    Log::Info("Window framebuffer: " + std::to_string(samples) + " samples a pixel");
    // Under Xvfb there is no vsync to turn off: a refusal is harmless.
    if (SDL_GL_SetSwapInterval(options_.vsync ? 1 : 0) != 0 && options_.vsync)
      Log::Info(std::string("Vsync unavailable: ") + SDL_GetError());
  }

  world_ = std::make_unique<World>();
  input_ = &world_->AddService(std::make_unique<Input>());
  if (window_) {
    input_->SetSource(std::make_unique<SdlInputSource>(window_));
  }
  widgets_ = &world_->AddService(std::make_unique<WidgetService>());
  // Input must exist before the widgets can put their filter on it.
  input_->AddFilter(&widgets_->pointerFilter());
  renderer_ = &InstallRendering(*world_, options_.headless);
  world_->SetDrawn(!options_.headless);
  // Needs both the renderer and the widgets. The stored size starts at 0 x 0 and a measured one is
  // at least 1 x 1, so this first call always passes the size on.
  UpdateSize();
}

App::~App() {
  // The world's renderer frees GL objects: the context must still be there.
  world_.reset();
  if (context_) SDL_GL_DeleteContext(context_);
  // SDL was started only if there is a window, so only then is it shut down.
  if (window_) {
    SDL_DestroyWindow(window_);
    SDL_Quit();
  }
}

bool App::quitRequested() const { return quitRequested_ || (input_ && input_->QuitRequested()); }

void App::UpdateSize() {
  int w = options_.width, h = options_.height;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
  w = std::max(w, 1);
  h = std::max(h, 1);
  if (w == pixelW_ && h == pixelH_) return;
  pixelW_ = w;
  pixelH_ = h;
  renderer_->SetScreenSize(w, h);
  widgets_->SetScreenSize({float(w), float(h)});
}

void App::ToggleFullscreenOnKey() {
  if (!window_ || !input_->GetKeyDown(Keys::F11)) return;
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
    Log::Warning(std::string("Cannot toggle fullscreen: ") + SDL_GetError());
}

void App::ReadWindowEventsNoSourceReads() {
  // Polling takes events off SDL's single queue, so with an SdlInputSource in place this must
  // leave them alone.
  if (!window_ || dynamic_cast<SdlInputSource*>(input_->source())) return;
  SDL_Event e;
  while (SDL_PollEvent(&e))
    if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
      quitRequested_ = true;
}

void App::Step(bool screenshotThisFrame, const std::filesystem::path& screenshot) {
  double dt = options_.headlessFrameTime;
  if (window_ && !options_.simulatedClock) {
    const uint64_t now = SDL_GetPerformanceCounter();
    // The first frame has no earlier counter to measure from and keeps headlessFrameTime.
    if (lastCounter_) dt = double(now - lastCounter_) / double(SDL_GetPerformanceFrequency());
    lastCounter_ = now;
    // A stall (a dragged window, a debugger) must not become one huge step.
    dt = std::min(dt, 0.25);
  }
  UpdateSize();
  world_->Frame(dt);
  ReadWindowEventsNoSourceReads();
  ToggleFullscreenOnKey();
  // Comes before the swap, which leaves the back buffer's contents undefined.
  if (screenshotThisFrame && !screenshot.empty()) screenshotWritten_ = renderer_->SaveScreenshot(screenshot);
  if (window_) {
    SDL_GL_SwapWindow(window_);
    if (firstPresent_ == 0) firstPresent_ = MonotonicSeconds();
  } else if (firstPresent_ == 0) {
    // Headless, the end of the first frame stands for its presentation.
    firstPresent_ = MonotonicSeconds();
  }
}

void App::StepPaced(double dt) {
  UpdateSize();
  world_->Frame(dt);
  ReadWindowEventsNoSourceReads();
  ToggleFullscreenOnKey();
  if (!window_) return;
  SDL_GL_SwapWindow(window_);
  // Read after the swap, so time spent blocked on vsync counts towards dt. pacedUntil_ starts at
  // 0, so at a clock of 100 s the first call moves it to 99.75 and does not wait.
  const double now = MonotonicSeconds();
  if (firstPresent_ == 0) firstPresent_ = now;
  // After a stall, carry on from now rather than rushing to catch up.
  pacedUntil_ = std::max(pacedUntil_ + dt, now - 0.25);
  while (MonotonicSeconds() < pacedUntil_) SDL_Delay(1);
}

long App::Run(long frames, const std::filesystem::path& screenshot) {
  long n = 0;
  while ((frames <= 0 || n < frames) && !quitRequested()) {
    ++n;
    // The last frame is known ahead only when a count was given, so an open-ended run never asks
    // for the screenshot.
    Step(frames > 0 && n == frames, screenshot);
  }
  if (!screenshot.empty() && !screenshotWritten_) {
    if (options_.headless) Log::Warning("No screenshot headless: nothing is drawn");
    else if (frames <= 0) Log::Warning("No screenshot: the run ended before its last frame was known");
  }
  return n;
}

}  // namespace engine
