#pragma once
// Lays the active children of its object out in one centred row, `spacing`
// apart (centre to centre), so widgets added while running (page dots)
// line up without positions of their own.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

class RowLayout final : public Component {
 public:
  float spacing = 48.f;

  void Update() override { Arrange(); }
  void Arrange();
  void Fields(FieldVisitor& v) override { v("spacing", spacing); }
};

}  // namespace engine
