#include "engine/render/Texture.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <map>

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
  // Five points: the boundary radius swings between outer and inner with the angle.
  const float c = s / 2, dx = x - c, dy = y - c;
  const float a = std::atan2(dy, dx) + 1.5707963f;
  const float sector = 2 * 3.14159265f / 5;
  float f = std::fmod(a, sector);
  if (f < 0) f += sector;
  const float t = std::abs(f / sector - 0.5f) * 2;  // 1 at a point, 0 between
  const float radius = (c - 1) * (0.45f + 0.55f * t);
  return std::hypot(dx, dy) - radius;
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
}  // namespace

void Texture::Register(std::shared_ptr<Texture> texture) {
  const std::string name = texture->name();
  Cache()[name] = std::move(texture);
}

std::shared_ptr<Texture> Texture::Find(std::string_view nameView) {
  auto& cache = Cache();
  if (auto it = cache.find(nameView); it != cache.end()) return it->second;
  const std::string name(nameView);
  std::shared_ptr<Texture> t;
  if (name == "White") t = std::make_shared<Texture>(name, 4, 4);
  else if (name == "Circle") t = Drawn(name, 64, CircleDistance);
  else if (name == "Rounded") t = Drawn(name, 64, RoundedDistance);
  else if (name == "Star") t = Drawn(name, 64, StarDistance);
  else t = LoadPng(name);
  if (!t) {
    Log::Error("No picture named '" + name + "'");
    return nullptr;
  }
  cache.emplace(name, t);
  return t;
}

}  // namespace engine
