#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

namespace {
constexpr float kInfinity = std::numeric_limits<float>::infinity();
}  // namespace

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
  Drop();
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
  if (clear) Drop();
}

void ParticleSystem::Emit(int count) {
  // Never more tries than there is room: a huge count must not stall a frame.
  count = std::min(count, maxParticles - static_cast<int>(alive()));
  if (count <= 0) return;
  SetIdle(false);
  if (!seeded_) {
    // Effects draw from their own stream so they never shift the game's.
    rng_.Seed(world().NextEffectSeed());
    seeded_ = true;
  }
  // The shape, the place and whether anyone looks hold for the whole call.
  const Shape kind = shape == "Cone"         ? Shape::Cone
                     : shape == "Hemisphere" ? Shape::Hemisphere
                     : shape == "Point"      ? Shape::Point
                                             : Shape::Sphere;
  const bool drawn = world().drawn();
  // Before the new ones are in: settling may drop the dead.
  if (drawn) Ungroup();
  else Group();
  const size_t first = particles_.size();
  // resize grows the storage geometrically, once for the whole call.
  particles_.resize(first + count);
  if (drawn) {
    const vec3 origin = transform().position();
    const quat rot = transform().rotation();
    for (size_t i = first; i < particles_.size(); ++i) EmitOne(kind, &origin, &rot, particles_[i]);
    return;
  }
  lifetimes_.resize(first + count);
  for (size_t i = first; i < particles_.size(); ++i) {
    EmitOne(kind, nullptr, nullptr, particles_[i]);
    lifetimes_[i] = particles_[i].lifetime;
  }
  // Not aged yet: one with the last run if that one has not been either.
  if (!cohorts_.empty() && cohorts_.back().age == 0) {
    cohorts_.back().end += static_cast<uint32_t>(count);
    cohorts_.back().next = -kInfinity;
  } else {
    cohorts_.push_back({static_cast<uint32_t>(particles_.size()), 0.f, 0, -kInfinity});
  }
}

// Fills p, a fresh particle; origin and rot are null when nobody looks.
void ParticleSystem::EmitOne(Shape kind, const vec3* origin, const quat* rot, Particle& p) {
  // The draws come in the same order seen or unseen: they decide the
  // lifetimes, and so when a system is done. Unseen, nothing reads where a
  // particle is or how it moves (they are never moved either).
  vec3 dir;  // a random direction, then shaped
  do {
    dir = {RandomIn({-1, 1}), RandomIn({-1, 1}), RandomIn({-1, 1})};
  } while (glm::dot(dir, dir) > 1 || glm::dot(dir, dir) < 1e-4f);
  const bool cone = kind == Shape::Cone;
  float reach = 0, coneDraw = 0, around = 0, speed = 0;
  if (!origin) {
    // Unseen, the reach, the cone's draws and the speed go unused.
    if (cone) rng_.Skip<4>();
    else rng_.Skip<2>();
  } else {
    reach = RandomIn({0, 1});
    if (cone) {
      coneDraw = RandomIn({0, 1});
      around = RandomIn({0, 6.2831853f});
    }
    speed = RandomIn(startSpeed);
  }
  p.lifetime = std::max(0.01f, RandomIn(startLifetime));
  p.size = RandomIn(startSize);
  p.rotation = RandomIn(startRotation);
  p.rotationSpeed = RandomIn(rotationSpeed);
  p.tumblePhase = RandomIn({0, 6.2831853f});
  if (!startColors.empty())
    p.color = startColors[std::min<size_t>(size_t(RandomIn({0, 1}) * startColors.size()), startColors.size() - 1)];
  if (origin) {
    dir = glm::normalize(dir);
    vec3 offset = dir * shapeRadius * reach;
    if (kind == Shape::Hemisphere) {
      dir.y = std::abs(dir.y);
      offset.y = std::abs(offset.y);
    } else if (cone) {
      const float angle = shapeAngle * kDeg2Rad * std::sqrt(coneDraw);
      dir = {std::sin(angle) * std::cos(around), std::sin(angle) * std::sin(around), std::cos(angle)};
      offset = vec3(dir.x, dir.y, 0) * shapeRadius;
    } else if (kind == Shape::Point) {
      offset = vec3(0.f);
    }
    p.position = *origin + *rot * offset;
    p.velocity = *rot * dir * speed;
  }
}

