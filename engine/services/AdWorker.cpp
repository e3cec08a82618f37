/*
 * Posted jobs sit in a map by number, with a queue of the numbers still to be worked. One thread
 * sleeps through each job's work in posting order and marks it worked, while DeliverDue takes out
 * the due jobs and runs their answers on the calling thread. One mutex guards the map, queue and
 * counters, and no answer runs while it is held.
 */
#include "engine/services/AdWorker.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <vector>

namespace engine {

// thread_ is declared last, so the mutex, queue and flags that Run uses are built before it
// starts.
AdWorker::AdWorker(double workShare) : workShare_(std::clamp(workShare, 0.0, 1.0)), thread_([this] { Run(); }) {}

// A sleep in progress is finished before the join returns. Jobs not delivered by then are dropped
// with their answers unrun.
AdWorker::~AdWorker() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

// With now 10, delay 0.5 and workShare 0.8, the answer is due at 10.5 and the worker sleeps 0.4 s.
// A negative delay counts as 0.
uint64_t AdWorker::Post(double now, double delay, std::function<void()> answer) {
  uint64_t id;
  {
    std::lock_guard lock(mutex_);
    id = next_++;
    const double due = now + std::max(0.0, delay);
    jobs_[id] = Job{due, std::max(0.0, delay) * workShare_, std::move(answer)};
    queue_.push_back(id);
    if (due < earliestDue_.load(std::memory_order_relaxed)) earliestDue_.store(due, std::memory_order_release);
  }
  wake_.notify_one();
  return id;
}

// Jobs are worked one at a time: two of 0.4 s posted together are done after about 0.8 s.
void AdWorker::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
    if (stop_) return;
    const uint64_t id = queue_.front();
    queue_.pop_front();
    // The job is still in the map, since DeliverDue erases none before it is worked.
    const double work = jobs_[id].work;
    lock.unlock();
    // The network round trip.
    std::this_thread::sleep_for(std::chrono::duration<double>(work));
    lock.lock();
    if (auto it = jobs_.find(id); it != jobs_.end()) it->second.worked = true;
    ++workedCount_;
    worked_.notify_all();
  }
}

void AdWorker::DeliverDue(double now) {
  std::vector<std::function<void()>> due;
  {
    std::unique_lock lock(mutex_);
    std::vector<std::pair<double, uint64_t>> order;
    for (auto& [id, job] : jobs_)
      if (job.due <= now + 1e-9) order.emplace_back(job.due, id);
    // Pairs compare by due time, then number, so answers due at the same moment run in posting
    // order.
    std::sort(order.begin(), order.end());
    for (const auto& entry : order) {
      const uint64_t id = entry.second;  // a lambda may not capture a structured binding (clang)
      if (!jobs_[id].worked) {
        const auto t0 = std::chrono::steady_clock::now();
        // The wait releases the mutex, which the worker needs to set the flag.
        worked_.wait(lock, [&] { return jobs_[id].worked; });
        waited_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      }
      due.push_back(std::move(jobs_[id].answer));
      jobs_.erase(id);
    }
    // Post can only lower this bound, so it is worked out afresh once the due jobs are gone;
    // infinity, with no jobs left, makes Deliver return early.
    double earliest = std::numeric_limits<double>::infinity();
    for (const auto& entry : jobs_) earliest = std::min(earliest, entry.second.due);
    earliestDue_.store(earliest, std::memory_order_release);
  }
  // Outside the lock: an answer may post the next request.
  for (auto& answer : due) answer();
}

int AdWorker::pending() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(jobs_.size());
}

uint64_t AdWorker::workedOnWorker() const {
  std::lock_guard lock(mutex_);
  return workedCount_;
}

double AdWorker::waitedSeconds() const {
  std::lock_guard lock(mutex_);
  return waited_;
}

}  // namespace engine
