#pragma once
// A directional light shining along its transform's +z, with the scene's
// ambient light and the shadow it casts. The renderer uses the first enabled
// one; without any, a soft default from above keeps shapes readable.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

class Light : public Component {
 public:
  Color color{1, 0.97f, 0.92f, 1};
  float intensity = 0.75f;
  Color ambientColor{0.55f, 0.58f, 0.65f, 1};  // added to every lit surface
  bool shadows = true;
  float shadowStrength = 0.55f;  // 1: shadowed surfaces get only ambient light
  // A soft light from the camera's side, a share of the key light's colour,
  // so faces turned from the sun keep their shape.
  float fill = 0;

  void Fields(FieldVisitor& v) override {
    v("color", color);
    v("intensity", intensity);
    v("ambientColor", ambientColor);
    v("shadows", shadows);
    v("shadowStrength", shadowStrength);
    v("fill", fill);
  }
};

}  // namespace engine
