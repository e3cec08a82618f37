#include "engine/render/Texture.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <map>

#include <glm/glm.hpp>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"

namespace engine {

Texture::Texture(std::string name, int width, int height)
    : name_(std::move(name)), width_(width), height_(height), pixels_(size_t(width) * height * 4, 255) {}

void Texture::SetPixel(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  uint8_t* p = &pixels_[(size_t(y) * width_ + x) * 4];
  p[0] = r;
  p[1] = g;
  p[2] = b;
  p[3] = a;
  ++version_;
}

void Texture::SetPixels(std::vector<uint8_t> rgba) {
  if (rgba.size() == pixels_.size()) pixels_ = std::move(rgba);
  ++version_;
}

namespace {

// Coverage of a shape given its signed distance in pixels (negative inside).
uint8_t Coverage(float d) { return static_cast<uint8_t>(std::clamp(0.5f - d, 0.f, 1.f) * 255.f); }

std::shared_ptr<Texture> Drawn(const std::string& name, int size, float (*distance)(float, float, float)) {
  auto t = std::make_shared<Texture>(name, size, size);
  std::vector<uint8_t> px(size_t(size) * size * 4, 255);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) px[(size_t(y) * size + x) * 4 + 3] = Coverage(distance(x + 0.5f, y + 0.5f, size));
  t->SetPixels(std::move(px));
  return t;
}

float CircleDistance(float x, float y, float s) {
  const float c = s / 2;
  return std::hypot(x - c, y - c) - (c - 1);
}

float RoundedDistance(float x, float y, float s) {
  const float c = s / 2, r = s * 0.25f;
  const float qx = std::abs(x - c) - (c - 1 - r), qy = std::abs(y - c) - (c - 1 - r);
  return std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - r;
}

float StarDistance(float x, float y, float s) {
  // Five points, one straight up, with straight edges: fold the plane into
  // one half-point by mirroring, then measure to that point's edge.
  const float c = s / 2, r = c - 1, inner = 0.5f;
  const float k1x = 0.809017f, k1y = -0.587785f;  // cos and sin of -36 degrees
  // The tip reaches r above the centre, the feet 0.81 r below: centre the height.
  float px = std::abs(x - c), py = y - (c - 0.095f * r);
  auto fold = [&](float kx, float ky) {
    const float d = 2 * std::max(kx * px + ky * py, 0.f);
    px -= d * kx;
    py -= d * ky;
  };
  fold(k1x, k1y);
  fold(-k1x, k1y);
  px = std::abs(px);
  py -= r;
  const float bx = inner * -k1y, by = inner * k1x - 1;  // from the tip toward the inner corner
  const float h = std::clamp((px * bx + py * by) / (bx * bx + by * by), 0.f, r);
  const float ex = px - bx * h, ey = py - by * h;
  return std::hypot(ex, ey) * (py * bx - px * by < 0 ? -1.f : 1.f);
}

// A picture computed pixel by pixel: f(u, v) gives RGBA in 0..1, v = 0 at
// the bottom row.
template <class F>
std::shared_ptr<Texture> Painted(const std::string& name, int w, int h, F f) {
  auto t = std::make_shared<Texture>(name, w, h);
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const glm::vec4 c = glm::clamp(f((x + 0.5f) / w, (y + 0.5f) / h, x, y), 0.f, 1.f);
      for (int k = 0; k < 4; ++k) px[(size_t(y) * w + x) * 4 + k] = static_cast<uint8_t>(c[k] * 255.f + 0.5f);
    }
  t->SetPixels(std::move(px));
  return t;
}

// A small integer hash for steady per-cell variation.
float Hash(int a, int b) {
  uint32_t h = static_cast<uint32_t>(a) * 374761393u + static_cast<uint32_t>(b) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.f;
}

// Sky: a pale horizon rising into a deeper blue.
glm::vec4 Sky(float, float v, int, int) {
  const glm::vec3 horizon(0.93f, 0.97f, 1.f), zenith(0.36f, 0.62f, 0.92f);
  return glm::vec4(glm::mix(horizon, zenith, std::pow(v, 0.8f)), 1);
}

