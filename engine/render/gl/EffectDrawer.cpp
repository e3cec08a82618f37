/*
 * Turns trails, particle systems and 3D labels into textured quads in the frame's sprite batch.
 * Draw picks the components in order and hands each to the helper for its kind. Corners are
 * computed here in world space, so the caller sets the sprite program and the camera's matrix
 * beforehand and flushes the batch afterwards. points_ is scratch space for one trail at a time,
 * cleared before each use.
 */
#include "engine/render/gl/EffectDrawer.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/render/TrailRenderer.h"

namespace engine {

void EffectDrawer::Draw(GlFrame& f, bool overUi) {
  // The three kinds blend over each other: draw them in creation order, as
  // one list, by merging the world's lists of each.
  const auto trails = f.world->Enabled<TrailRenderer>();
  const auto systems = f.world->Enabled<ParticleSystem>();
  const auto labels = f.world->Enabled<TextMesh>();
  size_t t = 0, p = 0, l = 0;
  for (;;) {
    Component* next = nullptr;
    int kind = -1;
    auto consider = [&](Component* c, int k) {
      // Each list is taken to be in serial order already, so comparing the three front entries is
      // enough to find the next.
      if (c && (!next || c->serial() < next->serial())) next = c, kind = k;
    };
    consider(t < trails.size() ? trails[t] : nullptr, 0);
    consider(p < systems.size() ? systems[p] : nullptr, 1);
    consider(l < labels.size() ? labels[l] : nullptr, 2);
    if (!next) break;
    if (kind == 0) ++t;
    else if (kind == 1) ++p;
    else ++l;
    // Tested after the cursor has moved on, so a skipped component cannot hold up the merge.
    if (!next->isActiveAndEnabled()) continue;
    if (kind == 1) {
      auto& ps = *static_cast<ParticleSystem*>(next);
      if (ps.overUi == overUi) DrawParticles(f, ps);
    } else if (overUi) {
      continue;
    } else if (kind == 0) {
      DrawTrail(f, *static_cast<TrailRenderer*>(next));
    } else {
      DrawLabel(f, *static_cast<TextMesh*>(next));
    }
  }
}

void EffectDrawer::DrawTrail(GlFrame& f, const TrailRenderer& t) {
  // Head (the object now) first, then the stored points from newest to oldest.
  points_.clear();
  // With emission off the ribbon starts at the newest stored point and no longer reaches the
  // object.
  if (t.emitting) points_.push_back(t.transform().position());
  // A point dropped this frame can coincide with the head; keeping both would make a segment of no
  // length.
  for (auto it = t.points().rbegin(); it != t.points().rend(); ++it)
    if (points_.empty() || glm::distance(points_.back(), it->position) > 1e-5f) points_.push_back(it->position);
  if (points_.size() < 2) return;
  float total = 0;
  for (size_t i = 1; i < points_.size(); ++i) total += glm::distance(points_[i - 1], points_[i]);
  if (total <= 0) return;
  f.batch->SetTexture(f.textures->White(f.frame));
  float along = 0;
  vec3 prevL{}, prevR{};
  vec4 prevC{};
  for (size_t i = 0; i < points_.size(); ++i) {
    if (i > 0) along += glm::distance(points_[i - 1], points_[i]);
    const float u = along / total;
    // Inner points take the direction between their two neighbours, the ends that of their single
    // segment.
    const vec3 tangent = points_[std::min(i + 1, points_.size() - 1)] - points_[i > 0 ? i - 1 : 0];
    // Perpendicular to both the ribbon and the line of sight, so the strip turns its flat side to
    // the camera. Seen end-on the cross product vanishes, and the camera's up stands in.
    vec3 side = glm::cross(tangent, points_[i] - f.cameraPosition);
    const float len = glm::length(side);
    side = len > 1e-8f ? side / len : f.cameraUp;
    // Widths 0.25 to 0 give 0.125 halfway along, at u = 0.5.
    const float width = t.startWidth + (t.endWidth - t.startWidth) * u;
    const vec3 l = points_[i] + side * width * 0.5f, r = points_[i] - side * width * 0.5f;
    const vec4 c = t.colorGradient.Evaluate(u).ToVec4();
    if (i > 0) {
      const vec3 corners[4] = {prevL, prevR, r, l};
      const vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      const vec4 colors[4] = {prevC, prevC, c, c};
      f.batch->Quad(corners, uvs, colors);
    }
    prevL = l;
    prevR = r;
    prevC = c;
  }
}

void EffectDrawer::DrawParticles(GlFrame& f, ParticleSystem& p) {
  if (p.particles().empty()) return;
  f.batch->SetTexture(f.textures->Get(p.GetTexture(), f.frame));
  for (const Particle& q : p.particles()) {
    const float size = p.SizeOf(q);
    float halfW = size * 0.5f * p.aspect, halfH = size * 0.5f;
    // The cosine narrows the quad to a line and then mirrors it, which reads as a flat piece
    // turning over.
    if (p.tumble) halfW *= std::cos(q.tumblePhase);
    const float a = q.rotation * kDeg2Rad;
    const vec3 x = (f.cameraRight * std::cos(a) + f.cameraUp * std::sin(a)) * halfW;
    const vec3 y = (-f.cameraRight * std::sin(a) + f.cameraUp * std::cos(a)) * halfH;
    const vec3 corners[4] = {q.position - x - y, q.position + x - y, q.position + x + y, q.position - x + y};
    f.batch->Quad(corners, {0, 0}, {1, 1}, p.ColorOf(q).ToVec4());
  }
}

void EffectDrawer::DrawLabel(GlFrame& f, const TextMesh& t) {
  if (t.text.empty()) return;
  const int anchor = static_cast<int>(t.anchor);
  // The anchor's number is read as row * 3 + column: 5 is column 2 (right) of row 1 (middle).
  const TextAlign align = anchor % 3 == 0 ? TextAlign::Left : anchor % 3 == 1 ? TextAlign::Center : TextAlign::Right;
  TextureHandle tex = f.text->Render(t.text, t.fontSize, align, "", f.frame);
  if (!tex) return;
  const float lineHeight = static_cast<float>(f.text->LineHeight(t.fontSize, ""));
  // A characterSize of 0.5 with 80-pixel lines gives 0.00625 units a pixel, so a picture 200
  // pixels wide spans 1.25 units.
  const float scale = t.characterSize / std::max(1.f, lineHeight);  // world units a pixel
  const float w = tex->width() * scale, h = tex->height() * scale;
  // The anchor is the point of the text's box that sits at the transform.
  const float ax = anchor % 3 == 0 ? 0 : anchor % 3 == 1 ? -w / 2 : -w;
  // Row 0 hangs the box below the transform, row 1 centres it and row 2 stands it on top.
  const float ay = anchor / 3 == 0 ? -h : anchor / 3 == 1 ? -h / 2 : 0;
  const glm::mat4 m = t.transform().localToWorldMatrix();
  f.batch->SetTexture(f.textures->Get(tex, f.frame));
  auto quad = [&](float dx, float dy, const Color& c) {
    auto at = [&](float x, float y) { return vec3(m * glm::vec4(ax + dx + x, ay + dy + y, 0, 1)); };
    const vec3 corners[4] = {at(0, 0), at(w, 0), at(w, h), at(0, h)};
    f.batch->Quad(corners, {0, 0}, {1, 1}, c.ToVec4());
  };
  // Stamped before the glyphs, since later quads blend over earlier ones.
  if (t.outline.a > 0) {
    // The glyphs stamped in the rim's colour at eight offsets around them.
    const float r = t.characterSize * 0.06f;
    for (int i = 0; i < 8; ++i) {
      const float a = i * 45 * kDeg2Rad;
      quad(r * std::cos(a), r * std::sin(a), t.outline);
    }
  }
  quad(0, 0, t.color);
}

}  // namespace engine
