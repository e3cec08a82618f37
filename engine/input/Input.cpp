#include "engine/input/Input.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/input/InputRecorder.h"

namespace engine {

struct Input::Impl {
  struct Slot {
    Touch touch;
    vec2 frameStart{0.f};   // position at the start of this frame
    bool finished = false;  // ended or cancelled this frame; dropped next frame
  };
  struct Capture {
    int pointer;
    PointerFilter* filter;  // null once the filter is removed; the gesture is then ignored
  };
  std::vector<Slot> slots;  // live touches, oldest first
  std::vector<Capture> captures;
  std::vector<InputEvent> deferred;  // events held back to the next frame
  std::vector<InputEvent> batch;
  std::vector<int> heldPointers;

  Slot* FindSlot(int pointer) {
    for (auto& s : slots)
      if (s.touch.fingerId == pointer) return &s;
    return nullptr;
  }
  Capture* FindCapture(int pointer) {
    for (auto& c : captures)
      if (c.pointer == pointer) return &c;
    return nullptr;
  }
};

Input::Input() : impl_(std::make_unique<Impl>()) {}
Input::~Input() = default;

void Input::SetSource(std::unique_ptr<InputSource> source) { source_ = std::move(source); }

void Input::AddFilter(PointerFilter* filter) {
  if (filter && std::find(filters_.begin(), filters_.end(), filter) == filters_.end()) filters_.push_back(filter);
}

void Input::RemoveFilter(PointerFilter* filter) {
  std::erase(filters_, filter);
  for (auto& c : impl_->captures)
    if (c.filter == filter) c.filter = nullptr;
}

namespace {

void MoveTouch(Touch& t, vec2 frameStart, vec2 position) {
  t.position = position;
  t.deltaPosition = position - frameStart;
}

}  // namespace

void Input::PollInput(World& world) {
  Impl& im = *impl_;
  keysDown_.clear();

  // Touches that finished last frame are gone; the rest start as stationary.
  std::erase_if(im.slots, [](const Impl::Slot& s) { return s.finished; });
  for (auto& s : im.slots) {
    s.frameStart = s.touch.position;
    s.touch.deltaPosition = vec2(0.f);
    s.touch.phase = TouchPhase::Stationary;
  }

  im.batch.clear();
  im.batch.swap(im.deferred);
  const size_t firstNew = im.batch.size();
  if (source_) {
    const double now = world.time().realtimeSinceStartup;
    source_->Poll(now, im.batch);
    if (recorder_)
      for (size_t i = firstNew; i < im.batch.size(); ++i) recorder_->Record(now, im.batch[i]);
  }

  // A gesture step that cannot show this frame (a release in the frame its
  // press began, a new press after a release) waits for the next frame, and
  // so does everything after it for that pointer, keeping the order.
  im.heldPointers.clear();
  for (const InputEvent& e : im.batch) {
    if (e.kind == InputEvent::Kind::KeyDown) {
      keysDown_.push_back(e.key);
      continue;
    }
    const bool held = std::find(im.heldPointers.begin(), im.heldPointers.end(), e.pointer) != im.heldPointers.end();
    if (held || !Apply(e)) {
      if (!held) im.heldPointers.push_back(e.pointer);
      im.deferred.push_back(e);
    }
  }

  touches_.clear();
  for (auto& s : im.slots) touches_.push_back(s.touch);
}

bool Input::Apply(const InputEvent& e) {
  Impl& im = *impl_;
  using Kind = InputEvent::Kind;
  const bool release = e.kind == Kind::PointerUp || e.kind == Kind::PointerCancel;

  if (Impl::Capture* c = im.FindCapture(e.pointer)) {
    PointerFilter* f = c->filter;
    if (release) std::erase_if(im.captures, [&](const Impl::Capture& x) { return x.pointer == e.pointer; });
    if (f && e.kind == Kind::PointerMove) f->OnPointerMove(e.pointer, e.position);
    if (f && release) f->OnPointerUp(e.pointer, e.position, e.kind == Kind::PointerCancel);
    return true;  // a second press of a captured pointer is noise
  }

  Impl::Slot* slot = im.FindSlot(e.pointer);
  switch (e.kind) {
    case Kind::PointerDown: {
      if (slot) {
        if (slot->finished) return false;  // released this frame: the new press begins next frame
        MoveTouch(slot->touch, slot->frameStart, e.position);  // a repeated press
        return true;
      }
      const auto filters = filters_;  // a filter may remove itself
      for (PointerFilter* f : filters)
        if (f->OnPointerDown(e.pointer, e.position)) {
          im.captures.push_back({e.pointer, f});
          return true;
        }
      Impl::Slot s;
      s.touch.fingerId = e.pointer;
      s.touch.position = e.position;
      s.touch.phase = TouchPhase::Began;
      s.frameStart = e.position;
      im.slots.push_back(s);
      return true;
    }
    case Kind::PointerMove:
      if (!slot || slot->finished) return true;
      MoveTouch(slot->touch, slot->frameStart, e.position);
      if (slot->touch.phase != TouchPhase::Began)
        slot->touch.phase = e.position != slot->frameStart ? TouchPhase::Moved : TouchPhase::Stationary;
      return true;
    case Kind::PointerUp:
    case Kind::PointerCancel:
      if (!slot || slot->finished) return true;
      if (slot->touch.phase == TouchPhase::Began) return false;  // show Began for one frame first
      MoveTouch(slot->touch, slot->frameStart, e.position);
      slot->touch.phase = e.kind == Kind::PointerUp ? TouchPhase::Ended : TouchPhase::Canceled;
      slot->finished = true;
      return true;
    case Kind::KeyDown:
      return true;
  }
  return true;
}

}  // namespace engine
