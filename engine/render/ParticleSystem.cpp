#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

void FieldTraits<ParticleBurst>::Read(const Json& j, ParticleBurst& b, FieldContext& ctx) {
  if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number_integer()) {
    b.time = static_cast<float>(detail::ReadSaneNumber(j[0], "a time"));
    b.count = j[1].get<int>();
  } else if (j.is_object() && j.contains("time") && j.contains("count") && j["time"].is_number() &&
             j["count"].is_number_integer()) {
    b.time = static_cast<float>(detail::ReadSaneNumber(j["time"], "a time"));
    b.count = j["count"].get<int>();
  } else {
    FieldFail("expected a burst [time, count] or {\"time\": t, \"count\": n}, got " + j.dump());
  }
  if (b.count < 0 || b.count > ParticleSystem::kMaxParticlesLimit)
    FieldFail("a burst emits from 0 to " + std::to_string(ParticleSystem::kMaxParticlesLimit) + " particles, got " +
              std::to_string(b.count));
}

void FieldTraits<ParticleBurst>::Copy(const ParticleBurst& from, ParticleBurst& to, FieldContext&) {
  to.time = detail::CopySaneNumber(from.time);
  to.count = from.count;
  if (to.count < 0 || to.count > ParticleSystem::kMaxParticlesLimit)
    FieldFail("a burst emits from 0 to " + std::to_string(ParticleSystem::kMaxParticlesLimit) + " particles, got " +
              std::to_string(to.count));
}

void ParticleSystem::Fields(FieldVisitor& v) {
  v("duration", duration);
  v("loop", loop);
  v("playOnAwake", playOnAwake);
  v("useUnscaledTime", useUnscaledTime);
  v("startLifetime", startLifetime);
  v("startSpeed", startSpeed);
  v("startSize", startSize);
  v("startRotation", startRotation);
  v("rotationSpeed", rotationSpeed);
  v("startColors", startColors);
  v("colorOverLifetime", colorOverLifetime);
  v("endSize", endSize);
  v("gravityModifier", gravityModifier);
  v("drag", drag);
  v("rateOverTime", rateOverTime);
  v("bursts", bursts);
  v("shape", shape);
  v("shapeRadius", shapeRadius);
  v("shapeAngle", shapeAngle);
  v("aspect", aspect);
  v("tumble", tumble);
  v("overUi", overUi);
  v("texture", texture);
  v("maxParticles", maxParticles);
  v("destroyWhenDone", destroyWhenDone);
  if (maxParticles < 0 || maxParticles > kMaxParticlesLimit)
    FieldFail("maxParticles: expected 0 to " + std::to_string(kMaxParticlesLimit) + ", got " +
              std::to_string(maxParticles));
  if (!(rateOverTime >= 0 && rateOverTime <= kMaxRateOverTime))
    FieldFail("rateOverTime: expected 0 to " + std::to_string(static_cast<int>(kMaxRateOverTime)) + " a second");
}

void ParticleSystem::OnEnable() {
  if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
  playing_ = false;
  particles_.clear();
}

