#include "engine/camera/VirtualCamera.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/camera/CameraExtension.h"
#include "engine/camera/CameraRig.h"
#include "engine/core/Fields.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

void VirtualCamera::Fields(FieldVisitor& v) {
  v("priority", priority);
  v("follow", follow);
  v("lookAt", lookAt);
  v("followOffset", followOffset);
  v("damping", damping);
  v("aimDamping", aimDamping);
  v("noiseAmplitude", noiseAmplitude);
  v("noiseFrequency", noiseFrequency);
  v("ignoreTimeScale", ignoreTimeScale);
  v("drivenObject", drivenObject);
}

namespace {
// Set once any camera anywhere was enabled with no rig to join; only then
// can a rig installed later have cameras to look for.
std::atomic<bool> enabledWithoutRig{false};
}  // namespace

void VirtualCamera::OnEnable() {
  if (auto* rig = world().GetService<CameraRig>())
    rig->Add(*this);
  else
    enabledWithoutRig.store(true, std::memory_order_relaxed);
}

bool VirtualCamera::AnyEnabledWithoutRig() { return enabledWithoutRig.load(std::memory_order_relaxed); }

void VirtualCamera::OnDisable() {
  if (auto* rig = world().GetService<CameraRig>()) rig->Remove(*this);
}

SceneObject& VirtualCamera::Driven() const {
  SceneObject* d = drivenObject.get();
  return d ? *d : gameObject();
}

namespace {
// Share of the gap closed in dt for a time constant tau.
float Closing(float dt, float tau) { return tau <= 0 ? 1.f : 1.f - std::exp(-dt / tau); }

// Bits, not values: -0 and 0 differ, and a NaN equals itself.
template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The floats in two runs (the padding after hasLookAt is not part of the
// state): four 16-byte compares and the last float inline, where a call
// into the library's memcmp would cost the frame that code's lines.
bool SameBits(const CameraState& a, const CameraState& b) {
  constexpr size_t kFloats = offsetof(CameraState, hasLookAt);
  static_assert(kFloats == 17 * sizeof(float), "rawPosition to referenceUp, without padding");
#if defined(__SSE2__)
  const char* pa = reinterpret_cast<const char*>(&a);
  const char* pb = reinterpret_cast<const char*>(&b);
  const auto block = [&](int i) {
    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pa + 16 * i)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(pb + 16 * i)));
  };
  const __m128i same = _mm_and_si128(_mm_and_si128(block(0), block(1)), _mm_and_si128(block(2), block(3)));
  uint32_t lastA, lastB;
  std::memcpy(&lastA, pa + 64, sizeof lastA);
  std::memcpy(&lastB, pb + 64, sizeof lastB);
  if (_mm_movemask_epi8(same) != 0xFFFF || lastA != lastB) return false;
#else
  if (std::memcmp(&a, &b, kFloats) != 0) return false;
#endif
  return a.hasLookAt == b.hasLookAt && SameBits(a.referenceLookAt, b.referenceLookAt);
}

// A root's pose without the call: most cameras sit at the root.
vec3 PositionOf(const Transform& t) {
  if (!t.parent()) [[likely]]
    return t.localPosition();
  return t.position();
}
quat RotationOf(const Transform& t) {
  if (!t.parent()) [[likely]]
    return t.localRotation();
  return t.rotation();
}
}  // namespace

// The frame of a still camera runs only RunPipeline's own lines and the
// extensions; the rest of the pipeline lives out of line, so that the code
// a frame touches stays small.

void VirtualCamera::FindExtensions() {
  const SceneObject& o = gameObject();
  extensions_.clear();
  extensionStages_ = 0;
  for (auto& c : o.components())
    if (auto* ext = dynamic_cast<CameraExtension*>(c.get())) {
      extensions_.push_back({ext, ext->stages()});
      extensionStages_ |= ext->stages();
    }
  extensionsVersion_ = o.componentsVersion();
  extensionsKnown_ = true;
}

void VirtualCamera::CallExtensions(CameraStage stage, CameraState& state, float dt) {
  const unsigned bit = CameraExtension::StageBit(stage);
  for (const Extension& ext : extensions_)
    if ((ext.stages & bit) && ext.c->isActiveAndEnabled()) ext.c->PostPipelineStageCallback(*this, stage, state, dt);
}

vec3 VirtualCamera::FollowBody(const SceneObject& target, float dt) const {
  const vec3 desired = target.transform().position() + followOffset;
  if (!warm_) return desired;
  const vec3 p = previousPosition_;
  return {p.x + (desired.x - p.x) * Closing(dt, damping.x), p.y + (desired.y - p.y) * Closing(dt, damping.y),
          p.z + (desired.z - p.z) * Closing(dt, damping.z)};
}

