#include "game/character/ThrowSolver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "game/props/LevelProps.h"

using namespace engine;

namespace Zandrel {

namespace {
// A level's box colliders and what moves each, as its subtree holds them:
// gathered again only after the subtree changed (a court is built once and
// then only moves), or what is above it, where a mover may be too. Whether
// each is a solid, active one, and where it is, are asked every time.
struct GatheredBox {
  BoxCollider* box;
  const ObjectMovementController* swing;
  bool indicator, rotate;
};
struct Gathered {
  const SceneObject* level = nullptr;
  uint64_t stamp = 0;
  std::vector<std::pair<const SceneObject*, uint32_t>> above;  // each with its components' version
  std::vector<GatheredBox> boxes;
};
thread_local Gathered gathered;

bool StillGathered(const SceneObject& level) {
  if (gathered.level != &level || gathered.stamp != level.subtreeStamp()) return false;
  size_t i = 0;
  for (const Transform* t = level.transform().parent(); t; t = t->parent(), ++i)
    if (i == gathered.above.size() || gathered.above[i].first != &t->gameObject() ||
        gathered.above[i].second != t->gameObject().componentsVersion())
      return false;
  return i == gathered.above.size();
}

const std::vector<GatheredBox>& GatherBoxes(SceneObject& level) {
  if (StillGathered(level)) return gathered.boxes;
  gathered.level = &level;
  gathered.stamp = level.subtreeStamp();
  gathered.above.clear();
  for (const Transform* t = level.transform().parent(); t; t = t->parent())
    gathered.above.emplace_back(&t->gameObject(), t->gameObject().componentsVersion());
  gathered.boxes.clear();
  // Inactive ones too: a box under an inactive object is not active and enabled.
  std::vector<BoxCollider*> all;
  level.AppendComponentsInChildren<BoxCollider>(true, all);
  for (BoxCollider* box : all) {
    const SceneObject& o = box->gameObject();
    gathered.boxes.push_back({box, o.GetComponentInParent<ObjectMovementController>(),
                              o.GetComponentInParent<RotateIndicator>() != nullptr,
                              o.GetComponentInParent<Rotate>() != nullptr});
  }
  return gathered.boxes;
}
}  // namespace

std::vector<CourtBox> ThrowSolver::BoxesOf(SceneObject& level) {
  std::vector<CourtBox> out;
  for (const GatheredBox& g : GatherBoxes(level)) {
    const BoxCollider* box = g.box;
    if (box->isTrigger() || !box->isActiveAndEnabled()) continue;
    const Transform& t = box->transform();
    const vec3 c = t.TransformPoint(box->center());
    const vec3 half = glm::abs(t.lossyScale() * box->size()) * 0.5f;
    CourtBox b{vec2(c.x, c.y), vec2(half.x, half.y)};
    // A moving piece counts as everywhere it goes, so a throw judged now
    // still clears it whenever the ball passes.
    if (const auto* swing = g.swing) {
      b.moving = swing->xSpeed != 0 || swing->ySpeed != 0;
      if (swing->xSpeed != 0) {
        b.center.x = (swing->xRange.x + swing->xRange.y) * 0.5f;
        b.half.x = half.x + std::abs(swing->xRange.y - swing->xRange.x) * 0.5f;
      }
      if (swing->ySpeed != 0) {
        const float lo = std::min(swing->yRange.x, swing->yRange.y) - half.y;
        const float hi = std::max(swing->yRange.x, swing->yRange.y) + half.y;
        b.center.y = (lo + hi) * 0.5f;
        b.half.y = (hi - lo) * 0.5f;
      }
    }
    if (g.indicator) {
      b.half = vec2(glm::length(vec2(half.x, half.y)));  // the disc it sweeps in the plane of play
      b.moving = true;
    } else if (g.rotate) {
      b.half.x = glm::length(vec2(half.x, half.z));  // turning about the vertical, its reach across
      b.moving = true;
    }
    out.push_back(b);
  }
  return out;
}

std::vector<CourtBox> ThrowSolver::SweepsOf(SceneObject* level) {
  std::vector<CourtBox> out;
  if (!level) return out;
  for (const CourtBox& b : BoxesOf(*level))
    if (b.moving) out.push_back(b);
  return out;
}

bool ThrowSolver::VolumeOf(SceneObject& goal, CourtBox& volume) {
  const auto* box = goal.GetComponent<BoxCollider>();
  if (!box || !box->isTrigger()) return false;
  const Transform& t = goal.transform();
  const vec3 c = t.TransformPoint(box->center());
  const vec3 half = glm::abs(t.lossyScale() * box->size()) * 0.5f;
  volume = CourtBox{vec2(c.x, c.y), vec2(half.x, half.y)};
  return true;
}

float ThrowSolver::Gap(const CourtBox& b, const vec3& p) const {
  return glm::length(glm::max(glm::abs(vec2(p.x, p.y) - b.center) - b.half, vec2(0.f)));
}

bool ThrowSolver::Near(const CourtBox& b, const vec3& p) const {
  const float room = model_.ballRadius + model_.clearance;
  // Far along one axis is far: the gap's length is at least each of its
  // parts (exactly so in floats), so this skips the length and gives the
  // same answer. Most boxes are far from most points of a flight.
  const vec2 out = glm::abs(vec2(p.x, p.y) - b.center) - b.half;
  if (out.x >= room || out.y >= room) return false;
  return Gap(b, p) < room;
}

bool ThrowSolver::Clear(const vec3& p) const {
  for (const CourtBox& b : boxes_)
    if (Near(b, p)) return false;
  return true;
}

bool ThrowSolver::CrossingDown(const vec3& from, const vec3& velocity, float y, vec3& at, vec3& velocityThere,
                               bool keepClear) const {
  return Fly(from, velocity, y, at, velocityThere, keepClear, nullptr, nullptr, true);
}

template <class P>
bool ThrowSolver::Fly(const vec3& from, const vec3& velocity, float y, vec3& at, vec3& velocityThere, bool keepClear,
                      const Span* within, Span* seen, bool askEveryBox, Then* then) const {
  const float dt = static_cast<float>(model_.step);
  const float damping = std::exp(-model_.drag * dt);
  P p = P(from), v = P(velocity);
  // A box the ball starts against (a hand over a ledge) does not bar the
  // way out of it, only a return once the ball has left it. Only a way
  // out: under a ledge the ball rising toward it is barred at once.
  uint32_t leaving = 0;
  if (keepClear)
    for (size_t b = 0; b < boxes_.size() && b < 32; ++b)
      if (!boxes_[b].moving && Near(boxes_[b], from)) leaving |= 1u << b;
  // Each box grown by the room and a margin far above the rounding of Near:
  // a point outside it is not near the box, told by four compares.
  // CrossingDown asks Near of every box at every step.
  const bool quick = keepClear && !askEveryBox;
  struct Reach {
    float loX, hiX, loY, hiY;
  };
  constexpr size_t kOnStack = 32;
  Reach onStack[kOnStack];
  std::vector<Reach> onHeap;
  Reach* reach = onStack;
  if (quick) {
    if (boxes_.size() > kOnStack) {
      onHeap.resize(boxes_.size());
      reach = onHeap.data();
    }
    constexpr float kMargin = 0.01f;
    const float room = model_.ballRadius + model_.clearance + kMargin;
    for (size_t b = 0; b < boxes_.size(); ++b) {
      const CourtBox& k = boxes_[b];
      reach[b] = {k.center.x - k.half.x - room, k.center.x + k.half.x + room, k.center.y - k.half.y - room,
                  k.center.y + k.half.y + room};
    }
  }
  // Sideways the ball never turns back (no sideways pull, drag only slows):
  // a box is asked from the step the ball comes within its reach across
  // until the step it has passed it, the boxes in the order it meets them.
  // Outside those steps the box is far, as above.
  const size_t n = boxes_.size();
  const bool sweep = quick && model_.gravity.x == 0 && n <= kOnStack;
  const bool right = velocity.x >= 0;
  // Across in the direction of flight (x, or -x flying left: negation is
  // exact), so that one compare tells a box met and one a box passed. An
  // active box is within its reach across, so only its height can make it
  // far; its bounds are kept beside it.
  struct Active {
    float leave, loY, hiY;
    uint32_t b;
  };
  uint32_t order[kOnStack];
  float enter[kOnStack];
  Active active[kOnStack];
  size_t met = 0, live = 0;
  // Without the sweep: the boxes a point within the span can come near,
  // the start boxes among them; a point outside it asks every box. A box
  // left out is farther than the room from the whole span by that margin,
  // so the answers are those of asking every box.
  std::vector<uint32_t> some;
  if (quick && within && !sweep) {
    some.reserve(boxes_.size());
    for (size_t b = 0; b < boxes_.size(); ++b) {
      const Reach& r = reach[b];
      const bool meets = r.hiX >= within->lo.x && r.loX <= within->hi.x && r.hiY >= within->lo.y && r.loY <= within->hi.y;
      if (meets || (b < 32 && (leaving >> b & 1u))) some.push_back(static_cast<uint32_t>(b));
    }
  }
  if (sweep) {
    for (size_t b = 0; b < n; ++b) order[b] = static_cast<uint32_t>(b);
    std::sort(order, order + n, [&](uint32_t a, uint32_t b) {
      return right ? reach[a].loX < reach[b].loX : reach[a].hiX > reach[b].hiX;
    });
    for (size_t k = 0; k < n; ++k) enter[k] = right ? reach[order[k]].loX : -reach[order[k]].hiX;
  }
  // Whether the ball at `next` (from `p`) comes too near box b.
  const auto barred = [&](size_t b, const P& next) {
    const bool far = quick && (next.x < reach[b].loX || next.x > reach[b].hiX || next.y < reach[b].loY ||
                               next.y > reach[b].hiY);
    if (far || !Near(boxes_[b], Point(next))) {
      if (b < 32) leaving &= ~(1u << b);
      return false;
    }
    const bool startBox = b < 32 && (leaving >> b & 1u);
    return !startBox || Gap(boxes_[b], Point(next)) < Gap(boxes_[b], Point(p)) - 1e-5f;
  };
  if (seen) seen->lo = seen->hi = vec2(from.x, from.y);
  bool goingOn = false;  // past y, on toward then->y
  const int steps = static_cast<int>(model_.maxFlight / model_.step);
  // The same product every step, taken once: the stores through `seen`
  // would have the model read again each step.
  const P fall = P(model_.gravity * dt);
  for (int i = 0; i < steps; ++i) {
    v = (v + fall) * damping;
    const P next = p + v * dt;
    if (seen) {
      seen->lo = glm::min(seen->lo, vec2(next.x, next.y));
      seen->hi = glm::max(seen->hi, vec2(next.x, next.y));
    }
    if (sweep) {
      const float across = right ? next.x : -next.x;
      while (met < n && across >= enter[met]) {
        const uint32_t b = order[met++];
        active[live++] = {right ? reach[b].hiX : -reach[b].loX, reach[b].loY, reach[b].hiY, b};
      }
      for (size_t a = 0; a < live;) {
        const Active& k = active[a];
        if (across > k.leave) {
          leaving &= ~(1u << k.b);
          active[a] = active[--live];
          continue;
        }
        if (next.y < k.loY || next.y > k.hiY) {
          leaving &= ~(1u << k.b);
        } else if (barred(k.b, next)) {
          return goingOn;
        }
        ++a;
      }
    } else if (keepClear) {
      if (within && next.x >= within->lo.x && next.x <= within->hi.x && next.y >= within->lo.y &&
          next.y <= within->hi.y) {
        for (const uint32_t b : some)
          if (barred(b, next)) return goingOn;
      } else {
        for (size_t b = 0; b < boxes_.size(); ++b)
          if (barred(b, next)) return goingOn;
      }
    }
    if (v.y < 0 && p.y >= y && next.y < y) {
      const float f = (p.y - y) / (p.y - next.y);
      if (goingOn) {
        then->at = Point(p + (next - p) * f);
        then->reached = true;
        return true;
      }
      at = Point(p + (next - p) * f);
      velocityThere = Point(v);
      if (!then || -v.y < then->steepness * std::fabs(v.x)) return true;
      // On through the lower height: the flight a fresh start would fly
      // (the same steps and checks), which may cross it on this step too.
      goingOn = true;
      y = then->y;
      if (p.y >= y && next.y < y) {
        const float g = (p.y - y) / (p.y - next.y);
        then->at = Point(p + (next - p) * g);
        then->reached = true;
        return true;
      }
    }
    p = next;
  }
  return goingOn;
}

template bool ThrowSolver::Fly<vec3>(const vec3&, const vec3&, float, vec3&, vec3&, bool, const Span*, Span*, bool,
                                     Then*) const;
template bool ThrowSolver::Fly<vec2>(const vec3&, const vec3&, float, vec3&, vec3&, bool, const Span*, Span*, bool,
                                     Then*) const;

bool ThrowSolver::FreeFlight(const vec3& from, float y, Rise& rise) const {
  // Fly at (1, vy, 0) with no boxes, cut down to what a rise keeps: the
  // same operations on x and y in the same order (z never touches them),
  // in locals the compiler need not reload after every store.
  const float dt = static_cast<float>(model_.step);
  const float damping = std::exp(-model_.drag * dt);
  const float gx = model_.gravity.x * dt, gy = model_.gravity.y * dt;
  float px = from.x, py = from.y, vx = 1, vy = rise.vy;
  float lo = from.y, hi = from.y;
  const int steps = static_cast<int>(model_.maxFlight / model_.step);
  for (int i = 0; i < steps; ++i) {
    vx = (vx + gx) * damping;
    vy = (vy + gy) * damping;
    const float nx = px + vx * dt, ny = py + vy * dt;
    lo = glm::min(lo, ny);
    hi = glm::max(hi, ny);
    if (vy < 0 && py >= y && ny < y) {
      const float f = (py - y) / (py - ny);
      rise.perUnit = px + (nx - px) * f - from.x;
      rise.yLo = lo;
      rise.yHi = hi;
      return true;
    }
    px = nx;
    py = ny;
  }
  return false;
}

void ThrowSolver::FreeFlights(const vec3& from, float y, Rise* rise, bool* down, int count) const {
#if defined(__SSE2__)
  // FreeFlight in four lanes, one rise each: packed single adds, multiplies
  // and compares round as the scalar ones do, and min/max pick as glm's
  // (minps(a, b) is a < b ? a : b), so each lane's rise is FreeFlight's to
  // the bit.
  const float dt = static_cast<float>(model_.step);
  const float damping = std::exp(-model_.drag * dt);
  const float gx = model_.gravity.x * dt, gy = model_.gravity.y * dt;
  alignas(16) float vy0[4] = {0, 0, 0, 0};
  for (int l = 0; l < count; ++l) {
    vy0[l] = rise[l].vy;
    down[l] = false;
  }
  const __m128 kDt = _mm_set1_ps(dt), kDamping = _mm_set1_ps(damping), kGx = _mm_set1_ps(gx), kGy = _mm_set1_ps(gy);
  const __m128 kY = _mm_set1_ps(y), kZero = _mm_setzero_ps();
  __m128 px = _mm_set1_ps(from.x), py = _mm_set1_ps(from.y), vx = _mm_set1_ps(1.f), vy = _mm_load_ps(vy0);
  __m128 lo = py, hi = py;
  int pending = (1 << count) - 1;
  const int steps = static_cast<int>(model_.maxFlight / model_.step);
  for (int i = 0; i < steps && pending; ++i) {
    vx = _mm_mul_ps(_mm_add_ps(vx, kGx), kDamping);
    vy = _mm_mul_ps(_mm_add_ps(vy, kGy), kDamping);
    const __m128 nx = _mm_add_ps(px, _mm_mul_ps(vx, kDt)), ny = _mm_add_ps(py, _mm_mul_ps(vy, kDt));
    lo = _mm_min_ps(ny, lo);  // glm::min(lo, ny): ny < lo ? ny : lo
    hi = _mm_max_ps(ny, hi);  // glm::max(hi, ny): hi < ny ? ny : hi
    const __m128 crossing = _mm_and_ps(_mm_and_ps(_mm_cmplt_ps(vy, kZero), _mm_cmpge_ps(py, kY)), _mm_cmplt_ps(ny, kY));
    if (const int now = _mm_movemask_ps(crossing) & pending) {
      alignas(16) float a[4], b[4], c[4], d[4], l4[4], h4[4];
      _mm_store_ps(a, px);
      _mm_store_ps(b, py);
      _mm_store_ps(c, nx);
      _mm_store_ps(d, ny);
      _mm_store_ps(l4, lo);
      _mm_store_ps(h4, hi);
      for (int l = 0; l < count; ++l)
        if (now >> l & 1) {
          const float f = (b[l] - y) / (b[l] - d[l]);
          rise[l].perUnit = a[l] + (c[l] - a[l]) * f - from.x;
          rise[l].yLo = l4[l];
          rise[l].yHi = h4[l];
          down[l] = true;
        }
      pending &= ~now;
    }
    px = nx;
    py = ny;
  }
#else
  for (int l = 0; l < count; ++l) down[l] = FreeFlight(from, y, rise[l]);
#endif
}

bool ThrowSolver::FirstTouch(const vec3& from, const vec3& velocity, const CourtBox& box, float room,
                             vec2& velocityThere) const {
  // In the plane of play only, in locals: the same operations on x and y
  // in the same order (z never touches them, and nobody reads it here).
  const float dt = static_cast<float>(model_.step);
  const float damping = std::exp(-model_.drag * dt);
  const float gx = model_.gravity.x * dt, gy = model_.gravity.y * dt;
  float px = from.x, py = from.y, vx = velocity.x, vy = velocity.y;
  const int steps = static_cast<int>(model_.maxFlight / model_.step);
  for (int i = 0; i < steps; ++i) {
    vx = (vx + gx) * damping;
    vy = (vy + gy) * damping;
    px += vx * dt;
    py += vy * dt;
    // Far along one axis is far (as in Near): only then the gap's length.
    const float outX = std::fabs(px - box.center.x) - box.half.x, outY = std::fabs(py - box.center.y) - box.half.y;
    if (outX >= room || outY >= room) continue;
    if (Gap(box, vec3(px, py, 0)) < room) {
      velocityThere = vec2(vx, vy);
      return true;
    }
  }
  return false;
}

void ThrowSolver::FirstTouches(const vec3& from, const vec3* launch, int lanes, const CourtBox& box, float room,
                               bool* touched, vec2* velocityThere) const {
  for (int l = 0; l < 4; ++l) touched[l] = false;
#if defined(__SSE2__)
  // FirstTouch in four lanes, one launch each: packed single adds,
  // multiplies, compares and square roots round as the scalar ones do;
  // fabs is the sign bit cleared, and maxps(0, out) picks as glm's
  // max(out, 0) (out < 0 ? 0 : out). Each lane stops at its first touch.
  const float dt = static_cast<float>(model_.step);
  const float damping = std::exp(-model_.drag * dt);
  const float gx = model_.gravity.x * dt, gy = model_.gravity.y * dt;
  alignas(16) float vx0[4] = {0, 0, 0, 0}, vy0[4] = {0, 0, 0, 0};
  for (int l = 0; l < 4; ++l)
    if (lanes >> l & 1) {
      vx0[l] = launch[l].x;
      vy0[l] = launch[l].y;
    }
  const __m128 kDt = _mm_set1_ps(dt), kDamping = _mm_set1_ps(damping), kGx = _mm_set1_ps(gx), kGy = _mm_set1_ps(gy);
  const __m128 kCx = _mm_set1_ps(box.center.x), kCy = _mm_set1_ps(box.center.y);
  const __m128 kHx = _mm_set1_ps(box.half.x), kHy = _mm_set1_ps(box.half.y);
  const __m128 kRoom = _mm_set1_ps(room), kZero = _mm_setzero_ps();
  const __m128 kAbs = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
  __m128 px = _mm_set1_ps(from.x), py = _mm_set1_ps(from.y), vx = _mm_load_ps(vx0), vy = _mm_load_ps(vy0);
  int pending = lanes & 15;
  const int steps = static_cast<int>(model_.maxFlight / model_.step);
  for (int i = 0; i < steps && pending; ++i) {
    vx = _mm_mul_ps(_mm_add_ps(vx, kGx), kDamping);
    vy = _mm_mul_ps(_mm_add_ps(vy, kGy), kDamping);
    px = _mm_add_ps(px, _mm_mul_ps(vx, kDt));
    py = _mm_add_ps(py, _mm_mul_ps(vy, kDt));
    const __m128 outX = _mm_sub_ps(_mm_and_ps(_mm_sub_ps(px, kCx), kAbs), kHx);
    const __m128 outY = _mm_sub_ps(_mm_and_ps(_mm_sub_ps(py, kCy), kAbs), kHy);
    // Far along one axis is far; the others ask the gap's length.
    const __m128 close = _mm_and_ps(_mm_cmpnge_ps(outX, kRoom), _mm_cmpnge_ps(outY, kRoom));
    if (!(_mm_movemask_ps(close) & pending)) continue;
    const __m128 mx = _mm_max_ps(kZero, outX), my = _mm_max_ps(kZero, outY);
    const __m128 gap = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(mx, mx), _mm_mul_ps(my, my)));
    if (const int now = _mm_movemask_ps(_mm_and_ps(close, _mm_cmplt_ps(gap, kRoom))) & pending) {
      alignas(16) float a[4], b[4];
      _mm_store_ps(a, vx);
      _mm_store_ps(b, vy);
      for (int l = 0; l < 4; ++l)
        if (now >> l & 1) {
          touched[l] = true;
          velocityThere[l] = vec2(a[l], b[l]);
        }
      pending &= ~now;
    }
  }
