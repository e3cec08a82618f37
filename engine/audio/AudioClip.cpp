/*
 * Makes clips either from finished samples or from a render function that samples() runs on first
 * use. The sample count is fixed at construction in both cases, so the length is known before
 * anything is rendered.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace engine {

namespace {
std::atomic<uint64_t> nextClipId{1};
}  // namespace

AudioClip::AudioClip(std::string name, int sampleRate, std::vector<float> samples)
    : name_(std::move(name)),
      sampleRate_(sampleRate > 0 ? sampleRate : 44100),
      sampleCount_(static_cast<int64_t>(samples.size())),
      samples_(std::move(samples)),
      ready_(true),
      id_(nextClipId++) {}

AudioClip::AudioClip(std::string name, int sampleRate, int64_t sampleCount, std::function<std::vector<float>()> render)
    : name_(std::move(name)),
      sampleRate_(sampleRate > 0 ? sampleRate : 44100),
      sampleCount_(std::max<int64_t>(0, sampleCount)),
      render_(std::move(render)),
      ready_(false),
      id_(nextClipId++) {}

const std::vector<float>& AudioClip::samples() const {
  // The acquire load pairs with the release store below: a thread that reads true also sees the
  // finished samples_ and can skip once_.
  if (!ready_.load(std::memory_order_acquire))
    std::call_once(once_, [this] {
      samples_ = render_ ? render_() : std::vector<float>();
      // Holds the buffer to the promised count: 90 rendered samples for a count of 100 gain 10
      // zeros.
      samples_.resize(static_cast<size_t>(sampleCount_), 0.f);
      render_ = nullptr;
      ready_.store(true, std::memory_order_release);
    });
  return samples_;
}

float AudioClip::Peak() const {
  float peak = 0;
  for (float s : samples()) peak = std::max(peak, std::fabs(s));
  return peak;
}

}  // namespace engine
