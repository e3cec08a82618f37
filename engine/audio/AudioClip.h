#pragma once
// A sound held in memory: mono float samples in -1..1 at a sample rate.
// Clips are made in code (see Synth) and shared; the backend converts
// them to the device's format once.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  AudioClip(std::string name, int sampleRate, std::vector<float> samples);

  const std::string& name() const { return name_; }
  int sampleRate() const { return sampleRate_; }
  const std::vector<float>& samples() const { return samples_; }
  int64_t sampleCount() const { return static_cast<int64_t>(samples_.size()); }
  double length() const { return static_cast<double>(samples_.size()) / sampleRate_; }
  // Unique per clip made in this process (backends cache by it).
  uint64_t id() const { return id_; }
  float Peak() const;

 private:
  std::string name_;
  int sampleRate_;
  std::vector<float> samples_;
  uint64_t id_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
