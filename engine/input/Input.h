#pragma once
// This frame's touches and keys, built at the start of the frame from the
// queued events of the source, so a tap inside one frame is not lost (it
// shows as Began this frame and Ended the next).
#include <memory>
#include <vector>

#include "engine/core/Service.h"
#include "engine/input/InputEvents.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  vec2 position{0.f};       // pixels, origin bottom left
  vec2 deltaPosition{0.f};  // since the last frame
  TouchPhase phase = TouchPhase::Began;
};

class InputRecorder;

class Input final : public Service {
 public:
  ServiceSlot slot() const override { return ServiceSlot::Input; }
  Input();
  ~Input() override;

  void SetSource(std::unique_ptr<InputSource> source);
  InputSource* source() const { return source_.get(); }
  // Every event polled is also written to the recorder (not owned).
  void SetRecorder(InputRecorder* recorder) { recorder_ = recorder; }
  void AddFilter(PointerFilter* filter);
  void RemoveFilter(PointerFilter* filter);

  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int index) const { return touches_.at(index); }
  // Inline: scripts ask this every frame, and nearly every frame no key is down.
  bool GetKeyDown(int key) const {
    for (int k : keysDown_)
      if (k == key) return true;
    return false;
  }
  // A quit asked for by the game itself (a Quit button), or by the source.
  void RequestQuit() { quitAsked_ = true; }
  bool QuitRequested() const { return quitAsked_ || (source_ && source_->QuitRequested()); }

  void PollInput(World& world) override;

 private:
  // Applies one pointer event; false when it has to wait for the next frame.
  bool Apply(const InputEvent& e);

  // implementation detail: owned by the input module
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::unique_ptr<InputSource> source_;
  InputRecorder* recorder_ = nullptr;
  std::vector<PointerFilter*> filters_;
  std::vector<Touch> touches_;
  std::vector<int> keysDown_;
  bool quitAsked_ = false;
};

}  // namespace engine