#else
  for (int l = 0; l < 4; ++l)
    if (lanes >> l & 1) touched[l] = FirstTouch(from, launch[l], box, room, velocityThere[l]);
#endif
}

// With a volume the arc is aimed through the middle of its top, the line of
// the rims: aimed at the volume's middle, it passes the rims off centre,
// nearer the one it comes from.
static vec3 AimThrough(const vec3& goal, const CourtBox* volume) {
  return volume ? vec3(volume->center.x, volume->center.y + volume->half.y, goal.z) : goal;
}

std::vector<vec3> ThrowSolver::GoalThrows(const vec3& from, const vec3& goal, float steepness,
                                          const CourtBox* volume) const {
  const vec3 aim = AimThrough(goal, volume);
  return Arcs(from, aim, steepness, Rises(from, aim.y, 0.5f), volume, model_.aimSpare);
}

std::vector<vec3> ThrowSolver::Gentlest(std::vector<vec3> arcs, size_t n) {
  std::stable_sort(arcs.begin(), arcs.end(), [](const vec3& a, const vec3& b) { return Speed(a) < Speed(b); });
  if (arcs.size() > n) arcs.resize(n);
  return arcs;
}

std::vector<vec3> ThrowSolver::GentlestGoalThrows(const vec3& from, const vec3& goal, size_t n, float steepness,
                                                  const CourtBox* volume) const {
  const vec3 aim = AimThrough(goal, volume);
  const std::vector<Rise> rises = Rises(from, aim.y, 0.5f);
  // Every rise's launch is known before it is judged: judged slowest first
  // (a stable order, as Gentlest's), the first n that pass are the n
  // slowest of those that pass, in Gentlest's order.
  // (A stable insertion sort: a few dozen rises, and no buffer to allocate.)
  std::vector<std::pair<float, uint32_t>> order;
  order.reserve(rises.size());
  for (size_t i = 0; i < rises.size(); ++i) {
    const std::pair<float, uint32_t> e{Speed(LaunchOf(from, aim, rises[i])), static_cast<uint32_t>(i)};
    size_t k = order.size();
    order.push_back(e);
    for (; k > 0 && e.first < order[k - 1].first; --k) order[k] = order[k - 1];
    order[k] = e;
  }
  std::vector<vec3> out;
  if (n == 0) return out;
  for (size_t i = 0; i < order.size(); i += 4) {
    const Rise* batch[4];
    const int count = static_cast<int>(std::min<size_t>(4, order.size() - i));
    for (int l = 0; l < count; ++l) batch[l] = &rises[order[i + l].second];
    const bool more = ArcsFor(from, aim, steepness, batch, count, volume, model_.aimSpare, [&](const vec3& launch) {
      out.push_back(launch);
      return out.size() < n;
    });
    if (!more) break;
  }
  return out;
}

