/*
 * Finds at most one rumble device at Initialize and plays a short pulse on it at each
 * MediumImpact. Game controllers are tried first, then haptic devices, and device_ is set only for
 * one that reported rumble support. Without it, before Initialize or after a search that found
 * nothing, an impact is only counted and the first one logged.
 */
#include "engine/services/Haptics.h"

#include <SDL.h>

#include <string>

#include "engine/core/Log.h"

namespace engine {

namespace {
constexpr Uint16 kMediumStrength = 0x8000;  // half of the motors' range
constexpr Uint32 kMediumMs = 40;
// SDL counts starts per subsystem, so quitting these gives back this service's start and leaves
// other users' starts standing.
constexpr Uint32 kSubsystems = SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC;
}  // namespace

// At most one of the two handles is set, and MediumImpact picks the rumble call by which one it
// is.
struct Haptics::Device {
  SDL_GameController* controller = nullptr;
  SDL_Haptic* haptic = nullptr;
  ~Device() {
    // After an SDL_Quit elsewhere the handles are already gone.
    if (controller && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_GameControllerClose(controller);
    if (haptic && SDL_WasInit(SDL_INIT_HAPTIC)) SDL_HapticClose(haptic);
  }
};

Haptics::Haptics(Backend backend) : backend_(backend) {}

Haptics::~Haptics() {
  // The handles must close while their subsystems still run; after the quit, ~Device would skip
  // them.
  device_.reset();
  if (sdlStarted_ && SDL_WasInit(kSubsystems)) SDL_QuitSubSystem(kSubsystems);
}

bool Haptics::hasDevice() const { return device_ != nullptr; }

void Haptics::Initialize() {
  if (initialized_) return;
  // Set before the search, so a failed one is not repeated: a controller plugged in later is not
  // picked up.
  initialized_ = true;
  if (backend_ == Backend::Sdl) {
    if (SDL_InitSubSystem(kSubsystems) == 0) {
      sdlStarted_ = true;
      auto d = std::make_unique<Device>();
      // Stops at the first controller with rumble; one opened without it is closed at once, so no
      // handle is left open.
      for (int i = 0; i < SDL_NumJoysticks() && !d->controller; ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* c = SDL_GameControllerOpen(i);
        if (c && SDL_GameControllerHasRumble(c)) d->controller = c;
        else if (c) SDL_GameControllerClose(c);
      }
      // Skipped when a controller was found. SDL_HapticRumbleInit must succeed on a device before
      // SDL_HapticRumblePlay can be used on it.
      for (int i = 0; i < SDL_NumHaptics() && !d->controller && !d->haptic; ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) d->haptic = h;
        else if (h) SDL_HapticClose(h);
      }
      if (d->controller) {
        const char* name = SDL_GameControllerName(d->controller);
        Log::Info(std::string("Haptics: rumble on ") + (name ? name : "a game controller"));
        device_ = std::move(d);
        return;
      }
      if (d->haptic) {
        const char* name = SDL_HapticName(SDL_HapticIndex(d->haptic));
        Log::Info(std::string("Haptics: rumble on ") + (name ? name : "a haptic device"));
        device_ = std::move(d);
        return;
      }
    } else {
      Log::Info(std::string("Haptics: SDL has no haptics here (") + SDL_GetError() + ")");
    }
  }
  Log::Info("Haptics: no rumble device; haptics are logged only");
}

void Haptics::MediumImpact() {
  ++impacts_;
  if (!device_) {
    // Once a run: every impact would otherwise add a line.
    if (!toldNoDevice_) Log::Info("Haptics: medium impact (no device)");
    toldNoDevice_ = true;
    return;
  }
  // Both calls ask for about half strength, 0x8000 of 0xFFFF on each motor or 0.5 of 1, and return
  // without waiting out the 40 ms.
  const int rc = device_->controller
                     ? SDL_GameControllerRumble(device_->controller, kMediumStrength, kMediumStrength, kMediumMs)
                     : SDL_HapticRumblePlay(device_->haptic, 0.5f, kMediumMs);
  // Only the first failure is logged, but later impacts still try the device.
  if (rc != 0 && !warned_) {
    warned_ = true;
    Log::Warning(std::string("Haptics: rumble failed (") + SDL_GetError() + ")");
  }
}

}  // namespace engine
