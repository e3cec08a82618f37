#pragma once
// The slow half of an outside client (an ad network, the store's review
// service): each request is worked on a worker thread and its answer is
// handed back on the frame thread, never on the worker.
//
// Runs must repeat from a seed, so nothing the worker does decides an
// outcome or a moment. The caller draws the outcome and the delay from the
// client's own seeded stream when it makes the request; the answer is due
// at request time + delay on the world's real clock (simulated headless, so
// deterministic there and in replays). Deliver() runs every answer that is
// due, in due order; if the worker has not finished one yet, it waits for it.
// The worker is given a share of the delay to spend (workShare): most of it
// in a window, so the frame thread rarely waits; headless, where the clock
// runs about a thousand times faster than the wall, a share below that
// speed, or the frame thread would wait for a round trip the simulated world
// has already seen end. A wait that happens anyway is counted
// (waitedSeconds): it is the stand-in's time, not the game's.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

namespace engine {

class AdWorker {
 public:
  explicit AdWorker(double workShare);
  ~AdWorker();
  AdWorker(const AdWorker&) = delete;
  AdWorker& operator=(const AdWorker&) = delete;

  // `answer` runs on the frame thread in the first Deliver at or after
  // now + delay. Returns the request's number.
  uint64_t Post(double now, double delay, std::function<void()> answer);
  // Frame thread: runs what is due at `now`. Inline: most frames nothing is
  // due, and that takes one read, no call, no lock.
  void Deliver(double now) {
    if (earliestDue_.load(std::memory_order_acquire) > now + 1e-9) return;
    DeliverDue(now);
  }
  int pending() const;
  // Requests the worker has finished (for tests: the work does happen there).
  uint64_t workedOnWorker() const;
  // Real seconds Deliver has spent waiting for the worker.
  double waitedSeconds() const;

 private:
  struct Job {
    double due = 0;
    double work = 0;  // real seconds the worker spends
    std::function<void()> answer;
    bool worked = false;
  };
  void Run();
  void DeliverDue(double now);

  const double workShare_;
  mutable std::mutex mutex_;
  std::condition_variable wake_, worked_;
  std::map<uint64_t, Job> jobs_;  // by request number
  std::deque<uint64_t> queue_;    // not yet worked
  // The soonest due time among jobs_ (infinity when none), kept under the
  // lock so that Deliver can skip a frame with nothing due without it. On a
  // line of its own: the worker's locking does not take it from the frame
  // thread's cache.
  alignas(64) std::atomic<double> earliestDue_{std::numeric_limits<double>::infinity()};
  char pastEarliestDue_[64 - sizeof(std::atomic<double>)] = {};
  uint64_t next_ = 1;
  uint64_t workedCount_ = 0;
  double waited_ = 0;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace engine
