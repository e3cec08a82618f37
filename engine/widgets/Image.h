#pragma once
// A rectangle drawn in a colour, with a picture (by name) or solid. A
// filled image draws only the fillAmount part of itself, from the left
// (or from the right with fillOrigin 1); the amount is always in 0..1.
#include <string>

#include "engine/widgets/Graphic.h"

namespace engine {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical };

class Image final : public Graphic {
 public:
  // The picture's name; empty draws a solid rectangle of the colour.
  const std::string& sprite() const { return sprite_; }
  void SetSprite(std::string name) { sprite_ = std::move(name); }

  ImageType type() const { return type_; }
  void SetType(ImageType t) { type_ = t; }
  FillMethod fillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod m) { fillMethod_ = m; }
  int fillOrigin() const { return fillOrigin_; }  // 0 left/bottom, 1 right/top
  void SetFillOrigin(int origin) { fillOrigin_ = origin ? 1 : 0; }
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);  // clamped to 0..1 (NaN becomes 0)

  // Corner radius in reference units, for rounded panels; 0 is square.
  float cornerRadius() const { return cornerRadius_; }
  void SetCornerRadius(float r) { cornerRadius_ = r; }

  // What to draw: the part of the screen rect the fill leaves, and the
  // matching part of the picture (0..1 texture coordinates, v up).
  Rect DrawRect() const;
  Rect DrawUV() const;

  void Fields(FieldVisitor& v) override;

 private:
  std::string sprite_;
  ImageType type_ = ImageType::Simple;
  FillMethod fillMethod_ = FillMethod::Horizontal;
  int fillOrigin_ = 0;
  float fillAmount_ = 1.f;
  float cornerRadius_ = 0.f;
};

}  // namespace engine
