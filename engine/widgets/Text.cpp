/*
 * Holds a label's values and derives from them the pixel font size and alignment factors. Changes
 * through the setters or the field visitor raise version_, so a cache can spot stale glyphs by
 * comparing numbers.
 */
#include "engine/widgets/Text.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/Fields.h"
#include "engine/widgets/RectTransform.h"

namespace engine {

namespace {
// Indexed by the TextAnchor value when reading and writing, so the order must match the enum.
constexpr std::array<const char*, 9> kAnchorNames = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                     "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                     "LowerLeft",  "LowerCenter",  "LowerRight"};
}  // namespace

template <>
struct FieldTraits<TextAnchor> {
  static void Read(const Json& j, TextAnchor& a, FieldContext&) {
    if (j.is_number_integer() && j.get<int>() >= 0 && j.get<int>() < 9) {
      a = static_cast<TextAnchor>(j.get<int>());
      return;
    }
    for (size_t i = 0; i < kAnchorNames.size(); ++i)
      if (j == kAnchorNames[i]) {
        a = static_cast<TextAnchor>(i);
        return;
      }
    FieldFail("expected an alignment such as \"MiddleCenter\" or \"UpperLeft\", got " + j.dump());
  }
  static Json Write(const TextAnchor& a, FieldContext&) { return kAnchorNames[static_cast<size_t>(a)]; }
};

void Text::SetText(std::string t) {
  // Setting the same text every frame leaves the version alone, so caches stay valid.
  if (t == text_) return;
  text_ = std::move(t);
  ++version_;
}

void Text::SetFont(std::string f) {
  font_ = std::move(f);
  ++version_;
}

void Text::SetFontSize(int size) {
  fontSize_ = std::max(1, size);
  ++version_;
}

void Text::SetBold(bool b) {
  bold_ = b;
  ++version_;
}

void Text::SetAlignment(TextAnchor a) {
  alignment_ = a;
  ++version_;
}

float Text::PixelFontSize() const {
  const RectTransform* rt = rectTransform();
  // abs keeps the size positive under a mirrored scale: 48 at -0.5 gives 24.
  return static_cast<float>(fontSize_) * (rt ? std::abs(rt->ScreenScale().y) : 1.f);
}

vec2 Text::AlignmentFactors() const {
  // The enum runs in rows of three from the top: MiddleRight is 5, so 5 % 3 = 2 gives 1 across and
  // 5 / 3 = 1 gives 0.5 up.
  const int i = static_cast<int>(alignment_);
  return {0.5f * static_cast<float>(i % 3), 1.f - 0.5f * static_cast<float>(i / 3)};
}

void Text::Fields(FieldVisitor& v) {
  Graphic::Fields(v);
  v("text", text_);
  v("font", font_);
  v("fontSize", fontSize_);
  v("bold", bold_);
  v("alignment", alignment_);
  // The visitor writes past SetFontSize, so the minimum of 1 is applied again.
  fontSize_ = std::max(1, fontSize_);
  ++version_;
}

}  // namespace engine