quat VirtualCamera::WithoutCorrection(const quat& now) const {
  return glm::normalize(now * glm::inverse(writtenOrientationCorrection_));
}

void VirtualCamera::Aim(const SceneObject& target, CameraState& s, float dt) const {
  s.hasLookAt = true;
  s.referenceLookAt = target.transform().position();
  const vec3 dir = s.referenceLookAt - s.rawPosition;
  if (glm::dot(dir, dir) > 1e-10f) {
    const quat desired = LookRotation(dir, s.referenceUp);
    s.rawOrientation =
        warm_ ? glm::normalize(glm::slerp(previousOrientation_, desired, Closing(dt, aimDamping))) : desired;
  }
}

// Three sines per axis at unrelated rates, the same every run.
void VirtualCamera::AddNoise(CameraState& s, float dt) {
  noiseTime_ += dt;
  const double w = 2 * 3.14159265358979 * noiseFrequency * noiseTime_;
  const vec3 n(static_cast<float>(std::sin(w) * 0.6 + std::sin(w * 2.31 + 1.7) * 0.4),
               static_cast<float>(std::sin(w * 1.13 + 0.5) * 0.6 + std::sin(w * 2.87 + 2.9) * 0.4),
               static_cast<float>(std::sin(w * 0.91 + 4.1) * 0.6 + std::sin(w * 1.97 + 0.3) * 0.4));
  s.positionCorrection += n * noiseAmplitude;
}

void VirtualCamera::Write(const CameraState& s, bool self) {
  state_ = s;
  Transform& out = Driven().transform();
  out.SetPositionAndRotation(s.FinalPosition(), s.FinalOrientation());
  wroteOwnRoot_ = self && !out.parent();
  if (self) {
    wrote_ = true;
    writtenPosition_ = out.position();
    writtenOrientation_ = out.rotation();
    writtenRaw_ = s.rawPosition;
    writtenRawOrientation_ = s.rawOrientation;
    writtenCorrection_ = s.positionCorrection;
    writtenOrientationCorrection_ = glm::normalize(s.orientationCorrection);
  }
}

// The body's raw pose in the general case: a target to follow, another
// object driven, a parent, or nothing written yet.
void VirtualCamera::RawPose(CameraState& s, bool self, float dt) const {
  const Transform& own = transform();
  if (SceneObject* target = follow.get()) {
    s.rawPosition = FollowBody(*target, dt);
  } else if (!self || !wrote_) {
    s.rawPosition = PositionOf(own);
  } else {
    const vec3 now = PositionOf(own);
    s.rawPosition = now == writtenPosition_ ? writtenRaw_ : now - writtenCorrection_;
  }
  if (!self || !wrote_) {
    s.rawOrientation = RotationOf(own);
  } else {
    const quat now = RotationOf(own);
    s.rawOrientation = now == writtenOrientation_ ? writtenRawOrientation_ : WithoutCorrection(now);
  }
}

void VirtualCamera::RunPipeline(float dt) {
  if (!extensionsKnown_ || extensionsVersion_ != gameObject().componentsVersion()) [[unlikely]]
    FindExtensions();
  CameraState s;
  const bool self = &Driven() == &gameObject();
  const Transform& own = transform();

  // Body. The usual camera follows nothing and sits at the root where it
  // wrote itself last frame; the other cases are out of line.
  if (!follow.get() && self && wrote_ && !own.parent()) [[likely]] {
    const vec3 now = own.localPosition();
    s.rawPosition = now == writtenPosition_ ? writtenRaw_ : now - writtenCorrection_;
    const quat nowRotation = own.localRotation();
    s.rawOrientation =
        nowRotation == writtenOrientation_ ? writtenRawOrientation_ : WithoutCorrection(nowRotation);
  } else {
    RawPose(s, self, dt);
  }
  Extensions(CameraStage::Body, s, dt);
  previousPosition_ = s.rawPosition;

  if (SceneObject* target = lookAt.get()) [[unlikely]]
    Aim(*target, s, dt);
  Extensions(CameraStage::Aim, s, dt);
  previousOrientation_ = s.rawOrientation;

  if (noiseAmplitude != vec3(0.f)) [[unlikely]]
    AddNoise(s, dt);
  Extensions(CameraStage::Noise, s, dt);

  Extensions(CameraStage::Finalize, s, dt);
  warm_ = true;
  // The usual frame of a still camera: the last write went to this same
  // root object, no one moved it since, and the stages came to the same
  // state. Writing would put the same bits back; skip the write and the
  // bookkeeping it feeds.
  if (self && wroteOwnRoot_ && !own.parent() && SameBits(own.localPosition(), writtenPosition_) &&
      SameBits(own.localRotation(), writtenOrientation_) && SameBits(s, state_)) [[likely]]
    return;
  Write(s, self);
}

}  // namespace engine
