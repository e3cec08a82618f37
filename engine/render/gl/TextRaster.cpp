/*
 * Turns strings into pictures through SDL_ttf and caches both the opened fonts and the finished
 * pictures. Render looks in the picture cache first, then asks Font for a face, draws white text
 * and flips the rows into a Texture. Sweep ages out pictures by frame number, while fonts stay
 * open until destruction.
 */
#include "engine/render/gl/TextRaster.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"

namespace engine {
namespace {
constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* kDefaultFont = "DejaVuSans-Bold";
}  // namespace

TextRaster::TextRaster() {
  ready_ = TTF_WasInit() || TTF_Init() == 0;
  if (!ready_) Log::Error(std::string("Text disabled: ") + TTF_GetError());
}

TextRaster::~TextRaster() {
  cache_.clear();
  // Fonts have to be closed before TTF_Quit shuts the library down.
  for (auto& [k, f] : fonts_)
    if (f) TTF_CloseFont(f);
  if (ready_) TTF_Quit();
}

TTF_Font* TextRaster::Font(const std::string& nameIn, int pixelSize) {
  if (!ready_) return nullptr;
  std::string name = nameIn.empty() ? kDefaultFont : nameIn;
  auto key = std::make_pair(name, pixelSize);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  std::string file = std::string(kFontDir) + name + ".ttf";
  if (!std::filesystem::exists(file)) {
    Log::Warning("No font '" + name + "'; using " + kDefaultFont);
    file = std::string(kFontDir) + kDefaultFont + ".ttf";
  }
  TTF_Font* f = TTF_OpenFont(file.c_str(), pixelSize);
  if (!f) Log::Error("Cannot open font " + file + ": " + TTF_GetError());
  // Stored under the requested name even when the default file was used or opening failed, so the
  // file search and its log lines happen once per name and size. A null entry is not retried.
  fonts_[key] = f;
  return f;
}

int TextRaster::LineHeight(int pixelSize, const std::string& font) {
  TTF_Font* f = Font(font, pixelSize);
  return f ? TTF_FontLineSkip(f) : pixelSize;
}

TextureHandle TextRaster::Render(const std::string& text, int pixelSize, TextAlign align, const std::string& font,
                                 long frame) {
  if (text.empty() || pixelSize <= 0) return nullptr;
  // Clamping before the key is built lets sizes 600 and 512 share one cached picture.
  pixelSize = std::min(pixelSize, 512);
  auto key = std::make_tuple(font, pixelSize, static_cast<int>(align), text);
  if (auto it = cache_.find(key); it != cache_.end()) {
    it->second.lastUsed = frame;
    return it->second.texture;
  }
  TTF_Font* f = Font(font, pixelSize);
  if (!f) return nullptr;
  // Alignment is state on the shared font, so it is set before each drawing.
  TTF_SetFontWrappedAlign(f, align == TextAlign::Left     ? TTF_WRAPPED_ALIGN_LEFT
                             : align == TextAlign::Center ? TTF_WRAPPED_ALIGN_CENTER
                                                          : TTF_WRAPPED_ALIGN_RIGHT);
  // A wrap width of 0 breaks lines only at newlines in the text.
  SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255}, 0);
  if (!s) return nullptr;
  // On little-endian machines this format lies in memory as R, G, B, A bytes, the order the
  // texture upload reads.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(s);
  if (!rgba) return nullptr;
  auto t = std::make_shared<Texture>("text", rgba->w, rgba->h);
  std::vector<uint8_t> px(size_t(rgba->w) * rgba->h * 4);
  SDL_LockSurface(rgba);
  // With a height of 3, row 0 is copied from surface row 2. Rows go one at a time because the
  // surface pitch may exceed width times 4.
  for (int y = 0; y < rgba->h; ++y) {
    // Pictures keep rows bottom to top.
    const uint8_t* src = static_cast<const uint8_t*>(rgba->pixels) + size_t(rgba->h - 1 - y) * rgba->pitch;
    std::memcpy(&px[size_t(y) * rgba->w * 4], src, size_t(rgba->w) * 4);
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  t->SetPixels(std::move(px));
  cache_[key] = {t, frame};
  return t;
}

void TextRaster::Sweep(long frame) {
  for (auto it = cache_.begin(); it != cache_.end();)
    if (frame - it->second.lastUsed > 120) it = cache_.erase(it);
    else ++it;
}

}  // namespace engine
