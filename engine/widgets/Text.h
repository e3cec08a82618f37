#pragma once
// A screen label: a text in a font, size and colour, aligned inside the
// widget's rect. Lines break at '\n' only.
#include <cstdint>
#include <string>

#include "engine/widgets/Graphic.h"

namespace engine {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};

class Text final : public Graphic {
 public:
  Text() { raycastTarget_ = false; }

  const std::string& text() const { return text_; }
  void SetText(std::string t);
  const std::string& font() const { return font_; }  // "DejaVuSans" and the like
  void SetFont(std::string f);
  int fontSize() const { return fontSize_; }  // reference units
  void SetFontSize(int size);
  bool bold() const { return bold_; }
  void SetBold(bool b);
  TextAnchor alignment() const { return alignment_; }
  void SetAlignment(TextAnchor a);

  // The size to rasterise at, in pixels (font size times the screen scale).
  float PixelFontSize() const;
  // Horizontal part of the alignment: 0 left, 0.5 centre, 1 right; vertical:
  // 0 bottom, 0.5 middle, 1 top.
  vec2 AlignmentFactors() const;
  // Grows on every change of text, font, size or style (glyph caches).
  uint64_t version() const { return version_; }

  void Fields(FieldVisitor& v) override;

 private:
  std::string text_;
  std::string font_ = "DejaVuSans";
  int fontSize_ = 48;
  bool bold_ = false;
  TextAnchor alignment_ = TextAnchor::MiddleCenter;
  uint64_t version_ = 0;
};

}  // namespace engine
