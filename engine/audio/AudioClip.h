#pragma once
// A sound held in memory: mono float samples in -1..1 at a sample rate.
// Clips are made in code (see Synth) and shared; the backend converts
// them to the device's format once. A clip may be rendered lazily: its
// length is known at once, its samples are made on first use (on whichever
// thread asks first), so a run without a sound device never makes them.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  AudioClip(std::string name, int sampleRate, std::vector<float> samples);
  // `render` makes the samples when first needed; it is cut or padded to `sampleCount`.
  AudioClip(std::string name, int sampleRate, int64_t sampleCount, std::function<std::vector<float>()> render);

  const std::string& name() const { return name_; }
  int sampleRate() const { return sampleRate_; }
  const std::vector<float>& samples() const;
  int64_t sampleCount() const { return sampleCount_; }
  double length() const { return static_cast<double>(sampleCount_) / sampleRate_; }
  // Unique per clip made in this process (backends cache by it).
  uint64_t id() const { return id_; }
  float Peak() const;

 private:
  std::string name_;
  int sampleRate_;
  int64_t sampleCount_;
  mutable std::vector<float> samples_;
  mutable std::function<std::vector<float>()> render_;
  mutable std::once_flag once_;
  mutable std::atomic<bool> ready_;
  uint64_t id_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
