#pragma once
// A picture in memory (RGBA, 8 bits a channel, rows bottom to top as GL
// reads them). Built-in pictures are drawn in code; others are PNG files of
// content/. version() grows when the pixels change.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Texture {
 public:
  Texture(std::string name, int width, int height);

  const std::string& name() const { return name_; }
  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  void SetPixel(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
  void SetPixels(std::vector<uint8_t> rgba);
  uint64_t version() const { return version_; }

  // "White", "Circle", "Star", "Rounded" (a rounded square), "Sky" (a
  // vertical gradient), "Planks", "Crowd" (stands), or a content
  // path such as "pictures/coin" (a PNG). One shared instance per name; null
  // (with an error in the log) when the name finds nothing.
  static std::shared_ptr<Texture> Find(std::string_view name);
  // Makes a picture drawn while running findable by its name (replacing
  // any picture of that name).
  static void Register(std::shared_ptr<Texture> texture);
  // Makes `name` findable, drawn by `draw` the first time it is asked for
  // (replacing any picture or drawer of that name): a picture nobody shows,
  // as headless, is never drawn.
  static void RegisterDrawer(const std::string& name, std::function<std::shared_ptr<Texture>()> draw);

 private:
  std::string name_;
  int width_, height_;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
};

using TextureHandle = std::shared_ptr<Texture>;

}  // namespace engine