std::vector<vec3> ThrowSolver::WayOut(const vec3& from, const vec3& toward) const {
  constexpr int kSteps = 12;
  // A ball that already overlaps a box (a hand just under a ledge) meets it
  // the moment it is let go, whichever way it is thrown: no way out.
  for (const CourtBox& b : boxes_)
    if (!b.moving && Gap(b, from) < model_.ballRadius - 0.01f) return {};
  // Every target is at the height of `toward`: the rises are the same for all.
  const std::vector<Rise> rises = Rises(from, toward.y, 0.f);
  for (int k = 0; k < kSteps; ++k) {
    const float f = 1.f - static_cast<float>(k) / kSteps;
    const vec3 at(from.x + (toward.x - from.x) * f, toward.y, 0);
    std::vector<vec3> out = Arcs(from, at, 0.f, rises, nullptr, 0.f);
    // Highest first: a ball that comes down steeply stays near where it
    // lands instead of rolling on to the wall or back under the hoop.
    std::reverse(out.begin(), out.end());
    if (!out.empty()) return out;
  }
  return {};
}

template <class F>
void ThrowSolver::EachRise(const vec3& from, float goalY, float minGain, F&& each) const {
  const float g = -model_.gravity.y;
  if (g <= 0) return;
  // Four apex heights flown at a time, handed on in order: those that come
  // down through goalY going somewhere, as one batch.
  Rise batch[4];
  bool down[4];
  int count = 0;
  const auto handOn = [&] {
    FreeFlights(from, goalY, batch, down, count);
    const Rise* kept[4];
    int n = 0;
    for (int l = 0; l < count; ++l)
      if (down[l] && batch[l].perUnit > 1e-4f) kept[n++] = &batch[l];
    count = 0;
    return n == 0 || each(kept, n);
  };
  for (float gain = minGain; gain <= 8.f; gain += 0.25f) {
    const float apex = std::max(goalY, from.y) + gain;
    const float vy = std::sqrt(2 * g * (apex - from.y));
    // Drag slows both axes alike, so the height over time does not depend on
    // vx, and where the ball crosses the goal's height is linear in vx.
    batch[count++] = Rise{vy, 0, 0, 0};
    if (count == 4 && !handOn()) return;
  }
  if (count > 0) handOn();
}

