/*
 * Computes which part of an image is drawn and which part of its texture is used. Filled images
 * shorten the rectangle and the texture range by the same fraction, so the picture is cropped, not
 * squeezed.
 */
#include "engine/widgets/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Fields.h"

namespace engine {

template <>
struct FieldTraits<ImageType> {
  // Accepts the name or its number; Write always gives the name, so 3 is saved as "Filled".
  static void Read(const Json& j, ImageType& t, FieldContext&) {
    if (j == "Simple" || j == 0) t = ImageType::Simple;
    else if (j == "Filled" || j == 3) t = ImageType::Filled;
    else FieldFail("expected \"Simple\" or \"Filled\", got " + j.dump());
  }
  static Json Write(const ImageType& t, FieldContext&) { return t == ImageType::Filled ? "Filled" : "Simple"; }
};

template <>
struct FieldTraits<FillMethod> {
  static void Read(const Json& j, FillMethod& m, FieldContext&) {
    if (j == "Horizontal" || j == 0) m = FillMethod::Horizontal;
    else if (j == "Vertical" || j == 1) m = FillMethod::Vertical;
    else FieldFail("expected \"Horizontal\" or \"Vertical\", got " + j.dump());
  }
  static Json Write(const FillMethod& m, FieldContext&) {
    return m == FillMethod::Vertical ? "Vertical" : "Horizontal";
  }
};

void Image::SetFillAmount(float amount) {
  // NaN is handled first because clamp would let it through.
  fillAmount_ = std::isnan(amount) ? 0.f : std::clamp(amount, 0.f, 1.f);
}

Rect Image::DrawRect() const {
  Rect r = ScreenRect();
  if (type_ != ImageType::Filled) return r;
  const int axis = fillMethod_ == FillMethod::Vertical ? 1 : 0;
  // For an edge from 100 to 300 and a fill of 0.25, len is 50: origin 0 keeps 100 to 150, any
  // other keeps 250 to 300.
  const float len = (r.max[axis] - r.min[axis]) * fillAmount_;
  if (fillOrigin_ == 0) r.max[axis] = r.min[axis] + len;
  else r.min[axis] = r.max[axis] - len;
  return r;
}

Rect Image::DrawUV() const {
  Rect uv{vec2(0.f), vec2(1.f)};
  if (type_ != ImageType::Filled) return uv;
  // Axis and origin must be chosen as in DrawRect. A fill of 0.25 keeps 0 to 0.25, or 0.75 to 1
  // from the far end.
  const int axis = fillMethod_ == FillMethod::Vertical ? 1 : 0;
  if (fillOrigin_ == 0) uv.max[axis] = fillAmount_;
  else uv.min[axis] = 1.f - fillAmount_;
  return uv;
}

void Image::Fields(FieldVisitor& v) {
  Graphic::Fields(v);
  v("sprite", sprite_);
  v("imageType", type_);  // "type" names the component in scene files
  v("fillMethod", fillMethod_);
  v("fillOrigin", fillOrigin_);
  v("fillAmount", fillAmount_);
  v("cornerRadius", cornerRadius_);
  // Content gets the same clamp as code.
  SetFillAmount(fillAmount_);
  SetFillOrigin(fillOrigin_);
}

}  // namespace engine