void ParticleSystem::Play() {
  // A cycle that has finished emitting starts again, so every call shows.
  if (isEmitting()) return;
  playing_ = true;
  SetIdle(false);
  cycleTime_ = 0;
  rateCarry_ = 0;
  nextBurst_ = 0;
  std::stable_sort(bursts.begin(), bursts.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  if (clear) particles_.clear();
}

float ParticleSystem::RandomIn(vec2 range) {
  if (!seeded_) {
    // Effects draw from their own stream so they never shift the game's.
    static uint32_t counter = 1;
    rng_.seed(counter++);
    seeded_ = true;
  }
  const float u = std::uniform_real_distribution<float>(0.f, 1.f)(rng_);
  return range.x + (range.y - range.x) * u;
}

void ParticleSystem::Emit(int count) {
  // Never more tries than there is room: a huge count must not stall a frame.
  count = std::min(count, maxParticles - static_cast<int>(particles_.size()));
  if (count > 0) SetIdle(false);
  for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
  if (static_cast<int>(particles_.size()) >= maxParticles) return;
  Particle p;
  // The draws come in the same order seen or unseen: they decide the
  // lifetimes, and so when a system is done. Unseen, nothing reads where a
  // particle is or how it moves (they are never moved either).
  vec3 dir;  // a random direction, then shaped
  do {
    dir = {RandomIn({-1, 1}), RandomIn({-1, 1}), RandomIn({-1, 1})};
  } while (glm::dot(dir, dir) > 1 || glm::dot(dir, dir) < 1e-4f);
  const float reach = RandomIn({0, 1});
  const bool cone = shape == "Cone";
  float coneDraw = 0, around = 0;
  if (cone) {
    coneDraw = RandomIn({0, 1});
    around = RandomIn({0, 6.2831853f});
  }
  const float speed = RandomIn(startSpeed);
  p.lifetime = std::max(0.01f, RandomIn(startLifetime));
  p.size = RandomIn(startSize);
  p.rotation = RandomIn(startRotation);
  p.rotationSpeed = RandomIn(rotationSpeed);
  p.tumblePhase = RandomIn({0, 6.2831853f});
  if (!startColors.empty())
    p.color = startColors[std::min<size_t>(size_t(RandomIn({0, 1}) * startColors.size()), startColors.size() - 1)];
  if (world().drawn()) {
    const vec3 origin = transform().position();
    const quat rot = transform().rotation();
    dir = glm::normalize(dir);
    vec3 offset = dir * shapeRadius * reach;
    if (shape == "Hemisphere") {
      dir.y = std::abs(dir.y);
      offset.y = std::abs(offset.y);
    } else if (cone) {
      const float angle = shapeAngle * kDeg2Rad * std::sqrt(coneDraw);
      dir = {std::sin(angle) * std::cos(around), std::sin(angle) * std::sin(around), std::cos(angle)};
      offset = vec3(dir.x, dir.y, 0) * shapeRadius;
    } else if (shape == "Point") {
      offset = vec3(0.f);
    }
    p.position = origin + rot * offset;
    p.velocity = rot * dir * speed;
  }
  particles_.push_back(p);
}

TextureHandle ParticleSystem::GetTexture() {
  if (texture != textureName_) {
    textureName_ = texture;
    texture_ = texture.empty() ? nullptr : Texture::Find(texture);
  }
  return texture_;
}

Color ParticleSystem::ColorOf(const Particle& p) const {
  const Color k = colorOverLifetime.Evaluate(p.age / p.lifetime);
  return {p.color.r * k.r, p.color.g * k.g, p.color.b * k.b, p.color.a * k.a};
}

float ParticleSystem::SizeOf(const Particle& p) const {
  const float t = std::clamp(p.age / p.lifetime, 0.f, 1.f);
  return p.size * (1 + (endSize - 1) * t);
}

void ParticleSystem::FireBurstsUpTo(float t) {
  while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= t) Emit(bursts[nextBurst_++].count);
}

void ParticleSystem::Update() {
  const Time& t = world().time();
  Simulate(static_cast<float>(useUnscaledTime ? t.unscaledDeltaTime : t.deltaTime));
}

void ParticleSystem::Simulate(float dt) {
  if (dt < 0) return;
  if (particles_.empty() && !playing_) {
    if (destroyWhenDone && started()) world().Destroy(gameObject());
    // Nothing to do until played or emitted into again.
    if (!destroyWhenDone) SetIdle(true);
    return;
  }
  // Age and move what is alive; unseen, only the ages matter (they decide
  // when a system is done).
  if (world().drawn()) {
    const vec3 gravity(0, -9.81f * gravityModifier, 0);
    const float keep = std::max(0.f, 1 - drag * dt);
    for (auto& p : particles_) {
      p.age += dt;
      p.velocity = (p.velocity + gravity * dt) * keep;
      p.position += p.velocity * dt;
      p.rotation += p.rotationSpeed * dt;
      p.tumblePhase += dt * 6.f;
    }
  } else {
    for (auto& p : particles_) p.age += dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  if (playing_) {
    const float before = cycleTime_;
    cycleTime_ += dt;
    FireBurstsUpTo(std::min(cycleTime_, duration));
    // A looping cycle wraps; a very long step may wrap several times.
    for (int wraps = 0; loop && duration > 0 && cycleTime_ >= duration && wraps < 64; ++wraps) {
      cycleTime_ -= duration;
      nextBurst_ = 0;
      FireBurstsUpTo(std::min(cycleTime_, duration));
    }
    if (rateOverTime > 0 && (loop || before < duration)) {
      const float emitTime = loop ? dt : std::max(0.f, std::min(cycleTime_, duration) - before);
      rateCarry_ += emitTime * rateOverTime;
      const int n = static_cast<int>(rateCarry_);
      rateCarry_ -= n;
      Emit(n);
    }
    if (!loop && cycleTime_ >= duration && particles_.empty()) playing_ = false;
  }
  if (!playing_ && particles_.empty()) {
    if (destroyWhenDone && started()) world().Destroy(gameObject());
    if (!destroyWhenDone) SetIdle(true);
  }
}

}  // namespace engine