std::vector<ThrowSolver::Rise> ThrowSolver::Rises(const vec3& from, float goalY, float minGain) const {
  std::vector<Rise> out;
  EachRise(from, goalY, minGain, [&](const Rise* const* rises, int n) {
    for (int l = 0; l < n; ++l) out.push_back(*rises[l]);
    return true;
  });
  return out;
}

bool ThrowSolver::HasGoalThrow(const vec3& from, const vec3& goal, float steepness, const CourtBox* volume) const {
  bool found = false;
  const vec3 aim = AimThrough(goal, volume);
  EachRise(from, aim.y, 0.5f, [&](const Rise* const* rises, int n) {
    return ArcsFor(from, aim, steepness, rises, n, volume, model_.aimSpare, [&](const vec3&) {
      found = true;
      return false;
    });
  });
  return found;
}

std::vector<vec3> ThrowSolver::Arcs(const vec3& from, const vec3& goal, float steepness,
                                    const std::vector<Rise>& rises, const CourtBox* volume, float spare) const {
  std::vector<vec3> out;
  for (size_t i = 0; i < rises.size(); i += 4) {
    const Rise* batch[4];
    const int n = static_cast<int>(std::min<size_t>(4, rises.size() - i));
    for (int l = 0; l < n; ++l) batch[l] = &rises[i + l];
    ArcsFor(from, goal, steepness, batch, n, volume, spare, [&](const vec3& launch) {
      out.push_back(launch);
      return true;
    });
  }
  return out;
}