void ParticleSystem::Group() {
  if (grouped_) return;
  grouped_ = true;
  cohorts_.clear();
  lifetimes_.clear();
  dead_ = 0;
  for (uint32_t i = 0; i < particles_.size(); ++i) {
    const Particle& p = particles_[i];
    lifetimes_.push_back(p.lifetime);
    if (!cohorts_.empty() && cohorts_.back().age == p.age) ++cohorts_.back().end;
    else cohorts_.push_back({i + 1, p.age, 0, -kInfinity});
  }
}

// Drops the dead, keeping the order, and writes the ages in.
void ParticleSystem::Settle() const {
  uint32_t out = 0, begin = 0;
  size_t kept = 0;
  for (Cohort c : cohorts_) {
    const uint32_t from = out;
    if (c.dead > 0) {
      for (uint32_t i = begin; i < c.end; ++i) {
        if (c.age >= particles_[i].lifetime) continue;
        particles_[out] = particles_[i];
        particles_[out].age = c.age;
        ++out;
      }
      std::copy(lifetimes_.begin() + begin + c.dead, lifetimes_.begin() + c.end, lifetimes_.begin() + from);
      c.dead = 0;
    } else {
      for (uint32_t i = begin; i < c.end; ++i, ++out) {
        if (out != i) {
          particles_[out] = particles_[i];
          lifetimes_[out] = lifetimes_[i];
        }
        particles_[out].age = c.age;
      }
    }
    begin = c.end;
    if (out == from) continue;  // none left
    c.end = out;
    cohorts_[kept++] = c;
  }
  cohorts_.resize(kept);
  particles_.resize(out);
  lifetimes_.resize(out);
  dead_ = 0;
}

void ParticleSystem::Ungroup() {
  if (!grouped_) return;
  Settle();
  cohorts_.clear();
  lifetimes_.clear();
  grouped_ = false;
}

void ParticleSystem::AgeUnseen(float dt) {
  Group();
  uint32_t begin = 0;
  for (Cohort& c : cohorts_) {
    c.age += dt;
    // A particle is over once its age reaches its lifetime.
    if (c.age >= c.next) CountDead(c, begin);
    begin = c.end;
  }
  if (dead_ > 0 && 2 * dead_ >= particles_.size()) Settle();
}

void ParticleSystem::CountDead(Cohort& c, uint32_t begin) {
  float* const first = lifetimes_.data() + begin;
  const uint32_t n = c.end - begin;
  if (c.next == -kInfinity) std::sort(first, first + n);
  while (c.dead < n && c.age >= first[c.dead]) {
    ++c.dead;
    ++dead_;
  }
  c.next = c.dead < n ? first[c.dead] : kInfinity;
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

// Ages and moves what is alive, dropping the dead in the same pass (in
// order: it is the drawing order).
void ParticleSystem::AgeAndMove(float dt) {
  Ungroup();
  const vec3 gravity(0, -9.81f * gravityModifier, 0);
  const float keep = std::max(0.f, 1 - drag * dt);
  auto out = particles_.begin();
  for (auto& p : particles_) {
    p.age += dt;
    if (p.age >= p.lifetime) continue;
    p.velocity = (p.velocity + gravity * dt) * keep;
    p.position += p.velocity * dt;
    p.rotation += p.rotationSpeed * dt;
    p.tumblePhase += dt * 6.f;
    if (&*out != &p) *out = p;
    ++out;
  }
  particles_.erase(out, particles_.end());
}

void ParticleSystem::Simulate(float dt) {
  if (dt < 0) return;
  if (alive() == 0 && !playing_) {
    if (destroyWhenDone && started()) world().Destroy(gameObject());
    // Nothing to do until played or emitted into again.
    if (!destroyWhenDone) SetIdle(true);
    return;
  }
  if (world().drawn()) [[unlikely]]
    AgeAndMove(dt);
  else
    AgeUnseen(dt);  // unseen, only the ages matter (they decide when a system is done)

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
    if (!loop && cycleTime_ >= duration && alive() == 0) playing_ = false;
  }
  if (!playing_ && alive() == 0) {
    if (destroyWhenDone && started()) world().Destroy(gameObject());
    if (!destroyWhenDone) SetIdle(true);
  }
}

}  // namespace engine
