#pragma once
// A text label in the 3D scene, facing the transform's -z (toward a camera
// looking along +z). characterSize is the world height of one line; the
// glyphs are DejaVu Sans Bold. The text can change at any time.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/widgets/Text.h"  // TextAnchor, shared with screen labels

namespace engine {

class TextMesh : public Component {
 public:
  std::string text;
  float characterSize = 0.5f;
  int fontSize = 64;  // pixels of the rasterised glyphs
  Color color{1, 1, 1, 1};
  TextAnchor anchor = TextAnchor::MiddleCenter;
  // A rim of this colour around the glyphs (none while transparent), so a
  // label reads over any background.
  Color outline{0, 0, 0, 0};

  void Fields(FieldVisitor& v) override {
    v("text", text);
    v("characterSize", characterSize);
    v("fontSize", fontSize);
    v("color", color);
    v("anchor", anchor);
    v("outline", outline);
  }
};

}  // namespace engine