template <class F>
bool ThrowSolver::ArcsFor(const vec3& from, const vec3& goal, float steepness, const Rise* const* rises, int count,
                          const CourtBox* volume, float spare, F&& pass) const {
  vec3 launch[4];
  int fast = 0;  // the lanes within the throw's reach
  for (int l = 0; l < count; ++l) {
    launch[l] = LaunchOf(from, goal, *rises[l]);
    if (!(Speed(launch[l]) > model_.maxSpeed())) fast |= 1 << l;
  }
  // The goal counts a ball that comes into its volume falling; the trigger
  // reports a touch a little before the centres meet, hence the room. Asked
  // first, of the whole batch at once: one box, and under the hoop most
  // arcs fail it.
  bool touched[4] = {false, false, false, false};
  vec2 vIn[4];
  if (volume && fast)
    FirstTouches(from, launch, fast, *volume, model_.ballRadius + 2 * model_.clearance, touched, vIn);
  for (int l = 0; l < count; ++l) {
    if (!(fast >> l & 1)) continue;
    if (volume && (!touched[l] || vIn[l].y >= 0 || -vIn[l].y < steepness * std::fabs(vIn[l].x))) continue;
    if (ArcClear(from, goal, steepness, *rises[l], volume, spare, launch[l]) && !pass(launch[l])) return false;
  }
  return true;
}

