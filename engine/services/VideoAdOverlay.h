#pragma once
// A rewarded video playing over the game: the network's name, a countdown
// and a close button. Closing before the countdown ends is a close (or a
// skip); once it ends the video counts as watched and the close button
// stays. While it is open game time stands still (time scale 0), as a
// phone suspends a game behind a full-screen ad, and the overlay takes
// every press. Frame thread only: the client advances it from its frame hook.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Object.h"

namespace engine {

class Button;
class SceneObject;
class Text;
class World;

class VideoAdOverlay {
 public:
  struct Events {
    std::function<void()> clicked;            // a press on the video itself
    std::function<void()> finished;           // the countdown ran out
    std::function<void(bool watched)> closed;  // the close button
  };

  VideoAdOverlay(World& world, const std::string& network, double seconds, Events events);
  ~VideoAdOverlay();
  VideoAdOverlay(const VideoAdOverlay&) = delete;
  VideoAdOverlay& operator=(const VideoAdOverlay&) = delete;

  // Advances the countdown on the world's real clock.
  void Update();
  bool open() const { return open_; }
  bool watched() const { return watched_; }
  double secondsLeft() const;
  Button* closeButton() const;

  static constexpr const char* kCloseButton = "AdCloseButton";
  static constexpr const char* kRoot = "AdOverlay";

 private:
  void Close();

  World& world_;
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);  // the buttons' calls end with this
  Ref<SceneObject> root_;
  Ref<Text> countdown_;
  Ref<Button> close_;
  Events events_;
  double endsAt_;
  double timeScale_;  // restored on close
  bool watched_ = false;
  bool open_ = true;
  int shownSeconds_ = -1;
};

}  // namespace engine
