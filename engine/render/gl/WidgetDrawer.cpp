/*
 * Draws the widgets that WidgetService collects as textured quads in screen pixels, in the order
 * given. Images become a plain quad or a nine-piece rounded rectangle, and texts become a quad
 * showing a picture from the text raster. A per-widget cache remembers the last texture so that
 * names are looked up and text is rendered only after a change. The quads go into the shared
 * batch, and Draw does not flush it at the end.
 */
#include "engine/render/gl/WidgetDrawer.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/WidgetService.h"

namespace engine {
namespace {

void Solid(GlFrame& f, const Rect& r, const Rect& uv, const vec4& color) {
  const vec3 c[4] = {{r.min.x, r.min.y, 0}, {r.max.x, r.min.y, 0}, {r.max.x, r.max.y, 0}, {r.min.x, r.max.y, 0}};
  f.batch->Quad(c, uv.min, uv.max, color);
}

// A rounded rectangle as nine pieces of the circle picture: its quarters
// make the corners, its middle rows and columns the edges.
void Rounded(GlFrame& f, const Rect& r, float radius, const vec4& color) {
  // At most half of the shorter side, so corners never overlap: a 100 by 20 box with radius 16
  // gets 10.
  radius = std::min({radius, r.width() / 2, r.height() / 2});
  const float xs[4] = {r.min.x, r.min.x + radius, r.max.x - radius, r.max.x};
  const float ys[4] = {r.min.y, r.min.y + radius, r.max.y - radius, r.max.y};
  // Both inner values are 0.5, so the middle pieces stretch the circle's centre line instead of
  // showing more of its curve.
  const float us[4] = {0, 0.5f, 0.5f, 1};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      // Skips pieces without area, such as the middle row when the radius is half the height.
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      Solid(f, Rect{{xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}}, Rect{{us[i], us[j]}, {us[i + 1], us[j + 1]}}, color);
    }
}

TextAlign AlignOf(const Text& t) {
  const float h = t.AlignmentFactors().x;
  return h < 0.25f ? TextAlign::Left : h > 0.75f ? TextAlign::Right : TextAlign::Center;
}

}  // namespace

WidgetDrawer::Cached& WidgetDrawer::CacheFor(const Graphic& g) {
  Cached& c = cache_[&g];
  // The address may belong to a newer widget than the one cached. Comparing the life token catches
  // that, and also fills in a newly made entry, whose token is still empty.
  if (c.life.lock() != g.Life()) c = Cached{g.Life()};
  return c;
}

void WidgetDrawer::Draw(GlFrame& f) {
  auto* service = f.world->GetService<WidgetService>();
  if (!service) return;
  if (!circle_) circle_ = Texture::Find("Circle");
  if (f.frame - sweptAt_ > 300) {
    std::erase_if(cache_, [](auto& kv) { return kv.second.life.expired(); });
    sweptAt_ = f.frame;
  }
  graphics_.clear();
  service->CollectGraphics(graphics_);
  for (Graphic* g : graphics_) {
    const vec4 color = g->color().ToVec4();
    if (auto* image = dynamic_cast<Image*>(g)) {
      if (color.a <= 0) continue;
      const Rect r = image->DrawRect();
      if (r.width() <= 0 || r.height() <= 0) continue;
      const float radius = image->cornerRadius() * image->rectTransform()->ScreenScale().x;
      // Radii up to half a pixel would not show, so those images take the plain path, as does any
      // image with a sprite.
      if (image->sprite().empty() && radius > 0.5f) {
        f.batch->SetTexture(f.textures->Get(circle_, f.frame));
        Rounded(f, r, radius, color);
        continue;
      }
      Cached& c = CacheFor(*image);
      if (c.sprite != image->sprite()) {
        c.sprite = image->sprite();
        // A null texture is fine here: the texture cache answers it with the white picture, which
        // leaves just the widget's colour.
        c.texture = c.sprite.empty() ? nullptr : Texture::Find(c.sprite);
      }
      f.batch->SetTexture(f.textures->Get(c.texture, f.frame));
      Solid(f, r, image->DrawUV(), color);
    } else if (auto* text = dynamic_cast<Text*>(g)) {
      if (text->text().empty() || color.a <= 0) continue;
      // Rounds to the nearest pixel, so 17.6 becomes 18, and never goes below 1.
      const int px = std::max(1, static_cast<int>(text->PixelFontSize() + 0.5f));
      Cached& c = CacheFor(*text);
      if (c.textVersion != text->version() || c.pixelSize != px) {
        // The suffix is added only if the name lacks "Bold", so "DejaVuSans-Bold" is not extended
        // twice.
        const std::string font = text->bold() && text->font().find("Bold") == std::string::npos
                                     ? text->font() + "-Bold"
                                     : text->font();
        c.texture = f.text->Render(text->text(), px, AlignOf(*text), font, f.frame);
        c.textVersion = text->version();
        c.pixelSize = px;
      }
      const TextureHandle& tex = c.texture;
      if (!tex) continue;
      const Rect box = text->ScreenRect();
      const vec2 a = text->AlignmentFactors();
      const vec2 size(static_cast<float>(tex->width()), static_cast<float>(tex->height()));
      // Whole pixels keep the glyphs sharp.
      const vec2 at = glm::floor(box.min + (box.size() - size) * a + 0.5f);
      f.batch->SetTexture(f.textures->Get(tex, f.frame));
      Solid(f, Rect{at, at + size}, Rect{{0, 0}, {1, 1}}, color);
    }
  }
}

}  // namespace engine