bool ThrowSolver::ArcClear(const vec3& from, const vec3& goal, float steepness, const Rise& rise,
                           const CourtBox* volume, float spare, const vec3& launch) const {
  // Any launch of this rise rises and falls alike (drag slows both axes
  // alike); across, it goes from the hand to about the goal.
  const float reach = std::fabs(launch.x) * static_cast<float>(model_.step) + 0.05f;
  const Span span{vec2(std::min(from.x, goal.x) - reach, rise.yLo), vec2(std::max(from.x, goal.x) + reach, rise.yHi)};
  vec3 at, vThere;
  // With a volume the flight goes on down through its floor (DropsThrough
  // of the launch itself, without flying the way up twice).
  Then floor{volume ? volume->center.y - volume->half.y : 0.f, steepness};
  if (!Fly<vec2>(from, launch, goal.y, at, vThere, true, &span, nullptr, false, volume ? &floor : nullptr)) return false;
  if (-vThere.y < steepness * std::fabs(vThere.x)) return false;
  if (!volume) return true;
  // Clear of the rims on the way down through the hoop, and so for a hand
  // that errs a little either way: a grazed rim throws the ball out.
  if (!floor.reached || !(std::fabs(floor.at.x - volume->center.x) < volume->half.x)) return false;
  if (spare <= 0) return true;
  const float a = glm::radians(spare);
  for (const float s : {a, -a}) {
    const vec3 turned(launch.x * std::cos(s) - launch.y * std::sin(s), launch.x * std::sin(s) + launch.y * std::cos(s),
                      0);
    if (!DropsThrough(from, turned, *volume)) return false;
  }
  return true;
}

