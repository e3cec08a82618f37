#pragma once
// Text drawn into pictures with SDL_ttf (white glyphs, coverage in alpha, so
// a vertex colour tints them). Results are kept by font, size and text and
// dropped when unused for a while.
#include <map>
#include <string>
#include <tuple>

#include "engine/render/Texture.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

enum class TextAlign { Left, Center, Right };

class TextRaster {
 public:
  TextRaster();
  ~TextRaster();
  TextRaster(const TextRaster&) = delete;
  TextRaster& operator=(const TextRaster&) = delete;

  // Null for empty text or when no font could be opened. `font` is a DejaVu
  // file name without ending ("DejaVuSans-Bold"); unknown names fall back to it.
  TextureHandle Render(const std::string& text, int pixelSize, TextAlign align, const std::string& font, long frame);
  // Height in pixels of one line at that size.
  int LineHeight(int pixelSize, const std::string& font);
  void Sweep(long frame);

 private:
  TTF_Font* Font(const std::string& name, int pixelSize);
  struct Entry {
    TextureHandle texture;
    long lastUsed = 0;
  };
  std::map<std::tuple<std::string, int, int, std::string>, Entry> cache_;
  std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
  bool ready_ = false;
};

}  // namespace engine
