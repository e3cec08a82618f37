#pragma once
// Particles: bursts at set times of a cycle and a steady rate, each particle
// with a random lifetime, speed, size, spin and one of the start colours,
// tinted by a colour over its life and pulled by gravity. Simulated in
// Update on the scaled clock (or the real one), so headless runs behave the
// same; the renderer only draws what is there. Particles live in world space.
#include <cstdint>
#include <random>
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
  float duration = 1;  // one cycle, seconds
  bool loop = false;
  bool playOnAwake = false;
  bool useUnscaledTime = false;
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
  float rateOverTime = 0;     // particles a second while emitting
  std::vector<ParticleBurst> bursts;
  std::string shape = "Sphere";  // "Sphere", "Hemisphere" (+y), "Cone" (+z), "Point"
  float shapeRadius = 0.1f;
  float shapeAngle = 25;  // cone half-angle, degrees
  float aspect = 1;       // width over height of each particle
  bool tumble = false;    // flips like a falling paper (confetti)
  bool overUi = false;    // drawn after the interface, over its panels (win confetti)
  std::string texture;    // a picture name; empty: a plain square
  int maxParticles = 1000;
  static constexpr int kMaxParticlesLimit = 100000;
  static constexpr float kMaxRateOverTime = 100000;
  bool destroyWhenDone = false;  // the object goes once it stopped and emptied (set it before it plays)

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
  bool isIdle() const { return !playing_ && particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const {
    if (grouped_) WriteAges();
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
  float RandomIn(vec2 range);
  void EmitOne(Shape kind, bool drawn);
  void FireBurstsUpTo(float cycleTime);
  void Drop() {
    particles_.clear();
    cohorts_.clear();
  }
  void Group();
  void Ungroup();
  void WriteAges() const;
  void AgeUnseen(float dt);

  // mutable: the ages of an unseen system are written in when read.
  mutable std::vector<Particle> particles_;
  // Unseen, particles born between the same two steps share one age, so it
  // is kept once for each such run of particles_ (they stay in birth
  // order): equal sums of the same steps, without a pass over every
  // particle each frame.
  struct Cohort {
    uint32_t end;   // one past its last particle in particles_
    float age;
    float soonest;  // the shortest lifetime among them
  };
  std::vector<Cohort> cohorts_;
  bool grouped_ = false;  // the ages are those of cohorts_, not the particles' own
  bool playing_ = false;
  float cycleTime_ = 0;
  float rateCarry_ = 0;
  size_t nextBurst_ = 0;
  std::minstd_rand rng_;
  std::string textureName_;
  TextureHandle texture_;
  bool seeded_ = false;
};

}  // namespace engine
