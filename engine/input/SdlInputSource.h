#pragma once
// Input from SDL's event queue: the left mouse button is pointer 0 (mouse
// events that SDL made up from touches are ignored), fingers of a touch
// screen are pointers from 0 in the order they land, key presses are keys.
// Focus loss and going to the background cancel every held pointer, since
// SDL reports no cancel of its own. Positions are drawable pixels with the
// origin at the bottom left. Closing the window asks to quit; Escape
// is a key like any other (the game opens its settings with it).
#include <cstdint>
#include <vector>

#include "engine/input/InputEvents.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

class SdlInputSource final : public InputSource {
 public:
  // Without a window, positions use the size given by SetPixelSize.
  explicit SdlInputSource(SDL_Window* window = nullptr);

  void Poll(double realTime, std::vector<InputEvent>& out) override;
  bool QuitRequested() const override { return quit_; }

  void SetPixelSize(int width, int height);
  // Turns one SDL event into input events (Poll calls it for each queued event).
  void Translate(const SDL_Event& e, std::vector<InputEvent>& out);

 private:
  vec2 MousePixels(int x, int y) const;
  void Sizes(int& windowW, int& windowH, int& pixelW, int& pixelH) const;
  void CancelAll(std::vector<InputEvent>& out);
  int PointerForFinger(int64_t finger, bool create);

  SDL_Window* window_;
  int fixedW_ = 540, fixedH_ = 960;
  bool mouseDown_ = false;
  vec2 mouseAt_{0.f};
  struct Finger {
    int64_t id;
    int pointer;
    vec2 at;
  };
  std::vector<Finger> fingers_;
  bool quit_ = false;
};

}  // namespace engine
