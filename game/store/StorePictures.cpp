/*
 * Registers, for each pair of material and picture name, a closure that shades a ball pixel by
 * pixel when its texture is wanted. The closure carries its own copies of the name, colour and
 * size, so it needs neither this component nor the material later on, and a colour changed after
 * Awake does not reach it.
 */
#include "game/store/StorePictures.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ContentError.h"
#include "engine/core/SceneObject.h"

namespace Zandrel {

void StorePictures::Fields(engine::FieldVisitor& v) {
  v("materials", materials);
  v("pictures", pictures);
  v("size", size);
}

void StorePictures::Awake() {
  if (materials.size() != pictures.size() || size < 8 || size > 1024)
    throw engine::ContentError(gameObject().Path() +
                               ": StorePictures: one picture name per material, size 8 to 1024");
  for (size_t i = 0; i < materials.size(); ++i) {
    if (!materials[i]) throw engine::ContentError(gameObject().Path() + ": StorePictures.materials: not set");
    // Drawn when a store first shows it: the colour as the scene has it now.
    engine::Texture::RegisterDrawer(pictures[i],
                                    [name = pictures[i], color = materials[i]->color, px = size] {
                                      return DrawBall(name, color, px);
                                    });
  }
}

engine::TextureHandle StorePictures::DrawBall(const std::string& name, engine::Color color, int size) {
  auto t = std::make_shared<engine::Texture>(name, size, size);
  std::vector<uint8_t> px(size_t(size) * size * 4, 0);
  // Light from the upper left, toward the viewer.
  const float lx = -0.45f, ly = 0.55f, lz = 0.70f;
  // At size 128 the centre is 64 and the radius 63, which leaves a pixel of margin for the soft
  // rim.
  const float c = size / 2.f, radius = c - 1.f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float dx = (x + 0.5f - c) / radius, dy = (y + 0.5f - c) / radius;
      const float r2 = dx * dx + dy * dy;
      // Coverage from the distance to the rim in pixels: 1 from half a pixel inside, 0.5 on the
      // rim, 0 from half a pixel outside.
      const float edge = std::clamp((1.f - std::sqrt(r2)) * radius + 0.5f, 0.f, 1.f);
      if (edge <= 0) continue;
      // Rim pixels can have r2 just above 1; without the max the root would be NaN.
      const float nz = std::sqrt(std::max(0.f, 1.f - r2));
      const float diffuse = std::max(0.f, dx * lx + dy * ly + nz * lz);
      // Blinn highlight with the half vector of the light and the view (0, 0, 1).
      const float hx = lx, hy = ly, hz = lz + 1.f, hl = std::sqrt(hx * hx + hy * hy + hz * hz);
      const float shine = std::pow(std::max(0.f, (dx * hx + dy * hy + nz * hz) / hl), 40.f) * 0.7f;
      const float shade = 0.35f + 0.65f * diffuse;
      uint8_t* p = &px[(size_t(y) * size + x) * 4];
      const float rgb[3] = {color.r, color.g, color.b};
      // The highlight can lift a channel past 1, so the clamp has to come before the narrowing to
      // a byte.
      for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(std::clamp(rgb[k] * shade + shine, 0.f, 1.f) * 255.f);
      p[3] = static_cast<uint8_t>(edge * 255.f);
    }
  t->SetPixels(std::move(px));
  return t;
}

}  // namespace Zandrel
