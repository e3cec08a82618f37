// Apart from App.cpp: the X11 headers that SDL_syswm.h pulls in define
// macros (None, Always...) that clash with engine names.
#include <SDL.h>
#include <SDL_syswm.h>

#include "engine/platform/App.h"

namespace engine {

unsigned long App::nativeWindowId() const {
  if (!window_) return 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info)) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) return static_cast<unsigned long>(info.info.x11.window);
#endif
  return 0;
}

}  // namespace engine
