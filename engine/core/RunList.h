#pragma once
// The components one step of the frame calls, in creation order, holding
// only those that can run: the world adds and removes them as they start,
// are enabled, disabled or destroyed, so the frame neither scans nor tests
// the ones that cannot. A walk in progress calls one added behind the
// component it is at and not one added before it, and never one that was
// removed: what a walk over every component in creation order, testing
// each as it comes to it, would call.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/Component.h"

namespace engine {

class RunList {
 public:
  void Add(Component& c) {
    const size_t at = Find(c.serial());
    if (at < items_.size() && items_[at] == &c) return;
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), &c);
    // Told by serial, not place: the member being called may be gone already.
    if (walking_ && c.serial() < current_) ++next_;
  }
  void Remove(const Component& c) {
    const size_t at = Find(c.serial());
    if (at == items_.size() || items_[at] != &c) return;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
    if (walking_ && c.serial() <= current_) --next_;
  }
  bool Contains(const Component& c) const {
    const size_t at = Find(c.serial());
    return at < items_.size() && items_[at] == &c;
  }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }

  // Calls f on each member created before `before` (a serial), in order,
  // while f adds and removes members.
  template <class F>
  void Walk(uint64_t before, F&& f) {
    ZANDREL_ASSERT(!walking_, "a run list walked from inside its own walk");
    struct Done {
      RunList& l;
      ~Done() { l.walking_ = false; }
    } done{*this};
    walking_ = true;
    for (next_ = 0; next_ < items_.size();) {
      Component* c = items_[next_];
      if (c->serial() >= before) break;
      current_ = c->serial();
      ++next_;
      f(*c);
    }
  }

 private:
  size_t Find(uint64_t serial) const {
    const auto at = std::lower_bound(items_.begin(), items_.end(), serial,
                                     [](const Component* x, uint64_t s) { return x->serial() < s; });
    return static_cast<size_t>(at - items_.begin());
  }

  std::vector<Component*> items_;  // by serial
  // In a walk: the serial of the member being called, and the place of the
  // first member after it.
  uint64_t current_ = 0;
  size_t next_ = 0;
  bool walking_ = false;
};

}  // namespace engine