bool ThrowSolver::DropsThrough(const vec3& from, const vec3& velocity, const CourtBox& volume) const {
  vec3 at, vThere;
  if (!Fly<vec2>(from, velocity, volume.center.y - volume.half.y, at, vThere, true, nullptr, nullptr)) return false;
  return std::fabs(at.x - volume.center.x) < volume.half.x;
}

bool ThrowSolver::DirectThrow(const vec3& from, const vec3& target, vec3& velocity) const {
  const float speed = model_.maxSpeed() * 0.98f;
  const float side = target.x >= from.x ? 1.f : -1.f;
  const float dt = static_cast<float>(model_.step);
  const float damping = std::exp(-model_.drag * dt);
  // From flat upward: the first angle whose path reaches the target's
  // height at or above it, as it passes the target's x.
  bool hadPrevious = false;
  float previousMiss = 0;
  for (int k = -20; k <= 160; ++k) {
    const float a = glm::radians(k * 0.5f);
    vec3 v(side * speed * std::cos(a), speed * std::sin(a), 0);
    const vec3 launch = v;
    vec3 p = from;
    bool reached = false;
    float miss = 0;
    for (int i = 0; i < static_cast<int>(model_.maxFlight / model_.step); ++i) {
      v = (v + model_.gravity * dt) * damping;
      const vec3 next = p + v * dt;
      if ((next.x - target.x) * side >= 0) {
        const float f = (target.x - p.x) / (next.x - p.x);
        miss = p.y + (next.y - p.y) * f - target.y;
        reached = true;
        break;
      }
      p = next;
    }
    if (!reached) continue;
    if (miss >= 0 && (!hadPrevious || previousMiss < 0)) {
      velocity = launch;
      return true;
    }
    hadPrevious = true;
    previousMiss = miss;
  }
  return false;
}

}  // namespace Zandrel
