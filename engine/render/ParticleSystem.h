#pragma once
// Particles: bursts at set times of a cycle and a steady rate, each particle
// with a random lifetime, speed, size, spin and one of the start colours,
// tinted by a colour over its life and pulled by gravity. Simulated in
// Update on the scaled clock (or the real one), so headless runs behave the
// same; the renderer only draws what is there. Particles live in world space.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/render/Gradient.h"
#include "engine/render/Texture.h"

namespace engine {

struct ParticleBurst {
  float time = 0;  // seconds into the cycle
  int count = 10;
  bool operator==(const ParticleBurst&) const = default;
};

template <>
struct FieldTraits<ParticleBurst> {
  static void Read(const Json& j, ParticleBurst& b, FieldContext& ctx);
  static Json Write(const ParticleBurst& b, FieldContext&) { return {{"time", b.time}, {"count", b.count}}; }
  static void Copy(const ParticleBurst& from, ParticleBurst& to, FieldContext&);
};

// The effects' random stream: std::minstd_rand's sequence, each number
// mapped into [0, 1) as std::uniform_real_distribution<float> maps it,
// worked out directly (the library's modulo and conversion take several
// times the instructions, for a dozen draws a particle).
class EffectRandom {
 public:
  void Seed(uint32_t seed) {
    x_ = seed % kModulus;
    if (x_ == 0) x_ = 1;
  }
  float Unit() {
    // 2^31 is 1 modulo 2^31 - 1: fold the product's high bits onto its low ones.
    const uint64_t p = uint64_t{x_} * 48271u;
    uint32_t x = static_cast<uint32_t>(p & kModulus) + static_cast<uint32_t>(p >> 31);
    if (x >= kModulus) x -= kModulus;
    x_ = x;
    // (x - min) / 2^31 in float; a quotient rounded up to 1 becomes the float below it.
    const float u = static_cast<float>(static_cast<int32_t>(x - 1)) * 0x1p-31f;
    return u < 1 ? u : 0x1.fffffep-1f;
  }
  // Passes over N numbers, as N calls of Unit would, with one product.
  template <int N>
  void Skip() {
    constexpr uint64_t a = Power(N);
    const uint64_t p = uint64_t{x_} * a;  // below 2^62: one fold, one subtraction
    uint32_t x = static_cast<uint32_t>(p & kModulus) + static_cast<uint32_t>(p >> 31);
    if (x >= kModulus) x -= kModulus;
    x_ = x;
  }

 private:
  static constexpr uint32_t kModulus = 2147483647u;
  static constexpr uint64_t Power(int n) {
    uint64_t r = 1;
    for (int i = 0; i < n; ++i) r = r * 48271u % kModulus;
    return r;
  }
  uint32_t x_ = 1;
};

struct Particle {
  vec3 position{0.f};
  vec3 velocity{0.f};
  float age = 0, lifetime = 1;
  float size = 0.1f;
  float rotation = 0, rotationSpeed = 0;  // degrees about the view axis
  float tumblePhase = 0;
  Color color;
};

class ParticleSystem : public Component {
 public:
  // Up to `bursts`, what every frame reads, beside the base's fields.
  float duration = 1;  // one cycle, seconds
  bool loop = false;
  bool playOnAwake = false;
  bool useUnscaledTime = false;
  bool destroyWhenDone = false;  // the object goes once it stopped and emptied (set it before it plays)
  float rateOverTime = 0;  // particles a second while emitting
  int maxParticles = 1000;
  static constexpr int kMaxParticlesLimit = 100000;
  static constexpr float kMaxRateOverTime = 100000;
  std::vector<ParticleBurst> bursts;
  vec2 startLifetime{1, 1.5f};  // min, max
  vec2 startSpeed{2, 4};
  vec2 startSize{0.1f, 0.2f};
  vec2 startRotation{0, 360};
  vec2 rotationSpeed{0, 0};
  std::vector<Color> startColors{Color(1, 1, 1, 1)};  // each particle takes one at random
  Gradient colorOverLifetime;                         // multiplies the start colour
  float endSize = 1;          // size multiplier reached at the end of life
  float gravityModifier = 0;  // times 9.81 downward
  float drag = 0;             // fraction of speed lost per second
  std::string shape = "Sphere";  // "Sphere", "Hemisphere" (+y), "Cone" (+z), "Point"
  float shapeRadius = 0.1f;
  float shapeAngle = 25;  // cone half-angle, degrees
  float aspect = 1;       // width over height of each particle
  bool tumble = false;    // flips like a falling paper (confetti)
  bool overUi = false;    // drawn after the interface, over its panels (win confetti)
  std::string texture;    // a picture name; empty: a plain square

  void Fields(FieldVisitor& v) override;

  // Starts a cycle; does nothing while one is still emitting.
  void Play();
  // Stops emitting; live particles finish their lives unless cleared.
  void Stop(bool clear = false);
  void Clear() { Drop(); }
  void Emit(int count);
  // The next particle draws from a new stream, as a fresh copy's would (for
  // a system used again).
  void Reseed() { seeded_ = false; }
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return playing_ && (loop || cycleTime_ < duration); }
  // Neither playing nor showing a particle.
  bool isIdle() const { return !playing_ && alive() == 0; }
  int particleCount() const { return static_cast<int>(alive()); }
  const std::vector<Particle>& particles() const {
    if (grouped_) Settle();
    return particles_;
  }
  Color ColorOf(const Particle& p) const;
  // The picture named by `texture`, resolved when the name changes.
  TextureHandle GetTexture();
  float SizeOf(const Particle& p) const;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Advances by dt seconds (Update calls it with the frame's time).
  void Simulate(float dt);

 private:
  enum class Shape { Sphere, Hemisphere, Cone, Point };
  float RandomIn(vec2 range) { return range.x + (range.y - range.x) * rng_.Unit(); }
  void EmitOne(Shape kind, const vec3* origin, const quat* rot, Particle& p);
  void FireBurstsUpTo(float cycleTime);
  void Drop() {
    particles_.clear();
    cohorts_.clear();
    lifetimes_.clear();
    dead_ = 0;
  }
  size_t alive() const { return particles_.size() - dead_; }
  void Group();
  void Ungroup();
  void Settle() const;
  void AgeUnseen(float dt);
  [[gnu::noinline]] void AgeAndMove(float dt);

  // mutable: an unseen system settles its particles when they are read.
  mutable std::vector<Particle> particles_;
  // Unseen, particles born between the same two steps share one age, kept
  // once for each such run of particles_ (they stay in birth order): equal
  // sums of the same steps. Each run's lifetimes are also kept in order in
  // lifetimes_, at the run's own places, so a step finds who dies without
  // a pass over the particles; the dead stay in particles_ until half are
  // dead or someone reads them.
  struct Cohort {
    uint32_t end;   // one past its last place in particles_ and lifetimes_
    float age;
    uint32_t dead;  // its shortest lifetimes that are over
    float next;     // the next lifetime to end; -inf: its lifetimes are not in order yet
  };
  void CountDead(Cohort& c, uint32_t begin);
  mutable std::vector<Cohort> cohorts_;
  mutable std::vector<float> lifetimes_;
  mutable size_t dead_ = 0;  // of particles_, not yet dropped
  bool grouped_ = false;     // the ages are those of cohorts_, not the particles' own
  bool playing_ = false;
  float cycleTime_ = 0;
  float rateCarry_ = 0;
  size_t nextBurst_ = 0;
  EffectRandom rng_;
  std::string textureName_;
  TextureHandle texture_;
  bool seeded_ = false;
};

}  // namespace engine
