#pragma once
// The rewarded-video outcome event: callbacks taking one bool (true: the
// reward was earned). A raise calls, in order, the callbacks subscribed
// when it began, even one that a callback removes meanwhile; so a callback
// may remove itself (or subscribe another) from inside its own call.
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

using videoCompleted = std::function<void(bool)>;

class VideoCompletedEvent {
 public:
  using Id = int;

  Id Subscribe(videoCompleted callback) {
    subscribers_.emplace_back(++lastId_, std::move(callback));
    return lastId_;
  }
  void Unsubscribe(Id id) {
    std::erase_if(subscribers_, [id](const auto& s) { return s.first == id; });
  }
  bool HasSubscribers() const { return !subscribers_.empty(); }
  int count() const { return static_cast<int>(subscribers_.size()); }

  void Raise(bool isCompleted) const {
    const auto snapshot = subscribers_;
    for (const auto& [id, callback] : snapshot) callback(isCompleted);
  }

 private:
  std::vector<std::pair<Id, videoCompleted>> subscribers_;
  Id lastId_ = 0;
};
