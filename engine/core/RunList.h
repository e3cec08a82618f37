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
  using Call = void (*)(Component&);

  // `call` is what a walk hands back for the member (the hook to run).
  void Add(Component& c, Call call = nullptr) {
    const uint64_t serial = c.serial();
    const size_t at = Find(serial);
    if (at < items_.size() && items_[at].c == &c) return;
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), Entry{serial, &c, call});
    // Told by serial, not place: the member being called may be gone already.
    if (walking_ && serial < current_) ++next_;
  }
  void Remove(const Component& c) {
    const uint64_t serial = c.serial();
    const size_t at = Find(serial);
    if (at == items_.size() || items_[at].c != &c) return;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
    if (walking_ && serial <= current_) --next_;
  }
  bool Contains(const Component& c) const {
    const size_t at = Find(c.serial());
    return at < items_.size() && items_[at].c == &c;
  }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }

  // Calls f(member, its call) on each member created before `before` (a
  // serial), in order, while f adds and removes members.
  template <class F>
  void Walk(uint64_t before, F&& f) {
    ZANDREL_ASSERT(!walking_, "a run list walked from inside its own walk");
    if (items_.empty()) return;
    struct Done {
      RunList& l;
      ~Done() { l.walking_ = false; }
    } done{*this};
    walking_ = true;
    // The members lie all over the heap and the frame between two walks
    // pushes them out of the cache: ask for them all at once rather than
    // waiting for each in turn.
    for (size_t i = 0; i < items_.size() && i < kPrefetch; ++i) __builtin_prefetch(items_[i].c);
    for (next_ = 0; next_ < items_.size();) {
      const Entry e = items_[next_];
      if (e.serial >= before) break;
      current_ = e.serial;
      ++next_;
      f(*e.c, e.call);
    }
  }

 private:
  struct Entry {
    uint64_t serial;  // the member's, kept here so a walk or search reads no member
    Component* c;
    Call call;
  };
  static constexpr size_t kPrefetch = 32;

  size_t Find(uint64_t serial) const {
    const auto at = std::lower_bound(items_.begin(), items_.end(), serial,
                                     [](const Entry& x, uint64_t s) { return x.serial < s; });
    return static_cast<size_t>(at - items_.begin());
  }

  std::vector<Entry> items_;  // by serial
  // In a walk: the serial of the member being called, and the place of the
  // first member after it.
  uint64_t current_ = 0;
  size_t next_ = 0;
  bool walking_ = false;
};

}  // namespace engine