// Court boards: 18 planks across (one a unit on the 18-unit floor), each a
// touch lighter or darker, with thin dark seams; white so a material tints it.
glm::vec4 Planks(float u, float, int x, int) {
  const float pos = u * 18.f;
  const int plank = static_cast<int>(pos);
  const float f = pos - plank;
  const float seam = (f < 0.04f || f > 0.96f) ? 0.72f : 1.f;
  const float grain = 0.94f + 0.06f * Hash(plank, 7) + 0.02f * std::sin(x * 0.9f + plank);
  return glm::vec4(glm::vec3(seam * grain), 1);
}

// Stands: rows of little heads in varied colours on a darker seat colour.
glm::vec4 Crowd(float u, float v, int, int) {
  const int cols = 40, rows = 8;
  const float cx = u * cols, cy = v * rows;
  const int i = static_cast<int>(cx), j = static_cast<int>(cy);
  const float dx = cx - i - 0.5f, dy = cy - j - 0.45f;
  const glm::vec3 seat = (j % 2) ? glm::vec3(0.36f, 0.42f, 0.56f) : glm::vec3(0.32f, 0.37f, 0.5f);
  if (Hash(i, j) < 0.18f) return glm::vec4(seat, 1);  // an empty seat
  static const glm::vec3 shirts[] = {{0.95f, 0.45f, 0.35f}, {0.98f, 0.8f, 0.3f}, {0.4f, 0.7f, 0.95f},
                                     {0.95f, 0.95f, 0.95f}, {0.55f, 0.85f, 0.5f}, {0.85f, 0.5f, 0.85f}};
  const glm::vec3 shirt = shirts[static_cast<int>(Hash(j, i) * 5.99f)];
  if (dx * dx + (dy - 0.12f) * (dy - 0.12f) < 0.045f) return glm::vec4(0.96f, 0.82f, 0.68f, 1);  // head
  if (std::abs(dx) < 0.32f && dy < -0.05f) return glm::vec4(shirt, 1);
  return glm::vec4(seat, 1);
}

std::shared_ptr<Texture> LoadPng(const std::string& name) {
  const auto file = Paths::ContentDir() / (name + ".png");
  int w = 0, h = 0, n = 0;
  stbi_set_flip_vertically_on_load(1);
  unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &n, 4);
  if (!data) return nullptr;
  auto t = std::make_shared<Texture>(name, w, h);
  t->SetPixels(std::vector<uint8_t>(data, data + size_t(w) * h * 4));
  stbi_image_free(data);
  return t;
}

}  // namespace

namespace {
std::map<std::string, std::shared_ptr<Texture>, std::less<>>& Cache() {
  static std::map<std::string, std::shared_ptr<Texture>, std::less<>> cache;
  return cache;
}
std::map<std::string, std::function<std::shared_ptr<Texture>()>, std::less<>>& Drawers() {
  static std::map<std::string, std::function<std::shared_ptr<Texture>()>, std::less<>> drawers;
  return drawers;
}
}  // namespace

void Texture::Register(std::shared_ptr<Texture> texture) {
  const std::string name = texture->name();
  Drawers().erase(name);
  Cache()[name] = std::move(texture);
}

void Texture::RegisterDrawer(const std::string& name, std::function<std::shared_ptr<Texture>()> draw) {
  Cache().erase(name);
  Drawers()[name] = std::move(draw);
}

std::shared_ptr<Texture> Texture::Find(std::string_view nameView) {
  auto& cache = Cache();
  if (auto it = cache.find(nameView); it != cache.end()) return it->second;
  const std::string name(nameView);
  std::shared_ptr<Texture> t;
  if (auto d = Drawers().find(name); d != Drawers().end()) t = d->second();
  else if (name == "White") t = std::make_shared<Texture>(name, 4, 4);
  else if (name == "Circle") t = Drawn(name, 64, CircleDistance);
  else if (name == "Rounded") t = Drawn(name, 64, RoundedDistance);
  else if (name == "Star") t = Drawn(name, 64, StarDistance);
  else if (name == "Sky") t = Painted(name, 4, 256, Sky);
  else if (name == "Planks") t = Painted(name, 576, 32, Planks);
  else if (name == "Crowd") t = Painted(name, 640, 128, Crowd);
  else t = LoadPng(name);
  if (!t) {
    Log::Error("No picture named '" + name + "'");
    return nullptr;
  }
  cache.emplace(name, t);
  return t;
}

}  // namespace engine
